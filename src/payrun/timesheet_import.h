#pragma once
// Reading a time-sheet CSV file into import rows, and writing the template a
// spreadsheet or clocking system fills in.  Pure functions over bytes and
// the company's figures handed in; the dialog and the set-up read the tables.
//
// The file's text: UTF-8 (with or without a byte-order mark) when the bytes
// are well-formed UTF-8, else Windows-1252, which is what a spreadsheet
// saves as plain "CSV" on an Irish or English system.  Either way a name
// such as "Ó Súilleabháin" reads as written.  The template is written as
// UTF-8 with a byte-order mark, which spreadsheets open with the accents
// intact.
//
// Records are split by a CSV tokenizer: commas separate fields, double
// quotes enclose a field that may hold commas, blanks and line breaks, a
// doubled quote inside quotes is one quote, and records end at CR LF, LF or
// CR.  Numbers are read with '.' for the decimals and ',' grouping thousands
// (in a quoted field), the format the program itself writes.
//
// Every line after the heading line becomes one import row, whatever is
// wrong with it: what keeps it from importing is said in its note.  A line
// whose first field is "TOTALS" or "END" (any case) below the heading line
// ends the reading; above the heading line it is only a title line.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/money.h"

namespace tv {

// The most columns a file may feed (Fld01 to Fld50).
inline constexpr int kMaxImportColumns = 50;

// The file's bytes as UTF-8 text: a UTF-8 byte-order mark is dropped;
// bytes that are not well-formed UTF-8 are read as Windows-1252.
std::string DecodeTimeSheetText(std::string_view bytes);

// The records of a CSV text, each a list of fields.  An empty line is a
// record with no fields.  A field's blanks are kept; a quote that is not
// closed runs to the end of the text.
std::vector<std::vector<std::string>> SplitCsvRecords(std::string_view text);

// One column of the file feeding a pay rate (cdsFldsMapping).
struct ImportMapping {
    std::string heading;   // TSPayFld: IMP_MAP1 or IMP_MAP2
    std::string rateDesc;  // TVYRDesc: the rate's DESC
};

// The stored set-up the import reads.
struct ImportSetup {
    int headingLine = 0;        // TS_Cols, 1 to 9
    bool byExternalId = false;  // TS_BREF 1: the key column holds WORKS_NO
    std::string keyHeading;     // TS_EREF
    std::string nameHeading;    // TS_Name
    std::vector<ImportMapping> mappings;
};

// The messages of an incomplete set-up (CheckImportSetup), in order; empty
// when the import may go on.
std::vector<std::string> CheckImportSetup(const ImportSetup& setup);

// An employee the lines are matched to.
struct ImportEmployee {
    int empNo = 0;
    std::string worksNo;       // WORKS_NO as stored
    std::string fName, lName;  // FNAME, LNAME as stored
};

// Whether a time sheet may still be added for an employee of the run
// (cdsStatus).  `reason`: '1' cannot be updated in this run, '2' already
// has pay lines, '3' another pay interval covers the period.
struct ImportStatusRow {
    int empNo = 0;
    bool tsOk = true;
    char reason = ' ';
};

// A mapped column of the file.
struct ImportColumn {
    int position = 0;  // 1-based place in the line
    std::string rateDesc, heading;
    Money total;  // of the matched lines, imported or not
    std::string title() const { return rateDesc + "~" + heading; }
};

// One data line (cdsImportFile).
struct ImportRow {
    int lineNo = 0;  // 1-based line of the file
    bool updateOk = false;
    int empNo = 0;
    std::string worksNo;    // the matched employee's WORKS_NO
    std::string tsNum;      // the key cell as read
    std::string empName;    // "LNAME, FNAME" of the matched employee
    std::string tsEmpName;  // the file's name cell
    // The amounts of the mapped columns, by column (same order as
    // TimeSheetFile::columns).
    std::vector<Money> amounts;
    std::string note;
};

struct TimeSheetFile {
    std::vector<std::vector<std::string>> preview;  // the lines above the heading line
    std::vector<std::string> headings;              // the heading line, trimmed
    std::vector<ImportColumn> columns;              // the mapped columns, in line order
    std::vector<ImportRow> rows;
    int importCount = 0;  // nImportCount
    // What concerns the whole file (a key column missing, headings beyond
    // column 50); shown above the grid.
    std::vector<std::string> notes;
};

// ReadTimeSheetFile: the rows of a file for the employees and status list
// given.
TimeSheetFile ReadTimeSheetFile(std::string_view bytes, const ImportSetup& setup,
                                std::span<const ImportEmployee> employees,
                                std::span<const ImportStatusRow> status);

// One row the time-sheet form turns into a pay line (cdsTimeSheetData).
struct ImportedTimeSheetRow {
    int empNo = 0;
    std::string rateDesc;
    Money units;
};

// UpdatePRData: for each row that imports, in row order, one result row for
// each mapped column whose amount is not 0.
std::vector<ImportedTimeSheetRow> ImportedRowsOf(const TimeSheetFile& file);

// "Add <n> Time Sheets?"
std::string AddTimeSheetsQuestion(int count);

// ------------------------------------------------------------- template

// A pay rate of the template's heading line.
struct TemplateRate {
    std::string desc;  // DESC as stored
};

// An employee line of the template.
struct TemplateEmployee {
    int empNo = 0;
    std::string worksNo, fName, lName;
    bool ceased = false;
};

// The template: the company name, "Dates:", the heading line and one line
// per employee not ceased, in the order given; lines end CR LF; UTF-8 with
// a byte-order mark.  Every text field is quoted, a quote in it doubled.
std::string TimeSheetTemplateBytes(std::string_view companyName,
                                   std::span<const TemplateRate> rates,
                                   std::span<const TemplateEmployee> employees);

// The set-up the template is read with: heading line 3, key "Number" by
// employee number, name "FullName", each rate fed by the column of its
// description.
ImportSetup TemplateImportSetup(std::span<const TemplateRate> rates);

}  // namespace tv
