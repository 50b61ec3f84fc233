/*
 * Selects deduction lines for the deductions analysis and lays out its report. Three helpers must
 * agree on the same type-index numbering: DeductionTypeMatches picks lines by type letter,
 * DeductionDescriptionChoices offers descriptions, and DeductionTypeLabel names the selection in
 * the page header. LoadDeductionAnalysis walks PAYDED in description-tag order and filters by
 * weeks, type, description and ticked employee. BuildDeductionAnalysisRows then adds an upper-case
 * description key that the single group level breaks on, giving one heading and one totals footer
 * per description.
 */
#include "output/reports/deduction_analysis.h"

#include <algorithm>
#include <set>

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"
#include "rules/reference_lists.h"

namespace tv {

namespace {

QString Text(const xbase::Cursor& c, std::string_view field) {
    return QString::fromStdString(TrimBlanks(c.getString(field)));
}

// The description narrows the lines unless it is blank or "All", and never
// for all types or LPT.
bool NarrowsByDescription(const DeductionAnalysisChoice& c) {
    const QString d = c.description.trimmed();
    // Indexes 0 and 2 never narrow. For example, type 3 with "  All " trims to "All" and does not
    // narrow, while type 3 with "Company Plan" does.
    return c.typeIndex != 0 && c.typeIndex != 2 && !d.isEmpty() && d != QLatin1String("All");
}

}  // namespace

QStringList DeductionTypeChoices() {
    QStringList list{QStringLiteral("All Types")};
    // "All Types" takes index 0, so DeductionTypes[i] lands at index i + 1.
    for (std::string_view name : DeductionTypes) list << QString::fromUtf8(name);
    return list;
}

bool DeductionTypeMatches(int typeIndex, const QString& type) {
    const QString t = type.trimmed().toUpper();
    switch (typeIndex) {
        case 0:
            return true;
        case 1:
            return t == QLatin1String("H");
        case 2:
            return t == QLatin1String("T");
        case 3:
            return t == QLatin1String("P");
        case 4:
            return t == QLatin1String("S");
        case 5:
            return t == QLatin1String("R");
        case 6:
            return t == QLatin1String("D");
        case 7:
            // Index 7 accepts any type whose first character is a digit from 1 to 3; an empty type
            // never matches it.
            return !t.isEmpty() && t[0] >= QLatin1Char('1') && t[0] <= QLatin1Char('3');
        // An index outside 0 to 7 selects no line.
        default:
            return false;
    }
}

QString DeductionDisplayType(const QString& type) {
    const QString t = type.trimmed().toUpper();
    if (t == QLatin1String("H")) return QStringLiteral("Health");
    if (t == QLatin1String("R")) return QStringLiteral("RAC");
    if (t == QLatin1String("S")) return QStringLiteral("PRSA");
    if (t == QLatin1String("P")) return QStringLiteral("Pension");
    if (t == QLatin1String("T")) return QStringLiteral("LPT");
    return QStringLiteral("Other");
}

QStringList DeductionDescriptionChoices(xbase::Database& db, int typeIndex) {
    if (typeIndex == 0) return {};
    if (typeIndex == 2) return {QStringLiteral("Local Property Tax")};
    if (typeIndex == 6) return {QStringLiteral("ASC")};
    // Indexed by type choice: 1 H, 3 P, 4 S, 5 R, 7 O. The blanks at 0, 2 and 6 are never read,
    // because those indexes return above.
    const char letters[] = {' ', 'H', ' ', 'P', 'S', 'R', ' ', 'O'};
    // Rejects indexes outside the table before it is read.
    if (typeIndex < 0 || typeIndex > 7) return {};
    QStringList list{QStringLiteral("All")};
    xbase::Cursor lookup = db.cursor(tbl::Lookup);
    for (bool more = lookup.first(); more; more = lookup.next()) {
        const std::string type = UpperAscii(TrimBlanks(lookup.getString(fld::TYPE)));
        // A LOOKUP row counts when its trimmed, upper-cased type starts with the letter, so every
        // such row's description follows "All" in cursor order.
        if (!type.empty() && type[0] == letters[typeIndex]) list << Text(lookup, fld::DESC);
    }
    return list;
}

std::vector<DeductionAnalysisLine> LoadDeductionAnalysis(xbase::Database& db,
                                                         const DeductionAnalysisChoice& choice) {
    // A set is used for the lookups; with no employees ticked, no line passes.
    const std::set<int> ticked(choice.empNos.begin(), choice.empNos.end());
    const bool byDesc = NarrowsByDescription(choice);
    const QString wanted = choice.description.trimmed().toUpper();
    std::vector<DeductionAnalysisLine> lines;
    xbase::Cursor line = db.cursor(tbl::PayDed);
    xbase::Cursor employee = db.cursor(tbl::Employee);
    line.setTag(tag::PayDedByDescription);
    for (bool more = line.first(); more; more = line.next()) {
        const int week = static_cast<int>(line.getInt(fld::WEEKNO));
        // A fromWeek of 1 or less sets no lower bound and a toWeek of 53 or more no upper bound;
        // for example, 5 to 10 keeps weeks 5 through 10.
        if ((choice.fromWeek > 1 && week < choice.fromWeek) ||
            (choice.toWeek < 53 && week > choice.toWeek))
            continue;
        const QString type = Text(line, fld::TYPE);
        if (!DeductionTypeMatches(choice.typeIndex, type)) continue;
        // With a DESC field 20 wide, a wanted "EMPLOYEE'S PENSION FUND" is cut to "EMPLOYEE'S
        // PENSION F" before it is compared with the line's upper-cased text.
        const QString desc = Text(line, fld::DESC);
        // The line holds as much of the description as its field has room
        // for; the choice is compared on that much of it.
        if (byDesc && desc.toUpper() !=
                          wanted.left(static_cast<int>(line.getRaw(fld::DESC).size())).trimmed())
            continue;
        const int empNo = static_cast<int>(line.getInt(fld::EMPNO));
        if (!ticked.count(empNo)) continue;
        DeductionAnalysisLine l;
        l.empNo = empNo;
        l.week = week;
        l.desc = desc;
        l.type = type;
        l.amount = line.getMoney(fld::AMT);
        l.employer = line.getMoney(fld::ERCONT);
        l.noTax = line.getBool(fld::NOTAX);
        l.noPrsi = line.getBool(fld::NOPRSI);
        l.noUsc = line.getBool(fld::NOLEVY);
        // A line whose employee record is missing is still kept, with blank names.
        if (SeekBy(employee, key::EmployeeByNumber(empNo))) {
            l.firstName = Text(employee, fld::FNAME);
            l.lastName = Text(employee, fld::LNAME);
        }
        lines.push_back(std::move(l));
    }
    return lines;
}

QString DeductionTypeLabel(const DeductionAnalysisChoice& choice) {
    // 0 and any index outside 1 to 7 read as "All" and skip the list lookup.
    if (choice.typeIndex <= 0 || choice.typeIndex > 7) return QStringLiteral("All");
    QString label = DeductionTypeChoices()[choice.typeIndex];
    if (NarrowsByDescription(choice)) label += QStringLiteral("; ") + choice.description.trimmed();
    return label;
}

std::vector<Row> BuildDeductionAnalysisRows(const std::vector<DeductionAnalysisLine>& lines) {
    std::vector<Row> rows;
    // Exemption flags print "Yes" only when set, else blank.
    auto yes = [](bool b) { return b ? QStringLiteral("Yes") : QString(); };
    for (const DeductionAnalysisLine& l : lines) {
        Row r(kDaColumns);
        // Upper-cased, so descriptions that differ only in case share one group key.
        r[kDaDescKey] = Cell(l.desc.toUpper());
        r[kDaWeek] = Cell(std::int64_t{l.week});
        // Right-aligned in five characters as text; for example, 42 becomes "   42".
        r[kDaEmpNo] = Cell(QStringLiteral("%1").arg(l.empNo, 5));
        // Surname, then first name, joined by a space.
        r[kDaName] = Cell(l.lastName + QStringLiteral(" ") + l.firstName);
        r[kDaAmount] = Cell(l.amount);
        r[kDaEmployer] = Cell(l.employer);
        r[kDaDisplayType] = Cell(DeductionDisplayType(l.type));
        r[kDaNoTax] = Cell(yes(l.noTax));
        r[kDaNoPrsi] = Cell(yes(l.noPrsi));
        r[kDaNoUsc] = Cell(yes(l.noUsc));
        r[kDaDesc] = Cell(l.desc);
        rows.push_back(std::move(r));
    }
    return rows;
}

BandedReportDef DeductionAnalysisReportDef(const QString& companyName,
                                           const DeductionAnalysisChoice& choice, Date printed) {
    BandedReportDef def;
    const double width = PrintableWidth(def);
    Band& head = def.pageHeader;
    head.height = 70;
    BandField company = PlacedLabel(companyName, 0, width, TextAlign::Center, true);
    company.font.pointSize = 12;
    BandField title = PlacedLabel(QStringLiteral("Deductions Analysis Report"), 0, width,
                                  TextAlign::Center, true);
    title.y = 16;
    BandField date =
        PlacedLabel(QStringLiteral("Date: ") + QString::fromStdString(printed.toDmy()), 0, 120);
    BandField page =
        PlacedField(FieldSource::PageNumber, 0, width - 80, 80, TextAlign::Right, {}, 8);
    BandField weeks = PlacedLabel(
        QStringLiteral("Weeks: %1 to %2").arg(choice.fromWeek).arg(choice.toWeek), 0, 200);
    BandField types =
        PlacedLabel(QStringLiteral("Deductions: ") + DeductionTypeLabel(choice), 200, width - 200);
    // Weeks and the type label share one line at y 36; the label starts at x 200 and takes the
    // rest of the width.
    weeks.y = types.y = 36;
    // Spans x 400 to 540, over the Tax, PRSI and USC columns that run from 402 to 530.
    BandField exempt =
        PlacedLabel(QStringLiteral("------Exempt from------"), 400, 140, TextAlign::Center);
    exempt.y = 54;
    head.fields = {company, title, date, page, weeks, types, exempt};

    struct Col {
        const char* title;
        int column;
        double x, width;
        TextAlign align;
    };
    const Col cols[] = {{"Week", kDaWeek, 0, 30, TextAlign::Left},
                        {"Emp No.", kDaEmpNo, 32, 40, TextAlign::Left},
                        {"Name", kDaName, 74, 150, TextAlign::Left},
                        {"Amount", kDaAmount, 226, 60, TextAlign::Right},
                        {"ER Cont.", kDaEmployer, 288, 60, TextAlign::Right},
                        {"Type", kDaDisplayType, 352, 48, TextAlign::Left},
                        {"Tax", kDaNoTax, 402, 40, TextAlign::Center},
                        {"PRSI", kDaNoPrsi, 446, 40, TextAlign::Center},
                        {"USC", kDaNoUsc, 490, 40, TextAlign::Center}};
    def.columnHeader.height = 14;
    def.detail.height = 11;
    for (const Col& c : cols) {
        def.columnHeader.fields.push_back(
            PlacedLabel(QString::fromUtf8(c.title), c.x, c.width, c.align, true));
        BandField v = PlacedField(FieldSource::Column, c.column, c.x, c.width, c.align, {}, 8);
        // Only the two money columns get a number mask.
        if (c.column == kDaAmount || c.column == kDaEmployer) v.mask = QStringLiteral("#,##0.00");
        def.detail.fields.push_back(v);
    }
    def.columnHeader.rules = {{0, width, 13, 0.5}};

    GroupLevel desc;
    desc.keyColumn = kDaDescKey;
    desc.header.height = 16;
    desc.header.keepWithNext = true;
    BandField heading = PlacedField(FieldSource::Column, kDaDesc, 0, 300, TextAlign::Left, {}, 9);
    heading.font.bold = true;
    heading.y = 3;
    desc.header.fields = {heading};
    desc.footer.height = 18;
    BandField caption =
        PlacedLabel(QStringLiteral("Total Deductions"), 74, 80, TextAlign::Left, true);
    // The footer repeats the description after the caption, from x 150 to 226, just left of the
    // summed Amount column.
    BandField name = PlacedField(FieldSource::Column, kDaDesc, 150, 76, TextAlign::Left, {}, 8);
    BandField amount = PlacedField(FieldSource::Sum, kDaAmount, 226, 60, TextAlign::Right, {}, 8);
    BandField employer =
        PlacedField(FieldSource::Sum, kDaEmployer, 288, 60, TextAlign::Right, {}, 8);
    amount.mask = employer.mask = QStringLiteral("#,###,##0.00");
    amount.font.bold = employer.font.bold = true;
    caption.y = name.y = amount.y = employer.y = 3;
    desc.footer.fields = {caption, name, amount, employer};
    // The rule spans x 226 to 348, from the start of the Amount column to the end of the ER Cont.
    // column (288+60).
    desc.footer.rules = {{226, 348, 1, 0.5}};
    def.groups = {desc};
    return def;
}

}  // namespace tv
