#pragma once
// A report shown in the Print Preview and, when the report has rows to
// give away, exported from it.
//
// ShowReportPreview opens TfrmReport through the modal runner (so a test
// is handed the dialog instead of a modal loop).  With a table, the
// preview's Export button asks for a file name and writes the rows as the
// name's extension says: ".xlsx", ".csv" or ".html"; a name without an
// extension gets ".xlsx".  Any other extension, or a write that fails, is
// told through the prompter and nothing is written.

#include <QString>
#include <filesystem>

#include "output/export/export_table.h"
#include "output/report/page_source.h"

class QWidget;

namespace tv {

class Prompter;

inline constexpr const char* kExportFilter =
    "Excel workbook (*.xlsx);;CSV file (*.csv);;HTML file (*.html)";

// The file chosen and written; false when cancelled or refused (the
// reason already told).
bool ExportReportTable(const ExportTable& table, Prompter& prompter,
                       const std::filesystem::path& folder = {});

// The dialog's result.
int ShowReportPreview(PageSource& source, const QString& title, Prompter& prompter,
                      QWidget* parent = nullptr, const ExportTable* table = nullptr);

}  // namespace tv
