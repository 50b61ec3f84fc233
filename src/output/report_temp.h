#pragma once
// Small services of the report code: the temporary table a report writes
// its lines into before the preview shows them, and printer units turned
// into screen units for the preview.  (The text form of a report font is
// kept with the report fonts, output/report/report_fonts.h.)
//
// The temporary table is "T<n>.DBF" (n from 0 to 499) in the open
// company's folder, with four character fields and no index.  The report
// code closes it and deletes its files once the preview has been shown.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/xbase.h"

namespace tv {

class Prompter;

// The highest n of the temporary table names "T0.DBF" .. "T499.DBF".
inline constexpr int kMaxReportTempTableNumber = 499;

// R_LINETYPE of a rule row: "1" one horizontal rule, "2" a double rule;
// anything else (blank) is a text line.
inline constexpr std::string_view kSingleRuleLineType = "1";
inline constexpr std::string_view kDoubleRuleLineType = "2";

// The fields of a temporary report table: R_LINETYPE C(1), R_GRP C(20),
// R_LINE C(500), R_MONTH C(10).
std::vector<xbase::FieldDef> ReportTempTableFields();

// Creates the next free temporary table in the company database's folder
// and returns it open.  The name is taken by creating its file exclusively, so
// two reports never get the same table and a file that appears meanwhile
// is never overwritten.  When all 500 names are taken, shows the error
// "Unable to generate unique file !"; when the table cannot be created,
// "Unable to create temporary file !" (through `prompter`); both return
// nullptr.
std::shared_ptr<xbase::Table> CreateReportTempTable(xbase::Database& db, Prompter& prompter);

// Appends an empty row (the row lock is released at once).
void AppendBlankReportLine(xbase::Table& table);
// Appends a row with R_LINE, R_LINETYPE and R_MONTH from the texts that
// are not empty; an empty text leaves its field blank.  Texts are UTF-8 and
// stored in the table's code page.
void AppendReportLine(xbase::Table& table, std::string_view line, std::string_view lineType,
                      std::string_view month);
// Appends a row whose R_LINETYPE is "1" / "2".
void AppendSingleRuleLine(xbase::Table& table);
void AppendDoubleRuleLine(xbase::Table& table);

// The length divided (whole-number division) by the printer's dots per
// inch divided (whole-number division) by the screen's pixels per inch: a
// 600-dot printer and a 96-pixel screen divide by 6.  A printer of lower
// resolution than the screen would make that divisor 0: the length is then
// scaled up by screen / printer instead.  Resolutions of 0 or less leave
// the length as it is.
int PrinterToScreenUnits(int length, int printerDpi, int screenDpi);

}  // namespace tv
