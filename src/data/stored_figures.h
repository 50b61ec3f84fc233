#pragma once
// A figure worked out before it is written, with the field it goes to, and
// the one check that the field holds it.
//
// Each number field holds only so much (the catalogue's widths: a line's
// taxable pay at the revenue service's tables no more than 999,999.99, an
// employee's gross pay to date no more than 999,999,999.99).  What an
// operation works out from what was typed is checked against every field
// it will reach before anything of it is written, and a figure that would
// not fit is said in the clerk's words, naming the figure and the most its
// field holds, so that the table never refuses it in its own.
//
// A payment's figure is also copied into the payment's audit row
// (TRANSLOG, some of its fields narrower than the payment's): a payment
// rolled back is recalled from that copy alone, so what the copy cannot
// hold is refused as what the payment cannot.  A figure that only the copy
// cannot hold is said when no figure is too large for its own field: that
// one is the fault the clerk corrects first.

#include <string>
#include <string_view>
#include <vector>

#include "platform/values/money.h"
#include "platform/values/stored_number.h"

namespace tv {

struct StoredFigure {
    std::string_view table;
    std::string_view field;
    std::string label;        // as the clerk calls the figure
    std::string_view madeBy;  // how it was worked out
    Money value;              // a count (weeks, a payslip number) in whole euros
};

// The fields a figure goes to: its own and, for a payment's, the audit
// row's copies.  A value between the narrowest limits fits them all: the
// limits lie on the fields' places, so such a value stays between them once
// rounded.  Only one outside them is rounded field by field (999,999.994
// is stored as 999,999.99).
class FigureFields {
public:
    // Throws std::invalid_argument for a field that is no number field of
    // the catalogue.
    FigureFields(std::string_view table, std::string_view field);

    const std::string& table() const { return table_; }
    const std::string& field() const { return field_; }
    // Between the narrowest limits: every field holds it.  Outside them a
    // field may still hold it once rounded (tooSmallFor decides).
    bool surelyHolds(Money value) const { return value <= largest_ && value >= smallest_; }
    // The size of the first field that cannot hold `value`; nullptr when
    // every one holds it.
    const NumberFieldSize* tooSmallFor(Money value) const;
    // Whether `size` (from tooSmallFor) is the figure's own field, not a copy.
    bool isOwn(const NumberFieldSize* size) const { return size == &sizes_.front(); }
    // The field of them that holds the least: what a box feeding the
    // figure as typed may take.
    NumberFieldSize narrowest() const;

private:
    std::string table_, field_;
    std::vector<NumberFieldSize> sizes_;  // its own first
    Money largest_, smallest_;            // the narrowest
};

// Keeps why the first figure its fields cannot hold is refused, figures
// weighed in the order they are listed.
class FigureRefusal {
public:
    // Weighs a figure; `label` is asked for only when the figure is refused.
    template <typename Label>
    void weigh(const FigureFields& fields, const Label& label, std::string_view madeBy,
               Money value) {
        if (!found_.empty() || fields.surelyHolds(value)) return;
        weighClose(fields, label(), madeBy, value);
    }
    // A figure its own field cannot hold has been found: nothing later
    // changes the answer.
    bool settled() const { return !found_.empty(); }
    // The refusal, "USC would be 80,000,000.00 (worked out from this time
    // sheet), but cannot be more than 9,999,999.99"; empty when every
    // figure fits.
    std::string text() &&;

private:
    void weighClose(const FigureFields& fields, const std::string& label, std::string_view madeBy,
                    Money value);
    std::string found_, copyFound_;
};

// Why `figures` cannot be stored: the first that its fields cannot hold,
// as FigureRefusal says it; empty when every one fits.
std::string StoredFiguresRefusal(const std::vector<StoredFigure>& figures);

}  // namespace tv
