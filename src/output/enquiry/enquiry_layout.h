#pragma once
// What the user sets on an open enquiry, without widgets: ranges, zero
// suppression, the sort key and column visibility over the book's column
// slots, the column titles and sort status they give, and the saved layout
// file.
//
// Bounds are texts as the user typed them, checked by the column's type
// when set and when a layout is read (CheckEnquiryBound): an amount is a
// decimal number, a whole number has no decimals, a date is dd/mm/yyyy,
// text is any text.  An empty bound is no bound; "0" is a bound of zero.
// A bound keeps at most 25 characters and a caption 30, counted as
// characters, so an accented letter is never cut in two.
// Bounds are never turned into expression text: the enquiry compares
// typed values (enquiry_view.h), so a quote or an operator in a bound is
// only ever a character to compare.
//
// Sort: positions from 1 without gaps.  Adding a column already in the
// sort turns its direction round (ascending, descending); removing a
// position moves the later ones down one.
//
// Layout file: one line per column slot, thirteen fields separated by
// ";": "C", field name, caption, lower bound, upper bound, sort position
// (followed by "D" when descending), sub-total flag, suppress-zeros flag
// ("Y"/"N"), alignment ("L", "R", "C"), type letter, visible ("Y"/"N"),
// grid position, display width.  A ";" or "\" inside a field is written
// with a "\" before it, so a caption or bound holding them reads back as
// written.  Reading clears every slot's range, zero suppression and sort
// first, so a column the file does not name is hidden and neither filters
// nor sorts; sort positions read are renumbered from 1 in their order.  A
// line naming no column of the book, or a bound that does not fit its
// column's type, is skipped and told in the problems.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/enquiry/enquiry_books.h"
#include "platform/values/date.h"
#include "platform/values/money.h"

namespace tv {

// The characters a bound keeps.
inline constexpr int kEnquiryBoundLength = 25;

inline constexpr std::string_view kNoRangeMessage = "Cannot set a range on this column";
inline constexpr std::string_view kNoSortMessage = "Cannot sort on this column";

// Nullopt when `text` is a valid bound for a column of `type` (blank is
// valid: no bound); otherwise the reason, for the user.
std::optional<std::string> CheckEnquiryBound(char type, std::string_view text);
// A bound read by type; nullopt when blank or not of that type.  Amounts
// may carry thousands separators ("1,234.50").
std::optional<Money> EnquiryAmountBound(std::string_view text);
std::optional<std::int64_t> EnquiryWholeBound(std::string_view text);
std::optional<Date> EnquiryDateBound(std::string_view text);

class EnquiryLayout {
public:
    EnquiryLayout() = default;
    explicit EnquiryLayout(std::vector<EnquiryColumn> columns) : cols_(std::move(columns)) {}

    const std::vector<EnquiryColumn>& columns() const { return cols_; }
    std::vector<EnquiryColumn>& columns() { return cols_; }
    int size() const { return static_cast<int>(cols_.size()); }
    const EnquiryColumn& at(int i) const { return cols_.at(static_cast<std::size_t>(i)); }
    EnquiryColumn& at(int i) { return cols_.at(static_cast<std::size_t>(i)); }
    int sortKeys() const;

    // Whether a range may be set on column i (not a flag, not a lookup name).
    bool rangeAllowed(int i) const;
    // Sets the bounds (blank texts are no bound) and zero suppression of
    // column i; the reason when refused (nothing changes then).
    std::optional<std::string> setRange(int i, std::string_view lower, std::string_view upper,
                                        bool suppZero);
    void clearRange(int i);
    // Adds column i to the sort (or turns its direction round when it is
    // in); the refusal message for a lookup column.
    std::optional<std::string> addToSort(int i);
    void removeFromSort(int i);
    // The columns in the sort, in sort order.
    std::vector<int> sortOrder() const;
    void setVisible(int i, bool visible) { at(i).visible = visible; }

    // The grid title of column i: caption, a blank line and the bounds, or
    // "Non-Zero" two lines down when zeros are suppressed ("~" = new line).
    std::string title(int i) const;
    // "Current Sort : " and the sorted columns' captions joined by "+",
    // or "Current Sort : <Natural Order>".
    std::string sortStatus() const;

    // The saved layout's text (lines end with CRLF).
    std::string layoutText() const;
    // Reads a layout; the problems met (lines skipped), if any.
    std::vector<std::string> loadLayoutText(std::string_view text);

private:
    std::vector<EnquiryColumn> cols_;
};

// The layout file extension of a book ("UBE", "BE", ...) and the file
// dialogs' filter ("Employees Enquiry Files (*.ABE)").
std::string EnquiryLayoutExtension(const EnquiryBook& book);
std::string EnquiryLayoutFilter(const EnquiryBook& book);

}  // namespace tv
