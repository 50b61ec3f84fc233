/*
 * Builds the tax deduction card report in three steps. LoadTaxCards reads employees and their
 * payments into plain values. BuildTaxCardRows turns them into one row per card, carrying the
 * heading figures, the summed totals and the card's index. TaxCardReportDef lays out the banded
 * report, whose subRows hook maps a card row back through that index to its employee and calls
 * BuildTaxCardPaymentRows for the payment lines. CardHead supplies the figures every row of a card
 * repeats.
 */
#include "output/reports/tax_cards.h"

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "output/reports/time_sheet_report.h"
#include "platform/values/text.h"

namespace tv {

namespace {

// Every field made through Field and Label prints at 7 points.
constexpr double kSize = 7;
// Room between the card's columns, so that no heading or figure reads into
// its neighbour's.
constexpr double kColumnGap = 6;
// The mask for amounts up to the millions, used on the heading figures, most payment columns and
// every total.
const QString kAmount = QStringLiteral("#,###,##0.00");

BandField Field(FieldSource source, int column, double x, double width,
                TextAlign align = TextAlign::Left, const QString& text = {}) {
    return PlacedField(source, column, x, width, align, text, kSize);
}

BandField Label(const QString& text, double x, double width, TextAlign align = TextAlign::Left) {
    return Field(FieldSource::Literal, 0, x, width, align, text);
}

QString Trimmed(const std::string& s) {
    return QString::fromStdString(TrimBlanks(s));
}

// The card's columns left to right: heading, row column, width, mask.
struct CardColumn {
    const char* head;
    int column;
    double width;
    bool amount;
};
// The loop in TaxCardReportDef lays these out left to right with kColumnGap after each. The widths
// sum to 654, so with 15 gaps between them the last column ends 744 units from the left margin.
const CardColumn kColumns[] = {
    {"Wk", kTcWeek, 16, false},
    {"Date", kTcDate, 36, false},
    {"Gross Pay", kTcGross, 46, true},
    {"Cum. Gross", kTcCumGross, 50, true},
    {"Cum. Credits", kTcCumCredits, 50, true},
    {"Cum Cutoff", kTcCumCutOff, 50, true},
    {"Cum. Tax", kTcCumTax, 46, true},
    {"Tax", kTcTax, 42, true},
    {"EE PRSI", kTcEePrsi, 40, true},
    {"ER PRSI", kTcErPrsi, 40, true},
    {"Total PRSI", kTcTotPrsi, 42, true},
    {"Class", kTcClass, 26, false},
    {"Nett Pay", kTcNet, 46, true},
    {"Actual Pay", kTcActual, 46, true},
    {"Tax Basis", kTcPayBasis, 38, false},
    {"USC", kTcUsc, 40, true},
};

}  // namespace

// The exclusion order is tested first, so it overrides any basis. The basis is trimmed and
// uppercased before its first letter is read, so " c" gives Cumulative and a blank gives
// Emergency.
QString CardTaxBasisText(const std::string& basis, bool exclusionOrder) {
    if (exclusionOrder) return QStringLiteral("Exclusion Order");
    const std::string b = UpperAscii(TrimBlanks(basis));
    if (!b.empty() && b[0] == 'C') return QStringLiteral("Cumulative");
    if (!b.empty() && b[0] == 'W') return QStringLiteral("Week/Month 1");
    return QStringLiteral("Emergency");
}

std::vector<TaxCardEmployee> LoadTaxCards(xbase::Database& db, std::optional<int> onlyEmpNo) {
    std::vector<TaxCardEmployee> cards;
    xbase::Cursor employee = db.cursor(tbl::Employee);
    xbase::Cursor payment = db.cursor(tbl::Payment);
    // With one employee the cursor is scoped to that number's key; otherwise the whole table is
    // walked by the number tag.
    if (onlyEmpNo)
        ScopeBy(employee, key::EmployeeByNumber(*onlyEmpNo));
    else
        employee.setTag(tag::EmployeeByNumber);
    for (bool more = employee.first(); more; more = employee.next()) {
        TaxCardEmployee e;
        e.empNo = static_cast<int>(employee.getInt(fld::EMPNO));
        e.firstName = Trimmed(employee.getString(fld::FNAME));
        e.lastName = Trimmed(employee.getString(fld::LNAME));
        e.ppsn = Trimmed(employee.getString(fld::RSINO));
        // The basis keeps its case here because CardTaxBasisText uppercases it later; the pay
        // period is uppercased now so that CardHead's comparison with "M" also accepts "m".
        e.taxBasis = TrimBlanks(employee.getString(fld::TAXBASIS));
        e.payPeriod = UpperAscii(TrimBlanks(employee.getString(fld::PAYPERIOD)));
        // Only an exact "Y" after trimming counts; a lowercase "y" does not, since this value is
        // not uppercased.
        e.exclusionOrder = TrimBlanks(employee.getString(fld::EXL_ORD)) == "Y";
        e.annualTaxCredit = employee.getMoney(fld::ATAXCREDIT);
        e.annualCutOff = employee.getMoney(fld::ACUTOFF1);
        // Each employee's payments are read by scoping the shared payment cursor to their key, and
        // the scope is cleared again before the next employee.
        ScopeBy(payment, key::PaymentByEmployeeWeek(e.empNo));
        for (bool p = payment.first(); p; p = payment.next()) {
            TaxCardPayment t;
            t.week = static_cast<int>(payment.getInt(fld::WEEKNO));
            t.payDate = payment.getDate(fld::PAYDATE);
            t.gross = payment.getMoney(fld::GROSS_PAY);
            t.gpToDate = payment.getMoney(fld::GP_TODATE);
            t.tcToDate = payment.getMoney(fld::TC_TODATE);
            t.cumCutOff = payment.getMoney(fld::CUMCUTOFF);
            t.cumTax = payment.getMoney(fld::CUMTXPD);
            t.tax = payment.getMoney(fld::TAXPDPER);
            t.eePrsi = payment.getMoney(fld::EE_RSI);
            t.erPrsi = payment.getMoney(fld::ER_RSI);
            t.totPrsi = payment.getMoney(fld::TOT_RSI);
            t.prsiClass = Trimmed(payment.getString(fld::PRSICLASS));
            t.netPay = payment.getMoney(fld::NETPAYPER);
            t.actualPay = payment.getMoney(fld::ACTPAY);
            t.taxBasis = Trimmed(payment.getString(fld::TAXBASIS));
            t.usc = payment.getMoney(fld::USCPAID);
            e.payments.push_back(std::move(t));
        }
        payment.clearScope();
        cards.push_back(std::move(e));
    }
    return cards;
}

namespace {

// The heading figures every row of the card carries.
Row CardHead(const TaxCardEmployee& e) {
    // Sized up to kTcCard so every column index is in range; cells not set here keep the Row's
    // default.
    Row head(kTcCard + 1);
    head[kTcEmpNo] = Cell(std::int64_t{e.empNo});
    head[kTcName] = Cell(e.firstName + QStringLiteral(" ") + e.lastName);
    head[kTcPpsn] = Cell(e.ppsn);
    // Any pay period other than "M", blank included, takes the weekly share: an annual credit of
    // 2,600.00 gives 50.00 a week, or 216.67 a month (216.666..., rounded up).
    const char interval = e.payPeriod == "M" ? 'M' : 'W';
    head[kTcTaxCredit] = Cell(PeriodShare(e.annualTaxCredit, interval));
    head[kTcCutOff] = Cell(PeriodShare(e.annualCutOff, interval));
    head[kTcBasis] = Cell(CardTaxBasisText(e.taxBasis, e.exclusionOrder));
    head[kTcHasPayment] = Cell(false);
    return head;
}

}  // namespace

std::vector<Row> BuildTaxCardRows(const std::vector<TaxCardEmployee>& employees) {
    std::vector<Row> rows;
    rows.reserve(employees.size());
    for (std::size_t i = 0; i < employees.size(); ++i) {
        const TaxCardEmployee& e = employees[i];
        Row card = CardHead(e);
        // The index into `employees` is what the report's subRows hook uses to find this card's
        // payments again, so the rows and the report must be built from the same list.
        card[kTcCard] = Cell(static_cast<std::int64_t>(i));
        // With no payments, the eight totalled cells are left unset rather than given zero sums.
        if (!e.payments.empty()) {
            Money gross, tax, eePrsi, erPrsi, totPrsi, net, actual, usc;
            for (const TaxCardPayment& p : e.payments) {
                gross += p.gross;
                tax += p.tax;
                eePrsi += p.eePrsi;
                erPrsi += p.erPrsi;
                totPrsi += p.totPrsi;
                net += p.netPay;
                actual += p.actualPay;
                usc += p.usc;
            }
            card[kTcGross] = Cell(gross);
            card[kTcTax] = Cell(tax);
            card[kTcEePrsi] = Cell(eePrsi);
            card[kTcErPrsi] = Cell(erPrsi);
            card[kTcTotPrsi] = Cell(totPrsi);
            card[kTcNet] = Cell(net);
            card[kTcActual] = Cell(actual);
            card[kTcUsc] = Cell(usc);
        }
        rows.push_back(std::move(card));
    }
    return rows;
}

std::vector<Row> BuildTaxCardPaymentRows(const TaxCardEmployee& e) {
    std::vector<Row> rows;
    rows.reserve(e.payments.size());
    const Row head = CardHead(e);
    for (const TaxCardPayment& p : e.payments) {
        Row row = head;
        row[kTcWeek] = Cell(std::int64_t{p.week});
        // A blank date prints as nothing; any other prints as day, month and the year's last two
        // digits, each padded to two figures with slashes between.
        row[kTcDate] = Cell(p.payDate.isBlank()
                                ? QString()
                                : QString::asprintf("%02d/%02d/%02d", p.payDate.day(),
                                                    p.payDate.month(), p.payDate.year() % 100));
        row[kTcGross] = Cell(p.gross);
        row[kTcCumGross] = Cell(p.gpToDate);
        row[kTcCumCredits] = Cell(p.tcToDate);
        row[kTcCumCutOff] = Cell(p.cumCutOff);
        row[kTcCumTax] = Cell(p.cumTax);
        row[kTcTax] = Cell(p.tax);
        row[kTcEePrsi] = Cell(p.eePrsi);
        row[kTcErPrsi] = Cell(p.erPrsi);
        row[kTcTotPrsi] = Cell(p.totPrsi);
        row[kTcClass] = Cell(p.prsiClass);
        row[kTcNet] = Cell(p.netPay);
        row[kTcActual] = Cell(p.actualPay);
        row[kTcPayBasis] = Cell(p.taxBasis);
        row[kTcUsc] = Cell(p.usc);
        row[kTcHasPayment] = Cell(true);
        rows.push_back(std::move(row));
    }
    return rows;
}

BandedReportDef TaxCardReportDef(const QString& companyName, Date printed,
                                 const std::vector<TaxCardEmployee>& employees) {
    BandedReportDef def;
    def.landscape = true;
    // The width is read only after landscape is set, and every right-hand position below is
    // measured from it.
    const double width = PrintableWidth(def);
    BandField title = Label(QStringLiteral("Tax deduction card"), 0, 200);
    title.font.pointSize = 12;
    title.font.bold = true;
    // Centred over the card: its box lies as far from the left margin as
    // from the right.
    BandField company = Label(companyName.left(30), 210, width - 420, TextAlign::Center);
    company.font.pointSize = 12;
    company.font.bold = true;
    def.pageHeader.height = 22;
    def.pageHeader.fields = {title, company, Label(QStringLiteral("Date:"), width - 100, 30),
                             Label(QString::fromStdString(printed.toDmy()), width - 70, 70)};

    GroupLevel card;
    card.keyColumn = kTcEmpNo;
    card.header.newPageBefore = true;
    card.header.keepWithNext = true;
    card.header.height = 52;
    card.header.fields = {Label(QStringLiteral("Name"), 0, 40),
                          Field(FieldSource::Column, kTcName, 40, 180),
                          Label(QStringLiteral("Emp No"), 230, 40),
                          Field(FieldSource::Column, kTcEmpNo, 270, 40),
                          Label(QStringLiteral("PPS No."), 330, 40),
                          Field(FieldSource::Column, kTcPpsn, 370, 70),
                          Label(QStringLiteral("Tax Credit"), 0, 50),
                          Field(FieldSource::Column, kTcTaxCredit, 50, 60, TextAlign::Right),
                          Label(QStringLiteral("Cut Off"), 130, 40),
                          Field(FieldSource::Column, kTcCutOff, 170, 60, TextAlign::Right),
                          Label(QStringLiteral("Tax Basis"), 250, 50),
                          Field(FieldSource::Column, kTcBasis, 300, 80)};
    // The last six fields form the header's second line at y 12. This loop runs before the column
    // headings are appended, or it would move them to y 12 as well.
    for (std::size_t i = 6; i < card.header.fields.size(); ++i) card.header.fields[i].y = 12;
    // Indexes 9 and 7 are the cut-off and tax credit figures, so any reordering of the list above
    // must keep these in step.
    card.header.fields[9].mask = kAmount;
    card.header.fields[7].mask = kAmount;
    // Running left edge of the next column: Wk sits at 0 to 16, Date starts at 22 and Gross Pay at
    // 64.
    double x = 0;
    for (const CardColumn& c : kColumns) {
        BandField head = Label(QString::fromLatin1(c.head), x, c.width,
                               c.amount ? TextAlign::Right : TextAlign::Left);
        head.y = 34;
        head.font.bold = true;
        card.header.fields.push_back(head);
        BandField cell = Field(FieldSource::Column, c.column, x, c.width,
                               c.amount ? TextAlign::Right : TextAlign::Left);
        // Tax lines use the shorter mask without the millions group; the Tax footer total still
        // uses kAmount.
        if (c.amount) cell.mask = c.column == kTcTax ? QStringLiteral("#,##0.00") : kAmount;
        def.subDetail.fields.push_back(cell);
        // These eight columns, the ones BuildTaxCardRows sums, each get a footer total aligned
        // under their column.
        if (c.column == kTcGross || c.column == kTcTax || c.column == kTcNet ||
            c.column == kTcEePrsi || c.column == kTcErPrsi || c.column == kTcTotPrsi ||
            c.column == kTcActual || c.column == kTcUsc) {
            BandField sum = Field(FieldSource::Sum, c.column, x, c.width, TextAlign::Right);
            sum.mask = kAmount;
            sum.y = 4;
            card.footer.fields.push_back(sum);
        }
        x += c.width + kColumnGap;
    }
    card.header.rules = {{0, width, 50, 0.5}};
    BandField totals = Label(QStringLiteral("Totals"), 0, 50);
    totals.y = 4;
    totals.font.bold = true;
    card.footer.fields.push_back(totals);
    card.footer.height = 18;
    card.footer.rules = {{0, width, 2, 0.5}};
    def.groups = {card};
    // The card row itself prints nothing but its heading and totals; its
    // payment lines come from the employee as the layout reaches the card.
    def.subDetail.height = 10;
    def.subRows = [&employees](const Row& cardRow) {
        // A row without an integer kTcCard cell, or with an index outside `employees`, gets no
        // payment lines.
        const auto* at =
            cardRow.size() > kTcCard ? std::get_if<std::int64_t>(&cardRow[kTcCard]) : nullptr;
        if (!at || *at < 0 || static_cast<std::size_t>(*at) >= employees.size())
            return std::vector<Row>();
        return BuildTaxCardPaymentRows(employees[static_cast<std::size_t>(*at)]);
    };
    return def;
}

}  // namespace tv
