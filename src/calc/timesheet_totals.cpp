/*
 * Recomputes a time sheet's WEEKLY totals by classifying each pay line into buckets and summing
 * them. ClassifyPayLine takes one of two paths: a line whose rate is paid outside gross adds only
 * to the outside-gross figures, while any other line splits by its own taxable flag and then by
 * its exemption, lump-sum and benefit flags. RecalcTimeSheetTotals sums the per-line results with
 * operator+= and then applies the sheet-wide steps once.
 */
#include "calc/timesheet_totals.h"

#include <cctype>

namespace tv {

namespace {

// Only spaces count as blank, so an empty string is blank but a tab is text.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

// Strips spaces at both ends only, so " 0200 " matches "0200".
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

TimeSheetTotals& TimeSheetTotals::operator+=(const TimeSheetTotals& o) {
    taxable += o.taxable;
    nonTaxable += o.nonTaxable;
    grossPay += o.grossPay;
    bikAmt += o.bikAmt;
    phiAmt += o.phiAmt;
    medInsBik += o.medInsBik;
    sbrAmt += o.sbrAmt;
    uscExmpt += o.uscExmpt;
    ntUscExm += o.ntUscExm;
    prsiExmpt += o.prsiExmpt;
    ntPrsiExm += o.ntPrsiExm;
    lsTax += o.lsTax;
    lsNonTax += o.lsNonTax;
    nonGrPay += o.nonGrPay;
    smBnExmpt += o.smBnExmpt;
    return *this;
}

std::string PayLineRateType(const PayLineFlags& line, const PayRateFlags& rate) {
    // For a line excluded from gross whose rate has an expense code, the code decides the type and
    // RATETYPE is ignored.
    if (line.exFmGP && !IsBlank(rate.expCode)) return Trimmed(rate.expCode) == "0200" ? "D" : "E";
    std::string type = Trimmed(rate.rateType);
    for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return type;
}

bool IsPaidOutsideGross(const PayRateFlags& rate, bool employeeExemptFromPrsi) {
    // A PHI benefit-in-kind rate is outside gross whatever its other flags are.
    if (rate.bik && rate.phi) return true;
    return !rate.bik && !rate.taxable && rate.incLevEx && (rate.prsiEx || employeeExemptFromPrsi) &&
           rate.exFmGP;
}

TimeSheetTotals ClassifyPayLine(const TimeSheetLine& sheetLine, bool employeeExemptFromPrsi) {
    const PayLineFlags& line = sheetLine.line;
    const Money a = line.total;
    TimeSheetTotals t;

    // A line whose rate is missing has no rate flags: it is never outside
    // gross and counts by its own flags.
    const PayRateFlags noRate;
    const PayRateFlags& rate = sheetLine.rate ? *sheetLine.rate : noRate;

    if (IsPaidOutsideGross(rate, employeeExemptFromPrsi)) {
        // Outside gross pay: only a non-taxable lump sum or a PHI benefit is
        // counted besides the pay outside gross itself.
        if (line.lumpSum && !rate.taxable)
            t.lsNonTax = a;
        else if (line.bik && line.phiBik)
            t.phiAmt = a;
        t.nonGrPay = a;
        if (PayLineRateType(line, rate) == "E" && Trimmed(rate.expCode) == "0300") t.smBnExmpt = a;
        return t;
    }

    if (line.taxable) {
        t.taxable = a;
        if (line.prsiEx) t.prsiExmpt = a;
        if (line.incLevEx) t.uscExmpt = a;
        if (line.lumpSum) t.lsTax = a;
    } else {
        t.nonTaxable = a;
        if (line.prsiEx) t.ntPrsiExm = a;
        if (line.incLevEx) t.ntUscExm = a;
        if (line.lumpSum) t.lsNonTax = a;
    }
    // Benefit amounts sit inside taxable or non-taxable pay, not beside it: a taxable BIK line of
    // 100 gives taxable 100, bikAmt 100 and grossPay 100.
    if (line.bik) {
        if (line.phiBik) {
            t.phiAmt = a;
        } else {
            t.bikAmt = a;
            if (line.medIns) t.medInsBik = a;
            if (line.sbrBik) t.sbrAmt = a;
        }
    }
    t.grossPay = t.taxable + t.nonTaxable;
    return t;
}

TimeSheetTotals RecalcTimeSheetTotals(std::span<const TimeSheetLine> lines,
                                      bool employeeExemptFromPrsi, Money dbNonTax) {
    TimeSheetTotals totals;
    for (const TimeSheetLine& line : lines) totals += ClassifyPayLine(line, employeeExemptFromPrsi);
    totals.grossPay = totals.taxable + totals.nonTaxable;
    // DB_NONTAX is added once per sheet, so an empty span still gives a nonGrPay equal to
    // dbNonTax.
    totals.nonGrPay += dbNonTax;
    return totals;
}

std::string NegativeGrossRefusal(Money grossPay, std::string_view sheet) {
    // A gross pay of exactly zero is accepted.
    if (!grossPay.isNegative()) return {};
    return std::string(sheet) + " has a gross pay of " + grossPay.toGroupedString(2) +
           ", below zero.";
}

}  // namespace tv
