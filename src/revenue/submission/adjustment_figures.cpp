/*
 * Turns an adjustment's amounts and class periods into the list of figures its submission will
 * store, each with its table, field, label and how it was made, so that field sizes can be checked
 * before anything is sent. Each of the seven amounts is matched by position to an entry of
 * kTargets, which names its SUBADJ field, its box label and the line-table and PAYMENT fields it
 * is copied to; IndexOf turns a field name into that position. AdjustmentFigures lists the typed
 * amounts, the derived non-taxable pay and the period weeks. When the employee row is found, it
 * adds the year-to-date figures built from ReadYearTotals and the class history.
 * AdjustmentFiguresRefusal first checks each typed amount against its narrowest field, then passes
 * the whole list to StoredFiguresRefusal.
 */
#include "revenue/submission/adjustment_figures.h"

#include <algorithm>
#include <stdexcept>

#include "company/rebuild_cumulatives.h"
#include "data/tag_keys.h"
#include "platform/index_key_numbers.h"
#include "platform/values/text.h"

namespace tv {

namespace {

// These fill the madeBy part of a StoredFigure: kTyped for figures copied straight from the form,
// kToDate for the employee's year totals raised by the adjustment.
constexpr std::string_view kTyped = "as entered for the adjustment";
constexpr std::string_view kToDate = "the employee's figure to date with this adjustment";

// One amount of an adjustment: how its box is called and the fields the
// submission writes it to as typed, SUBADJ's first.
struct AmountTargets {
    std::string_view field;  // of SUBADJ
    std::string_view label;
    std::string_view lineField;     // of PRSLHold and PRSLines
    std::string_view paymentField;  // of PAYMENT
};

// Entries must follow the order of kAdjustmentAmountFields, because both arrays are indexed by the
// same position; the static_assert below checks only that the counts agree. For example, USC_GROSS
// sits third, so its lines take USC_GROSS and its payment GL_GROSS.
constexpr AmountTargets kTargets[] = {
    {fld::GROSS_PAY, "Gross Pay", fld::PSGROSSPAY, fld::GROSS_PAY},
    {fld::TXL_GROSS, "Gross for Tax", fld::TXLPAYPER, fld::TXLPAYPER},
    {fld::USC_GROSS, "Gross for USC", fld::USC_GROSS, fld::GL_GROSS},
    {fld::EE_PGROSS, "Gross for EE PRSI", fld::EE_PGROSS, fld::EE_PGROSS},
    {fld::ER_PGROSS, "Gross for ER PRSI", fld::ER_PGROSS, fld::ER_PGROSS},
    {fld::EE_RSI, "Employee PRSI", fld::EE_RSI, fld::EE_RSI},
    {fld::ER_RSI, "Employer PRSI", fld::ER_RSI, fld::ER_RSI},
};
static_assert(std::size(kTargets) == kAdjustmentAmountFields.size());

// Linear search over the seven names; any other field throws, so every per-field function here
// rejects an unknown field the same way.
std::size_t IndexOf(std::string_view field) {
    for (std::size_t i = 0; i < kAdjustmentAmountFields.size(); ++i)
        if (kAdjustmentAmountFields[i] == field) return i;
    throw std::invalid_argument("not an adjustment amount: " + std::string(field));
}

// Whole weeks are carried as a Money value of that many euros, so they can travel in the same
// StoredFigure list as the amounts.
Money Count(std::int64_t n) {
    return Money::fromEuros(n);
}

// The tables a line of the submission is written to: held while it is
// sent, recorded once the service has taken it.
constexpr std::string_view kLineTables[] = {tbl::PrsLHold, tbl::PrsLines};

// The narrowest of the fields an amount is written to as typed.
NumberFieldSize Narrowest(const AmountTargets& t) {
    // Starts from the SUBADJ field and keeps whichever field has the smaller largest stored
    // number; on a tie the earlier one stays, so a line field capped at 999,999.99 wins over any
    // wider SUBADJ field.
    NumberFieldSize least = FigureFields(tbl::SubAdj, t.field).narrowest();
    auto take = [&least](std::string_view table, std::string_view field) {
        const NumberFieldSize size = FigureFields(table, field).narrowest();
        if (LargestStoredNumber(size) < LargestStoredNumber(least)) least = size;
    };
    for (std::string_view table : kLineTables) take(table, t.lineField);
    take(tbl::Payment, t.paymentField);
    return least;
}

}  // namespace

Money AdjustmentValues::amount(std::string_view field) const {
    return amounts[IndexOf(field)];
}

void AdjustmentValues::setAmount(std::string_view field, Money value) {
    amounts[IndexOf(field)] = value;
}

// Skips a period whose weeks are zero or whose class is blank and keeps the others in order, so
// with periods 1 and 3 filled the result has two entries, period 1 first.
std::vector<std::pair<std::string, std::int64_t>> AdjustmentValues::classPeriods() const {
    std::vector<std::pair<std::string, std::int64_t>> periods;
    for (std::size_t i = 0; i < weeks.size(); ++i)
        if (weeks[i] != 0 && !classes[i].empty()) periods.emplace_back(classes[i], weeks[i]);
    return periods;
}

// Amounts are read in the shared field order; classes are trimmed so that classPeriods sees a
// blank class as empty.
AdjustmentValues ReadAdjustmentValues(const xbase::Cursor& subAdj) {
    AdjustmentValues a;
    for (std::size_t i = 0; i < kAdjustmentAmountFields.size(); ++i)
        a.amounts[i] = subAdj.getMoney(kAdjustmentAmountFields[i]);
    for (int n = 1; n <= 4; ++n) {
        a.classes[static_cast<std::size_t>(n - 1)] = TrimBlanks(subAdj.getString(fld::PrsiCl(n)));
        a.weeks[static_cast<std::size_t>(n - 1)] = subAdj.getInt(fld::InsWks(n));
    }
    return a;
}

std::string_view AdjustmentAmountLabel(std::string_view field) {
    return kTargets[IndexOf(field)].label;
}

NumberFieldSize AdjustmentAmountField(std::string_view field) {
    return Narrowest(kTargets[IndexOf(field)]);
}

// The refusal names the box by its form label and is empty when the value fits the narrowest
// field.
std::string AdjustmentAmountRefusal(std::string_view field, Money value) {
    const AmountTargets& t = kTargets[IndexOf(field)];
    return NumberFieldRefusal(t.label, value, Narrowest(t));
}

std::vector<StoredFigure> AdjustmentFigures(xbase::Database& db, std::int64_t empNo,
                                            const AdjustmentValues& adj) {
    std::vector<StoredFigure> out;
    auto add = [&out](std::string_view table, std::string_view field, std::string label,
                      std::string_view madeBy, Money value) {
        out.push_back({table, field, std::move(label), madeBy, value});
    };

    // As typed: the adjustment's row, the lines sent and the payment made
    // for it (whose audit row copies it).
    for (std::size_t i = 0; i < kAdjustmentAmountFields.size(); ++i) {
        // Each amount yields four figures with the same value and label: SUBADJ, both line tables
        // and PAYMENT.
        const AmountTargets& t = kTargets[i];
        const Money value = adj.amounts[i];
        add(tbl::SubAdj, t.field, std::string(t.label), kTyped, value);
        for (std::string_view table : kLineTables)
            add(table, t.lineField, std::string(t.label), kTyped, value);
        add(tbl::Payment, t.paymentField, std::string(t.label), kTyped, value);
    }
    const Money gross = adj.amount(fld::GROSS_PAY);
    const Money taxable = adj.amount(fld::TXL_GROSS);
    const Money eePrsi = adj.amount(fld::EE_RSI);
    const Money erPrsi = adj.amount(fld::ER_RSI);
    // Derived, not typed: Gross Pay 1,200.00 with Gross for Tax 1,000.00 gives 200.00, a figure
    // whose own limit is checked separately from the two amounts it comes from.
    add(tbl::Payment, fld::NONTXPYPER, "Non-taxable pay", "Gross Pay less Gross for Tax",
        gross - taxable);

    for (std::size_t i = 0; i < adj.weeks.size(); ++i) {
        // Weeks go to SUBADJ only, one figure for each of the four periods even when it is zero,
        // unlike classPeriods, which skips those.
        static constexpr std::string_view kWeeks[] = {fld::INSWKS1, fld::INSWKS2, fld::INSWKS3,
                                                      fld::INSWKS4};
        add(tbl::SubAdj, kWeeks[i], "Adjustment Weeks " + std::to_string(i + 1), kTyped,
            Count(adj.weeks[i]));
    }

    // Once the service has taken it: the employee's year with it.
    xbase::Cursor employee = db.cursor(tbl::Employee);
    // Without the employee row only the typed and derived figures are returned, since the to-date
    // figures need the employee's totals.
    if (!SeekBy(employee, key::EmployeeByNumber(empNo))) return out;
    const YearTotals year = ReadYearTotals(employee);
    // Starts from the year's insurable weeks and adds each listed period's weeks, giving the
    // INSWEEKS figure at the end.
    std::int64_t weeks = year.insWeeks;
    xbase::Cursor history = db.cursor(tbl::ClassHist);
    history.setTag(tag::ClassHistByClassEmployee);
    for (const auto& [cls, more] : adj.classPeriods()) {
        weeks += more;
        std::string key = cls;
        // The class-history key pads the class to two characters, followed by the employee number
        // as StrKey writes it at width 5; a missing row counts as zero, so the figure is just the
        // adjustment's weeks.
        key.resize(2, ' ');
        const std::int64_t now =
            history.seek(key + StrKey(empNo, 5)) ? history.getInt(fld::NOWEEKS) : 0;
        add(tbl::ClassHist, fld::NOWEEKS, "Insurable weeks of class " + cls, kToDate,
            Count(now + more));
    }
    add(tbl::Payment, fld::GP_TODATE, "Gross pay to date", kToDate, year.pay + gross);
    add(tbl::Payment, fld::NetTxlPayTD, "Net taxable pay to date", kToDate,
        year.netTaxable + taxable);
    add(tbl::Payment, fld::EE_RSI_TD, "Employee PRSI to date", kToDate, year.eePrsi + eePrsi);
    add(tbl::Payment, fld::ER_RSI_TD, "Employer PRSI to date", kToDate, year.erPrsi + erPrsi);
    add(tbl::Payment, fld::TOT_RSI_TD, "Total PRSI to date", kToDate,
        year.eePrsi + eePrsi + year.erPrsi + erPrsi);
    add(tbl::Employee, fld::CUMPAY, "Gross pay to date", kToDate, year.pay + gross);
    add(tbl::Employee, fld::CumNetTxlPay, "Net taxable pay to date", kToDate,
        year.netTaxable + taxable);
    add(tbl::Employee, fld::CumTaxable, "Taxable pay to date", kToDate, year.taxable + taxable);
    // Pay for USC to date grows by the USC gross, not by the gross pay.
    add(tbl::Employee, fld::CUMGSLEVY, "Pay subject to USC to date", kToDate,
        year.uscPay + adj.amount(fld::USC_GROSS));
    add(tbl::Employee, fld::CUMEERSI, "Employee PRSI to date", kToDate, year.eePrsi + eePrsi);
    add(tbl::Employee, fld::CUMERRSI, "Employer PRSI to date", kToDate, year.erPrsi + erPrsi);
    add(tbl::Employee, fld::CUMRSI, "Total PRSI to date", kToDate,
        year.eePrsi + eePrsi + year.erPrsi + erPrsi);
    add(tbl::Employee, fld::INSWEEKS, "Insurable weeks to date", kToDate, Count(weeks));
    return out;
}

std::string AdjustmentFiguresRefusal(xbase::Database& db, std::int64_t empNo,
                                     const AdjustmentValues& adj) {
    // An amount too large as typed is said as its box says it.
    for (std::size_t i = 0; i < kAdjustmentAmountFields.size(); ++i)
        if (std::string why = AdjustmentAmountRefusal(kAdjustmentAmountFields[i], adj.amounts[i]);
            !why.empty())
            return why;
    // Reached only when every typed amount fits; returns the first figure, typed, derived or to
    // date, that its field cannot hold.
    return StoredFiguresRefusal(AdjustmentFigures(db, empNo, adj));
}

}  // namespace tv
