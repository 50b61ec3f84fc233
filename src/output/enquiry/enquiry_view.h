#pragma once
// An open enquiry book over the company's tables: the records of the
// book's table that pass the book's audit type, the column ranges and zero
// suppression, in the order of the sort key, read through an engine
// cursor.  Only record numbers are held; a cell is read from its record
// when it is asked for, so a year of payments opens at once.
//
// Ranges are predicates over typed values: amounts compare as exact
// money, whole numbers as numbers, dates as dates, text by its
// EnquiryTextKey, the key every list of the program orders text by
// (capitals and small letters alike, an accented letter with its base
// letter), so "Ó Súilleabháin" and "ó Dónaill" sort and range among the
// O's as they do in the employee search.  A text upper bound takes every
// value that begins with it: "A" to "M" keeps "MURPHY", "A" to "O" keeps
// "Ó Súilleabháin".  The sort compares the same typed values and keys, so
// a refund (a negative amount) sorts below every payment.  When the first
// sort column (or, without a sort, a ranged column) is a number or date
// field with an index tag of its own, the records are walked in that tag's
// order within the range's scope rather than read whole and sorted.
//
// The name columns of the payment and submission books come from the
// employee record of the row's employee number; no employee, no name.

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "output/enquiry/enquiry_books.h"
#include "output/enquiry/enquiry_layout.h"
#include "output/export/export_table.h"
#include "output/report/banded_report.h"
#include "platform/xbase/xbase.h"

namespace tv {

// How the enquiry compares a text (its sort, its ranges, the groups of a
// sub-total): TextSortKey with the blanks at either end not counted.
std::string EnquiryTextKey(std::string_view text);

// A column that names a row rather than holding a figure to add up: a
// non-table name, the employee number, a text, a date or a flag.
bool NamesARow(const EnquiryColumn& column);

class EnquiryView {
public:
    // Opens book `book` (1 to 7, 9) on the company database.
    EnquiryView(xbase::Database& db, int book);

    const EnquiryBook& book() const { return book_; }
    EnquiryLayout& layout() { return layout_; }
    const EnquiryLayout& layout() const { return layout_; }

    // Applies the ranges and the sort (what the grid shows next).
    void refresh();
    std::size_t rowCount() const { return rows_.size(); }
    std::uint32_t recNo(std::size_t row) const { return rows_.at(row); }
    // True when the last refresh walked an index tag (its name in tagUsed).
    const std::string& tagUsed() const { return tagUsed_; }

    // Column i of row `row`, typed: money for amounts, whole numbers,
    // dates, flags and text.
    Cell cell(std::size_t row, int col) const;
    // As the grid shows it: amounts "#,##0.00", dates "dd/mm/yyyy", flags
    // "Yes"/"No", whole numbers plainly.
    QString text(std::size_t row, int col) const;
    // The display width of column i: what the layout set, else the type's
    // default over the field's length.
    int width(int col) const;
    // The field's length in the table (0 for a lookup name).
    int fieldLength(int col) const;

    // The visible columns (captions with "~" as a blank) and every row in
    // the current order, typed, titled with the book's caption.  With a
    // date, a last row says "Exported from Tallyvane Payroll 2025 - " and
    // that date.  Its label columns are the leading columns that name a
    // row (NamesARow).
    ExportTable exportTable(std::optional<Date> exportedOn = std::nullopt) const;

private:
    struct Names {
        std::string first, last, dept, emplId, ppsn;
    };
    bool passes(const xbase::Cursor& c) const;
    int buildTests();
    int walkTag(const std::vector<int>& order, int scopeCol, bool& driveSorts);
    void readRows(const std::vector<int>& order, int driveCol, bool driveSorts);
    const Names* employee(const xbase::Cursor& c) const;
    void position(std::size_t row) const;

    xbase::Database& db_;
    EnquiryBook book_;
    EnquiryLayout layout_;
    mutable xbase::Cursor cursor_;
    std::vector<int> fields_;  // per column: field number, -1 for lookups
    int empNoField_ = -1;
    int audTypeField_ = -1;
    std::unordered_map<std::int64_t, Names> names_;
    std::vector<std::uint32_t> rows_;
    std::string tagUsed_;

    // Ranges of the last refresh, typed once.
    struct Test {
        int field = -1;
        char type = 'C';
        std::optional<Money> moneyLo, moneyHi;
        std::optional<std::int64_t> intLo, intHi;
        std::optional<Date> dateLo, dateHi;
        std::string textLo, textHi;
        bool nonZero = false;
    };
    std::vector<Test> tests_;
};

// Whether a payment for tax week 53 exists (adds the week-53 column).
bool HasWeek53Payments(xbase::Database& db);

}  // namespace tv
