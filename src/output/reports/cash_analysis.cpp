/*
 * Builds the cash analysis: one line per payment of a tax week that has positive actual pay, an
 * existing employee and "C" as its recorded payment method. Each line's pay is split greedily into
 * note and coin counts. LoadCashAnalysis gathers CashLine values, and BuildCashAnalysisRows turns
 * them into rows indexed by CashAnalysisColumn. CashAnalysisReportDef lays out bands that read
 * those same indexes, with the fourteen counts starting at kCaFirstCount and summed in the summary
 * band.
 */
#include "output/reports/cash_analysis.h"

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "output/payment_methods.h"
#include "platform/values/text.h"

namespace tv {

namespace {

QString Text(const xbase::Cursor& c, std::string_view field) {
    return QString::fromStdString(TrimBlanks(c.getString(field)));
}

// Thirteen values, from 500 euro down to 2 cent; the one-cent count is not in the table because it
// takes whatever remains.
const Money kValues[kDenominations - 1] = {
    Money::fromEuros(500), Money::fromEuros(100), Money::fromEuros(50), Money::fromEuros(20),
    Money::fromEuros(10),  Money::fromEuros(5),   Money::fromEuros(2),  Money::fromEuros(1),
    Money::fromCents(50),  Money::fromCents(20),  Money::fromCents(10), Money::fromCents(5),
    Money::fromCents(2)};

// Fourteen headings, one per count column, in kValues order followed by the one-cent heading.
const char* const kTitles[kDenominations] = {
    "500 Note", "100 Note", "50 Note", "20 Note",  "Ten Note",  "Five Note", "Two Euro",
    "One Euro", "50 Cent",  "20 Cent", "Ten Cent", "Five Cent", "Two Cent",  "One Cent"};

// Count column i starts at 232 + 38*i, so the fourteenth (i = 13) starts at 726 and, being 36
// wide, ends at 762.
constexpr double kFirstCountX = 232, kCountWidth = 38;

}  // namespace

CashCounts CashBreakdown(Money amount) {
    CashCounts counts{};
    Money rest = amount;
    // Each count is the whole number of that value that fits in what is left. For example, 37.87
    // gives one each of 20, 10, 5 and 2 euro and of 50, 20, 10, 5 and 2 cent, and no 1 cent.
    for (int i = 0; i < kDenominations - 1; ++i) {
        const std::int64_t n = rest.units() / kValues[i].units();
        counts[static_cast<std::size_t>(i)] = n;
        rest -= kValues[i] * n;
    }
    // Divides by the units of one cent, so any remainder smaller than a cent is dropped from the
    // count.
    counts[kDenominations - 1] = rest.units() / Money::fromCents(1).units();
    return counts;
}

std::vector<CashLine> LoadCashAnalysis(xbase::Database& db, int week) {
    std::vector<CashLine> lines;
    xbase::Cursor payment = db.cursor(tbl::Payment);
    xbase::Cursor employee = db.cursor(tbl::Employee);
    const PaymentMethods methods(db);
    ScopeBy(payment, key::PaymentByWeekEmployee(week));
    for (bool more = payment.first(); more; more = payment.next()) {
        const Money actual = payment.getMoney(fld::ACTPAY);
        if (actual <= Money()) continue;
        const int empNo = static_cast<int>(payment.getInt(fld::EMPNO));
        // A payment is skipped when its employee record is missing, or when the method recorded
        // for its employee, week and PayNdx is not "C".
        if (!SeekBy(employee, key::EmployeeByNumber(empNo))) continue;
        if (methods.of(empNo, static_cast<int>(payment.getInt(fld::WEEKNO)),
                       payment.getString(fld::PayNdx)) != "C")
            continue;
        CashLine l;
        l.empNo = empNo;
        // Title, first and last name are joined with spaces and trimmed, so a blank title leaves
        // no leading space, then cut to 30 characters.
        l.name = (Text(employee, fld::TITLE) + QStringLiteral(" ") + Text(employee, fld::FNAME) +
                  QStringLiteral(" ") + Text(employee, fld::LNAME))
                     .trimmed()
                     .left(30);
        l.actualPay = actual;
        l.counts = CashBreakdown(actual);
        lines.push_back(std::move(l));
    }
    return lines;
}

std::vector<Row> BuildCashAnalysisRows(const std::vector<CashLine>& lines) {
    std::vector<Row> rows;
    for (const CashLine& l : lines) {
        Row r(kCaColumns);
        r[kCaEmpNo] = Cell(std::int64_t{l.empNo});
        r[kCaName] = Cell(l.name);
        r[kCaActualPay] = Cell(l.actualPay);
        for (int i = 0; i < kDenominations; ++i)
            r[static_cast<std::size_t>(kCaFirstCount + i)] =
                Cell(l.counts[static_cast<std::size_t>(i)]);
        rows.push_back(std::move(r));
    }
    return rows;
}

BandedReportDef CashAnalysisReportDef(const QString& companyName, int week, Date printed) {
    BandedReportDef def;
    def.landscape = true;
    const double width = PrintableWidth(def);
    BandField company = PlacedLabel(companyName, 0, width, TextAlign::Center, true);
    company.font.pointSize = 12;
    BandField title =
        PlacedLabel(QStringLiteral("Cash Analysis Report"), 0, width, TextAlign::Center, true);
    title.y = 18;
    BandField range = PlacedLabel(QStringLiteral("Tax Week %1  2025").arg(week, 2), 0, 200);
    range.y = 34;
    BandField dateCap = PlacedLabel(QStringLiteral("Date Printed"), width - 140, 70);
    BandField date =
        PlacedLabel(QString::fromStdString(printed.toDmy()), width - 70, 70, TextAlign::Right);
    def.title.height = 50;
    def.title.fields = {company, title, range, dateCap, date};

    // Shared by the column header and the summary, so the count headings line up over both the
    // detail counts and their totals.
    auto heads = [&](Band& band, double y) {
        BandField a = PlacedLabel(QStringLiteral("Emp No."), 0, 40, TextAlign::Left, true);
        BandField b = PlacedLabel(QStringLiteral("Total Pay"), 170, 58, TextAlign::Right, true);
        a.y = b.y = y;
        band.fields.push_back(a);
        band.fields.push_back(b);
        for (int i = 0; i < kDenominations; ++i) {
            BandField h =
                PlacedLabel(QString::fromLatin1(kTitles[i]), kFirstCountX + i * kCountWidth,
                            kCountWidth - 2, TextAlign::Right, true);
            h.y = y;
            h.font.pointSize = 7;
            band.fields.push_back(h);
        }
    };
    def.columnHeader.height = 16;
    heads(def.columnHeader, 2);
    def.columnHeader.rules = {{0, width, 15, 0.5}};

    def.detail.height = 12;
    def.detail.fields = {
        PlacedField(FieldSource::Column, kCaEmpNo, 0, 30, TextAlign::Left, {}, 8),
        PlacedField(FieldSource::Column, kCaName, 32, 136, TextAlign::Left, {}, 8)};
    BandField pay =
        PlacedField(FieldSource::Column, kCaActualPay, 170, 58, TextAlign::Right, {}, 8);
    pay.mask = QStringLiteral("###,##0.00");
    def.detail.fields.push_back(pay);
    for (int i = 0; i < kDenominations; ++i)
        def.detail.fields.push_back(PlacedField(FieldSource::Column, kCaFirstCount + i,
                                                kFirstCountX + i * kCountWidth, kCountWidth - 2,
                                                TextAlign::Right, {}, 8));

    Band& sum = def.summary;
    sum.height = 40;
    BandField caption = PlacedLabel(QStringLiteral("Summary"), 0, 100, TextAlign::Left, true);
    caption.y = 4;
    sum.fields.push_back(caption);
    heads(sum, 4);
    // caption was pushed first, so index 1 is the "Emp No." label that heads added.
    sum.fields.erase(sum.fields.begin() + 1);  // no "Emp No." over the totals
    // The total starts at 150 and is 78 wide, so it ends at 228 like the 170+58 pay column,
    // leaving room for the wider mask.
    BandField total = PlacedField(FieldSource::Sum, kCaActualPay, 150, 78, TextAlign::Right, {}, 8);
    total.mask = QStringLiteral("#,###,##0.00");
    total.y = 20;
    total.font.bold = true;
    sum.fields.push_back(total);
    for (int i = 0; i < kDenominations; ++i) {
        BandField s =
            PlacedField(FieldSource::Sum, kCaFirstCount + i, kFirstCountX + i * kCountWidth,
                        kCountWidth - 2, TextAlign::Right, {}, 8);
        s.y = 20;
        s.font.bold = true;
        sum.fields.push_back(s);
    }
    sum.rules = {{0, width, 1, 0.5}};
    return def;
}

}  // namespace tv
