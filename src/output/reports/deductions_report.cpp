/*
 * Builds the deductions-by-employee report in three steps. LoadDeductionsByEmployee reads each
 * employee and their payments from the Employee and Payment tables. BuildDeductionRows flattens
 * them into one row per payment, each carrying the employee's number, name and PPS number.
 * DeductionsReportDef lays out a banded report that groups those rows on the employee number. The
 * ten amounts keep one order throughout: kAmountHeads, the loader's field list,
 * DeductionPayment::amounts and the columns from kDrFirstAmount, so a new amount must go at the
 * same index in all four.
 */
#include "output/reports/deductions_report.h"

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"

namespace tv {

namespace {

BandField Field(FieldSource source, int column, double x, double width,
                TextAlign align = TextAlign::Left, const QString& text = {}) {
    return PlacedField(source, column, x, width, align, text, 8);
}

BandField Label(const QString& text, double x, double width, TextAlign align = TextAlign::Left) {
    return Field(FieldSource::Literal, 0, x, width, align, text);
}

// Serves as the detail band's printWhen, so a row that only carries an employee with no payments
// prints no detail line.
bool HasPayment(const Row& row) {
    return RowFlag(row, kDrHasPayment);
}

QString Trimmed(const std::string& s) {
    return QString::fromStdString(TrimBlanks(s));
}

// Headings of the ten amount columns, in the order of the payment fields the loader reads. Both
// the totals bands and the employee header print them in 6-point type and let them stretch, since
// the longer ones do not fit on one line of a 58-point column.
const char* const kAmountHeads[10] = {"Pension",
                                      "Health",
                                      "Deduction One",
                                      "Deduction Two",
                                      "Deduction Three",
                                      "PRSA",
                                      "B.I.K.",
                                      "RAC",
                                      "Pension Related Deduction (PRD)",
                                      "LPT"};
// Column i starts at kFirstX + i * 60, a 2-point gap after each 58-point column: the first at 80
// and the tenth at 620. The ten columns end at 678, and the rule under the totals caption runs to
// 680.
constexpr double kFirstX = 80, kAmountWidth = 58;

// The captions and sums of a totals band ("Totals" or "Grand Totals").
Band TotalsBand(const QString& caption) {
    Band band;
    band.height = 44;
    BandField title = Label(caption, 0, 78);
    title.font.bold = true;
    title.y = 18;
    band.fields.push_back(title);
    for (int i = 0; i < 10; ++i) {
        const double x = kFirstX + i * (kAmountWidth + 2);
        BandField head =
            Label(QString::fromLatin1(kAmountHeads[i]), x, kAmountWidth, TextAlign::Right);
        head.stretch = true;
        head.y = 4;
        head.font.pointSize = 6;
        BandField sum =
            Field(FieldSource::Sum, kDrFirstAmount + i, x, kAmountWidth, TextAlign::Right);
        // Only the last column, the property tax, gets thousands separators; the other nine sums
        // print as plain two-decimal figures.
        sum.mask = i == 9 ? QStringLiteral("#,##0.00") : QStringLiteral("0.00");
        sum.y = 30;
        band.fields.push_back(head);
        band.fields.push_back(sum);
    }
    // A half-point rule 2 points below the band's top spans the caption and all ten columns, above
    // the headings.
    band.rules = {{0, kFirstX + 10 * (kAmountWidth + 2), 2, 0.5}};
    return band;
}

}  // namespace

std::vector<DeductionEmployee> LoadDeductionsByEmployee(xbase::Database& db,
                                                        std::optional<int> onlyEmpNo) {
    std::vector<DeductionEmployee> list;
    xbase::Cursor employee = db.cursor(tbl::Employee);
    xbase::Cursor payment = db.cursor(tbl::Payment);
    // With an employee number the cursor is limited to that one employee's key; otherwise it walks
    // every employee through the number tag.
    if (onlyEmpNo)
        ScopeBy(employee, key::EmployeeByNumber(*onlyEmpNo));
    else
        employee.setTag(tag::EmployeeByNumber);
    const std::string_view fields[10] = {fld::PENSION, fld::HEALTH,  fld::DEDUCT1, fld::DEDUCT2,
                                         fld::DEDUCT3, fld::PRSA_EE, fld::BIK_AMT, fld::RAC_AMT,
                                         fld::PRD_AMT, fld::LPT_PAID};
    for (bool more = employee.first(); more; more = employee.next()) {
        DeductionEmployee e;
        e.empNo = static_cast<int>(employee.getInt(fld::EMPNO));
        e.firstName = Trimmed(employee.getString(fld::FNAME));
        e.lastName = Trimmed(employee.getString(fld::LNAME));
        e.ppsn = Trimmed(employee.getString(fld::RSINO));
        // The payment cursor is rescoped to each employee's key in turn, so payments come in that
        // key's tag order. clearScope leaves it unscoped once each employee is done.
        ScopeBy(payment, key::PaymentByEmployeeWeek(e.empNo));
        for (bool p = payment.first(); p; p = payment.next()) {
            DeductionPayment d;
            d.week = static_cast<int>(payment.getInt(fld::WEEKNO));
            d.payDate = payment.getDate(fld::PAYDATE);
            for (int i = 0; i < 10; ++i) d.amounts[i] = payment.getMoney(fields[i]);
            e.payments.push_back(d);
        }
        payment.clearScope();
        list.push_back(std::move(e));
    }
    return list;
}

std::vector<Row> BuildDeductionRows(const std::vector<DeductionEmployee>& employees) {
    std::vector<Row> rows;
    for (const DeductionEmployee& e : employees) {
        // Sized to hold every column up to kDrHasPayment. An employee with no payments still gets
        // this single row, flagged false, so they still get a page with a header and totals while
        // the detail band skips the row.
        Row head(kDrHasPayment + 1);
        head[kDrEmpNo] = Cell(std::int64_t{e.empNo});
        head[kDrName] = Cell(e.firstName + QStringLiteral(" ") + e.lastName);
        head[kDrPpsn] = Cell(e.ppsn);
        head[kDrHasPayment] = Cell(false);
        if (e.payments.empty()) rows.push_back(head);
        for (const DeductionPayment& p : e.payments) {
            // Each payment row starts as a copy of the head, so it carries the employee number the
            // group breaks on, plus the name and PPS number the group header prints.
            Row row = head;
            row[kDrWeek] = Cell(std::int64_t{p.week});
            // A blank pay date leaves the date cell empty instead of storing the blank date.
            if (!p.payDate.isBlank()) row[kDrDate] = Cell(p.payDate);
            for (int i = 0; i < 10; ++i) row[kDrFirstAmount + i] = Cell(p.amounts[i]);
            row[kDrHasPayment] = Cell(true);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

BandedReportDef DeductionsReportDef(Date printed) {
    BandedReportDef def;
    def.landscape = true;
    const double width = PrintableWidth(def);
    BandField title = Label(QStringLiteral("Deductions report by employee"), 0, 300);
    title.font.pointSize = 12;
    title.font.bold = true;
    def.pageHeader.height = 22;
    def.pageHeader.fields = {title, Label(QStringLiteral("Date:"), width - 100, 30),
                             Label(QString::fromStdString(printed.toDmy()), width - 70, 70)};

    GroupLevel employee;
    employee.keyColumn = kDrEmpNo;
    // Every employee starts on a new page, and keepWithNext stops the header from being left alone
    // at the foot of a page.
    employee.header.newPageBefore = true;
    employee.header.keepWithNext = true;
    employee.header.height = 50;
    employee.header.fields = {
        Label(QStringLiteral("Name"), 0, 40),      Field(FieldSource::Column, kDrName, 40, 180),
        Label(QStringLiteral("Emp No"), 230, 40),  Field(FieldSource::Column, kDrEmpNo, 270, 40),
        Label(QStringLiteral("RSi No."), 330, 40), Field(FieldSource::Column, kDrPpsn, 370, 70),
        Label(QStringLiteral("Week"), 0, 30),      Label(QStringLiteral("Date"), 32, 46)};
    // The Week and Date labels (fields 6 and 7) move down to y 22, level with the amount headings
    // and above the detail columns at the same x positions.
    employee.header.fields[6].y = employee.header.fields[7].y = 22;
    for (int i = 0; i < 10; ++i) {
        const double x = kFirstX + i * (kAmountWidth + 2);
        BandField head =
            Label(QString::fromLatin1(kAmountHeads[i]), x, kAmountWidth, TextAlign::Right);
        head.y = 22;
        head.stretch = true;
        head.font.pointSize = 6;
        employee.header.fields.push_back(head);
        BandField cell =
            Field(FieldSource::Column, kDrFirstAmount + i, x, kAmountWidth, TextAlign::Right);
        cell.mask = QStringLiteral("#,##0.00");
        def.detail.fields.push_back(cell);
    }
    def.detail.fields.push_back(Field(FieldSource::Column, kDrWeek, 0, 30));
    def.detail.fields.push_back(Field(FieldSource::Column, kDrDate, 32, 46));
    def.detail.height = 11;
    def.detail.printWhen = HasPayment;
    employee.footer = TotalsBand(QStringLiteral("Totals"));
    def.groups = {employee};
    def.summary = TotalsBand(QStringLiteral("Grand Totals"));
    // The grand totals, summed over every row, go on a page of their own after the last employee.
    def.summary.newPageBefore = true;
    return def;
}

}  // namespace tv
