/*
 * Builds the gross-to-net payroll report for a chosen pay period. LoadGrossToNet reads the
 * payments in week order, keeps those PaymentInPeriod accepts and joins each to its employee's
 * name and PPS number. BuildGrossToNetRows turns these lines into Rows indexed by the kGn columns,
 * and GrossToNetReportDef lays them out landscape with a total after each week and grand totals at
 * the end. The one table kCols drives the detail headings, the detail values and the sums of both
 * totals bands, so a column added or moved there moves in all of them together.
 */
#include "output/reports/gross_to_net.h"

#include <array>
#include <iterator>

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"

namespace tv {

namespace {

QString Text(const xbase::Cursor& c, std::string_view field) {
    return QString::fromStdString(TrimBlanks(c.getString(field)));
}

// 7-point literal text, used for column headings, the page header and the totals captions.
BandField Label(const QString& text, double x, double width, TextAlign align = TextAlign::Left,
                bool bold = false) {
    BandField f = PlacedField(FieldSource::Literal, 0, x, width, align, text, 7);
    f.font.bold = bold;
    return f;
}

// amount decides right alignment, the money mask, and whether the column is summed in the totals
// bands.
struct Col {
    const char* title;
    int column;
    double width;
    bool amount;
};

// The columns left to right, each followed by kColumnGap points of room so
// that no heading or figure reads into its neighbour's.  The PRSI class
// has no heading of its own: it stands beside the EE PRSI.
constexpr double kColumnGap = 5.5;
const Col kCols[] = {{"Emp. No.", kGnEmpNo, 24, false},
                     {"Pay Per.", kGnPayType, 16, false},
                     {"Wk No", kGnWeek, 16, false},
                     {"Pay date", kGnPayDate, 42, false},
                     {"Employee Name", kGnName, 92, false},
                     {"PPS No.", kGnPpsn, 44, false},
                     {"Gross Pay", kGnGross, 44, true},
                     {"Tax", kGnTax, 38, true},
                     {"USC", kGnUsc, 34, true},
                     {"Non Gross Pay", kGnNonGross, 36, true},
                     {"EE PRSI", kGnEePrsi, 34, true},
                     {"", kGnPrsiClass, 14, false},
                     {"Nett pay ", kGnNet, 44, true},
                     {"BIK", kGnBik, 34, true},
                     {"LPT", kGnLpt, 30, true},
                     {"Deductions", kGnDeductions, 40, true},
                     {"Actual Pay", kGnActual, 44, true},
                     {"ER PRSI", kGnErPrsi, 40, true}};
constexpr std::size_t kColCount = std::size(kCols);

// Where each column starts, in points from the left margin.
std::array<double, kColCount> ColumnXs() {
    std::array<double, kColCount> xs{};
    double x = 0;
    // Columns follow one another with kColumnGap between them: the first five start at 0, 29.5,
    // 51, 72.5 and 120, so the name column starts at 120.
    for (std::size_t i = 0; i < kColCount; ++i) {
        xs[i] = x;
        x += kCols[i].width + kColumnGap;
    }
    return xs;
}

// The same layout serves as the week footer and as the report summary; the caption sits at the
// name column's x.
Band TotalsBand(const QString& caption) {
    Band band;
    band.height = 16;
    const std::array<double, kColCount> xs = ColumnXs();
    band.fields.push_back(Label(caption, xs[4], 120, TextAlign::Left, true));
    // first starts negative so that the first amount column found sets the rule's left end. last
    // ends at the right edge of the last amount column, so the rule spans every summed column.
    double first = -1, last = 0;
    for (std::size_t i = 0; i < kColCount; ++i) {
        const Col& c = kCols[i];
        if (!c.amount) continue;
        // A total may take the gap before its column: it is bold and wider.
        BandField s = PlacedField(FieldSource::Sum, c.column, xs[i] - kColumnGap + 1,
                                  c.width + kColumnGap - 1, TextAlign::Right, {}, 7);
        s.mask = QStringLiteral("#,###,##0.00");
        s.font.bold = true;
        band.fields.push_back(s);
        if (first < 0) first = xs[i];
        last = xs[i] + c.width;
    }
    band.rules = {{first, last, 1, 0.5}};
    return band;
}

}  // namespace

std::vector<GrossToNetLine> LoadGrossToNet(xbase::Database& db, const ReportPeriodChoice& choice) {
    std::vector<GrossToNetLine> lines;
    xbase::Cursor payment = db.cursor(tbl::Payment);
    xbase::Cursor employee = db.cursor(tbl::Employee);
    // The PaymentByWeek tag sets the order in which lines are read, and so the order of the week
    // groups.
    payment.setTag(tag::PaymentByWeek);
    for (bool more = payment.first(); more; more = payment.next()) {
        const std::string type = UpperAscii(TrimBlanks(payment.getString(fld::PAYTYPE)));
        const int week = static_cast<int>(payment.getInt(fld::WEEKNO));
        // A payment with a blank pay type is skipped before PaymentInPeriod is asked.
        // PaymentInPeriod gets the type's first letter, the week and the month number.
        if (type.empty() ||
            !PaymentInPeriod(choice, type[0], week, static_cast<int>(payment.getInt(fld::MONTHNO))))
            continue;
        GrossToNetLine l;
        l.empNo = static_cast<int>(payment.getInt(fld::EMPNO));
        l.week = week;
        l.payType = QString::fromStdString(type);
        l.payDate = payment.getDate(fld::PAYDATE);
        // An employee number with no record leaves the name and PPS number empty, but the line is
        // still listed.
        if (SeekBy(employee, key::EmployeeByNumber(l.empNo))) {
            l.name = Text(employee, fld::FNAME) + QStringLiteral("  ") + Text(employee, fld::LNAME);
            l.ppsn = Text(employee, fld::RSINO);
        }
        l.prsiClass = Text(payment, fld::PRSICLASS);
        // Gross, non-gross, net, BIK, deductions and actual pay are rounded to the nearest cent;
        // tax, USC, both PRSI figures and LPT are taken as stored.
        l.gross = RoundToNearestCent(payment.getMoney(fld::GROSS_PAY));
        l.tax = payment.getMoney(fld::TAXPDPER);
        l.usc = payment.getMoney(fld::USCPAID);
        l.nonGross = RoundToNearestCent(payment.getMoney(fld::NonGrPay));
        l.eePrsi = payment.getMoney(fld::EE_RSI);
        l.net = RoundToNearestCent(payment.getMoney(fld::NETPAYPER));
        l.bik = RoundToNearestCent(payment.getMoney(fld::BIK_AMT));
        l.lpt = payment.getMoney(fld::LPT_PAID);
        Money deductions;
        // The eight deduction fields are summed first and rounded once, so sub-cent parts of
        // several fields combine before rounding.
        for (std::string_view f : {fld::PENSION, fld::HEALTH, fld::DEDUCT1, fld::DEDUCT2,
                                   fld::DEDUCT3, fld::RAC_AMT, fld::PRSA_EE, fld::PRD_AMT})
            deductions += payment.getMoney(f);
        l.deductions = RoundToNearestCent(deductions);
        l.actual = RoundToNearestCent(payment.getMoney(fld::ACTPAY));
        l.erPrsi = payment.getMoney(fld::ER_RSI);
        lines.push_back(std::move(l));
    }
    return lines;
}

QString GrossToNetCaption(const ReportPeriodChoice& choice) {
    return PeriodHeading(choice, QStringLiteral("Week No: "));
}

std::vector<Row> BuildGrossToNetRows(const std::vector<GrossToNetLine>& lines) {
    std::vector<Row> rows;
    for (const GrossToNetLine& l : lines) {
        Row r(kGnColumns);
        // The group key is the week padded to two characters, so week 5 gives " 5", which as text
        // orders before "12"; the Week Total band groups rows on this key.
        r[kGnWeekKey] = Cell(QStringLiteral("%1").arg(l.week, 2));
        r[kGnEmpNo] = Cell(std::int64_t{l.empNo});
        r[kGnPayType] = Cell(l.payType);
        r[kGnWeek] = Cell(QString::number(l.week));
        // A blank pay date leaves the cell empty rather than holding a blank date.
        if (!l.payDate.isBlank()) r[kGnPayDate] = Cell(l.payDate);
        r[kGnName] = Cell(l.name);
        r[kGnPpsn] = Cell(l.ppsn);
        r[kGnGross] = Cell(l.gross);
        r[kGnTax] = Cell(l.tax);
        r[kGnUsc] = Cell(l.usc);
        r[kGnNonGross] = Cell(l.nonGross);
        r[kGnEePrsi] = Cell(l.eePrsi);
        r[kGnPrsiClass] = Cell(l.prsiClass);
        r[kGnNet] = Cell(l.net);
        r[kGnBik] = Cell(l.bik);
        r[kGnLpt] = Cell(l.lpt);
        r[kGnDeductions] = Cell(l.deductions);
        r[kGnActual] = Cell(l.actual);
        r[kGnErPrsi] = Cell(l.erPrsi);
        rows.push_back(std::move(r));
    }
    return rows;
}

BandedReportDef GrossToNetReportDef(const QString& companyName, const QString& caption,
                                    Date printed) {
    BandedReportDef def;
    def.landscape = true;
    const double width = PrintableWidth(def);
    Band& head = def.pageHeader;
    head.height = 50;
    // The company name and title are centred between 150 points in from each edge, clear of the
    // printed date on the left and the page number on the right.
    BandField company = Label(companyName, 150, width - 300, TextAlign::Center, true);
    company.font.pointSize = 12;
    BandField title = Label(QStringLiteral("Gross to Net Payroll Report"), 150, width - 300,
                            TextAlign::Center, true);
    title.y = 18;
    title.font.pointSize = 10;
    BandField periodCap = Label(QStringLiteral("Payment Period:"), 0, 70, TextAlign::Left, true);
    BandField period = Label(caption, 72, 400);
    periodCap.y = period.y = 34;
    BandField page =
        PlacedField(FieldSource::PageNumber, 0, width - 80, 80, TextAlign::Right, {}, 7);
    head.fields = {Label(QStringLiteral("Date printed"), 0, 50),
                   Label(QString::fromStdString(printed.toDmy()), 50, 60),
                   company,
                   title,
                   page,
                   periodCap,
                   period};

    def.columnHeader.height = 20;
    def.detail.height = 11;
    const std::array<double, kColCount> xs = ColumnXs();
    for (std::size_t i = 0; i < kColCount; ++i) {
        const Col& c = kCols[i];
        const TextAlign align = c.amount ? TextAlign::Right : TextAlign::Left;
        // A column with an empty title, the PRSI class, gets a value field but no heading.
        if (*c.title) {
            BandField h = Label(QString::fromUtf8(c.title), xs[i], c.width, align, true);
            h.stretch = true;
            def.columnHeader.fields.push_back(h);
        }
        BandField v = PlacedField(FieldSource::Column, c.column, xs[i], c.width, align, {}, 7);
        // Detail amounts use "#,##0.00"; the totals bands use the longer "#,###,##0.00".
        if (c.amount) v.mask = QStringLiteral("#,##0.00");
        def.detail.fields.push_back(v);
    }
    def.columnHeader.rules = {{0, width, 19, 0.5}};
    // One grouping level on the week key puts a Week Total band after each week's payments, and
    // the summary band adds the Grand Totals at the end.
    GroupLevel week;
    week.keyColumn = kGnWeekKey;
    week.footer = TotalsBand(QStringLiteral("Week Total"));
    def.groups = {week};
    def.summary = TotalsBand(QStringLiteral("Grand Totals"));
    return def;
}

}  // namespace tv
