#pragma once
// The page layer's screen and printer ends: a modal, maximised preview of
// a recorded document, and the printer through the print dialog (copies,
// collation and duplex may be chosen there).  Both keep the pages as they
// are drawn and show or print the whole document when it is finished, so a
// run is one document and one print job.

#include <QDialog>
#include <filesystem>
#include <functional>

#include "output/report/recorded_pages.h"
#include "ui/report/report_output_folder.h"

class QPrinter;
class QScrollArea;
class QVBoxLayout;

namespace tv {

// Sets up the printer for a job; false cancels it.  The default shows the
// print dialog.
using PrinterSetup = std::function<bool(QPrinter& printer, int pages)>;
// The print dialog ("dlgPrint"); its "Print to File" proposes the job's
// name in `folder`, as a report's print dialog does.
bool ShowPrintDialog(QPrinter& printer, int pages, const std::filesystem::path& folder);
// ShowPrintDialog with its folder: the year's "Output" unless given.
PrinterSetup PrintDialogIn(std::filesystem::path folder = ReportOutputFolder());

// Draws every page of a document on a printer; false when the printer
// could not start.
bool PrintPages(const std::vector<RecordedPage>& pages, QPrinter& printer);
// A page drawn as an image at a resolution (dots per inch).
QImage PageImage(const RecordedPage& page, int dpi);

class PrinterSink : public RecordingSink {
public:
    explicit PrinterSink(QString jobName, PrinterSetup setup = PrintDialogIn());
    bool finish() override;
    QString problem() const override { return problem_; }

private:
    QString jobName_;
    PrinterSetup setup_;
    QString problem_;
};

// The preview window: every page, one under the other, with "Print" and
// "Close".
class TfrmPagePreview : public QDialog {
public:
    TfrmPagePreview(const std::vector<RecordedPage>& pages, const QString& title,
                    PrinterSetup setup = PrintDialogIn(), QWidget* parent = nullptr);
    void btnPrintClick();

private:
    const std::vector<RecordedPage>& pages_;
    PrinterSetup setup_;
};

// Shows the finished document in the preview, whose "Print" sets the
// printer up with `setup`; `show` replaces the modal window (tests look at
// the pages instead).
class PreviewSink : public RecordingSink {
public:
    using Show = std::function<void(const std::vector<RecordedPage>&)>;
    explicit PreviewSink(QString title, PrinterSetup setup = PrintDialogIn(), Show show = {});
    bool finish() override;

private:
    QString title_;
    PrinterSetup setup_;
    Show show_;
};

}  // namespace tv
