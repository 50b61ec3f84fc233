/*
 * Builds a fixed banded listing definition and the report context that tests pass to
 * tv::BandedReport. Field positions are points from the printable area's left edge. They are set
 * with the Field helper, then adjusted one by one where a helper argument does not cover it, such
 * as y, fonts, masks and stretch. Sums and counts name their column through ListingColumn, so rows
 * must be built in that column order. ListingContext fixes the company name and print time, so the
 * printed text stays the same from run to run.
 */
#pragma once
// A small banded listing used by the banded-report tests, the golden
// driver and the bench: rows of department, name, pay (money), hours
// (whole number) and start date, grouped by department, with a title,
// page header, column headers, group headers and footers (sum and count),
// a page footer and a summary.

#include <QDateTime>

#include "output/report/banded_report.h"

namespace tvtest {

// These values index the cells of each row. Group keys, detail columns and footer sums all rely on
// this order.
enum ListingColumn { kDept = 0, kName, kPay, kHours, kStart };

inline tv::BandField Field(tv::FieldSource source, int column, double x, double width,
                           tv::TextAlign align = tv::TextAlign::Left, QString text = {}) {
    tv::BandField f;
    f.source = source;
    f.column = column;
    f.x = x;
    f.width = width;
    f.align = align;
    f.text = std::move(text);
    return f;
}

inline tv::BandedReportDef ListingDef() {
    using tv::FieldSource;
    using tv::TextAlign;
    tv::BandedReportDef def;
    // Taken from a default definition before any paper setting changes. Full-width title and
    // page-number fields therefore centre on the default printable area.
    const double width = tv::PrintableWidth(def);
    tv::BandField title = Field(FieldSource::CompanyName, 0, 0, width, TextAlign::Center);
    title.font.pointSize = 14;
    title.font.bold = true;
    def.title.height = 24;
    def.title.fields = {title};
    def.pageHeader.height = 16;
    def.pageHeader.fields = {
        Field(FieldSource::Literal, 0, 0, 300, TextAlign::Left, QStringLiteral("Employee Listing")),
        Field(FieldSource::PrintedAt, 0, width - 200, 200, TextAlign::Right)};
    def.columnHeader.height = 16;
    def.columnHeader.shade = qRgb(225, 225, 225);
    def.columnHeader.fields = {
        Field(FieldSource::Literal, 0, 0, 200, TextAlign::Left, QStringLiteral("Name")),
        Field(FieldSource::Literal, 0, 200, 100, TextAlign::Right, QStringLiteral("Pay")),
        Field(FieldSource::Literal, 0, 300, 60, TextAlign::Right, QStringLiteral("Hours")),
        Field(FieldSource::Literal, 0, 380, 100, TextAlign::Left, QStringLiteral("Started"))};
    tv::GroupLevel dept;
    dept.keyColumn = kDept;
    dept.header.height = 16;
    // Keeps a department header from being the last band on a page. The banded tests check this
    // across many pages.
    dept.header.keepWithNext = true;
    tv::BandField deptName = Field(FieldSource::Column, kDept, 0, 300);
    deptName.font.bold = true;
    dept.header.fields = {
        Field(FieldSource::Literal, 0, 0, 80, TextAlign::Left, QStringLiteral("Department")),
        deptName};
    // Moves the department name to x 80, just past the 80-point "Department" label.
    dept.header.fields[1].x = 80;
    dept.footer.height = 20;
    // The rule spans x 200 to 360, which covers the pay column (200–300) and the hours column
    // (300–360).
    dept.footer.rules = {{200, 360, 1, 0.5}};
    dept.footer.fields = {Field(FieldSource::Count, 0, 0, 200, TextAlign::Left),
                          Field(FieldSource::Sum, kPay, 200, 100, TextAlign::Right),
                          Field(FieldSource::Sum, kHours, 300, 60, TextAlign::Right)};
    // Every footer field is moved 4 points down inside its 20-point band.
    for (tv::BandField& f : dept.footer.fields) f.y = 4;
    // The count of rows in the group is set into this mask, so two rows print as "2 employees".
    dept.footer.fields[0].mask = QStringLiteral("0 employees");
    // The empty negative section keeps the minus sign, and the third section prints zero as 0.00.
    dept.footer.fields[1].mask = QStringLiteral("#,##0.00;;#,##0.00");
    def.groups = {dept};
    def.detail.height = 14;
    def.detail.fields = {Field(FieldSource::Column, kName, 0, 195),
                         Field(FieldSource::Column, kPay, 200, 100, TextAlign::Right),
                         Field(FieldSource::Column, kHours, 300, 60, TextAlign::Right),
                         Field(FieldSource::Column, kStart, 380, 100)};
    // Stretch lets long names wrap and grow the band. The 195-point width leaves a 5-point gap
    // before the pay column at 200.
    def.detail.fields[0].stretch = true;
    def.pageFooter.height = 14;
    def.pageFooter.fields = {Field(FieldSource::PageNumber, 0, 0, width, TextAlign::Center)};
    def.summary.height = 20;
    def.summary.rules = {{200, 300, 0, 0.5}, {200, 300, 2, 0.5}};
    def.summary.fields = {
        Field(FieldSource::Literal, 0, 0, 100, TextAlign::Left, QStringLiteral("Total")),
        Field(FieldSource::Sum, kPay, 200, 100, TextAlign::Right),
        Field(FieldSource::Count, 0, 300, 60, TextAlign::Right)};
    def.summary.fields[0].y = 4;
    def.summary.fields[1].y = 4;
    def.summary.fields[2].y = 4;
    return def;
}

// A fixed print time of 14/03/2025 09:30 keeps the page header text stable for exact comparisons.
inline tv::ReportContext ListingContext() {
    return {QStringLiteral("Demonstration Company Ltd"),
            QDateTime(QDate(2025, 3, 14), QTime(9, 30))};
}

}  // namespace tvtest
