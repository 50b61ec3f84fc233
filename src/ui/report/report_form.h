#pragma once
// TfrmReport, "Print Preview": one page of a report at a time, laid out
// on demand, with zoom steps of 40, 60, 75 and 100 per cent, "First",
// "Prev.", "Next" and "Last", printing with a page range, "Printer Setup"
// (the print system's page set-up: paper, orientation, printer), saving
// as PDF and, when the caller offers one, an export.  The form keeps one
// printer, so what "Printer Setup" chose holds for every print from it.
// "Save PDF" starts in the year folder's "Output".  The status bar shows
// the zoom ("Zoom: 75%") and "Page n of m".  Decisions live in
// ReportPreview; messages go through the prompter given.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>

#include "output/report/report_preview.h"
#include "ui/report/report_output_folder.h"

class QLabel;
class QPrintDialog;
class QPrinter;
class QPushButton;
class QScrollArea;

namespace tv {

class Prompter;

class TfrmReport : public QDialog {
public:
    // Sets the printer up for a job over `pages` pages; false cancels.
    // The default shows the print dialog with a page range.
    using PrinterSetup = std::function<bool(QPrinter& printer, int pages)>;
    // The printer set-up dialog; false when cancelled.
    using PageSetup = std::function<bool(QPrinter& printer)>;
    using Exporter = std::function<void(QWidget* parent)>;

    TfrmReport(PageSource& source, const QString& title, Prompter& prompter,
               QWidget* parent = nullptr);
    ~TfrmReport() override;
    void setPrinterSetup(PrinterSetup setup) { setup_ = std::move(setup); }
    void setPageSetup(PageSetup setup) { pageSetup_ = std::move(setup); }
    // Where "Save PDF" starts (the year folder's "Output" unless set).
    void setOutputFolder(std::filesystem::path folder) { outputFolder_ = std::move(folder); }
    // Shows the export button, which calls `exporter`.
    void setExporter(Exporter exporter);

    void zoomInClick();
    void zoomOutClick();
    void firstClick();
    void prevClick();
    void nextClick();
    void lastClick();
    // True when the job was printed.
    bool printClick();
    // True when the set-up was confirmed.
    bool printerSetupClick();
    void savePdfClick();
    QPrinter& printer() { return *printer_; }

    ReportPreview& preview() { return preview_; }
    // The page as the view shows it.
    QImage shownImage();

private:
    void showPage();
    void countPages();

    ReportPreview preview_;
    QString title_;
    Prompter& prompter_;
    std::unique_ptr<QPrinter> printer_;
    PrinterSetup setup_;
    PageSetup pageSetup_;
    std::filesystem::path outputFolder_;
    Exporter exporter_;
    bool counted_ = false;
    QScrollArea* scroll_ = nullptr;
    QLabel* pageView_ = nullptr;
    QLabel* zoomPanel_ = nullptr;
    QLabel* pagePanel_ = nullptr;
    QPushButton* zoomIn_ = nullptr;
    QPushButton* zoomOut_ = nullptr;
    QPushButton* export_ = nullptr;
};

// The page drawn as an image at `dpi` dots per inch.
QImage ReportPageImage(const RecordedPage& page, double dpi);

// The print dialog of a report of `pages` pages ("dlgPrint"), every page
// chosen; true when the user prints.  Its "Print to File" proposes the
// report's name in `folder` (the year's "Output" unless given), as Save
// PDF does, never the home folder.
bool ShowReportPrintDialog(QPrinter& printer, int pages,
                           const std::filesystem::path& folder = ReportOutputFolder());
// What a print dialog's "Print to File" proposes, for every print dialog
// of the program: the printer's document name (slashes made dashes, "print"
// without one) with ".pdf" in `folder`.  A printer that printed to a file
// before keeps that file.
void ProposePrintFile(QPrintDialog& dialog, const QPrinter& printer,
                      const std::filesystem::path& folder);
// The print system's page set-up for the printer; true when confirmed.
bool ShowReportPageSetup(QPrinter& printer);

}  // namespace tv
