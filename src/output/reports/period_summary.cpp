/*
 * Builds the period summary report from the payment, employee and P30DATA tables. RebuildP30Months
 * sums each 2025 month's payments into P30DATA. LoadPeriodSummary then totals each employee's
 * payments dated inside the chosen month or quarter and counts the pay runs by kind. It also takes
 * the year-to-date figures back out of P30DATA, so those match the payments only after the rebuild
 * has run. BuildPeriodSummaryRows turns the per-employee lines into detail rows.
 * PeriodSummaryReportDef lays out the page header, the columns and a summary band holding the
 * period and year-to-date totals beside the pay-run counts.
 */
#include "output/reports/period_summary.h"

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "data/company_action.h"
#include "data/payment_row.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"
#include "rules/reference_lists.h"

namespace tv {

namespace {

// Reads a string field with its blanks trimmed, as Qt text.
QString Text(const xbase::Cursor& c, std::string_view field) {
    return QString::fromStdString(TrimBlanks(c.getString(field)));
}

// One month's sums in RebuildP30Months; gross is already net of non-taxable pay when it is added
// here.
struct MonthTotals {
    Money tax, usc, gross, nonTaxDeds, eeRsi, erRsi, totRsi, lpt, taxable;
};

// Adds every field of s onto t, netTaxable included, so the report totals are the sum of the
// employee lines that were kept.
void AddTo(PeriodSummaryTotals& t, const PeriodSummaryTotals& s) {
    t.grossTaxable += s.grossTaxable;
    t.nonTaxDed += s.nonTaxDed;
    t.netTaxable += s.netTaxable;
    t.paye += s.paye;
    t.usc += s.usc;
    t.lpt += s.lpt;
    t.eePrsi += s.eePrsi;
    t.erPrsi += s.erPrsi;
    t.totPrsi += s.totPrsi;
}

// Formats with group separators and two decimals, for the summary band, whose amounts are fixed
// labels rather than report sums.
QString Amount(Money m) {
    return QString::fromStdString(m.toGroupedString(2));
}

}  // namespace

// The first day of the period's first month: quarter index 1 gives 1 April 2025, month 7 gives 1
// July 2025.
Date SummaryPeriod::start() const {
    return Date::fromYmd(2025, firstMonth(), 1);
}

// The last day of the period's last month, from that month's length: quarter index 1 ends on 30
// June 2025, month 2 on 28 February 2025.
Date SummaryPeriod::end() const {
    const int m = lastMonth();
    return Date::fromYmd(2025, m, Date::daysInMonth(2025, m));
}

// The month is checked before any cursor is opened, so a bad month reads and writes nothing.
void RebuildP30Months(xbase::Database& db, int lastMonth, Date today) {
    if (lastMonth < 1 || lastMonth > 12)
        throw std::invalid_argument("P30 months: month " + std::to_string(lastMonth) +
                                    " is not 1 to 12");
    // Indexed by calendar month 1 to 12; slot 0 stays unused.
    MonthTotals months[13];
    {
        xbase::Cursor pay = db.cursor(tbl::Payment);
        xbase::Cursor emp = db.cursor(tbl::Employee);
        emp.setTag(tag::EmployeeByNumber);
        const Date last = Date::fromYmd(2025, lastMonth, Date::daysInMonth(2025, lastMonth));
        pay.setTag(tag::PaymentByDateEmployee);
        // Payments are read by date from 1 January 2025 up to the key of the last day of
        // lastMonth, so payments of later months never reach the sums.
        pay.setScope(key::PaymentByDateEmployee(Date::fromYmd(2025, 1, 1)).key,
                     key::PaymentByDateEmployee(last, 99999).key);
        for (bool more = pay.first(); more; more = pay.next()) {
            const Date paid = pay.getDate(fld::PAYDATE);
            // A payment with a blank date, or one from another year that the scope let through,
            // adds to no month.
            if (paid.isBlank() || paid.year() != 2025) continue;
            // A contract worker's pay is outside the return as it was
            // processed, whatever the employee's flag says today.
            const std::optional<bool> contract = StoredContract(pay);
            // The flag stored with the payment decides when it has one. Otherwise the employee is
            // looked up by number and the payment is left out only if the employee is found and
            // flagged as contract; a payment whose employee is gone is counted.
            if (contract ? *contract
                         : SeekBy(emp, key::EmployeeByNumber(pay.getInt(fld::EMPNO))) &&
                               emp.getBool(fld::CONTRACT))
                continue;
            // paid.month() is 1 to 12 here, so the index stays inside months[13].
            MonthTotals& m = months[paid.month()];
            m.tax += pay.getMoney(fld::TAXPDPER);
            m.usc += pay.getMoney(fld::USCPAID);
            // Gross for the return leaves out non-taxable pay: GROSS_PAY 1000 with NONTXPYPER 50
            // adds 950.
            m.gross += pay.getMoney(fld::GROSS_PAY) - pay.getMoney(fld::NONTXPYPER);
            m.nonTaxDeds += pay.getMoney(fld::NonTaxDeds);
            m.eeRsi += pay.getMoney(fld::EE_RSI);
            m.erRsi += pay.getMoney(fld::ER_RSI);
            m.totRsi += pay.getMoney(fld::TOT_RSI);
            m.lpt += pay.getMoney(fld::LPT_PAID);
            m.taxable += pay.getMoney(fld::TXLPAYPER);
        }
    }
    // The reading cursors closed with the block above; the writes go through the action's own
    // cursor and are published by its commit.
    CompanyAction action(db);
    xbase::Cursor p30 = action.cursor(tbl::P30Data);
    // Every month up to lastMonth is written, including months without payments, which get zeros;
    // rows of later months are not touched.
    for (int month = 1; month <= lastMonth; ++month) {
        const MonthTotals& m = months[month];
        // An existing row of the month is edited in place, keeping its paid amounts; a missing one
        // is appended and given its month number.
        if (SeekBy(p30, key::P30DataByMonth(month))) {
            p30.edit();
        } else {
            p30.append();
            p30.setInt(fld::MONTHNO, month);
        }
        p30.setMoney(fld::PAYE, m.tax);
        p30.setMoney(fld::INCLEVY, m.usc);
        p30.setMoney(fld::TOTALTAX, m.tax + m.usc);
        p30.setMoney(fld::EE_RSI, m.eeRsi);
        p30.setMoney(fld::ER_RSI, m.erRsi);
        p30.setMoney(fld::TOT_RSI, m.totRsi);
        p30.setMoney(fld::TOT_GROSS, m.gross);
        p30.setMoney(fld::TOT_NT_GP, m.nonTaxDeds);
        p30.setMoney(fld::LPT, m.lpt);
        p30.setMoney(fld::NetTxlPay, m.taxable);
        p30.setDate(fld::DATECALC, today);
        // The balances use the paid amounts already on the row: TOT_RSI 500 against RSI_PAID 450
        // leaves a PRSI balance of 50.
        p30.setMoney(fld::PRSIBAL, m.totRsi - p30.getMoney(fld::RSI_PAID));
        p30.setMoney(fld::TAXBAL, m.tax + m.usc - p30.getMoney(fld::TAX_PAID));
        p30.post();
    }
    action.commit();
}

// Payments are visited through the employee-and-date key inside the employee loop, so lines come
// out in employee-number order.
PeriodSummary LoadPeriodSummary(xbase::Database& db, const SummaryPeriod& period) {
    PeriodSummary s;
    s.period = period;
    const Date start = period.start(), end = period.end();
    // Distinct WEEKNO values per pay kind (weekly, fortnightly, monthly); a set, so that several
    // employees paid in the same week count as one run.
    std::set<std::int64_t> weeks[3];
    // Starting at the period's first day lets any payment dated inside the period replace it.
    for (PayRunsOfKind& r : s.runs) r.latest = start;
    xbase::Cursor employee = db.cursor(tbl::Employee);
    xbase::Cursor payment = db.cursor(tbl::Payment);
    employee.setTag(tag::EmployeeByNumber);
    payment.setTag(tag::PaymentByEmployeeDate);
    for (bool more = employee.first(); more; more = employee.next()) {
        const bool contractToday = employee.getBool(fld::CONTRACT);
        PeriodSummaryLine line;
        line.empNo = static_cast<int>(employee.getInt(fld::EMPNO));
        line.name = Text(employee, fld::FNAME) + QStringLiteral(" ") + Text(employee, fld::LNAME);
        // The scope runs from the employee's key on the first day to the key on the last, so only
        // this employee's payments dated in the period are visited.
        payment.setScope(key::PaymentByEmployeeDate(line.empNo, start).key,
                         key::PaymentByEmployeeDate(line.empNo, end).key);
        PeriodSummaryTotals& t = line.sums;
        for (bool p = payment.first(); p; p = payment.next()) {
            // The contract flag stored with the payment decides when present; otherwise the
            // employee's flag today does.
            if (StoredContract(payment).value_or(contractToday)) continue;
            t.grossTaxable += payment.getMoney(fld::GROSS_PAY) - payment.getMoney(fld::NONTXPYPER);
            t.nonTaxDed += payment.getMoney(fld::NonTaxDeds);
            t.paye += payment.getMoney(fld::TAXPDPER);
            t.usc += payment.getMoney(fld::USCPAID);
            t.lpt += payment.getMoney(fld::LPT_PAID);
            t.eePrsi += payment.getMoney(fld::EE_RSI);
            t.erPrsi += payment.getMoney(fld::ER_RSI);
            t.totPrsi += payment.getMoney(fld::TOT_RSI);
            const std::string type = UpperAscii(TrimBlanks(payment.getString(fld::PAYTYPE)));
            // The kind comes from the first letter of PAYTYPE after trimming and upper-casing: "w"
            // is weekly (0), "F" fortnightly (1), "M" monthly (2), and blank or any other letter
            // gives -1.
            const int kind = type.empty()     ? -1
                             : type[0] == 'W' ? 0
                             : type[0] == 'F' ? 1
                             : type[0] == 'M' ? 2
                                              : -1;
            // A payment of unknown kind is already in the employee's sums above but counts in no
            // pay run.
            if (kind < 0) continue;
            weeks[kind].insert(payment.getInt(fld::WEEKNO));
            const Date paid = payment.getDate(fld::PAYDATE);
            // A blank pay date still counts its week but never moves the latest date.
            if (!paid.isBlank() && s.runs[kind].latest < paid) s.runs[kind].latest = paid;
        }
        // Worked out once from the sums: gross taxable 950 less non-taxable deductions 40 gives
        // 910.
        t.netTaxable = t.grossTaxable - t.nonTaxDed;
        // The test runs after the payment loop, so an employee left out of the lines and totals
        // has still added weeks and dates to the pay runs.
        if (t.eePrsi.isZero() && t.grossTaxable.isZero() && t.paye.isZero()) continue;
        AddTo(s.totals, t);
        s.lines.push_back(std::move(line));
    }
    for (int k = 0; k < 3; ++k) {
        s.runs[k].count = static_cast<int>(weeks[k].size());
        // Without any run of this kind the start-of-period placeholder is cleared, so no last pay
        // run is shown for it.
        if (weeks[k].empty()) s.runs[k].latest = Date();
    }

    xbase::Cursor p30 = db.cursor(tbl::P30Data);
    p30.setTag(tag::P30DataByMonth);
    // P30DATA is read in month order and the loop stops at the first month past the period's last.
    // Year to date therefore covers months 1 to lastMonth whatever the first month is: quarter
    // index 1 sums months 1 to 6.
    for (bool more = p30.first(); more && p30.getInt(fld::MONTHNO) <= period.lastMonth();
         more = p30.next()) {
        PeriodSummaryTotals& y = s.yearToDate;
        y.usc += p30.getMoney(fld::INCLEVY);
        y.paye += p30.getMoney(fld::PAYE);
        y.grossTaxable += p30.getMoney(fld::TOT_GROSS);
        y.nonTaxDed += p30.getMoney(fld::TOT_NT_GP);
        y.eePrsi += p30.getMoney(fld::EE_RSI);
        y.erPrsi += p30.getMoney(fld::ER_RSI);
        y.totPrsi += p30.getMoney(fld::TOT_RSI);
        y.lpt += p30.getMoney(fld::LPT);
        y.netTaxable += p30.getMoney(fld::NetTxlPay);
    }
    return s;
}

// 15 March 2025 gives 3, any day of 2024 gives 0, and any day of 2026 gives 12.
int PreselectedSummaryMonth(Date today) {
    if (today < Date::fromYmd(2025, 1, 1)) return 0;
    if (today.year() > 2025) return 12;
    return today.month();
}

// One row per line, in the lines' order, each cell placed at its PeriodSummaryColumn index.
std::vector<Row> BuildPeriodSummaryRows(const PeriodSummary& summary) {
    std::vector<Row> rows;
    for (const PeriodSummaryLine& l : summary.lines) {
        Row r(kPsColumns);
        r[kPsEmpNo] = Cell(std::int64_t{l.empNo});
        r[kPsName] = Cell(l.name);
        r[kPsGrossTaxable] = Cell(l.sums.grossTaxable);
        r[kPsNonTaxDed] = Cell(l.sums.nonTaxDed);
        r[kPsNetTaxable] = Cell(l.sums.netTaxable);
        r[kPsPaye] = Cell(l.sums.paye);
        r[kPsUsc] = Cell(l.sums.usc);
        r[kPsLpt] = Cell(l.sums.lpt);
        r[kPsEePrsi] = Cell(l.sums.eePrsi);
        r[kPsErPrsi] = Cell(l.sums.erPrsi);
        r[kPsTotPrsi] = Cell(l.sums.totPrsi);
        rows.push_back(std::move(r));
    }
    return rows;
}

BandedReportDef PeriodSummaryReportDef(const PeriodSummary& summary, const QString& companyName,
                                       Date printed) {
    BandedReportDef def;
    def.landscape = true;
    const double width = PrintableWidth(def);
    const SummaryPeriod& period = summary.period;
    // Month 4 gives "01/04/2025 - " followed by the period's end date; the first month is
    // zero-padded to two digits.
    const QString dates = QStringLiteral("01/%1/2025 - %2")
                              .arg(period.firstMonth(), 2, 10, QLatin1Char('0'))
                              .arg(QString::fromStdString(period.end().toDmy()));
    // A quarter shows its QuarterNames entry at quarterIndex, a month its number.
    const QString periodLabel =
        period.quarter
            ? QStringLiteral("Tax Quarter : ") +
                  QString::fromUtf8(QuarterNames[static_cast<std::size_t>(period.quarterIndex)])
            : QStringLiteral("Tax Month No: ") + QString::number(period.month);

    Band& head = def.pageHeader;
    head.height = 48;
    BandField title = PlacedLabel(QStringLiteral("Period Summary Report for ") + companyName, 150,
                                  width - 300, TextAlign::Center, true);
    title.font.pointSize = 12;
    BandField dateLine = PlacedLabel(dates, 150, width - 300, TextAlign::Center);
    dateLine.y = 18;
    BandField periodField = PlacedLabel(periodLabel, width - 200, 200, TextAlign::Right);
    periodField.y = 18;
    BandField page =
        PlacedField(FieldSource::PageNumber, 0, width - 80, 80, TextAlign::Right, {}, 8);
    head.fields = {
        PlacedLabel(QStringLiteral("Date: ") + QString::fromStdString(printed.toDmy()), 0, 140),
        page, title, dateLine, periodField};

    const ReportColumn cols[] = {{"Emp No.", kPsEmpNo, 0, 40, ""},
                                 {"Name", kPsName, 44, 140, ""},
                                 {"Gross Taxable Pay", kPsGrossTaxable, 186, 62, "#,##0.00"},
                                 {"Non Taxable Deductions", kPsNonTaxDed, 250, 62, "#,###,##0.00"},
                                 {"Net Taxable Pay", kPsNetTaxable, 318, 58, "#,##0.00"},
                                 {"Income Tax", kPsPaye, 378, 58, "#,###,##0.00"},
                                 {"USC", kPsUsc, 438, 56, "#,###,##0.00"},
                                 {"LPT", kPsLpt, 496, 50, "#,##0.00"},
                                 {"EE PRSI", kPsEePrsi, 548, 56, "#,###,##0.00"},
                                 {"ER PRSI", kPsErPrsi, 606, 56, "#,###,##0.00"},
                                 {"Tot PRSI ", kPsTotPrsi, 664, 56, "#,###,##0.00"}};
    def.columnHeader.height = 26;
    def.detail.height = 12;
    AddReportColumns(def, cols);
    def.columnHeader.rules = {{0, width, 25, 0.5}};

    const PeriodSummaryTotals& t = summary.totals;
    const PeriodSummaryTotals& y = summary.yearToDate;
    struct Line {
        const char* caption;
        Money period, ytd;
        bool bold;
    };
    // Each line pairs this period's figure with the year-to-date one. Net taxable pay this period
    // is recomputed from the totals, while year to date takes NetTxlPay from P30DATA. Grand Totals
    // is total PRSI plus income tax, USC and LPT.
    const Line lines[] = {{"Gross Taxable Pay", t.grossTaxable, y.grossTaxable, false},
                          {"Non Taxable Deductions", t.nonTaxDed, y.nonTaxDed, false},
                          {"Net Taxable Pay", t.grossTaxable - t.nonTaxDed, y.netTaxable, false},
                          {"Income Tax", t.paye, y.paye, false},
                          {"USC", t.usc, y.usc, false},
                          {"Total Income Tax and USC", t.paye + t.usc, y.paye + y.usc, true},
                          {"LPT", t.lpt, y.lpt, true},
                          {"Employee PRSI Deducted", t.eePrsi, y.eePrsi, false},
                          {"Employer PRSI", t.erPrsi, y.erPrsi, false},
                          {"Total PRSI", t.totPrsi, y.totPrsi, true},
                          {"Grand Totals", t.totPrsi + t.paye + t.usc + t.lpt,
                           y.totPrsi + y.paye + y.usc + y.lpt, true}};
    Band& sum = def.summary;
    // The heading sits at y 10, the column captions at 26, and the first total line at 42.
    double yPos = 10;
    BandField heading =
        PlacedLabel(QStringLiteral("Totals Summary"), 0, 200, TextAlign::Left, true);
    heading.y = yPos;
    heading.font.pointSize = 10;
    BandField thisCol =
        PlacedLabel(period.quarter ? QStringLiteral("This Quarter") : QStringLiteral("This Month"),
                    180, 90, TextAlign::Right, true);
    BandField ytdCol = PlacedLabel(QStringLiteral("Year to date"), 280, 90, TextAlign::Right, true);
    thisCol.y = ytdCol.y = yPos + 16;
    sum.fields = {heading, thisCol, ytdCol};
    yPos += 32;
    // Lines are 13 apart: the eleven lines start at 42 and leave yPos at 185.
    for (const Line& l : lines) {
        BandField c = PlacedLabel(QString::fromUtf8(l.caption), 0, 170, TextAlign::Left, l.bold);
        BandField p = PlacedLabel(Amount(l.period), 180, 90, TextAlign::Right, l.bold);
        BandField q = PlacedLabel(Amount(l.ytd), 280, 90, TextAlign::Right, l.bold);
        c.y = p.y = q.y = yPos;
        sum.fields.insert(sum.fields.end(), {c, p, q});
        yPos += 13;
    }
    // The pay runs of the period beside the totals.
    BandField runsHead =
        PlacedLabel(QStringLiteral("This Period:"), 430, 200, TextAlign::Left, true);
    runsHead.y = 26;
    sum.fields.push_back(runsHead);
    const char* const kinds[3][2] = {{"Week Payruns", "Number of weeks:"},
                                     {"Fortnight Payruns", "Number of fortnights:"},
                                     {"Month Payruns", "Number of months:"}};
    // Each pay-run kind takes 32 points: a caption row, then the count row 13 below. Three kinds
    // leave ry at 138.
    double ry = 42;
    for (int k = 0; k < 3; ++k) {
        const PayRunsOfKind& r = summary.runs[k];
        BandField a = PlacedLabel(QString::fromUtf8(kinds[k][0]), 430, 100, TextAlign::Left, true);
        BandField b = PlacedLabel(QString::fromUtf8(kinds[k][1]), 440, 100);
        BandField c = PlacedLabel(QString::number(r.count), 540, 30, TextAlign::Right);
        // The last pay-run date is left empty for a kind with no runs.
        BandField d = PlacedLabel(r.count == 0 ? QString()
                                               : QStringLiteral("Last Payrun : ") +
                                                     QString::fromStdString(r.latest.toDmy()),
                                  580, 140);
        a.y = ry;
        b.y = c.y = d.y = ry + 13;
        sum.fields.insert(sum.fields.end(), {a, b, c, d});
        ry += 32;
    }
    // The band is as tall as the longer of the two columns plus 6: max(185, 138) + 6 = 191.
    sum.height = std::max(yPos, ry) + 6;
    sum.rules = {{0, width, 2, 0.5}};
    return def;
}

}  // namespace tv
