#include "payrun/sheet_figures.h"

#include <array>

#include "data/catalogue.h"
#include "data/table_names.h"
#include "platform/values/stored_number.h"

namespace tv {

namespace {

// A worked-out figure of the sheet: its field, how the clerk calls it,
// and whether it sums the sheet's lines (or comes from the preview).
struct SheetFigure {
    std::string_view field;
    std::string_view label;
    Money StoredSheet::*ownValue = nullptr;   // on the sheet itself
    Money TimeSheetTotals::*total = nullptr;  // or among its totals
};

// Gross pay first: it holds what its parts hold, and is what a clerk
// knows the sheet by.
constexpr SheetFigure kFigures[] = {
    {fld::GROSSPAY, "Gross pay", nullptr, &TimeSheetTotals::grossPay},
    {fld::TAXABLE, "Taxable pay", nullptr, &TimeSheetTotals::taxable},
    {fld::NONTAXABLE, "Non-taxable pay", nullptr, &TimeSheetTotals::nonTaxable},
    {fld::NonGrPay, "Pay outside gross pay", nullptr, &TimeSheetTotals::nonGrPay},
    {fld::SmBnExmpt, "Small benefit exemption", nullptr, &TimeSheetTotals::smBnExmpt},
    {fld::BIK_AMT, "Benefit in kind", nullptr, &TimeSheetTotals::bikAmt},
    {fld::MEDINSBIK, "Medical insurance benefit", nullptr, &TimeSheetTotals::medInsBik},
    {fld::PHI_AMT, "Health insurance benefit", nullptr, &TimeSheetTotals::phiAmt},
    {fld::SBR_AMT, "Share based remuneration", nullptr, &TimeSheetTotals::sbrAmt},
    {fld::USC_EXMPT, "Taxable pay exempt from USC", nullptr, &TimeSheetTotals::uscExmpt},
    {fld::NTUSC_EXM, "Non-taxable pay exempt from USC", nullptr, &TimeSheetTotals::ntUscExm},
    {fld::PRSI_EXMPT, "Taxable pay exempt from PRSI", nullptr, &TimeSheetTotals::prsiExmpt},
    {fld::NTPRSI_EXM, "Non-taxable pay exempt from PRSI", nullptr, &TimeSheetTotals::ntPrsiExm},
    {fld::LS_TAX, "Taxable lump sums", nullptr, &TimeSheetTotals::lsTax},
    {fld::LS_NONTAX, "Non-taxable lump sums", nullptr, &TimeSheetTotals::lsNonTax},
    {fld::CNETPAY, "Net pay", &StoredSheet::cNetPay, nullptr},
    {fld::CACTPAY, "Actual pay", &StoredSheet::cActPay, nullptr},
};

std::string Lower(std::string_view text) {
    std::string out(text);
    if (!out.empty() && out[0] >= 'A' && out[0] <= 'Z') out[0] = char(out[0] - 'A' + 'a');
    return out;
}

// How the figure was worked out, naming what was typed.
std::string MadeBy(const SheetFigure& f, std::string_view typed) {
    if (f.ownValue)
        return typed.empty() ? "the time sheet's pay"
                             : "the time sheet's pay with " + std::string(typed);
    if (typed.empty()) return "the time sheet's pay items";
    return std::string(typed) + " + the time sheet's other " + Lower(f.label);
}

// Each figure's field with its limits, found once: processing checks every
// sheet it pays.
struct FieldLimits {
    NumberFieldSize size;
    Money largest, smallest;
};

const std::array<FieldLimits, std::size(kFigures)>& Limits() {
    static const auto limits = [] {
        std::array<FieldLimits, std::size(kFigures)> out;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const NumberFieldSize size = NumberFieldOf(tbl::Weekly, kFigures[i].field);
            out[i] = {size, LargestStoredNumber(size), SmallestStoredNumber(size)};
        }
        return out;
    }();
    return limits;
}

}  // namespace

std::string SheetFiguresRefusal(const StoredSheet& sheet, std::string_view typed) {
    const auto& limits = Limits();
    for (std::size_t i = 0; i < limits.size(); ++i) {
        const SheetFigure& f = kFigures[i];
        const FieldLimits& l = limits[i];
        const Money value = f.ownValue ? sheet.*f.ownValue : sheet.totals.*f.total;
        // Between the limits a value fits however it is rounded.
        if (value <= l.largest && value >= l.smallest) continue;
        if (!FitsNumberField(value, l.size))
            return WorkedOutNumberRefusal(MadeBy(f, typed), f.label, value, l.size);
    }
    return {};
}

}  // namespace tv
