/*
 * Builds the payroll report of payments in a chosen period with each employee's bank details.
 * LoadPayrollInformation walks every payment in week and employee order and keeps those
 * PaymentInPeriod accepts. BuildPayrollInfoRows turns the lines into rows whose net and actual pay
 * are already rounded. PayrollInfoReportDef lays these out in landscape under a shaded column
 * header, with net and actual totals in the summary.
 */
#include "output/reports/payroll_information.h"

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"

namespace tv {

namespace {

// Every field of this report uses an 8-point font.
BandField Field(FieldSource source, int column, double x, double width,
                TextAlign align = TextAlign::Left, const QString& text = {}) {
    return PlacedField(source, column, x, width, align, text, 8);
}

// A literal caption; the column argument is not used, so 0 is passed.
BandField Label(const QString& text, double x, double width, TextAlign align = TextAlign::Left) {
    return Field(FieldSource::Literal, 0, x, width, align, text);
}

QString Trimmed(const std::string& s) {
    return QString::fromStdString(TrimBlanks(s));
}

}  // namespace

std::vector<PayrollInfoLine> LoadPayrollInformation(xbase::Database& db,
                                                    const ReportPeriodChoice& choice) {
    std::vector<PayrollInfoLine> lines;
    xbase::Cursor payment = db.cursor(tbl::Payment);
    xbase::Cursor employee = db.cursor(tbl::Employee);
    // Every payment is read, and which ones belong is decided in code for each row.
    payment.setTag(tag::PaymentByWeekEmployee);
    for (bool more = payment.first(); more; more = payment.next()) {
        // Only the first character of the trimmed, upper-cased pay type reaches PaymentInPeriod,
        // and a blank pay type is passed as ' '.
        const std::string payType = UpperAscii(TrimBlanks(payment.getString(fld::PAYTYPE)));
        PayrollInfoLine l;
        l.week = static_cast<int>(payment.getInt(fld::WEEKNO));
        if (!PaymentInPeriod(choice, payType.empty() ? ' ' : payType[0], l.week,
                             static_cast<int>(payment.getInt(fld::MONTHNO))))
            continue;
        l.empNo = static_cast<int>(payment.getInt(fld::EMPNO));
        // An employee number not found leaves the name and bank fields blank, but the payment is
        // still listed.
        if (SeekBy(employee, key::EmployeeByNumber(l.empNo))) {
            l.firstName = Trimmed(employee.getString(fld::FNAME));
            l.lastName = Trimmed(employee.getString(fld::LNAME));
            l.bankName = Trimmed(employee.getString(fld::BANKNAME));
            l.accountName = Trimmed(employee.getString(fld::ACCNAME));
            l.accountNo = Trimmed(employee.getString(fld::ACCNO));
            l.sortCode = Trimmed(employee.getString(fld::SORTCODE));
        }
        l.netPay = payment.getMoney(fld::NETPAYPER);
        l.actualPay = payment.getMoney(fld::ACTPAY);
        l.payDate = payment.getDate(fld::PAYDATE);
        lines.push_back(std::move(l));
    }
    return lines;
}

QString PayrollInfoPeriodText(const ReportPeriodChoice& choice) {
    return PeriodHeading(choice, QStringLiteral("Week No: "));
}

QString NoPaymentsMessage(const ReportPeriodChoice& choice) {
    return QStringLiteral("No Payments to report for ") + PayrollInfoPeriodText(choice);
}

std::vector<Row> BuildPayrollInfoRows(const std::vector<PayrollInfoLine>& lines) {
    std::vector<Row> rows;
    rows.reserve(lines.size());
    for (const PayrollInfoLine& l : lines) {
        // The row is sized to hold every column up to kPiActual.
        Row row(kPiActual + 1);
        row[kPiEmpNo] = Cell(std::int64_t{l.empNo});
        row[kPiName] = Cell(l.firstName + QStringLiteral("  ") + l.lastName);
        row[kPiBank] = Cell(l.bankName);
        row[kPiAccountName] = Cell(l.accountName);
        row[kPiAccountNo] = Cell(l.accountNo);
        row[kPiSortCode] = Cell(l.sortCode);
        // The rows hold rounded amounts, so the summary totals add the rounded values shown rather
        // than the raw ones.
        row[kPiNet] = Cell(RoundHalfAwayToCent(l.netPay));
        row[kPiWeek] = Cell(std::int64_t{l.week});
        // A blank pay date gives an empty cell.
        row[kPiDate] = l.payDate.isBlank() ? Cell() : Cell(l.payDate);
        row[kPiActual] = Cell(RoundHalfAwayToCent(l.actualPay));
        rows.push_back(std::move(row));
    }
    return rows;
}

BandedReportDef PayrollInfoReportDef(const QString& periodText, Date printed) {
    BandedReportDef def;
    def.landscape = true;
    const double width = PrintableWidth(def);
    BandField title = Label(QStringLiteral("Payroll Report"), 0, width, TextAlign::Center);
    title.font.pointSize = 14;
    title.font.bold = true;
    def.pageHeader.height = 40;
    def.pageHeader.fields = {title,
                             Label(QStringLiteral("Date printed"), 0, 60),
                             Label(QString::fromStdString(printed.toDmy()), 60, 80),
                             Label(QStringLiteral("Payment Period"), 200, 70),
                             Label(periodText, 270, 300),
                             Field(FieldSource::PageNumber, 0, width - 80, 80, TextAlign::Right)};
    // Every field except the title sits on a second line at y 22.
    for (std::size_t i = 1; i < def.pageHeader.fields.size(); ++i) def.pageHeader.fields[i].y = 22;
    struct Col {
        const char* head;
        int column;
        double x, width;
        bool right;
    };
    const Col cols[] = {
        {"Emp. No.", kPiEmpNo, 0, 40, false},     {"Employee Name", kPiName, 42, 130, false},
        {"Bank Name", kPiBank, 174, 100, false},  {"A/C Name", kPiAccountName, 276, 110, false},
        {"Acc No", kPiAccountNo, 388, 60, false}, {"Sort Code", kPiSortCode, 450, 50, false},
        {"Nett pay ", kPiNet, 502, 60, true},     {"Week No", kPiWeek, 566, 36, true},
        {"Pay date", kPiDate, 610, 50, false},    {"Actual Pay", kPiActual, 660, 60, true}};
    def.columnHeader.height = 14;
    def.columnHeader.shade = qRgb(225, 225, 225);
    def.detail.height = 11;
    for (const Col& c : cols) {
        const TextAlign align = c.right ? TextAlign::Right : TextAlign::Left;
        BandField head = Label(QString::fromLatin1(c.head), c.x, c.width, align);
        head.font.bold = true;
        def.columnHeader.fields.push_back(head);
        BandField cell = Field(FieldSource::Column, c.column, c.x, c.width, align);
        if (c.column == kPiNet || c.column == kPiActual) cell.mask = QStringLiteral("###,##0.00");
        // A long name wraps in its column rather than running into the next.
        cell.stretch = c.column == kPiName || c.column == kPiBank || c.column == kPiAccountName;
        def.detail.fields.push_back(cell);
    }
    BandField total = Label(QStringLiteral("Total"), 420, 60);
    // Each total is wider than its column and starts further left, but ends at the same right
    // edge. Net ends at 482 + 80 = 562, which is 502 + 60, and actual ends at 640 + 80 = 720,
    // which is 660 + 60.
    BandField net = Field(FieldSource::Sum, kPiNet, 482, 80, TextAlign::Right);
    BandField act = Field(FieldSource::Sum, kPiActual, 640, 80, TextAlign::Right);
    net.mask = act.mask = QStringLiteral("#,###,##0.00");
    total.font.bold = net.font.bold = act.font.bold = true;
    for (BandField* f : {&total, &net, &act}) f->y = 4;
    def.summary.height = 18;
    def.summary.fields = {total, net, act};
    // The rule above the totals spans from the net total's left edge at 482 to the actual total's
    // right edge at 720.
    def.summary.rules = {{482, 720, 2, 0.5}};
    return def;
}

}  // namespace tv
