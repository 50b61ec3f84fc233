/*
 * Produces the department report. LoadDepartmentReport reads employees in department order, each
 * with the sum of their gross pay over a date range. BuildDepartmentRows turns those lines into
 * rows. DepartmentReportDef groups the rows on the raw department and sums both pay columns for
 * each group. DepartmentRangeLabel writes the page header's range text and applies the same
 * default To date as the loader, since both take it from EndOf2025. LoadDepartments only lists the
 * DEPTS table.
 */
#include "output/reports/department_report.h"

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"

namespace tv {

namespace {

QString Text(const xbase::Cursor& c, std::string_view field) {
    return QString::fromStdString(TrimBlanks(c.getString(field)));
}

// The To date used whenever the options leave it blank, by both the loader and the range label.
Date EndOf2025() {
    return Date::fromYmd(2025, 12, 31);
}

}  // namespace

std::vector<QString> LoadDepartments(xbase::Database& db) {
    std::vector<QString> list;
    xbase::Cursor depts = db.cursor(tbl::Depts);
    for (bool more = depts.first(); more; more = depts.next())
        list.push_back(Text(depts, fld::DEPARTMENT));
    return list;
}

std::vector<DepartmentLine> LoadDepartmentReport(xbase::Database& db,
                                                 const DepartmentReportOptions& options) {
    const Date to = options.to.isBlank() ? EndOf2025() : options.to;
    std::vector<DepartmentLine> lines;
    xbase::Cursor employee = db.cursor(tbl::Employee);
    xbase::Cursor payment = db.cursor(tbl::Payment);
    // A given department (trimmed) limits the employee cursor to that department's key; otherwise
    // the department tag walks every employee. Either way the lines come out grouped by
    // department, as the report's grouping needs.
    if (options.department.trimmed().isEmpty())
        employee.setTag(tag::EmployeeByDept);
    else
        ScopeBy(employee, key::EmployeeByDept(options.department.trimmed().toStdString()));
    payment.setTag(tag::PaymentByEmployeeDate);
    for (bool more = employee.first(); more; more = employee.next()) {
        DepartmentLine l;
        l.department = Text(employee, fld::DEPT);
        l.empNo = static_cast<int>(employee.getInt(fld::EMPNO));
        // The outer trim drops the space left at either end when the title or the last name is
        // blank; a blank first name still leaves two spaces inside.
        l.name = (Text(employee, fld::TITLE) + QStringLiteral(" ") + Text(employee, fld::FNAME) +
                  QStringLiteral(" ") + Text(employee, fld::LNAME))
                     .trimmed();
        l.ppsn = Text(employee, fld::RSINO);
        // Year-to-date pay is the employee's stored cumulative figure, not a sum of payments, so
        // it does not follow the date range.
        l.yearToDate = employee.getMoney(fld::CUMPAY);
        // Keys on the employee-and-date tag bound the payments to this employee between the two
        // dates. Without a From date, the lower key holds only the employee number, so the range
        // starts at that employee's first payment.
        if (options.from.isBlank())
            payment.setScope(key::PaymentByEmployeeDate(l.empNo).key,
                             key::PaymentByEmployeeDate(l.empNo, to).key);
        else
            payment.setScope(key::PaymentByEmployeeDate(l.empNo, options.from).key,
                             key::PaymentByEmployeeDate(l.empNo, to).key);
        // rangePay adds the gross pay of every payment in scope; with no payments it keeps its
        // initial value.
        for (bool p = payment.first(); p; p = payment.next())
            l.rangePay += payment.getMoney(fld::GROSS_PAY);
        lines.push_back(std::move(l));
    }
    return lines;
}

QString DepartmentRangeLabel(const DepartmentReportOptions& o) {
    QString label;
    if (!o.from.isBlank())
        label +=
            QStringLiteral("From: ") + QString::fromStdString(o.from.toDmy()) + QStringLiteral(" ");
    // With only a To date and no department, the label is "To: ", the date, a space, then "All
    // Depts.".
    label += QStringLiteral("To: ") +
             QString::fromStdString((o.to.isBlank() ? EndOf2025() : o.to).toDmy()) +
             QStringLiteral(" ");
    label += o.department.trimmed().isEmpty() ? QStringLiteral("All Depts.")
                                              : QStringLiteral(" Dept: ") + o.department.trimmed();
    return label;
}

std::vector<Row> BuildDepartmentRows(const std::vector<DepartmentLine>& lines) {
    std::vector<Row> rows;
    for (const DepartmentLine& l : lines) {
        Row r(kDeColumns);
        // The group breaks on the raw department in kDeKey, so employees with a blank department
        // form one group, while kDeDepartment carries the text the header and footer show.
        r[kDeKey] = Cell(l.department);
        r[kDeDepartment] =
            Cell(l.department.isEmpty() ? QStringLiteral("<Not Assigned>") : l.department);
        r[kDeEmpNo] = Cell(std::int64_t{l.empNo});
        r[kDeName] = Cell(l.name);
        r[kDePpsn] = Cell(l.ppsn);
        r[kDeRangePay] = Cell(l.rangePay);
        r[kDeYearToDate] = Cell(l.yearToDate);
        rows.push_back(std::move(r));
    }
    return rows;
}

BandedReportDef DepartmentReportDef(const QString& companyName,
                                    const DepartmentReportOptions& options, Date printed) {
    BandedReportDef def;
    const double width = PrintableWidth(def);
    BandField company = PlacedLabel(companyName, 0, width, TextAlign::Center, true);
    company.font.pointSize = 12;
    BandField title =
        PlacedLabel(QStringLiteral("Department Report"), 0, width, TextAlign::Center, true);
    title.y = 16;
    BandField dateCap = PlacedLabel(QStringLiteral("Date Printed"), width - 130, 60);
    BandField date =
        PlacedLabel(QString::fromStdString(printed.toDmy()), width - 70, 70, TextAlign::Right);
    BandField gross = PlacedLabel(QStringLiteral("Gross Pay"), 0, 100, TextAlign::Left, true);
    BandField range = PlacedLabel(DepartmentRangeLabel(options), 100, width - 100);
    gross.y = range.y = 34;
    def.pageHeader.height = 50;
    def.pageHeader.fields = {company, title, dateCap, date, gross, range};

    GroupLevel dept;
    dept.keyColumn = kDeKey;
    // Whether each department starts a new page is left to the options; keepWithNext still keeps
    // the header with its first line.
    dept.header.newPageBefore = options.newPagePerDepartment;
    dept.header.keepWithNext = true;
    dept.header.height = 30;
    BandField name = PlacedValue(FieldSource::Column, kDeDepartment, 0, 250);
    name.font.bold = true;
    name.font.pointSize = 9;
    BandField period =
        PlacedLabel(QStringLiteral("Report Period"), 330, 80, TextAlign::Right, true);
    BandField ytd = PlacedLabel(QStringLiteral("Year To Date"), 420, 80, TextAlign::Right, true);
    period.y = ytd.y = 16;
    dept.header.fields = {name, period, ytd};
    // A half-point rule at y 28 underlines the column captions, just above the band's 30-point
    // foot.
    dept.header.rules = {{0, width, 28, 0.5}};
    def.detail.height = 11;
    def.detail.fields = {
        PlacedValue(FieldSource::Column, kDeEmpNo, 0, 30),
        PlacedValue(FieldSource::Column, kDeName, 34, 200),
        PlacedValue(FieldSource::Column, kDePpsn, 240, 80),
        PlacedValue(FieldSource::Column, kDeRangePay, 330, 80, TextAlign::Right, "#,###,##0.00"),
        PlacedValue(FieldSource::Column, kDeYearToDate, 420, 80, TextAlign::Right, "###,##0.00")};
    dept.footer.height = 20;
    BandField caption =
        PlacedLabel(QStringLiteral("Total Department"), 34, 90, TextAlign::Left, true);
    BandField which = PlacedValue(FieldSource::Column, kDeDepartment, 124, 200);
    // Each sum starts 10 points left of its detail column and is 10 points wider, so its right
    // edge lines up with the figures above, at 410 and 500.
    BandField sumRange =
        PlacedValue(FieldSource::Sum, kDeRangePay, 320, 90, TextAlign::Right, "#,###,##0.00");
    BandField sumYtd =
        PlacedValue(FieldSource::Sum, kDeYearToDate, 410, 90, TextAlign::Right, "#,###,##0.00");
    caption.y = which.y = sumRange.y = sumYtd.y = 4;
    sumRange.font.bold = sumYtd.font.bold = true;
    dept.footer.fields = {caption, which, sumRange, sumYtd};
    // The rule spans 330 to 500, over both sum columns only.
    dept.footer.rules = {{330, 500, 2, 0.5}};
    def.groups = {dept};
    return def;
}

}  // namespace tv
