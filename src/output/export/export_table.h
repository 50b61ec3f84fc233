#pragma once
// A report's rows as others read them: a title, the column headings and
// the typed rows the report was laid out from, written as CSV, HTML or an
// XLSX workbook.
//
// The writers keep the cells' types.  CSV and HTML show money with two
// decimals and no thousands separators ("1234.50"), whole numbers plainly,
// dates "dd/mm/yyyy", flags "Yes" or "No"; a blank cell stays empty.  The
// workbook holds money as numbers with two decimals, whole numbers as
// numbers, dates as dates and flags as booleans, so a spreadsheet adds them
// up as they are.  CSV is UTF-8 with a byte-order mark and CRLF line ends,
// every text field quoted as RFC 4180 says when it holds a comma, a quote
// or a line end.  Every file is written whole or not at all
// (atomic_file.h).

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
};

enum class ExportFormat { Csv, Html, Xlsx };

// The cell as CSV and HTML show it.
QString ExportCellText(const Cell& cell);

std::string CsvText(const ExportTable& table);
std::string HtmlText(const ExportTable& table);

// The format a file name asks for by its extension (".csv", ".htm",
// ".html", ".xlsx", in any case); nullopt for any other.
std::optional<ExportFormat> ExportFormatOf(const std::filesystem::path& file);

// Writes the table as `format` to `file`, replacing it; false with the
// reason in `problem` when it fails (the old file is then left as it was).
bool WriteExport(const ExportTable& table, ExportFormat format, const std::filesystem::path& file,
                 std::string* problem);

}  // namespace tv
