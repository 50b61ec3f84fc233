/*
 * Produces the pay type analysis from payments and their GROSS pay item lines. PayRateChoices
 * gives the list a rate is picked from, with "All" first, which matches rateIndex 0.
 * LoadPayTypeAnalysis walks the payments of the chosen weeks and keeps only ticked employees. For
 * each payment it reads the GROSS lines with the same week, employee and sheet number, filters
 * them by rate and by the line's own week, and sorts them by description. BuildPayTypeRows makes
 * one row per line, and PayTypeReportDef groups the rows by description, with sums per group and
 * grand totals.
 */
#include "output/reports/pay_type_analysis.h"

#include <algorithm>
#include <set>

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"

namespace tv {

namespace {

QString Text(const xbase::Cursor& c, std::string_view field) {
    return QString::fromStdString(TrimBlanks(c.getString(field)));
}

// Cuts to at most 15 characters and pads with blanks to exactly 15, so descriptions are compared
// by their first 15 characters whatever trailing blanks they hold. For example, "Overtime" becomes
// "Overtime" followed by seven blanks.
QString Padded15(const QString& s) {
    return s.left(15).leftJustified(15, QLatin1Char(' '));
}

struct Col {
    const char* title;
    int column;
    double x, width;
    TextAlign align;
};
// One table gives the captions, detail fields and positions. SumsBand looks up the x and width of
// the summed columns here, so totals stay aligned with their columns.
const Col kCols[] = {{"Week", kPtWeek, 0, 30, TextAlign::Left},
                     {"Emp No.", kPtEmpNo, 32, 40, TextAlign::Left},
                     {"Name", kPtName, 74, 150, TextAlign::Left},
                     {"Units", kPtUnits, 226, 50, TextAlign::Right},
                     {"Hours", kPtHours, 278, 50, TextAlign::Right},
                     {"Amount", kPtAmount, 330, 62, TextAlign::Right},
                     {"Taxable", kPtTaxable, 400, 40, TextAlign::Center},
                     {"BIK", kPtBik, 444, 40, TextAlign::Center}};

// The same layout serves as each description's footer (withDesc true, the description printed
// after the caption) and as the report summary (no description).
Band SumsBand(const QString& caption, bool withDesc) {
    Band band;
    band.height = 18;
    BandField c = PlacedLabel(caption, 74, 50, TextAlign::Left, true);
    c.y = 3;
    band.fields.push_back(c);
    if (withDesc) {
        BandField d = PlacedField(FieldSource::Column, kPtDesc, 124, 100, TextAlign::Left, {}, 8);
        d.y = 3;
        band.fields.push_back(d);
    }
    for (int column : {kPtUnits, kPtHours, kPtAmount}) {
        // Each sum field starts 10 points left of its column and is 10 wider, so its right edge
        // lines up with the column's. For example, Amount at 330 and 62 wide gets its sum at 320
        // and 72 wide.
        const Col& col = *std::find_if(std::begin(kCols), std::end(kCols),
                                       [column](const Col& k) { return k.column == column; });
        BandField s = PlacedField(FieldSource::Sum, column, col.x - 10, col.width + 10,
                                  TextAlign::Right, {}, 8);
        s.mask = QStringLiteral("#,###,##0.00");
        s.font.bold = true;
        s.y = 3;
        band.fields.push_back(s);
    }
    // The rule spans from the Units column's left edge at 226 to the Amount column's right edge at
    // 392.
    band.rules = {{226, 392, 1, 0.5}};
    return band;
}

}  // namespace

QStringList PayRateChoices(xbase::Database& db) {
    // "All" is entry 0, which is what rateIndex 0 stands for in the choice.
    QStringList list{QStringLiteral("All")};
    xbase::Cursor rates = db.cursor(tbl::Rates1);
    for (bool more = rates.first(); more; more = rates.next()) {
        const QString desc = Text(rates, fld::DESC);
        list << desc;
        // An extra "Wage Subsidy" entry is added straight after a rate described exactly "Wage
        // SubsidyC19".
        if (desc == QLatin1String("Wage SubsidyC19")) list << QStringLiteral("Wage Subsidy");
    }
    return list;
}

std::vector<PayTypeLine> LoadPayTypeAnalysis(xbase::Database& db,
                                             const PayTypeAnalysisChoice& choice) {
    // With no employees ticked, no payment passes and the result is empty.
    const std::set<int> ticked(choice.empNos.begin(), choice.empNos.end());
    const QString rate = Padded15(choice.rate);
    std::vector<PayTypeLine> lines;
    xbase::Cursor payment = db.cursor(tbl::Payment);
    xbase::Cursor gross = db.cursor(tbl::Gross);
    xbase::Cursor employee = db.cursor(tbl::Employee);
    payment.setTag(tag::PaymentByWeek);
    // Payments are scoped to the chosen weeks through the week key.
    payment.setScope(key::PaymentByWeek(choice.fromWeek).key,
                     key::PaymentByWeek(choice.toWeek).key);
    for (bool more = payment.first(); more; more = payment.next()) {
        const int empNo = static_cast<int>(payment.getInt(fld::EMPNO));
        if (!ticked.count(empNo)) continue;
        const int week = static_cast<int>(payment.getInt(fld::WEEKNO));
        // The GROSS cursor is scoped to this payment's week, employee and PayNdx, and cleared
        // again after its lines are read.
        ScopeBy(gross, key::GrossByWeekEmployee(week, empNo, payment.getString(fld::PayNdx)));
        QString first, last;
        // An employee number not found leaves both names blank, but the lines are still listed.
        if (SeekBy(employee, key::EmployeeByNumber(empNo))) {
            first = Text(employee, fld::FNAME);
            last = Text(employee, fld::LNAME);
        }
        for (bool g = gross.first(); g; g = gross.next()) {
            const QString desc = Text(gross, fld::DESC);
            // The rate filter applies only when a particular rate is chosen. It compares the
            // padded forms, so only the first 15 characters count.
            if (choice.rateIndex != 0 && Padded15(desc) != rate) continue;
            const int lineWeek = static_cast<int>(gross.getInt(fld::WEEKNO));
            // Each line's own week is checked again. A bound of 1 or 53 counts as open, so with
            // the full range no line is dropped for its week.
            if ((choice.fromWeek > 1 && lineWeek < choice.fromWeek) ||
                (choice.toWeek < 53 && lineWeek > choice.toWeek))
                continue;
            PayTypeLine l;
            l.empNo = empNo;
            l.week = lineWeek;
            l.firstName = first;
            l.lastName = last;
            l.desc = desc;
            l.units = gross.getMoney(fld::UNITS);
            l.hours = gross.getMoney(fld::HOURS);
            l.amount = gross.getMoney(fld::TOTAL);
            l.taxable = gross.getBool(fld::TAXABLE);
            l.bik = gross.getBool(fld::BIK);
            lines.push_back(std::move(l));
        }
        gross.clearScope();
    }
    // Rows must come grouped by description for the group key to change once per description.
    // Within one description they are ordered by week, then employee, and stable_sort keeps read
    // order among equal keys.
    std::stable_sort(lines.begin(), lines.end(), [](const PayTypeLine& a, const PayTypeLine& b) {
        if (a.desc != b.desc) return a.desc < b.desc;
        if (a.week != b.week) return a.week < b.week;
        return a.empNo < b.empNo;
    });
    return lines;
}

std::vector<Row> BuildPayTypeRows(const std::vector<PayTypeLine>& lines) {
    std::vector<Row> rows;
    auto yes = [](bool b) { return b ? QStringLiteral("Yes") : QString(); };
    for (const PayTypeLine& l : lines) {
        Row r(kPtColumns);
        r[kPtDescKey] = Cell(l.desc);
        r[kPtWeek] = Cell(std::int64_t{l.week});
        // The employee number is right-aligned in five characters.
        r[kPtEmpNo] = Cell(QStringLiteral("%1").arg(l.empNo, 5));
        r[kPtName] = Cell(l.lastName + QStringLiteral(" ") + l.firstName);
        r[kPtUnits] = Cell(l.units);
        r[kPtHours] = Cell(l.hours);
        r[kPtAmount] = Cell(l.amount);
        r[kPtTaxable] = Cell(yes(l.taxable));
        r[kPtBik] = Cell(yes(l.bik));
        // The description fills two columns: kPtDescKey is the group key, and kPtDesc is what the
        // heading and footer print.
        r[kPtDesc] = Cell(l.desc);
        rows.push_back(std::move(r));
    }
    return rows;
}

BandedReportDef PayTypeReportDef(const QString& companyName, const PayTypeAnalysisChoice& choice,
                                 Date printed) {
    BandedReportDef def;
    const double width = PrintableWidth(def);
    Band& head = def.pageHeader;
    head.height = 40;
    BandField title = PlacedLabel(companyName + QStringLiteral("- Pay Type Analysis"), 0, width,
                                  TextAlign::Center, true);
    title.font.pointSize = 12;
    BandField date =
        PlacedLabel(QStringLiteral("Date: ") + QString::fromStdString(printed.toDmy()), 0, 120);
    date.y = 18;
    BandField page =
        PlacedField(FieldSource::PageNumber, 0, width - 80, 80, TextAlign::Right, {}, 8);
    page.y = 18;
    // The heading shows the padded rate name, or "All Pay Types" when rateIndex is 0.
    const QString label =
        choice.rateIndex == 0 ? QStringLiteral("All Pay Types") : Padded15(choice.rate);
    BandField types =
        PlacedLabel(QStringLiteral("Pay Types: ") + label + QStringLiteral("   Weeks ") +
                        QString::number(choice.fromWeek) + QStringLiteral(" to ") +
                        QString::number(choice.toWeek),
                    130, 300);
    types.y = 18;
    head.fields = {title, date, page, types};

    GroupLevel desc;
    desc.keyColumn = kPtDescKey;
    desc.header.height = 30;
    desc.header.keepWithNext = true;
    BandField heading = PlacedField(FieldSource::Column, kPtDesc, 0, 300, TextAlign::Left, {}, 9);
    heading.font.bold = true;
    desc.header.fields = {heading};
    // Each column's caption goes into the group heading at y 15, and its value into the detail
    // band. Only units, hours and amount get a number mask.
    for (const Col& c : kCols) {
        BandField h = PlacedLabel(QString::fromUtf8(c.title), c.x, c.width, c.align, true);
        h.y = 15;
        desc.header.fields.push_back(h);
        BandField v = PlacedField(FieldSource::Column, c.column, c.x, c.width, c.align, {}, 8);
        if (c.column == kPtUnits || c.column == kPtHours || c.column == kPtAmount)
            v.mask = QStringLiteral("#,##0.00");
        def.detail.fields.push_back(v);
    }
    // The rule runs from 0 to 484, the right edge of the BIK column (444 + 40).
    desc.header.rules = {{0, 484, 28, 0.5}};
    def.detail.height = 11;
    desc.footer = SumsBand(QStringLiteral("Total -"), true);
    def.groups = {desc};
    def.summary = SumsBand(QStringLiteral("Grand Totals"), false);
    return def;
}

}  // namespace tv
