#include "ui/report/report_export.h"

#include "platform/prompts.h"
#include "ui/kit/modal_runner.h"
#include "ui/report/report_form.h"

namespace tv {

bool ExportReportTable(const ExportTable& table, Prompter& prompter,
                       const std::filesystem::path& folder) {
    std::optional<std::filesystem::path> file =
        prompter.saveFileName("Export", folder, table.title.toStdString() + ".xlsx", kExportFilter);
    if (!file) return false;
    if (file->extension().empty()) *file += ".xlsx";
    const std::optional<ExportFormat> format = ExportFormatOf(*file);
    if (!format) {
        prompter.warning("Cannot export to \"" + file->filename().string() +
                         "\": choose a file name ending .xlsx, .csv or .html");
        return false;
    }
    std::string problem;
    if (!WriteExport(table, *format, *file, &problem)) {
        prompter.error("The report could not be exported to " + file->string() + ": " + problem);
        return false;
    }
    return true;
}

int ShowReportPreview(PageSource& source, const QString& title, Prompter& prompter, QWidget* parent,
                      const ExportTable* table) {
    TfrmReport form(source, title, prompter, parent);
    if (table)
        form.setExporter([table, &prompter](QWidget*) { ExportReportTable(*table, prompter); });
    return RunModal(form);
}

}  // namespace tv
