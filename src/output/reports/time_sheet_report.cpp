/*
 * Builds the time-sheet report in three steps. LoadTimeSheetEmployees reads each employee of a
 * pay-period letter, together with the week's WEEKLY totals and GROSS lines. BuildTimeSheetRows
 * flattens them into one row per pay line, copying the employee's columns onto each row.
 * TimeSheetReportDef lays those rows out in groups keyed on the employee number. Both the detail
 * band and the group footer test each row's kTsHasLines flag, so an employee without lines prints
 * only the group header. Rows and layout share the TimeSheetColumn indexes, and kTsHasLines, the
 * last member, sets the row width.
 */
#include "output/reports/time_sheet_report.h"

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"

namespace tv {

namespace {

// Every field of this report is built through here, so all share the same final PlacedField
// argument; only the source, column, position, alignment and literal text vary.
BandField At(FieldSource source, int column, double x, double width,
             TextAlign align = TextAlign::Left, const QString& text = {}) {
    return PlacedField(source, column, x, width, align, text, 9);
}

// A literal field ignores its column, so 0 is passed only to fill the slot.
BandField Label(const QString& text, double x, double width, TextAlign align = TextAlign::Left) {
    return At(FieldSource::Literal, 0, x, width, align, text);
}

// Used as the printWhen test of both the detail band and the employee footer, so the placeholder
// row of an employee without lines prints neither.
bool HasLines(const Row& row) {
    return RowFlag(row, kTsHasLines);
}

}  // namespace

// Any other code, blank included, gives an empty string; the loader upper-cases and trims the
// basis first, so "e" also maps to "Emergency".
QString TaxBasisText(const std::string& basis) {
    if (basis == "E") return QStringLiteral("Emergency");
    if (basis == "W") return QStringLiteral("Week1/Mth1");
    if (basis == "C") return QStringLiteral("Cumulative");
    return {};
}

// For example, an annual credit of 1650.00 on a weekly interval gives 1650.00 / 52 = 31.7307...,
// rounded up to 31.74; any letter other than M or F counts as weekly.
Money PeriodShare(Money annual, char interval) {
    const std::int64_t periods = interval == 'M' ? 12 : interval == 'F' ? 26 : 52;
    return RoundUpToCent(annual / periods);
}

std::vector<Row> BuildTimeSheetRows(const std::vector<TimeSheetEmployee>& employees,
                                    char interval) {
    std::vector<Row> rows;
    for (const TimeSheetEmployee& e : employees) {
        // kTsHasLines is the enum's last member, so this sizes the row to hold every column.
        Row head(kTsHasLines + 1);
        head[kTsEmpNo] = Cell(std::int64_t{e.empNo});
        head[kTsName] = Cell(QString::fromStdString(e.firstName + " " + e.lastName));
        head[kTsTaxBasis] = Cell(TaxBasisText(e.taxBasis));
        // Holidays only show when there is a sheet and that first sheet includes holiday pay.
        if (e.hasSheet && e.includesHolidays)
            head[kTsHolidays] = Cell(QStringLiteral("Holidays %1").arg(e.holidayPeriods));
        head[kTsTaxCredit] = Cell(PeriodShare(e.annualTaxCredit, interval));
        head[kTsCutOff] = Cell(PeriodShare(e.annualCutOff, interval));
        if (e.ceased)
            head[kTsCeased] =
                Cell(QStringLiteral("Ceased ") + QString::fromStdString(e.ceased->toDmy()));
        if (e.hasSheet) {
            head[kTsSheetTaxable] = Cell(e.sheetTaxable);
            head[kTsSheetNonTaxable] = Cell(e.sheetNonTaxable);
        }
        // Stored on the head so every copied line row carries the same flag the bands test.
        head[kTsHasLines] = Cell(!e.lines.empty());
        // An employee without pay lines still gets one row, so the group header (name, basis,
        // credits) still prints.
        if (e.lines.empty()) {
            rows.push_back(std::move(head));
            continue;
        }
        for (const TimeSheetPayLine& line : e.lines) {
            // Each line row starts as a copy of the head, so the group keyed on kTsEmpNo sees one
            // employee, and every row holds the same sheet totals.
            Row row = head;
            row[kTsDesc] = Cell(QString::fromStdString(line.desc));
            row[kTsUnits] = Cell(line.units);
            // The line total fills only one of the two money columns; the other stays empty in
            // that row.
            row[line.taxable ? kTsTaxable : kTsNonTaxable] = Cell(line.total);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::vector<TimeSheetEmployee> LoadTimeSheetEmployees(xbase::Database& db, int week,
                                                      char interval) {
    std::vector<TimeSheetEmployee> out;
    xbase::Cursor employee = db.cursor(tbl::Employee);
    xbase::Cursor weekly = db.cursor(tbl::Weekly);
    xbase::Cursor gross = db.cursor(tbl::Gross);
    // Limits the employee cursor to the one pay-period letter, ceased employees included.
    ScopeBy(employee, key::EmployeeByPayPeriod(std::string(1, interval)));
    for (bool more = employee.first(); more; more = employee.next()) {
        TimeSheetEmployee e;
        e.empNo = static_cast<int>(employee.getInt(fld::EMPNO));
        e.firstName = TrimBlanks(employee.getString(fld::FNAME));
        e.lastName = TrimBlanks(employee.getString(fld::LNAME));
        e.taxBasis = UpperAscii(TrimBlanks(employee.getString(fld::TAXBASIS)));
        e.annualTaxCredit = employee.getMoney(fld::ATAXCREDIT);
        e.annualCutOff = employee.getMoney(fld::ACUTOFF1);
        // The finish date is read only for employees flagged as ceased; otherwise ceased stays
        // empty and no cessation text prints.
        if (employee.getBool(fld::CEASED)) e.ceased = employee.getDate(fld::FINISHDATE);
        ScopeBy(weekly, key::WeeklyByWeekEmployee(week, e.empNo));
        // Holiday fields are taken from the first sheet only, while taxable and non-taxable pay
        // add up over all of the week's sheets.
        for (bool sheet = weekly.first(); sheet; sheet = weekly.next()) {
            if (!e.hasSheet) {
                e.hasSheet = true;
                e.includesHolidays = weekly.getBool(fld::INCLHOLS);
                e.holidayPeriods = weekly.getInt(fld::HOLPERS);
            }
            e.sheetTaxable += weekly.getMoney(fld::TAXABLE);
            e.sheetNonTaxable += weekly.getMoney(fld::NONTAXABLE);
        }
        // Every GROSS line of the week for this employee is kept, whichever sheet it came from.
        ScopeBy(gross, key::GrossByWeekEmployee(week, e.empNo));
        for (bool line = gross.first(); line; line = gross.next())
            e.lines.push_back({TrimBlanks(gross.getString(fld::DESC)), gross.getMoney(fld::UNITS),
                               gross.getMoney(fld::TOTAL), gross.getBool(fld::TAXABLE)});
        out.push_back(std::move(e));
    }
    return out;
}

QString TimeSheetReportTitle(char interval) {
    const QString period = interval == 'M'   ? QStringLiteral("Monthly")
                           : interval == 'F' ? QStringLiteral("Fortnightly")
                                             : QStringLiteral("Weekly");
    return period + QStringLiteral(" Time Sheet Report");
}

BandedReportDef TimeSheetReportDef(char interval, int week, const Date& printed) {
    BandedReportDef def;
    def.landscape = true;
    const double width = PrintableWidth(def);
    BandField title = Label(TimeSheetReportTitle(interval), 0, width, TextAlign::Center);
    title.font.pointSize = 14;
    title.font.bold = true;
    def.title.height = 26;
    def.title.fields = {title};
    def.pageHeader.height = 18;
    def.pageHeader.fields = {Label(QStringLiteral("Date printed"), 0, 70),
                             Label(QString::fromStdString(printed.toDmy()), 70, 100),
                             Label(QStringLiteral("Tax Week"), 560, 60),
                             Label(QStringLiteral("%1").arg(week, 2), 620, 40, TextAlign::Right),
                             At(FieldSource::PageNumber, 0, width - 80, 80, TextAlign::Right)};
    def.columnHeader.height = 16;
    def.columnHeader.shade = qRgb(225, 225, 225);
    def.columnHeader.fields = {Label(QStringLiteral("Description"), 60, 200),
                               Label(QStringLiteral("Units"), 260, 80, TextAlign::Right),
                               Label(QStringLiteral("Taxable"), 350, 90, TextAlign::Right),
                               Label(QStringLiteral("Non-taxable"), 450, 90, TextAlign::Right)};
    GroupLevel employee;
    employee.keyColumn = kTsEmpNo;
    employee.header.height = 30;
    employee.header.keepWithNext = true;
    BandField number = At(FieldSource::Column, kTsEmpNo, 0, 50);
    BandField name = At(FieldSource::Column, kTsName, 60, 200);
    number.font.bold = name.font.bold = true;
    employee.header.fields = {number,
                              name,
                              Label(QStringLiteral("Tax Basis:"), 270, 60),
                              At(FieldSource::Column, kTsTaxBasis, 330, 80),
                              At(FieldSource::Column, kTsHolidays, 420, 100),
                              At(FieldSource::Column, kTsCeased, 560, 150),
                              Label(QStringLiteral("Tax Credits:"), 60, 70),
                              At(FieldSource::Column, kTsTaxCredit, 130, 70, TextAlign::Right),
                              Label(QStringLiteral("Cutoff Point:"), 270, 70),
                              At(FieldSource::Column, kTsCutOff, 340, 80, TextAlign::Right)};
    // Fields from index 6 ("Tax Credits:" onward) move to a second line at y 13, which the
    // 30-point header height makes room for; reordering the list above would shift which fields
    // drop.
    for (std::size_t i = 6; i < employee.header.fields.size(); ++i)
        employee.header.fields[i].y = 13;
    employee.footer.height = 20;
    employee.footer.printWhen = HasLines;
    // Draws a thin rule across the Units to Non-taxable columns (260 to 540) above the footer
    // figures.
    employee.footer.rules = {{260, 540, 1, 0.5}};
    // Units are summed over the group's rows, but the sheet figures are read from a row, since
    // every row of the employee repeats the same value.
    employee.footer.fields = {
        At(FieldSource::Sum, kTsUnits, 260, 80, TextAlign::Right),
        At(FieldSource::Column, kTsSheetTaxable, 350, 90, TextAlign::Right),
        At(FieldSource::Column, kTsSheetNonTaxable, 450, 90, TextAlign::Right)};
    for (BandField& f : employee.footer.fields) f.y = 4;
    def.groups = {employee};
    def.detail.height = 13;
    def.detail.printWhen = HasLines;
    def.detail.fields = {At(FieldSource::Column, kTsDesc, 60, 195),
                         At(FieldSource::Column, kTsUnits, 260, 80, TextAlign::Right),
                         At(FieldSource::Column, kTsTaxable, 350, 90, TextAlign::Right),
                         At(FieldSource::Column, kTsNonTaxable, 450, 90, TextAlign::Right)};
    return def;
}

}  // namespace tv
