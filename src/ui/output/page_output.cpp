/*
 * Provides the printer and screen ends for recorded pages. PrinterSink and PreviewSink let
 * RecordingSink collect the pages; their finish then either hands the pages to a PrinterSetup
 * callback and PrintPages, or shows them in TfrmPagePreview or through an injected Show function.
 * PrintPages and PageImage both draw through ReplayPage, so the printout and the preview images
 * come from the same recorded data, on Letter-sized pages.
 */
#include "ui/output/page_output.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/report/report_form.h"

namespace tv {

// The page range the dialog offers is limited to 1 to `pages`; the chosen range reaches PrintPages
// through the printer's fromPage and toPage.
bool ShowPrintDialog(QPrinter& printer, int pages, const std::filesystem::path& folder) {
    QPrintDialog dialog(&printer);
    dialog.setObjectName("dlgPrint");
    dialog.setWindowTitle("Payslip");
    dialog.setMinMax(1, pages);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    ProposePrintFile(dialog, printer, folder);
    return RunModal(dialog) == QDialog::Accepted;
}

PrinterSetup PrintDialogIn(std::filesystem::path folder) {
    // The folder is captured by value, so the setup stays valid after the caller's path is gone.
    return [folder = std::move(folder)](QPrinter& printer, int pages) {
        return ShowPrintDialog(printer, pages, folder);
    };
}

bool PrintPages(const std::vector<RecordedPage>& pages, QPrinter& printer) {
    printer.setPageSize(QPageSize(QPageSize::Letter));
    // Full-page mode puts the origin at the paper's corner rather than at the printable area's.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // A from or to of 0 means no range was chosen, so the whole document is printed. With 5 pages
    // and a choice of 2 to 3, pages[1] and pages[2] are replayed; a `to` past the end is cut off
    // by the loop bound.
    int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    int to = printer.toPage() > 0 ? printer.toPage() : static_cast<int>(pages.size());
    for (int i = from; i <= to && i <= static_cast<int>(pages.size()); ++i) {
        // A new page is started only between pages, never before the first one, which the
        // painter's begin has already opened.
        if (i > from) printer.newPage();
        ReplayPage(pages[static_cast<std::size_t>(i - 1)], painter);
    }
    return painter.end();
}

QImage PageImage(const RecordedPage& page, int dpi) {
    // Sizes are given in points, 72 to the inch, and scaled to `dpi`: at 96 dpi, each side is 96 /
    // 72, or 4/3, of its size in points.
    QImage image(static_cast<int>(kLetterWidthPt * dpi / 72),
                 static_cast<int>(kLetterHeightPt * dpi / 72), QImage::Format_RGB32);
    // Dots per metre is dpi / 0.0254, rounded: at 96 dpi, 3779.5 becomes 3780.
    const int dotsPerMeter = static_cast<int>(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    ReplayPage(page, painter);
    return image;
}

PrinterSink::PrinterSink(QString jobName, PrinterSetup setup)
    : jobName_(std::move(jobName)), setup_(std::move(setup)) {}

// An empty recording returns false without any printer being set up; a cancelled setup or a failed
// print also returns false and leaves its reason in problem_.
bool PrinterSink::finish() {
    RecordingSink::finish();
    if (pages().empty()) return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName_);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    // The setup is handed the page count so the print dialog can limit its page range to it.
    if (!setup_(printer, pageCount())) {
        problem_ = "Printing was cancelled.";
        return false;
    }
    if (!PrintPages(pages(), printer)) {
        problem_ = "The printer could not print the payslips.";
        return false;
    }
    return true;
}

// pages_ is a reference, so the vector passed in must outlive the dialog; PreviewSink meets this
// by running the preview modally inside finish, while it still owns the pages.
TfrmPagePreview::TfrmPagePreview(const std::vector<RecordedPage>& pages, const QString& title,
                                 PrinterSetup setup, QWidget* parent)
    : QDialog(parent), pages_(pages), setup_(std::move(setup)) {
    setObjectName("TfrmPagePreview");
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto* print = new QPushButton("Print");
    print->setObjectName("btnPrint");
    GuardedConnect(print, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    auto* close = new QPushButton("Close");
    close->setObjectName("btnClose");
    GuardedConnect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(print);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    auto* scroll = new QScrollArea;
    scroll->setObjectName("scrPages");
    auto* content = new QWidget;
    auto* pagesLayout = new QVBoxLayout(content);
    for (const RecordedPage& page : pages_) {
        auto* label = new QLabel;
        // Every page is turned into a 96 dpi image once, at construction; the scroll area then
        // only shows these pixmaps.
        label->setPixmap(QPixmap::fromImage(PageImage(page, 96)));
        label->setFrameShape(QFrame::Box);
        pagesLayout->addWidget(label, 0, Qt::AlignHCenter);
    }
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);
    resize(900, 700);
}

void TfrmPagePreview::btnPrintClick() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    // Pages are printed only when the setup returns true; PrintPages' result is not checked here.
    if (setup_(printer, static_cast<int>(pages_.size()))) PrintPages(pages_, printer);
}

PreviewSink::PreviewSink(QString title, PrinterSetup setup, Show show)
    : title_(std::move(title)), setup_(std::move(setup)), show_(std::move(show)) {}

bool PreviewSink::finish() {
    RecordingSink::finish();
    if (pages().empty()) return false;
    // When show_ is set, it takes the place of the modal window and gets the recorded pages.
    if (show_) {
        show_(pages());
    } else {
        TfrmPagePreview preview(pages(), title_, setup_);
        preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
        RunModal(preview);
    }
    return true;
}

}  // namespace tv
