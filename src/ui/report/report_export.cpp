/*
 * Lets the user pick where a report table goes and sends it there. TExportFormatForm lists the
 * file formats and then a clipboard line, each item holding its format number in Qt::UserRole,
 * with -1 for the clipboard. ExportReportTable runs that chooser modally, then either fills the
 * clipboard through CopyReportTable or asks for a file name and writes the table with WriteExport.
 * ShowReportPreview opens the preview and, when given a table, hands it an exporter that calls
 * ExportReportTable.
 */
#include "ui/report/report_export.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QVBoxLayout>

#include "platform/file_names.h"
#include "platform/prompts.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/report/report_form.h"
#include "ui/report/report_output_folder.h"

namespace tv {

TExportFormatForm::TExportFormatForm(QWidget* parent) : QDialog(parent) {
    setObjectName("TExportFormatForm");
    setWindowTitle("Export");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Export to:"));
    lstFormats = new QListWidget;
    lstFormats->setObjectName("lstFormats");
    for (const ExportFormatInfo& f : ExportFormats()) {
        auto* item = new QListWidgetItem(QString::fromLatin1(f.filter));
        item->setData(Qt::UserRole, static_cast<int>(f.format));
        lstFormats->addItem(item);
    }
    auto* clip = new QListWidgetItem(QString::fromLatin1(kClipboardChoice));
    // -1 marks the clipboard; chosen() and choose() read any negative value as the clipboard.
    clip->setData(Qt::UserRole, -1);
    lstFormats->addItem(clip);
    lstFormats->setCurrentRow(0);  // Excel
    layout->addWidget(lstFormats);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName("btnsExport");
    GuardedConnect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    GuardedConnect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    GuardedConnect(lstFormats, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

std::optional<ExportFormat> TExportFormatForm::chosen() const {
    const QListWidgetItem* item = lstFormats->currentItem();
    // With no current item, v is 0, which is taken as a file format rather than as the clipboard.
    const int v = item ? item->data(Qt::UserRole).toInt() : 0;
    if (v < 0) return std::nullopt;
    return static_cast<ExportFormat>(v);
}

void TExportFormatForm::choose(std::optional<ExportFormat> format) {
    for (int i = 0; i < lstFormats->count(); ++i) {
        const int v = lstFormats->item(i)->data(Qt::UserRole).toInt();
        // There is no break, so if several lines match, the last of them ends up current.
        if ((format && v == static_cast<int>(*format)) || (!format && v < 0))
            lstFormats->setCurrentRow(i);
    }
}

void CopyReportTable(const ExportTable& table) {
    auto* data = new QMimeData;
    std::string tsv = TsvText(table);
    // The mark is cut only when the text starts with it, so pasted text does not begin with stray
    // characters.
    if (tsv.rfind("\xEF\xBB\xBF", 0) == 0) tsv.erase(0, 3);  // no byte-order mark in a paste
    data->setText(QString::fromStdString(tsv));
    data->setHtml(QString::fromStdString(HtmlText(table)));
    data->setData(QStringLiteral("text/rtf"), QByteArray::fromStdString(RtfText(table)));
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

bool ExportReportTable(const ExportTable& table, Prompter& prompter,
                       const std::filesystem::path& folder) {
    TExportFormatForm chooser;
    if (RunModal(chooser) != QDialog::Accepted) return false;
    const std::optional<ExportFormat> chosen = chooser.chosen();
    if (!chosen) {
        CopyReportTable(table);
        prompter.information(kCopiedMessage);
        return true;
    }
    const ExportFormatInfo& info = ExportFormatInfoOf(*chosen);
    std::optional<std::filesystem::path> file =
        prompter.saveFileName("Export", folder.empty() ? ReportOutputFolder() : folder,
                              FileNameSafe(table.title.toStdString()) + info.extension,
                              std::string(info.filter) + ";;All files (*)");
    if (!file) return false;
    // The extension typed decides the format, even when it differs from the line chosen. Only a
    // name with no known extension gets the chosen format's extension appended and is written in
    // that format.
    std::optional<ExportFormat> format = ExportFormatOf(*file);
    if (!format) {
        *file += info.extension;
        format = chosen;
    }
    std::string problem;
    // WriteExport fills `problem` on failure, and its text is shown after the file name.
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
