/*
 * Gathers per-employee totals for the year to date or for a date range and lays them out as a
 * landscape banded report. LoadYtdSummary walks employees in number order and may first add
 * processed opening figures from EMPHIST. It then adds each non-contract payment in the range and
 * keeps a running totals line. BuildYtdSummaryRows turns the lines into rows, deriving the gross
 * taxable column. YtdSummaryReportDef places those columns and adds a summary band computed from
 * the totals, not from the rows.
 */
#include "output/reports/ytd_summary.h"

#include <algorithm>

#include "data/payment_row.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"

namespace tv {

namespace {

QString Text(const xbase::Cursor& c, std::string_view field) {
    return QString::fromStdString(TrimBlanks(c.getString(field)));
}

void AddOpening(xbase::Cursor& hist, YtdSummaryLine& l) {
    // Nothing is added when the employee has no history record or that record is not marked
    // processed.
    if (!SeekBy(hist, key::EmpHistByEmployee(l.empNo)) || !hist.getBool(fld::PROCESSED)) return;
    const Money gross = hist.getMoney(fld::MYS_GRSPAY);
    const Money ee = hist.getMoney(fld::TOTALEE), er = hist.getMoney(fld::TOTALER);
    l.grossPay += gross;
    // The part of the previous employment's gross not counted as this employment's pay is treated
    // as non-taxable: gross 1000.00 with 900.00 counted adds 100.00.
    l.nonTaxDed += gross - hist.getMoney(fld::THISEMPPAY);
    l.paye += hist.getMoney(fld::THISEMPTAX);
    l.usc += hist.getMoney(fld::MYS_USCPD);
    l.lpt += hist.getMoney(fld::MYS_LPT);
    l.eePrsi += ee;
    l.erPrsi += er;
    l.totPrsi += ee + er;
}

void AddTo(YtdSummaryLine& t, const YtdSummaryLine& l) {
    t.grossPay += l.grossPay;
    t.nonTaxDed += l.nonTaxDed;
    t.paye += l.paye;
    t.usc += l.usc;
    t.eePrsi += l.eePrsi;
    t.erPrsi += l.erPrsi;
    t.totPrsi += l.totPrsi;
    t.lpt += l.lpt;
}

QString Amount(Money m) {
    return QString::fromStdString(m.toGroupedString(2));
}

}  // namespace

YtdSummary LoadYtdSummary(xbase::Database& db, Date from, Date to, bool wholeYear) {
    YtdSummary s;
    s.from = from;
    s.to = to;
    s.wholeYear = wholeYear;
    // Opening figures are added only when the range starts on the start date fixed in this line,
    // which is how a whole-year run picks them up.
    const bool withOpening = from == Date::fromYmd(2025, 1, 1);
    xbase::Cursor employee = db.cursor(tbl::Employee);
    xbase::Cursor payment = db.cursor(tbl::Payment);
    xbase::Cursor hist = db.cursor(tbl::EmpHist);
    employee.setTag(tag::EmployeeByNumber);
    payment.setTag(tag::PaymentByEmployeeDate);
    for (bool more = employee.first(); more; more = employee.next()) {
        const bool contractToday = employee.getBool(fld::CONTRACT);
        YtdSummaryLine l;
        l.empNo = static_cast<int>(employee.getInt(fld::EMPNO));
        l.name = Text(employee, fld::FNAME) + QStringLiteral(" ") + Text(employee, fld::LNAME);
        // Employees who are contract workers today get no opening figures.
        if (withOpening && !contractToday) AddOpening(hist, l);
        // Restricts payments to this employee's keys from the from date through the to date.
        payment.setScope(key::PaymentByEmployeeDate(l.empNo, from).key,
                         key::PaymentByEmployeeDate(l.empNo, to).key);
        for (bool p = payment.first(); p; p = payment.next()) {
            // Each payment counts as it was processed: a worker made a
            // contract worker since keeps the pay processed before.
            if (StoredContract(payment).value_or(contractToday)) continue;
            l.grossPay += payment.getMoney(fld::GROSS_PAY);
            l.nonTaxDed += payment.getMoney(fld::NonTaxDeds);
            l.paye += payment.getMoney(fld::TAXPDPER);
            l.usc += payment.getMoney(fld::USCPAID);
            l.eePrsi += payment.getMoney(fld::EE_RSI);
            l.erPrsi += payment.getMoney(fld::ER_RSI);
            l.totPrsi += payment.getMoney(fld::TOT_RSI);
            l.lpt += payment.getMoney(fld::LPT_PAID);
        }
        // Only employee PRSI, gross and PAYE are tested, so an employee with only USC or LPT in
        // the range is dropped and left out of the totals.
        if (l.eePrsi.isZero() && l.grossPay.isZero() && l.paye.isZero()) continue;
        // Totals add only the employees kept, so they match the printed lines.
        AddTo(s.totals, l);
        s.lines.push_back(std::move(l));
    }
    return s;
}

QString DateRangeProblem(Date from, Date to) {
    if (to < from) return QStringLiteral("From date must be earlier than To date");
    if (from.isBlank() || to.isBlank() || from.year() != 2025 || to.year() != 2025)
        return QStringLiteral("Dates selected must be in 2025");
    return {};
}

std::vector<Row> BuildYtdSummaryRows(const YtdSummary& summary) {
    std::vector<Row> rows;
    for (const YtdSummaryLine& l : summary.lines) {
        Row r(kYsColumns);
        r[kYsEmpNo] = Cell(std::int64_t{l.empNo});
        r[kYsName] = Cell(l.name);
        r[kYsGrossPay] = Cell(l.grossPay);
        r[kYsNonTaxDed] = Cell(l.nonTaxDed);
        // Derived, not stored: gross 1000.00 less 100.00 non-taxable deductions shows 900.00.
        r[kYsGrossTaxable] = Cell(l.grossPay - l.nonTaxDed);
        r[kYsPaye] = Cell(l.paye);
        r[kYsUsc] = Cell(l.usc);
        r[kYsLpt] = Cell(l.lpt);
        r[kYsEePrsi] = Cell(l.eePrsi);
        r[kYsErPrsi] = Cell(l.erPrsi);
        r[kYsTotPrsi] = Cell(l.totPrsi);
        rows.push_back(std::move(r));
    }
    return rows;
}

std::string_view YtdSummaryTitle(bool wholeYear) {
    return wholeYear ? "Year To Date Summary Report" : "Summary Report";
}

BandedReportDef YtdSummaryReportDef(const YtdSummary& summary, const QString& companyName,
                                    Date printed) {
    BandedReportDef def;
    def.landscape = true;
    const double width = PrintableWidth(def);
    Band& head = def.pageHeader;
    head.height = 40;
    // The title is a string_view, so it is converted with an explicit size rather than relying on
    // a terminating null.
    BandField title = PlacedLabel(
        QString::fromUtf8(YtdSummaryTitle(summary.wholeYear).data(),
                          static_cast<qsizetype>(YtdSummaryTitle(summary.wholeYear).size())) +
            QStringLiteral(" for ") + companyName,
        150, width - 300, TextAlign::Center, true);
    title.font.pointSize = 12;
    BandField dates =
        PlacedLabel(QString::fromStdString(summary.from.toDmy()) + QStringLiteral(" - ") +
                        QString::fromStdString(summary.to.toDmy()),
                    150, width - 300, TextAlign::Center);
    dates.y = 18;
    head.fields = {
        PlacedLabel(QStringLiteral("Date: ") + QString::fromStdString(printed.toDmy()), 0, 140),
        PlacedField(FieldSource::PageNumber, 0, width - 80, 80, TextAlign::Right, {}, 8), title,
        dates};

    // Each entry gives the header text, row column, x, width and display mask; the x values step
    // past the previous width by a small gap.
    const ReportColumn cols[] = {{"Emp No.", kYsEmpNo, 0, 40, ""},
                                 {"Name", kYsName, 44, 140, ""},
                                 {"Gross Pay", kYsGrossPay, 186, 62, "#,##0.00"},
                                 {"Non Taxable Deductions", kYsNonTaxDed, 250, 62, "#,###,##0.00"},
                                 {"Gross Taxable Pay", kYsGrossTaxable, 314, 62, "#,##0.00"},
                                 {"Income Tax", kYsPaye, 378, 58, "#,###,##0.00"},
                                 {"USC", kYsUsc, 438, 56, "#,##0.00"},
                                 {"LPT", kYsLpt, 496, 50, "#,##0.00"},
                                 {"EE PRSI", kYsEePrsi, 548, 56, "#,###,##0.00"},
                                 {"ER PRSI", kYsErPrsi, 606, 56, "#,###,##0.00"},
                                 {"Tot PRSI ", kYsTotPrsi, 664, 56, "#,###,##0.00"}};
    def.columnHeader.height = 26;
    def.detail.height = 12;
    AddReportColumns(def, cols);
    // The rule sits at y 25, the bottom of the 26-point column header.
    def.columnHeader.rules = {{0, width, 25, 0.5}};

    const YtdSummaryLine& t = summary.totals;
    struct Line {
        const char* caption;
        Money amount;
        bool bold;
    };
    // Grand Totals add total PRSI (employee and employer), PAYE, USC and LPT: 500 + 2000 + 300 +
    // 50 gives 2850.
    const Line lines[] = {{"Gross Pay", t.grossPay, false},
                          {"Non Taxable Deductions", t.nonTaxDed, false},
                          {"Gross Taxable Pay", t.grossPay - t.nonTaxDed, false},
                          {"PAYE", t.paye, false},
                          {"USC", t.usc, false},
                          {"Total Income Tax and USC", t.paye + t.usc, true},
                          {"LPT", t.lpt, true},
                          {"Employee PRSI Deducted", t.eePrsi, false},
                          {"Employer PRSI", t.erPrsi, false},
                          {"Total PRSI", t.totPrsi, true},
                          {"Grand Totals", t.totPrsi + t.paye + t.usc + t.lpt, true}};
    Band& sum = def.summary;
    BandField heading =
        PlacedLabel(QStringLiteral("Totals Summary"), 0, 200, TextAlign::Left, true);
    heading.y = 10;
    heading.font.pointSize = 10;
    sum.fields = {heading};
    // Captions and amounts start 30 points down, below the heading at y 10, and each pair moves 13
    // points lower.
    double y = 30;
    for (const Line& l : lines) {
        BandField c = PlacedLabel(QString::fromUtf8(l.caption), 0, 170, TextAlign::Left, l.bold);
        BandField a = PlacedLabel(Amount(l.amount), 180, 90, TextAlign::Right, l.bold);
        c.y = a.y = y;
        sum.fields.insert(sum.fields.end(), {c, a});
        y += 13;
    }
    // With the eleven lines, y ends at 30 + 11 × 13 = 173, so the band is 179 points high.
    sum.height = y + 6;
    sum.rules = {{0, width, 2, 0.5}};
    return def;
}

}  // namespace tv
