#pragma once
// A report's rows as others read them: a title, the column headings and
// the typed rows the report was laid out from, written as CSV, HTML, an
// XLSX workbook, plain text, rich text (also offered as a Word document,
// which reads rich text), tab-delimited text, DIF or SYLK.
//
// The writers keep the cells' types.  CSV and HTML show money with two
// decimals and no thousands separators ("1234.50"), whole numbers plainly,
// dates "dd/mm/yyyy", flags "Yes" or "No"; a blank cell stays empty.  The
// workbook holds money as numbers with two decimals, whole numbers as
// numbers, dates as dates and flags as booleans, so a spreadsheet adds them
// up as they are.  CSV is UTF-8 with a byte-order mark and CRLF line ends,
// every text field quoted as RFC 4180 says when it holds a comma, a quote
// or a line end.  Tab-delimited text is the same without quotes: a tab or
// line end inside a cell becomes a blank.
//
// Plain text and rich text are pages to read: the title, the header
// lines, the columns (figures right-aligned), then the footer; text is
// laid out in columns as wide as their widest cell, UTF-8 with CRLF; rich
// text is a table in RTF 1 on landscape A4 with every character beyond
// ASCII written as a Unicode escape.  Its columns are as wide as their
// contents (a long text wraps between words, a word is never broken);
// when they need more than the page's width they are set in bands of
// columns, each band a table of its own under the one before with the
// row-label columns repeated, and every table repeats its heading row on
// each page.  A row with text in its first cell alone (a sub-total's
// label, a closing note) is one cell across the table.  DIF and SYLK are the old spreadsheet
// interchange formats: numbers stay numbers, flags are "Yes" or "No" as in CSV, and a line end
// inside a cell becomes a blank.  DIF text is Windows-1252 (a character it lacks is written "?");
// SYLK text is UTF-8, the encoding spreadsheets on this platform read it in.
//
// Every file is written whole or not at all (atomic_file.h).

#include <QDate>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "output/report/banded_report.h"

namespace tv {

struct ExportTable {
    QString title;
    QStringList headers;
    std::vector<Row> rows;  // each as long as headers; shorter rows read blank
    // Lines under the title and the line at the end (plain and rich text).
    QStringList headerLines;
    QString footer;
    // The leading columns that name a row (a number, a name, a date): when
    // the columns need more than one page across, rich text lays them out
    // in bands of columns, each band repeating these.
    int labelColumns = 0;
};

enum class ExportFormat { Csv, Html, Xlsx, Text, Rtf, Word, Tsv, Dif, Sylk };

// The formats a user chooses from, Excel first, with their names ("Excel
// workbook", ...) and the file type filter of each ("Excel workbook
// (*.xlsx)").
struct ExportFormatInfo {
    ExportFormat format;
    const char* name;
    const char* filter;
    const char* extension;  // with the dot
};
const std::vector<ExportFormatInfo>& ExportFormats();
const ExportFormatInfo& ExportFormatInfoOf(ExportFormat format);
// The footer every export carries: "Exported from Tallyvane Payroll 2025 - "
// and the date (dd/mm/yyyy).
QString ExportFooter(const QDate& date);

// The cell as CSV and HTML show it.
QString ExportCellText(const Cell& cell);

std::string CsvText(const ExportTable& table);
std::string HtmlText(const ExportTable& table);
std::string PlainText(const ExportTable& table);
std::string RtfText(const ExportTable& table);
std::string TsvText(const ExportTable& table);
std::string DifText(const ExportTable& table);
std::string SylkText(const ExportTable& table);

// The format a file name asks for by its extension (".csv", ".htm",
// ".html", ".xlsx", ".txt", ".rtf", ".doc", ".tsv", ".tab", ".dif",
// ".slk", in any case); nullopt for any other.
std::optional<ExportFormat> ExportFormatOf(const std::filesystem::path& file);

// Writes the table as `format` to `file`, replacing it; false with the
// reason in `problem` when it fails (the old file is then left as it was).
bool WriteExport(const ExportTable& table, ExportFormat format, const std::filesystem::path& file,
                 std::string* problem);

}  // namespace tv
