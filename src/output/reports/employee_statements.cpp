/*
 * Works out each chosen employee's year-end statement figures from the company tables and lays
 * them out as one A4 portrait page per employee. LoadYearEndFigures opens five cursors of its own
 * and seeks each employee once. It fills a YearEndFigures from the employee record, the processed
 * opening row, the payments, the exclusion-order payments and the processed previous-employment
 * rows. BuildStatementRows flattens each figure set into a Row indexed by StatementColumn.
 * StatementReportDef places those columns on a single detail band that starts a new page for every
 * row, while LoadStatementChoices and LoadStatementEmployer feed the selection list and the page
 * heading.
 */
#include "output/reports/employee_statements.h"

#include <algorithm>

#include "company/exclusion_order.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"
#include "rules/pay_periods.h"
#include "rules/reference_lists.h"

namespace tv {

namespace {

// Text values read from a cursor pass through here, so the blanks around fixed-width fields never
// reach a statement or a comparison.
QString Text(const xbase::Cursor& c, std::string_view field) {
    return QString::fromStdString(TrimBlanks(c.getString(field)));
}

// True only for "Y" or "y" after trimming; a blank field or any other letter counts as no.
bool Yes(const xbase::Cursor& c, std::string_view field) {
    return UpperAscii(TrimBlanks(c.getString(field))) == "Y";
}

// The employee's payments: gross, taxable pay, tax, BIK, USC, LPT and PRSI
// pay, the frequency of the last one read and the week-53 flag and basis.
void AddPayments(xbase::Cursor& payment, YearEndFigures& f, QString& week53Basis) {
    // The scope limits the shared payment cursor to this employee's payments; clearScope at the
    // end lifts it again.
    ScopeBy(payment, key::PaymentByEmployee(f.empNo));
    for (bool more = payment.first(); more; more = payment.next()) {
        f.grossPay += payment.getMoney(fld::GROSS_PAY);
        f.taxablePay += payment.getMoney(fld::TXLPAYPER);
        f.taxPaid += payment.getMoney(fld::TAXPDPER);
        f.bik += payment.getMoney(fld::BIK_AMT);
        f.thisUscGross += payment.getMoney(fld::GL_GROSS);
        f.thisUscPaid += payment.getMoney(fld::USCPAID);
        f.thisLpt += payment.getMoney(fld::LPT_PAID);
        f.prsiGross += payment.getMoney(fld::EE_PGROSS);
        // Only the first letter of the pay type counts: F gives frequency "1", M gives "2",
        // anything else, blank included, gives "0". Each payment overwrites payFreq, so the last
        // payment read in scope order decides it.
        const std::string type = UpperAscii(TrimBlanks(payment.getString(fld::PAYTYPE)));
        const char kind = type.empty() ? ' ' : type[0];
        f.payFreq = kind == 'F'   ? QStringLiteral("1")
                    : kind == 'M' ? QStringLiteral("2")
                                  : QStringLiteral("0");
        // A week-53 payment sets the flag only when it is not monthly. Its tax basis letter is
        // kept for BasisCode, and a later week-53 payment replaces an earlier one's letter.
        if (payment.getInt(fld::WEEKNO) == 53 && kind != 'M') {
            f.week53 = true;
            week53Basis = Text(payment, fld::TAXBASIS).left(1);
        }
    }
    payment.clearScope();
}

void AddOpening(xbase::Cursor& hist, YearEndFigures& f) {
    // Nothing is added when the employee has no EMPHIST row or the row is not marked processed.
    // Otherwise the opening pay, tax, USC, LPT and PRSI pay join this employment's totals; gross
    // pay and BIK take nothing from it.
    if (!SeekBy(hist, key::EmpHistByEmployee(f.empNo)) || !hist.getBool(fld::PROCESSED)) return;
    f.taxablePay += hist.getMoney(fld::THISEMPPAY);
    f.taxPaid += hist.getMoney(fld::THISEMPTAX);
    f.thisUscGross += hist.getMoney(fld::GROSS_LEVY);
    f.thisUscPaid += hist.getMoney(fld::MYS_USCPD);
    f.thisLpt += hist.getMoney(fld::MYS_LPT);
    f.prsiGross += hist.getMoney(fld::MYS_PGROSS);
}

void AddPreviousEmployment(xbase::Cursor& p45, YearEndFigures& f) {
    // Unprocessed rows are skipped and the rest are summed, so two processed P45 rows add both
    // previous employments together.
    ScopeBy(p45, key::OldEmpP45ByEmployee(f.empNo));
    for (bool more = p45.first(); more; more = p45.next()) {
        if (!p45.getBool(fld::PROCESSED)) continue;
        f.p45Pay += p45.getMoney(fld::P45PAY);
        f.p45Tax += p45.getMoney(fld::P45TAX);
        f.prevUscPaid += p45.getMoney(fld::P45_USCPD);
        f.prevUscGross += p45.getMoney(fld::P45_USCGRS);
    }
    p45.clearScope();
}

QString ClassLine(xbase::Cursor& classes, int empNo) {
    // Each class history row becomes class, space, weeks, joined by " ; ": rows (A1, 30) and (J1,
    // 2) give "A1 30 ; J1 2". No rows give an empty string, and the result is cut to its first 50
    // characters.
    ScopeBy(classes, key::ClassHistByEmployee(empNo));
    QStringList parts;
    for (bool more = classes.first(); more; more = classes.next())
        parts << Text(classes, fld::CLASS) + QStringLiteral(" ") +
                     QString::number(classes.getInt(fld::NOWEEKS));
    classes.clearScope();
    return parts.join(QStringLiteral(" ; ")).left(50);
}

QString BasisCode(const QString& week53Basis, const xbase::Cursor& employee) {
    // The exclusion order flag wins: it gives "3" whatever the basis letters say.
    if (Yes(employee, fld::EXL_ORD)) return QStringLiteral("3");
    // A recorded week-53 basis letter replaces the employee's own basis, and the letter is
    // upper-cased, so a week-53 "w" on an employee on "C" gives "1". Any letter other than C, W or
    // E yields an empty code, which StatementTaxBasisText turns into empty text.
    const QString basis =
        (week53Basis.isEmpty() ? Text(employee, fld::TAXBASIS).left(1) : week53Basis).toUpper();
    if (basis == QLatin1String("C")) return QStringLiteral("0");
    if (basis == QLatin1String("W")) return QStringLiteral("1");
    if (basis == QLatin1String("E")) return QStringLiteral("2");
    return {};
}

YearEndFigures EmployeeFigures(const xbase::Cursor& employee) {
    YearEndFigures f;
    f.empNo = static_cast<int>(employee.getInt(fld::EMPNO));
    f.ppsn = Text(employee, fld::RSINO);
    f.surname = Text(employee, fld::LNAME);
    f.firstName = Text(employee, fld::FNAME);
    f.employmentId = Text(employee, fld::EMPL_ID);
    f.address[0] = Text(employee, fld::ADDR1);
    f.address[1] = Text(employee, fld::ADDR2);
    f.address[2] = Text(employee, fld::ADDR3);
    // County and postcode share the fourth address line; trimming drops the joining space when
    // either is blank, so a blank county leaves just the postcode.
    f.address[3] =
        (Text(employee, fld::COUNTY) + QStringLiteral(" ") + Text(employee, fld::POSTCODE))
            .trimmed();
    const Date start = employee.getDate(fld::STARTDATE);
    // The start date is kept only when it falls in the statement's tax year; an earlier start
    // leaves f.start blank and the row's start cell empty.
    if (!start.isBlank() && start.year() == 2025) f.start = start;
    // The USC gross to date comes from the employee record, not from the payments;
    // LoadYearEndFigures adds the exclusion-order part to it afterwards.
    f.uscGross = employee.getMoney(fld::CUMGSLEVY);
    f.uscPaid = employee.getMoney(fld::CUMUSCPaid);
    f.uscBand[0] = employee.getMoney(fld::AUCUTOF1);
    f.uscBand[1] = employee.getMoney(fld::AUCUTOF2);
    f.uscBand[2] = employee.getMoney(fld::AUCUTOF3);
    f.annTaxCredit = employee.getMoney(fld::ATAXCREDIT);
    f.annCutOff = employee.getMoney(fld::ACUTOFF1);
    f.totPrsi = employee.getMoney(fld::CUMRSI);
    f.eePrsi = employee.getMoney(fld::CUMEERSI);
    f.insurableWeeks = static_cast<int>(employee.getInt(fld::INSWEEKS));
    f.uscExempt = Yes(employee, fld::EXTFMUSC);
    f.prsiExempt = Yes(employee, fld::EXT_PRSI);
    return f;
}

// The pay for USC of the payments made under an exclusion order: reported
// with each payslip, but left out of the USC gross to date (CUMGSLEVY), so
// the year's total pay for USC takes it back in.
Money UscGrossUnderExclusionOrder(xbase::Database& db, xbase::Cursor& payment, int empNo) {
    Money sum;
    ScopeBy(payment, key::PaymentByEmployee(empNo));
    // PaidUnderExclusionOrder is asked about each payment, and only the payments it accepts add
    // their GL_GROSS; with none, the sum stays zero.
    for (bool more = payment.first(); more; more = payment.next())
        if (PaidUnderExclusionOrder(db, payment)) sum += payment.getMoney(fld::GL_GROSS);
    return sum;
}

Cell MoneyCell(Money m) {
    return Cell(m);
}

}  // namespace

std::vector<StatementChoice> LoadStatementChoices(xbase::Database& db) {
    std::vector<StatementChoice> list;
    xbase::Cursor employee = db.cursor(tbl::Employee);
    // Every record the tag walks becomes one choice. The basis column holds TaxBasisName's name
    // for the stored code, not the code itself.
    employee.setTag(tag::EmployeeByNumber);
    for (bool more = employee.first(); more; more = employee.next()) {
        StatementChoice c;
        c.empNo = static_cast<int>(employee.getInt(fld::EMPNO));
        c.firstName = Text(employee, fld::FNAME);
        c.lastName = Text(employee, fld::LNAME);
        c.ppsn = Text(employee, fld::RSINO);
        c.taxBasis = QString::fromUtf8(TaxBasisName(employee.getString(fld::TAXBASIS)));
        list.push_back(c);
    }
    return list;
}

std::vector<YearEndFigures> LoadYearEndFigures(xbase::Database& db,
                                               const std::vector<int>& empNos) {
    // Sorting and removing duplicates gives the employee-number order the header promises and
    // reads each employee once: {7, 3, 7} becomes {3, 7}.
    std::vector<int> numbers = empNos;
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    xbase::Cursor employee = db.cursor(tbl::Employee);
    xbase::Cursor payment = db.cursor(tbl::Payment);
    xbase::Cursor hist = db.cursor(tbl::EmpHist);
    xbase::Cursor p45 = db.cursor(tbl::OldEmpP45);
    xbase::Cursor classes = db.cursor(tbl::ClassHist);
    std::vector<YearEndFigures> list;
    list.reserve(numbers.size());
    for (int empNo : numbers) {
        // A number with no employee record is skipped silently, so the result can be shorter than
        // the list.
        if (!SeekBy(employee, key::EmployeeByNumber(empNo))) continue;
        // EmployeeFigures must run first, because it sets f.empNo, which every later step uses to
        // seek or scope its cursor.
        YearEndFigures f = EmployeeFigures(employee);
        QString week53Basis;
        AddOpening(hist, f);
        AddPayments(payment, f, week53Basis);
        // The exclusion-order pay for USC is added to the record's to-date figure only;
        // thisUscGross keeps what AddPayments summed from all payments.
        f.uscGross += UscGrossUnderExclusionOrder(db, payment, f.empNo);
        // BasisCode needs week53Basis, which AddPayments fills, and it still reads the employee
        // cursor, which nothing in between moves.
        f.taxBasis = BasisCode(week53Basis, employee);
        AddPreviousEmployment(p45, f);
        f.prsiClasses = ClassLine(classes, f.empNo);
        list.push_back(std::move(f));
    }
    return list;
}

StatementEmployer LoadStatementEmployer(xbase::Database& db) {
    xbase::Cursor account = db.cursor(tbl::Account);
    // Only the first ACCOUNT record is read; an empty table gives an employer with an empty
    // registration number and name.
    if (!account.first()) return {};
    return {Text(account, fld::EMPREGNO), Text(account, fld::CONAME)};
}

QString StatementTaxBasisText(const QString& code) {
    static const char* const kTexts[] = {"Cumulative", "Week1/Month1", "Emergency",
                                         "Exclusion Order"};
    // Anything but a single character from '0' to '3' yields empty text. Otherwise the digit
    // indexes the table: "2" gives index 2, "Emergency".
    if (code.size() != 1 || code[0] < QLatin1Char('0') || code[0] > QLatin1Char('3')) return {};
    return QString::fromLatin1(kTexts[code[0].unicode() - '0']);
}

std::vector<Row> BuildStatementRows(const std::vector<YearEndFigures>& figures) {
    std::vector<Row> rows;
    rows.reserve(figures.size());
    for (const YearEndFigures& f : figures) {
        Row r(kStColumns);
        // Each row has kStColumns cells; a cell not set here, such as a blank start date, keeps
        // its default.
        r[kStEmpNo] = Cell(std::int64_t{f.empNo});
        r[kStName] = Cell(f.firstName + QStringLiteral(" ") + f.surname);
        r[kStPpsn] = Cell(f.ppsn);
        r[kStEmploymentId] = Cell(f.employmentId);
        for (int i = 0; i < 4; ++i) r[kStAddr1 + i] = Cell(f.address[i]);
        if (!f.start.isBlank()) r[kStStart] = Cell(f.start);
        // The stored code "0", "1" or "2" is printed as the name PayFrequencyName gives for it.
        r[kStPayFreq] = Cell(QString::fromUtf8(PayFrequencyName(f.payFreq.toStdString())));
        r[kStTaxBasis] = Cell(StatementTaxBasisText(f.taxBasis));
        r[kStGrossPay] = MoneyCell(f.grossPay);
        r[kStBik] = MoneyCell(f.bik);
        // Totals are previous employment plus this one: P45 pay 10,000.00 and taxable pay
        // 25,000.00 give 35,000.00 in Total Pay, with 10,000.00 and 25,000.00 on the next two
        // lines.
        r[kStTotalPay] = MoneyCell(f.p45Pay + f.taxablePay);
        r[kStPayPrev] = MoneyCell(f.p45Pay);
        r[kStPayThis] = MoneyCell(f.taxablePay);
        r[kStTotalTax] = MoneyCell(f.p45Tax + f.taxPaid);
        r[kStTaxPrev] = MoneyCell(f.p45Tax);
        r[kStTaxThis] = MoneyCell(f.taxPaid);
        r[kStUscGross] = MoneyCell(f.uscGross);
        r[kStPrevUscGross] = MoneyCell(f.prevUscGross);
        r[kStThisUscGross] = MoneyCell(f.thisUscGross);
        r[kStUscPaid] = MoneyCell(f.uscPaid);
        r[kStPrevUscPaid] = MoneyCell(f.prevUscPaid);
        r[kStThisUscPaid] = MoneyCell(f.thisUscPaid);
        r[kStPrsiGross] = MoneyCell(f.prsiGross);
        r[kStEePrsi] = MoneyCell(f.eePrsi);
        r[kStTotPrsi] = MoneyCell(f.totPrsi);
        r[kStWeeks] = Cell(std::int64_t{f.insurableWeeks});
        r[kStClasses] = Cell(f.prsiClasses);
        r[kStLpt] = MoneyCell(f.thisLpt);
        for (int i = 0; i < 3; ++i) r[kStBand1 + i] = MoneyCell(f.uscBand[i]);
        r[kStUscExempt] = Cell(f.uscExempt);
        r[kStPrsiExempt] = Cell(f.prsiExempt);
        r[kStTaxCredit] = MoneyCell(f.annTaxCredit);
        r[kStCutOff] = MoneyCell(f.annCutOff);
        r[kStWeek53] = Cell(f.week53);
        rows.push_back(std::move(r));
    }
    return rows;
}

namespace {

// The vertical step in points between two statement lines; section headings add 6 more.
constexpr double kLine = 14;

// A fixed 9-point text, the same on every page, placed at an absolute y.
BandField Caption(const QString& text, double x, double y, double width, bool bold = false) {
    BandField f = PlacedField(FieldSource::Literal, 0, x, width, TextAlign::Left, text, 9);
    f.y = y;
    f.font.bold = bold;
    return f;
}

// A 9-point field that shows the given column of the current row; the mask, when given, formats
// the value.
BandField Value(int column, double x, double y, double width, TextAlign align,
                const QString& mask = {}) {
    BandField f = PlacedField(FieldSource::Column, column, x, width, align, {}, 9);
    f.y = y;
    f.mask = mask;
    return f;
}

struct Line {
    const char* caption;
    int column;  // -1: a heading without a value
    bool bold;
};

}  // namespace

BandedReportDef StatementReportDef(const StatementEmployer& employer, const QDateTime& printed) {
    BandedReportDef def;
    def.a4 = true;
    // A4 is 595 by 842 points; the usable width is what the left and right margins leave.
    const double width = 595 - def.leftMargin - def.rightMargin;
    Band& page = def.detail;
    // Every row starts a new page, and the detail band fills nearly the whole printable height, so
    // each employee gets a page of their own.
    page.newPageBefore = true;
    page.height = 842 - def.topMargin - def.bottomMargin - 2;

    const QString amount = QStringLiteral("#,###,##0.00");
    BandField title = Caption(QStringLiteral("Employee Statement"), 0, 0, 250, true);
    title.font.pointSize = 14;
    page.fields.push_back(title);
    page.fields.push_back(Caption(QStringLiteral("Tax Year: 2025"), 0, 22, 200, true));
    page.fields.push_back(Caption(QStringLiteral("Registration Number"), 290, 0, 110));
    // The registration number and name values run from x 400 to the right margin.
    page.fields.push_back(Caption(employer.regNo, 400, 0, width - 400, true));
    page.fields.push_back(Caption(QStringLiteral("Employer Name"), 290, 16, 110));
    page.fields.push_back(Caption(employer.name, 400, 16, width - 400, true));
    page.fields.push_back(Caption(QStringLiteral("Printed"), 0, 44, 60));
    page.fields.push_back(
        Caption(printed.toString(QStringLiteral("dd/MM/yyyy hh:mm")), 60, 44, 150));
    page.fields.push_back(Caption(QStringLiteral("Name of Employee"), 0, 70, 120));
    BandField name = Value(kStName, 130, 70, 300, TextAlign::Left);
    name.font.bold = true;
    page.fields.push_back(name);
    page.fields.push_back(Caption(QStringLiteral("Address"), 0, 86, 120));
    // The four address lines sit 12 points apart, at y 86, 98, 110 and 122.
    for (int i = 0; i < 4; ++i)
        page.fields.push_back(Value(kStAddr1 + i, 130, 86 + i * 12, 300, TextAlign::Left));

    // The two columns side by side from the PPS number down.
    const double top = 150, leftCap = 0, leftVal = 215, valWidth = 75, rightCap = 310,
                 rightVal = width - valWidth;
    const Line left[] = {
        {"Personal Public Service (PPS) Number", kStPpsn, false},
        {"Employment ID:", kStEmploymentId, false},
        {"Employee Number:", kStEmpNo, false},
        {"Start Date:", kStStart, false},
        {"Pay Frequency:", kStPayFreq, false},
        {"Pay", -1, true},
        {"Gross Pay This Employment", kStGrossPay, false},
        {"Taxable benefits (BIK)", kStBik, false},
        {"Total Pay for Income Tax", kStTotalPay, false},
        {"Pay in respect of previous employment", kStPayPrev, false},
        {"Pay for Income Tax This Employment", kStPayThis, false},
        {"Income Tax", -1, true},
        {"Total net tax", kStTotalTax, false},
        {"Tax paid in previous employment", kStTaxPrev, false},
        {" Net tax deducted  / refunded in this period of employment", kStTaxThis, false},
        {"Universal Social Charge", -1, true},
        {"Total pay for USC", kStUscGross, false},
        {"Pay for USC in Previous Employment", kStPrevUscGross, false},
        {"Pay for USC in this period of employment ", kStThisUscGross, false},
        {"Total USC paid", kStUscPaid, false},
        {"USC paid in Previous Employment", kStPrevUscPaid, false},
        {"USC paid in this period of employment", kStThisUscPaid, false},
        {"PRSI", -1, true},
        {"Pay for employee PRSI", kStPrsiGross, false},
        {"Employee PRSI", kStEePrsi, false},
        {"Total PRSI", kStTotPrsi, false},
        {"Total weeks insurable employment", kStWeeks, false},
        {"", kStClasses, false},
        {"LPT", -1, true},
        {"LPT deducted", kStLpt, false}};
    double y = top;
    for (const Line& l : left) {
        // An empty caption prints nothing, so the classes line starts at the left edge with no
        // label.
        if (*l.caption)
            page.fields.push_back(
                Caption(QString::fromUtf8(l.caption), leftCap, y, leftVal - leftCap - 4, l.bold));
        // The PRSI classes text can run to 50 characters, so it gets a 290-point field from the
        // left edge instead of the narrow value column.
        if (l.column == kStClasses) {
            page.fields.push_back(Value(l.column, leftCap, y, 290, TextAlign::Left));
        } else if (l.column >= 0) {
            // The four text columns are left aligned with no mask. The employee number is right
            // aligned with no mask, weeks use mask "00", and every other value uses the amount
            // mask.
            const bool text = l.column == kStPpsn || l.column == kStEmploymentId ||
                              l.column == kStPayFreq || l.column == kStStart;
            page.fields.push_back(Value(l.column, leftVal, y, valWidth,
                                        text ? TextAlign::Left : TextAlign::Right,
                                        l.column == kStWeeks           ? QStringLiteral("00")
                                        : text || l.column == kStEmpNo ? QString()
                                                                       : amount));
        }
        y += l.bold ? kLine + 6 : kLine;
    }
    const Line right[] = {
        {"USC Rate Band 1:", kStBand1, false},      {"USC Rate Band 2:", kStBand2, false},
        {"USC Rate Band 3:", kStBand3, false},      {"USC Exempt:", kStUscExempt, false},
        {"PRSI Exempt:", kStPrsiExempt, false},     {"Tax Credit", kStTaxCredit, false},
        {"Standard Rate Cutoff", kStCutOff, false}, {"Tax Basis:", kStTaxBasis, false},
        {"Week 53 Pay?", kStWeek53, false}};
    // The right column restarts at the same top, so its lines sit beside the PPS number and the
    // lines below it.
    y = top;
    for (const Line& l : right) {
        page.fields.push_back(Caption(QString::fromUtf8(l.caption), rightCap, y, 120));
        const bool money = l.column >= kStBand1 && l.column <= kStBand3;
        // The tax basis text can be as long as "Exclusion Order", so its field grows 40 points to
        // the left while its right edge stays on the margin.
        const bool wide = l.column == kStTaxBasis;
        page.fields.push_back(
            Value(l.column, wide ? rightVal - 40 : rightVal, y, wide ? valWidth + 40 : valWidth,
                  TextAlign::Right,
                  money || l.column == kStTaxCredit || l.column == kStCutOff ? amount : QString()));
        // A 6-point gap separates the exemption flags from the tax credit figures below them.
        y += l.column == kStPrsiExempt ? kLine + 6 : kLine;
    }
    return def;
}

}  // namespace tv
