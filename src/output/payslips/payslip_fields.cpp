/*
 * Turns a payslip's stored fields into what the payslip prints: totals of deductions and
 * contributions, PRSI and pay-period descriptions from the English or Irish captions, deduction
 * and pay lines cut to the rows a payslip holds, and the names and subject used when payslips are
 * saved or mailed. Every function reads only its arguments and the caption and month tables, so
 * they can be called in any order.
 */
#include "output/payslips/payslip_fields.h"

#include <algorithm>
#include <cstdio>

#include "platform/file_names.h"
#include "platform/values/text.h"
#include "rules/payslip_captions.h"
#include "rules/reference_lists.h"

namespace tv {

namespace {

// Caption numbers count from 1, the way CaptionText takes them.
constexpr int kCaptionFortnight = 14;
constexpr int kCaptionMonth = 19;
constexpr int kCaptionWeek = 36;
constexpr int kCaptionWeekNo = 37;
constexpr int kCaptionNo = 43;

// The first character of a UTF-8 text (a whole code point).
std::string Initial(std::string_view text) {
    const std::string t = TrimBlanksA(text);
    if (t.empty()) return {};
    std::size_t n = 1;
    const auto lead = static_cast<unsigned char>(t[0]);
    // The lead byte gives the code point's length (0xC0 and up two bytes, 0xE0 three, 0xF0 four),
    // so a name starting "É" yields two bytes. Any other byte is taken alone, and min keeps a
    // cut-off sequence within the text.
    if (lead >= 0xF0)
        n = 4;
    else if (lead >= 0xE0)
        n = 3;
    else if (lead >= 0xC0)
        n = 2;
    return t.substr(0, std::min(n, t.size()));
}

}  // namespace

std::string CaptionText(int number, PayslipLanguage language) {
    // A number out of range, 0 included, gives an empty text instead of indexing past the table.
    if (number < 1 || number > static_cast<int>(PayslipCaptions.size())) return {};
    const PayslipCaption& c = PayslipCaptions[static_cast<std::size_t>(number - 1)];
    return std::string(language == PayslipLanguage::Irish ? c.irish : c.english);
}

Money TotDeds(const PayslipPayment& p) {
    return p.deduct1 + p.deduct2 + p.deduct3 + p.health + p.pension + p.bikAmt + p.prsaEe +
           p.racAmt + p.prdAmt + p.lptPaid;
}

Money StatDeds(const PayslipPayment& p) {
    return p.taxPdPer + p.eeRsi + p.uscPaid;
}

Money GrossTaxablePay(const PayslipPayment& p) {
    return p.grossPay - p.nonTxPyPer;
}

Money NetNonGrossPay(const PayslipPayment& p) {
    // When keptSwCheque is set, dbNonTax is taken off the non-gross pay; otherwise the full amount
    // stands.
    return p.keptSwCheque ? p.nonGrPay - p.dbNonTax : p.nonGrPay;
}

Money PeriodToDateTotalPrsi(const PayslipPayment& p) {
    return p.ptErPrsi + p.ptEePrsi;
}

std::string DispDB_NonTax(const PayslipPayment& p) {
    if (p.dbNonTax.isZero()) return "N";
    return p.keptSwCheque ? "K" : "Y";
}

std::string DispPRSIClasses(const PayslipPayment& p) {
    std::string out = p.prsiClass + " " + std::to_string(p.insWeeks);
    // Further classes are looked at only when the second is non-blank, and each one needs a
    // non-blank class and non-zero weeks to be shown: A1 for 3 weeks and S1 for 2 give "A1 3; S1
    // 2".
    if (TrimBlanksA(p.prsiClass2).empty()) return out;
    const std::pair<const std::string*, int> more[] = {
        {&p.prsiClass2, p.insWeeks2}, {&p.prsiClass3, p.insWeeks3}, {&p.prsiClass4, p.insWeeks4}};
    for (const auto& [cls, weeks] : more)
        if (!TrimBlanksA(*cls).empty() && weeks != 0)
            out += "; " + *cls + " " + std::to_string(weeks);
    return out;
}

std::string DispIntDescrip(const PayslipPayment& p, PayslipLanguage language) {
    const std::string no = CaptionText(kCaptionNo, language);
    if (p.payType == "W")
        return CaptionText(kCaptionWeekNo, language) + ": " + std::to_string(p.weekNo);
    if (p.payType == "M")
        return CaptionText(kCaptionMonth, language) + " " + no + ": " + std::to_string(p.monthNo);
    // The fortnight number comes from the week number, so weeks 3 and 4 both give 2. A pay type
    // other than W, M or F gives an empty text.
    if (p.payType == "F")
        return CaptionText(kCaptionFortnight, language) + " " + no + ": " +
               std::to_string((p.weekNo + 1) / 2);
    return {};
}

bool ShowsPeriodToDate(const PayslipPayment& p) {
    const bool differs = p.ptTxlPay != p.txlPayPer || p.ptTaxPaid != p.taxPdPer ||
                         p.ptUscPaid != p.uscPaid || p.ptErPrsi != p.erRsi || p.ptEePrsi != p.eeRsi;
    const bool allZero = p.ptTxlPay.isZero() && p.ptTaxPaid.isZero() && p.ptUscPaid.isZero() &&
                         p.ptErPrsi.isZero() && p.ptEePrsi.isZero();
    // Shown only when some period-to-date figure differs from the period's own and not all five
    // are zero.
    return differs && !allZero;
}

std::string PeriodWord(std::string_view payFreq, PayslipLanguage language) {
    if (payFreq == "W") return CaptionText(kCaptionWeek, language);
    if (payFreq == "F") return CaptionText(kCaptionFortnight, language);
    return CaptionText(kCaptionMonth, language);
}

std::string HolPayMsg(int holidayPeriods, std::string_view payFreq, PayslipLanguage language) {
    if (holidayPeriods == 0) return {};
    std::string word = PeriodWord(payFreq, language);
    // More than one period adds "s" to the caption; a negative count stays singular.
    if (holidayPeriods > 1) word += "s";
    return " (" + std::to_string(holidayPeriods) + " " + word + ")";
}

Money EmployerPensionContribution(const std::vector<PayslipDeductionRow>& rows) {
    Money sum;
    for (const PayslipDeductionRow& r : rows)
        if (r.type == "P") sum += r.erCont;
    return sum;
}

Money EmployerTotalContribution(const PayslipPayment& p,
                                const std::vector<PayslipDeductionRow>& rows) {
    return p.prsaEr + EmployerPensionContribution(rows);
}

std::vector<DeductionColumn> DeductionColumns(const std::vector<PayslipDeductionRow>& rows,
                                              Money bikAmount) {
    std::vector<DeductionColumn> all;
    for (const PayslipDeductionRow& r : rows) all.push_back({r.desc, r.amount});
    if (!bikAmount.isZero()) all.push_back({"*BIK", bikAmount});
    // Up to kDeductionColumns entries are shown as they are. Beyond that, the first
    // kDeductionColumns - 1 stay, and the rest (*BIK included, since it comes last) are summed
    // into one "Other" column, so the result fills exactly kDeductionColumns.
    if (static_cast<int>(all.size()) <= kDeductionColumns) return all;
    std::vector<DeductionColumn> shown(all.begin(), all.begin() + (kDeductionColumns - 1));
    DeductionColumn other{"Other", Money()};
    for (auto it = all.begin() + (kDeductionColumns - 1); it != all.end(); ++it)
        other.amount += it->amount;
    shown.push_back(other);
    return shown;
}

std::vector<PayslipPayLine> PrintedPayLines(const std::vector<PayslipPayLine>& lines) {
    // Folds lines the same way as the deduction columns: too many lines leave kPayLineRows - 1
    // lines plus one "Other" line that sums the units and totals of the rest.
    if (static_cast<int>(lines.size()) <= kPayLineRows) return lines;
    std::vector<PayslipPayLine> shown(lines.begin(), lines.begin() + (kPayLineRows - 1));
    PayslipPayLine other{"Other", Money(), Money(), false};
    for (auto it = lines.begin() + (kPayLineRows - 1); it != lines.end(); ++it) {
        other.units += it->units;
        other.total += it->total;
    }
    shown.push_back(other);
    return shown;
}

std::string ShortDateText(Date date) {
    if (date.isBlank()) return {};
    char buf[32];
    // Day and year are printed with two digits each (the year modulo 100), with the month's
    // abbreviation taken from MonthAbbrevs counted from 0, so the month must be 1 to 12.
    std::snprintf(buf, sizeof buf, "%02d %s %02d", date.day(),
                  std::string(MonthAbbrevs[static_cast<std::size_t>(date.month() - 1)]).c_str(),
                  date.year() % 100);
    return buf;
}

std::string MailPayslipBaseName(int empNo, Date payDate, int payslipNo) {
    return "Payslip_EmpNo " + std::to_string(empNo) + " " + ShortDateText(payDate) + "_" +
           std::to_string(payslipNo);
}

std::string PayslipPdfFileName(int empNo, std::string_view firstName, std::string_view lastName,
                               Date payDate, int payslipNo) {
    // The first name's initial runs straight into the last name with no separator.
    return "Payslip_" + std::to_string(empNo) + "_" + Initial(FileNameSafe(firstName)) +
           FileNameSafe(lastName) + "_" + ShortDateText(payDate) + "_" + std::to_string(payslipNo) +
           ".pdf";
}

std::string PayslipSubject(std::string_view companySubject, std::string_view firstName,
                           std::string_view lastName, int empNo, Date payDate, int payslipNo) {
    // A non-blank company subject is used as given, blanks and all.
    if (!TrimBlanksA(companySubject).empty()) return std::string(companySubject);
    return "Payslip for " + Initial(firstName) + " " + TrimBlanksA(lastName) + " (" +
           std::to_string(empNo) + " ) " + ShortDateText(payDate) + "_" + std::to_string(payslipNo);
}

std::string AmountText(Money m) {
    return m.toGroupedString(2);
}

}  // namespace tv
