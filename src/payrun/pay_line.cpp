/*
 * Builds a time sheet's pay lines from pay rates and checks what they may hold. DerivePayLine is
 * the one path that makes a line: it classifies the rate as an expense or benefit item
 * (IsExpenseItem, LineItemType), copies the rate's flags as its LineSource asks, totals the line
 * by item type with PayLineAmount, and refuses a total that FitsLineTotal rejects. The smaller
 * helpers read finished lines: the net-to-gross check, the expense codes already used, the
 * conversion to the shared classifier's TimeSheetLine, and the sheet's hours.
 */
#include "payrun/pay_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "data/catalogue.h"
#include "data/table_names.h"
#include "platform/values/stored_number.h"
#include "platform/values/text.h"

namespace tv {

namespace {

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The amount of a line too large for any money value, for its message only:
// grouped, with two decimals, as near as a long double holds it.
std::string WideAmountText(std::string_view itemType, Money units, Money rate, Money basicPay,
                           bool zeroRateIsOne) {
    // Repeats PayLineAmount's item-type cases in long double so that an overflowing product can
    // still be shown. Money becomes a number of euros by dividing its raw units by Money::kScale.
    const auto v = [](Money m) { return static_cast<long double>(m.units()) / Money::kScale; };
    long double amount = 0;
    if (itemType == "A") amount = v(units) * v(rate);
    if (itemType == "E") amount = v(units) * (zeroRateIsOne && rate.isZero() ? 1.0L : v(rate));
    if (itemType == "M") amount = v(basicPay) * v(units) * v(rate);
    if (itemType == "D") amount = v(units) * v(kRemoteDailyRate);
    char buf[128];
    // The sign is left out before grouping so that the comma loop counts only digits; it is put
    // back at the return.
    std::snprintf(buf, sizeof buf, "%.2Lf", amount < 0 ? -amount : amount);
    const std::string plain(buf);
    const std::size_t point = plain.find('.');
    std::string out;
    // Commas go where the number of digits still to the left of the point is a multiple of three:
    // for "1234567.00" the point is at 7, so a comma goes before k=1 and k=4, giving
    // "1,234,567.00".
    for (std::size_t k = 0; k < point; ++k) {
        if (k > 0 && (point - k) % 3 == 0) out += ',';
        out += plain[k];
    }
    return (amount < 0 ? "-" : "") + out + plain.substr(point);
}

}  // namespace

// A BIK rate with PHI is excluded whatever its other flags; any other rate needs every one of the
// listed conditions.
bool IsExcludedRate(const PayRate& rate, bool treatAsPrsiExempt) {
    if (rate.bik && rate.phi) return true;
    return rate.exFmGP && !rate.bik && !rate.taxable && rate.incLevEx &&
           (rate.prsiEx || treatAsPrsiExempt);
}

// A blank expense code is never an expense item. The dialog trusts ExFmGP alone, while the other
// paths use the full exclusion rule, where EXT_PRSI counts as PRSI-exempt only on UnitsChange.
bool IsExpenseItem(const PayRate& rate, LineSource source, bool extPrsi) {
    if (TrimBlanksA(rate.expCode).empty()) return false;
    if (source == LineSource::Dialog) return rate.exFmGP;
    return IsExcludedRate(rate, source == LineSource::UnitsChange && extPrsi);
}

std::string LineItemType(const PayRate& rate, LineSource source, bool extPrsi) {
    if (IsExpenseItem(rate, source, extPrsi))
        return TrimBlanksA(rate.expCode) == "0200" ? "D" : "E";
    return Upper(TrimBlanksA(rate.rateType));
}

Money PayLineAmount(std::string_view itemType, Money units, Money rate, Money basicPay,
                    bool zeroRateIsOne) {
    // The item type is matched exactly, so only the upper-cased types made by LineItemType get an
    // amount; any other type totals 0.
    if (itemType == "A") return units * rate;
    if (itemType == "E")
        return units * (zeroRateIsOne && rate.isZero() ? Money::fromEuros(1) : rate);
    if (itemType == "M") return basicPay * units * rate;
    if (itemType == "D") return units * kRemoteDailyRate;
    return Money();
}

// For example, 999999999.99 makes 12 characters and fits, but -999999999.99 makes 13 and is
// refused.
bool FitsLineTotal(Money amount) {
    // N(12,2): the text with two decimals, sign included, in 12 places.
    return RoundToNearestCent(amount).toString(2).size() <= 12;
}

std::string TooLargeMessage(Money amount) {
    return TooLargeMessage(amount.toGroupedString(2));
}

std::string TooLargeMessage(std::string_view groupedAmount) {
    return "Gross Pay of " + std::string(groupedAmount) + " is too large" + "\r\n" +
           "Please re-enter";
}

DerivedLine DerivePayLine(const PayRate& rate, Money units, Money hours, const LineEmployee& emp,
                          LineSource source, bool zeroRateIsOne, const PayLine& base) {
    DerivedLine out;
    PayLine& l = out.line;
    l.recNo = base.recNo;
    l.desc = rate.desc;
    l.units = units;
    l.hours = hours;
    const bool expense = IsExpenseItem(rate, source, emp.extPrsi);
    l.itemType = LineItemType(rate, source, emp.extPrsi);
    l.expCode = expense ? TrimBlanksA(rate.expCode) : std::string();
    l.taxable = rate.taxable;
    l.bik = rate.bik;
    l.phiBik = rate.phi;
    l.incLevEx = rate.incLevEx;
    l.lumpSum = rate.lumpSum;
    l.csoType = rate.csoType;
    l.rateCode = rate.rateCode;
    switch (source) {
        case LineSource::Automatic:
            l.medIns = rate.medIns;
            l.sbrBik = rate.sbrBik;
            l.prsiEx = rate.prsiEx;
            l.exFmGP = IsExcludedRate(rate, false);
            break;
        case LineSource::Dialog:
            l.medIns = rate.medIns;
            l.sbrBik = rate.sbrBik;
            l.prsiEx = rate.prsiEx;
            l.exFmGP = rate.exFmGP;
            break;
        case LineSource::UnitsChange:
            l.medIns = rate.bik && rate.medIns;
            l.sbrBik = rate.bik && !rate.medIns && rate.sbrBik;
            l.prsiEx = rate.prsiEx || emp.extPrsi;
            l.exFmGP = IsExcludedRate(rate, emp.extPrsi);
            break;
    }
    // An expense or benefit item is paid its units when its rate is 0; the
    // automatic rule widens that to every "E" line of AUTORATE2-6.
    const bool zeroIsOne = expense || (zeroRateIsOne && l.itemType == "E");
    Money amount;
    bool beyondMoney = false;
    try {
        // Only a multiplier line made in the dialog works out its hours. A refusal of those hours
        // is reported in hoursRefusal, but the line is still totalled.
        if (source == LineSource::Dialog && l.itemType == "M") {
            l.hours = units * emp.hoursFactor;
            out.hoursRefusal = WorkedOutNumberRefusal("Units x Hours Factor", "Hours", l.hours,
                                                      NumberFieldOf(tbl::Gross, fld::HOURS));
        }
        amount = RoundToNearestCent(
            PayLineAmount(l.itemType, units, rate.rate, emp.basicPay, zeroIsOne));
    } catch (const std::overflow_error&) {
        // Units so large the product leaves every money value: too large
        // like any other amount that does not fit, never an error of its own.
        beyondMoney = true;
    }
    // When the product overflowed, `amount` was never set, so refusedAmount stays 0 and only
    // refusedText carries the figure. The refused line keeps its description and flags; only its
    // units, hours and total become 0.
    if (beyondMoney || !FitsLineTotal(amount)) {
        out.tooLarge = true;
        out.refusedAmount = amount;
        out.refusedText =
            beyondMoney ? WideAmountText(l.itemType, units, rate.rate, emp.basicPay, zeroIsOne)
                        : amount.toGroupedString(2);
        l.units = Money();
        l.hours = Money();
        l.total = Money();
        return out;
    }
    l.total = amount;
    return out;
}

// An empty sheet passes, since all_of is true on no lines.
bool IsNetToGrossSheetValid(std::span<const PayLine> lines) {
    return std::all_of(lines.begin(), lines.end(),
                       [](const PayLine& l) { return IsSimpleLine(l); });
}

bool IsSimpleLine(const PayLine& l) {
    return l.taxable != l.prsiEx && l.taxable != l.incLevEx;
}

// Codes are trimmed, sorted and made unique, so a rate used on several lines is listed once.
std::vector<std::string> SheetExpenseRateCodes(std::span<const PayLine> lines) {
    std::vector<std::string> codes;
    for (const PayLine& l : lines)
        if (!TrimBlanksA(l.expCode).empty()) codes.push_back(TrimBlanksA(l.rateCode));
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

// With no rate found, only the line's own figures are filled in and the rate flags stay unset.
TimeSheetLine ToTimeSheetLine(const PayLine& l, const PayRate* rate) {
    TimeSheetLine t;
    t.line = {l.total,  l.taxable, l.bik,      l.phiBik,  l.medIns,
              l.sbrBik, l.prsiEx,  l.incLevEx, l.lumpSum, l.exFmGP};
    if (rate) {
        PayRateFlags f;
        f.rateType = rate->rateType;
        f.expCode = rate->expCode;
        f.taxable = rate->taxable;
        f.bik = rate->bik;
        f.medIns = rate->medIns;
        f.sbrBik = rate->sbrBik;
        f.phi = rate->phi;
        f.incLevEx = rate->incLevEx;
        f.prsiEx = rate->prsiEx;
        f.exFmGP = rate->exFmGP;
        t.rate = f;
    }
    return t;
}

Money SheetHours(std::span<const PayLine> lines) {
    Money hours;
    // Each line's hours count as positive, so a line of -8 hours adds 8 rather than taking 8 away.
    for (const PayLine& l : lines) hours += l.hours.abs();
    return hours;
}

}  // namespace tv
