#pragma once
// A report shown in the Print Preview and, when the report has rows to
// give away, exported from it.
//
// ShowReportPreview opens TfrmReport through the modal runner (so a test
// is handed the dialog instead of a modal loop).  With a table, the
// preview's Export button exports it (ExportReportTable).
//
// ExportReportTable first offers the formats in TExportFormatForm
// ("Export", Excel preselected, the clipboard last).  The clipboard gets
// the table as tab-delimited text, HTML and rich text at once, and the
// user is told "The report has been copied to the clipboard.".  Any other
// format asks for a file name (starting in `folder`, else the year
// folder's "Output") and writes the rows as the name's extension
// says; a name without an extension of a known format gets the chosen
// format's.  A write that fails is told through the prompter and nothing
// is written.

#include <QDialog>
#include <QString>
#include <filesystem>
#include <optional>

#include "output/export/export_table.h"
#include "output/report/page_source.h"

class QListWidget;
class QWidget;

namespace tv {

class Prompter;

inline constexpr const char* kClipboardChoice = "Clipboard";
inline constexpr const char* kCopiedMessage = "The report has been copied to the clipboard.";

// The export's format chooser: one line per file format, then
// "Clipboard".  nullopt as the format means the clipboard.
class TExportFormatForm : public QDialog {
public:
    explicit TExportFormatForm(QWidget* parent = nullptr);
    QListWidget* lstFormats = nullptr;
    // The line chosen: a file format, or nullopt for the clipboard.
    std::optional<ExportFormat> chosen() const;
    void choose(std::optional<ExportFormat> format);
};

// Puts the table on the clipboard (tab-delimited text, HTML, rich text).
void CopyReportTable(const ExportTable& table);

// The file chosen and written, or the clipboard filled; false when
// cancelled or refused (the reason already told).
bool ExportReportTable(const ExportTable& table, Prompter& prompter,
                       const std::filesystem::path& folder = {});

// The dialog's result.
int ShowReportPreview(PageSource& source, const QString& title, Prompter& prompter,
                      QWidget* parent = nullptr, const ExportTable* table = nullptr);

}  // namespace tv
