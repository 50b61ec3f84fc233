/*
 * Shows a report in a preview dialog and prints it. TfrmReport draws the preview's current page as
 * an image at the zoom in use through ReportPageImage, and redraws it with the buttons and status
 * panels after each zoom or page move. Printing first runs setup_, by default the print dialog
 * with a page range and a print file proposed in the output folder, and then sends the chosen
 * pages through a PrinterPageSink. Page set-up and Save PDF go through pageSetup_ and
 * SaveReportPdf. The full page count is taken once, just after the dialog appears, or earlier when
 * Last is pressed.
 */
#include "ui/report/report_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/file_names.h"
#include "platform/prompts.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"
#include "ui/report/printer_page_sink.h"
#include "ui/report/report_output_folder.h"

namespace tv {

namespace {

// Pages are measured in points of 1/72 inch. At this resolution and 100% zoom, a page 595 pt wide
// gives 595 * 96 / 72 + 0.5 = 793 pixels.
constexpr double kScreenDpi = 96.0;

}  // namespace

bool ShowReportPrintDialog(QPrinter& printer, int pages, const std::filesystem::path& folder) {
    QPrintDialog dialog(&printer);
    dialog.setObjectName("dlgPrint");
    // The allowed range runs from 1 to the report's page count, and the whole report is preset as
    // the range.
    dialog.setMinMax(1, pages);
    dialog.setFromTo(1, pages);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    ProposePrintFile(dialog, printer, folder);
    return RunModal(dialog) == QDialog::Accepted;
}

void ProposePrintFile(QPrintDialog& dialog, const QPrinter& printer,
                      const std::filesystem::path& folder) {
    // The dialog's own proposal for a print file is the home folder; a
    // file printed before is proposed again as it was.
    if (!printer.outputFileName().isEmpty()) return;
    // The dialog's file field is looked up by its child name; if no such field is found, the
    // dialog keeps its own proposal.
    if (auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"))) {
        QString name = printer.docName().isEmpty() ? QStringLiteral("print") : printer.docName();
        // For example, a title "Hours/Rates" becomes the file "Hours-Rates.pdf" in the folder.
        name.replace('/', '-').replace('\\', '-');  // a title is no path
        file->setText(QString::fromStdString((folder / (name + ".pdf").toStdString()).string()));
    }
}

bool ShowReportPageSetup(QPrinter& printer) {
    QPageSetupDialog dialog(&printer);
    dialog.setObjectName("dlgPageSetup");
    return RunModal(dialog) == QDialog::Accepted;
}

QImage ReportPageImage(const RecordedPage& page, double dpi) {
    // The + 0.5 rounds to the nearest pixel: an 842 pt tall page at 96 dpi gives 1122.67 + 0.5, so
    // 1123 pixels.
    QImage image(static_cast<int>(page.size.width() * dpi / 72 + 0.5),
                 static_cast<int>(page.size.height() * dpi / 72 + 0.5), QImage::Format_RGB32);
    // Dots per metre is dpi divided by 0.0254 metres per inch, so 96 dpi gives 3780.
    const int dotsPerMeter = static_cast<int>(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage's pixels are not initialised, so the page is filled white before it is
    // replayed.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    ReplayPage(page, painter);
    return image;
}

TfrmReport::TfrmReport(PageSource& source, const QString& title, Prompter& prompter,
                       QWidget* parent)
    : QDialog(parent),
      preview_(source),
      title_(title),
      prompter_(prompter),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      setup_([this](QPrinter& printer, int pages) {
          // The lambda reads outputFolder_ each time it runs, so the folder in use when printing
          // is the one proposed.
          return ShowReportPrintDialog(printer, pages, outputFolder_);
      }),
      pageSetup_(ShowReportPageSetup),
      outputFolder_(ReportOutputFolder()) {
    setObjectName("TfrmReport");
    // The title names the print job, and ProposePrintFile turns it into the proposed file name.
    printer_->setDocName(title_);
    setWindowTitle("Print Preview");
    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar;
    QMenu* file = menu->addMenu("&File");
    file->addAction("&Print", this, [this] { printClick(); });
    file->addAction("E&xit", this, &QDialog::accept);
    QMenu* view = menu->addMenu("&View");
    view->addAction("Zoom &In", this, [this] { zoomInClick(); });
    view->addAction("Zoom &Out", this, [this] { zoomOutClick(); });
    layout->setMenuBar(menu);

    auto* bar = new QHBoxLayout;
    GuardedConnect(NamedButton("Exit", "btnExit", bar), &QPushButton::clicked, this,
                   &QDialog::accept);
    GuardedConnect(NamedButton("Print", "btnPrint", bar), &QPushButton::clicked, this,
                   [this] { printClick(); });
    GuardedConnect(NamedButton("Printer Setup", "btnPrinterSetup", bar), &QPushButton::clicked,
                   this, [this] { printerSetupClick(); });
    GuardedConnect(NamedButton("Save PDF", "btnSavePdf", bar), &QPushButton::clicked, this,
                   [this] { savePdfClick(); });
    export_ = NamedButton("Export", "btnExport", bar);
    // The button stays hidden until setExporter gives it a handler, and a click does nothing while
    // exporter_ is empty.
    export_->setVisible(false);
    GuardedConnect(export_, &QPushButton::clicked, this, [this] {
        if (exporter_) exporter_(this);
    });
    zoomIn_ = NamedButton("Zoom In", "btnZoomIn", bar);
    GuardedConnect(zoomIn_, &QPushButton::clicked, this, [this] { zoomInClick(); });
    zoomOut_ = NamedButton("Zoom Out", "btnZoomOut", bar);
    GuardedConnect(zoomOut_, &QPushButton::clicked, this, [this] { zoomOutClick(); });
    GuardedConnect(NamedButton("First", "btnFirst", bar), &QPushButton::clicked, this,
                   [this] { firstClick(); });
    GuardedConnect(NamedButton("Prev.", "btnPrev", bar), &QPushButton::clicked, this,
                   [this] { prevClick(); });
    GuardedConnect(NamedButton("Next", "btnNext", bar), &QPushButton::clicked, this,
                   [this] { nextClick(); });
    GuardedConnect(NamedButton("Last", "btnLast", bar), &QPushButton::clicked, this,
                   [this] { lastClick(); });
    bar->addStretch();
    layout->addLayout(bar);

    scroll_ = new QScrollArea;
    scroll_->setObjectName("sbxPreview");
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    pageView_ = new QLabel;
    pageView_->setObjectName("rptPreview");
    scroll_->setWidget(pageView_);
    layout->addWidget(scroll_, 1);

    auto* status = new QStatusBar;
    status->setObjectName("StatusBar1");
    status->addWidget(new QLabel, 1);
    zoomPanel_ = new QLabel;
    zoomPanel_->setObjectName("pnlZoom");
    status->addWidget(zoomPanel_);
    pagePanel_ = new QLabel;
    pagePanel_->setObjectName("pnlPage");
    status->addWidget(pagePanel_);
    layout->addWidget(status);
    // A page wants the room; on a small screen the window fits and the
    // page scrolls.
    FitToScreen(*this, QSize(1000, 800));
    // Until countPages has run, the status line shows only preview_.page(), without a total.
    showPage();
    // Page 1 shows at once; the page count follows when the rest is laid out.
    QTimer::singleShot(0, this, [this] { countPages(); });
}

TfrmReport::~TfrmReport() = default;

void TfrmReport::setExporter(Exporter exporter) {
    exporter_ = std::move(exporter);
    export_->setVisible(static_cast<bool>(exporter_));
}

void TfrmReport::countPages() {
    if (counted_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The value is not kept here. The call is made so that every page is laid out, and after
    // counted_ is set the status line uses preview_.pageText().
    preview_.pageCount();
    QApplication::restoreOverrideCursor();
    counted_ = true;
    showPage();
}

QImage TfrmReport::shownImage() {
    const RecordedPage* page = preview_.shownPage();
    // The zoom is a percentage: at 150 the page is drawn at 96 * 150 / 100 = 144 dpi. With no page
    // to show, the image is empty.
    return page ? ReportPageImage(*page, kScreenDpi * preview_.zoom() / 100.0) : QImage();
}

void TfrmReport::showPage() {
    pageView_->setPixmap(QPixmap::fromImage(shownImage()));
    pageView_->adjustSize();
    zoomIn_->setEnabled(preview_.canZoomIn());
    zoomOut_->setEnabled(preview_.canZoomOut());
    zoomPanel_->setText(preview_.zoomText());
    pagePanel_->setText(counted_ ? preview_.pageText()
                                 : QStringLiteral("Page %1").arg(preview_.page()));
}

void TfrmReport::zoomInClick() {
    preview_.zoomIn();
    showPage();
}
void TfrmReport::zoomOutClick() {
    preview_.zoomOut();
    showPage();
}
void TfrmReport::firstClick() {
    preview_.firstPage();
    showPage();
}
void TfrmReport::prevClick() {
    preview_.previousPage();
    showPage();
}
void TfrmReport::nextClick() {
    preview_.nextPage();
    showPage();
}
void TfrmReport::lastClick() {
    // Last needs the full count, so it runs countPages if the timer has not yet done so;
    // countPages returns at once if it has.
    countPages();
    preview_.lastPage();
    showPage();
}

bool TfrmReport::printClick() {
    const int pages = preview_.pageCount();
    QPrinter& printer = *printer_;
    if (!setup_(printer, pages)) return false;
    PageRange range;
    // Only an explicit range with a start page is used. A to-page of 0 means the last page, so
    // starting at 3 in a 10-page report prints pages 3 to 10. Otherwise, range keeps its default.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        range.first = printer.fromPage();
        range.last = printer.toPage() > 0 ? printer.toPage() : pages;
    }
    // The sink is local: by the time printClick returns, its destructor has ended the painter if
    // nothing else did.
    PrinterPageSink sink(printer);
    QString problem;
    if (!PrintPages(preview_.source(), sink, range, &problem)) {
        prompter_.error(problem.toStdString());
        return false;
    }
    return true;
}

bool TfrmReport::printerSetupClick() {
    return pageSetup_(*printer_);
}

void TfrmReport::savePdfClick() {
    // The dialog starts in the output folder, and the proposed name is the title made file-safe,
    // plus ".pdf".
    const auto file =
        prompter_.saveFileName("Save PDF", outputFolder_,
                               FileNameSafe(title_.toStdString()) + ".pdf", "PDF files (*.pdf)");
    if (!file) return;
    QString problem;
    // SaveReportPdf fills `problem` on failure, and the prompter shows it; success is not
    // announced.
    if (!SaveReportPdf(preview_.source(), *file, title_, &problem))
        prompter_.error(problem.toStdString());
}

}  // namespace tv
