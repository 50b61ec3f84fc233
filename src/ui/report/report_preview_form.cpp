/*
 * Shows a text report as hand-placed heading panels over a list of its lines inside a scroll area,
 * and prints, sets up and exports it. The constructor builds the widgets and puts each report line
 * into the list as one item whose kind LineDelegate reads. It then loads the fonts saved under
 * heading 2 and ends with setZoom, which applies the fonts and then runs layoutPanels.
 * layoutPanels recomputes which page each line falls on from the current fonts, paper and
 * orientation, so it runs again after every zoom, font, printer set-up and size change. Printing
 * lays the pages out afresh for the printer chosen, and done writes the fonts back.
 */
#include "ui/report/report_preview_form.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "output/report/report_preview.h"
#include "output/report/text_metrics.h"
#include "platform/app_settings.h"
#include "platform/prompts.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"
#include "ui/report/printer_page_sink.h"
#include "ui/report/report_export.h"
#include "ui/report/report_form.h"

namespace tv {

namespace {

// Turns printed points into screen pixels for the divider: points / 72 * 96 at 100 per cent zoom.
constexpr int kScreenDpi = 96;
// Each list item carries its TextReportLine::Kind as an int under this role, for LineDelegate.
constexpr int kLineRole = Qt::UserRole + 1;  // the line's kind

// Rule lines are drawn, not written: one line across the cell's middle,
// or two 4 pixels above and below it.
class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Items other than rules are drawn as ordinary text. Rule items hold empty text, so only the
    // drawn line shows. For a 20-pixel row starting at y 0, the centre is at 9, so a double rule
    // lands at 5 and 13.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const auto kind = static_cast<TextReportLine::Kind>(index.data(kLineRole).toInt());
        if (kind != TextReportLine::Kind::SingleRule && kind != TextReportLine::Kind::DoubleRule) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect r = option.rect;
        const int mid = r.center().y();
        // The pen is saved and restored so that black does not carry over to the next item this
        // painter draws.
        painter->save();
        painter->setPen(Qt::black);
        if (kind == TextReportLine::Kind::SingleRule) {
            painter->drawLine(r.left(), mid, r.right(), mid);
        } else {
            painter->drawLine(r.left(), mid - 4, r.right(), mid - 4);
            painter->drawLine(r.left(), mid + 4, r.right(), mid + 4);
        }
        painter->restore();
    }
};

// A centred label parented straight to the content widget, with no layout, so layoutPanels places
// it with setGeometry.
QLabel* Panel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Scales the point size by the zoom percent without rounding: 9 points at 150 gives 13.5, and 10
// at 100 stays 10.
QFont Zoomed(const FontSpec& chosen, int zoom) {
    FontSpec f = chosen;
    f.pointSize = chosen.pointSize * zoom / 100.0;
    return ReportFont(f);
}

// Sets only the WindowText role of the widget's palette, from an RGBA value.
void Colour(QWidget* w, QRgb colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgba(colour));
    w->setPalette(p);
}

}  // namespace

// The print dialog is wrapped in a lambda because a default argument is not part of a function's
// type, so a std::function could not fill in ShowReportPrintDialog's folder. The page set-up
// function's signature already matches, so it is stored directly.
TReportPreviewForm::TReportPreviewForm(TextReport report, QSettings& settings, Prompter& prompter,
                                       QWidget* parent, QDateTime now)
    : QDialog(parent),
      report_(std::move(report)),
      settings_(settings),
      prompter_(prompter),
      now_(std::move(now)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      printSetup_(
          [](QPrinter& printer, int pages) { return ShowReportPrintDialog(printer, pages); }),
      pageSetup_(ShowReportPageSetup) {
    setObjectName("TReportPreviewForm");
    setWindowTitle("Report Preview");
    printer_->setPageSize(QPageSize(QPageSize::A4));
    // The document name is what the print dialog's "Print to File" proposes as a file name.
    printer_->setDocName(report_.heading1);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    NameLabel = new QLabel(report_.heading2);
    NameLabel->setObjectName("NameLabel");
    top->addWidget(NameLabel);
    ZoomInButton = new QToolButton;
    ZoomInButton->setObjectName("ZoomInButton");
    ZoomInButton->setText("+");
    ZoomInButton->setToolTip("Zoom in");
    ZoomOutButton = new QToolButton;
    ZoomOutButton->setObjectName("ZoomOutButton");
    ZoomOutButton->setText("-");
    ZoomOutButton->setToolTip("Zoom out");
    top->addWidget(ZoomInButton);
    top->addWidget(ZoomOutButton);
    top->addStretch();
    ExportButton = NamedButton("Export", "ExportButton", top);
    // The button stays hidden until setExportTable is given a non-null table.
    ExportButton->setVisible(false);
    FontButton = NamedButton("&Fonts", "FontButton", top);
    PrintButton = NamedButton("&Print", "PrintButton", top);
    PrintSetupButton = NamedButton("Printer &Setup", "PrintSetupButton", top);
    CloseButton = NamedButton("&Close", "CloseButton", top);
    layout->addLayout(top);
    GuardedConnect(ZoomInButton, &QToolButton::clicked, this, [this] { ZoomInButtonClick(); });
    GuardedConnect(ZoomOutButton, &QToolButton::clicked, this, [this] { ZoomOutButtonClick(); });
    GuardedConnect(ExportButton, &QPushButton::clicked, this, [this] { ExportButtonClick(); });
    GuardedConnect(FontButton, &QPushButton::clicked, this, [this] { FontButtonClick(); });
    GuardedConnect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });
    GuardedConnect(PrintSetupButton, &QPushButton::clicked, this,
                   [this] { PrintSetupButtonClick(); });
    // Close goes through the overridden done, so fonts changed in the font dialog are saved.
    GuardedConnect(CloseButton, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });

    ScrollBox = new QScrollArea;
    ScrollBox->setObjectName("ScrollBox");
    // The panels inside are placed by hand, so this widget gets no layout and its size is set at
    // the end of layoutPanels.
    content_ = new QWidget;
    Heading1Panel = Panel("Heading1Panel", content_);
    DateLabel = new QLabel(Heading1Panel);
    DateLabel->setObjectName("DateLabel");
    PageLabel = new QLabel(Heading1Panel);
    PageLabel->setObjectName("PageLabel");
    Heading2Panel = Panel("Heading2Panel", content_);
    Heading3Panel = Panel("Heading3Panel", content_);
    Heading4Panel = new QFrame(content_);
    Heading4Panel->setObjectName("Heading4Panel");
    Heading4Panel->setFrameShape(QFrame::Box);
    Heading4Label = new QLabel(Heading4Panel);
    Heading4Label->setObjectName("Heading4Label");
    Heading5Panel = new QFrame(content_);
    Heading5Panel->setObjectName("Heading5Panel");
    Heading5Panel->setFrameShape(QFrame::Box);
    Heading5Label = new QLabel(Heading5Panel);
    Heading5Label->setObjectName("Heading5Label");
    PreviewGrid = new QListWidget(content_);
    PreviewGrid->setObjectName("PreviewGrid");
    // The grid owns the delegate. Uniform sizes let the view take every row's height from one
    // item.
    PreviewGrid->setItemDelegate(new LineDelegate(PreviewGrid));
    PreviewGrid->setUniformItemSizes(true);
    DividerPanel = new QFrame(content_);
    DividerPanel->setObjectName("DividerPanel");
    DividerPanel->setFrameShape(QFrame::VLine);
    DividerPanel->setStyleSheet("background: navy;");
    DividerPanel->setToolTip(
        "Edge of page if printed with current settings !\nClick here to change fonts !");
    // The divider and heading 1 are watched for mouse releases: the first opens the font dialog,
    // the second zooms in.
    DividerPanel->installEventFilter(this);
    Heading1Panel->installEventFilter(this);
    ScrollBox->setWidget(content_);
    layout->addWidget(ScrollBox, 1);

    // One item per line, in order, so a list row is also an index into linePages_.
    for (const TextReportLine& l : report_.lines) {
        const bool rule = l.kind == TextReportLine::Kind::SingleRule ||
                          l.kind == TextReportLine::Kind::DoubleRule;
        auto* item = new QListWidgetItem(rule ? QString() : l.text);
        item->setData(kLineRole, static_cast<int>(l.kind));
        PreviewGrid->addItem(item);
    }

    // The form's own fonts, which the dot-matrix screen keeps.
    design_ = DefaultReportFonts();
    // The fonts are keyed by heading 2. The orientation saved with them sets the printer's
    // orientation before the first layout.
    fonts_ = LoadReportFonts(settings_, report_.heading2, prompter_);
    printer_->setPageOrientation(fonts_.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    Heading1Panel->setText(report_.heading1);
    Heading2Panel->setText(report_.heading2);
    Heading3Panel->setText(report_.heading3);
    // A heading 4 starting with "XXXXX" means the report has no column headings. The label is
    // emptied and the panel hidden, so place() skips it and the width comes from the lines
    // instead.
    const bool noColumns = report_.heading4.startsWith(QStringLiteral("XXXXX"));
    Heading4Label->setText(noColumns ? QString() : report_.heading4);
    Heading4Panel->setVisible(!noColumns);
    Heading5Label->setText(report_.heading5);
    Heading5Panel->setVisible(!report_.heading5.isEmpty());
    DateLabel->setText(now_.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    // The label is pushed right again after every row change because its width varies with the
    // number, for example "Page 9" against "Page 10".
    GuardedConnect(PreviewGrid, &QListWidget::currentRowChanged, this, [this] {
        showPageNumber();
        PageLabel->move(Heading1Panel->width() - PageLabel->width() - 2, 2);
    });
    FitToScreen(*this, QSize(1200, 800));
    setWindowState(windowState() | Qt::WindowMaximized);
    setZoom(150);  // the preview opens zoomed in
}

TReportPreviewForm::~TReportPreviewForm() = default;

// Only the pointer is kept and it is read when Export is clicked, so the table must still exist
// then.
void TReportPreviewForm::setExportTable(const ExportTable* table) {
    table_ = table;
    ExportButton->setVisible(table_ != nullptr);
}

// Read from the printer, so whatever the print or page set-up dialog chose decides the layout.
bool TReportPreviewForm::landscape() const {
    return printer_->pageLayout().orientation() == QPageLayout::Landscape;
}

// Built fresh on each call, so the fonts, orientation and paper in force at that moment decide the
// pages. now_ makes every layout carry the time the preview opened.
TextPageSetup TReportPreviewForm::pageSetup() const {
    TextPageSetup setup;
    setup.fonts = fonts_;
    setup.landscape = landscape();
    setup.printedAt = now_;
    // The printer's paper, portrait; A4 unless it has other paper.
    const QSizeF paper = printer_->pageLayout().pageSize().size(QPageSize::Point);
    if (paper.isValid() && !paper.isEmpty()) setup.paper = paper;
    return setup;
}

// Lays the whole report out again on every call. The print button uses it only for the page count.
std::vector<RecordedPage> TReportPreviewForm::pages() const {
    return TextReportPages(report_, pageSetup());
}

void TReportPreviewForm::applyFonts() {
    // With dot-matrix on, the screen uses the form's own fonts, while fonts_ still goes to the
    // printer through pageSetup.
    const ReportFonts& f = fonts_.dotMatrix ? design_ : fonts_;
    // Heading 4 and 5 and the grid share the detail font, so the column headings line up over the
    // columns.
    const std::pair<QWidget*, const FontSpec*> fonts[] = {
        {Heading1Panel, &f.heading1}, {Heading2Panel, &f.heading2}, {Heading3Panel, &f.heading3},
        {Heading4Label, &f.detail},   {Heading5Label, &f.detail},   {PreviewGrid, &f.detail},
        {DateLabel, &f.dateTime},     {PageLabel, &f.dateTime}};
    for (const auto& [w, font] : fonts) {
        w->setFont(Zoomed(*font, zoom_));
        Colour(w, font->color);
    }
}

void TReportPreviewForm::showPageNumber() {
    const int row = PreviewGrid->currentRow();
    // A row of -1 (no current line) or one beyond linePages_ shows page 1.
    const int page = row >= 0 && row < int(linePages_.size()) ? linePages_[std::size_t(row)] : 1;
    PageLabel->setText(QStringLiteral("Page %1").arg(page));
    PageLabel->adjustSize();
}

void TReportPreviewForm::layoutPanels() {
    // Fonts, paper and orientation decide where the pages break.
    linePages_ = TextReportLinePages(report_, pageSetup());
    showPageNumber();
    // The report is as wide as its column headings and two letters more,
    // centred in the scroll box.
    const QFont widthFont =
        Heading4Label->text().trimmed().isEmpty() ? PreviewGrid->font() : Heading4Label->font();
    // Without column headings, the width comes from the longest line. For example, lines of up to
    // 80 characters give 82 letters "H" in the grid font.
    int chars = int(report_.heading4.size());
    if (Heading4Label->text().trimmed().isEmpty())
        for (const TextReportLine& l : report_.lines) chars = std::max(chars, int(l.text.size()));
    int w = QFontMetrics(widthFont).horizontalAdvance(QString(chars + 2, QLatin1Char('H')));
    // Never narrower than the titles: the date and page number keep clear
    // of heading 1.
    DateLabel->adjustSize();
    PageLabel->adjustSize();
    // Heading 1 needs room for the date and page labels on both sides. With a 300-pixel title, a
    // 110-pixel date and a 60-pixel page label, that is 300 + 220 + 16 = 536.
    const int titleWidth =
        std::max({QFontMetrics(Heading1Panel->font()).horizontalAdvance(report_.heading1) +
                      2 * std::max(DateLabel->width(), PageLabel->width()) + 16,
                  QFontMetrics(Heading2Panel->font()).horizontalAdvance(report_.heading2) + 8,
                  QFontMetrics(Heading3Panel->font()).horizontalAdvance(report_.heading3) + 8});
    w = std::max(w, titleWidth);
    // The left margin that centres the report: a 1000-pixel viewport and an 800-pixel report give
    // 100. A report wider than the viewport gets 0.
    const int m = std::max(0, (ScrollBox->viewport()->width() - w) / 2);
    // The edge of the printed page, measured from the report's left.
    const TextPageSetup setup = pageSetup();
    // The paper's long side in landscape, its short side in portrait, less 72 points (one inch).
    // A4 portrait gives about 595 - 72 = 523 points.
    const double pagePt = (setup.landscape ? std::max(setup.paper.width(), setup.paper.height())
                                           : std::min(setup.paper.width(), setup.paper.height())) -
                          72.0;
    // 523 points becomes 523 / 72 * 96 ≈ 697 pixels at 100 per cent, or about 1046 at 150, counted
    // from the margin.
    const int edge = m + int(pagePt / 72.0 * kScreenDpi * zoom_ / 100.0);
    // The titles are centred over the first page's width.
    const int titles = std::min(w, std::max(edge - m, titleWidth));
    auto height = [](QWidget* x, int extra) { return QFontMetrics(x->font()).height() + extra; };
    int y = 0;
    // Hidden panels take no height. Each visible one is stacked below the last.
    auto place = [&](QWidget* panel, int h, int width) {
        if (!panel->isVisibleTo(content_)) return;
        panel->setGeometry(m, y, width, h);
        y += h;
    };
    place(Heading1Panel, height(Heading1Panel, 5), titles);
    DateLabel->move(2, 2);
    PageLabel->move(titles - PageLabel->width() - 2, 2);
    place(Heading2Panel, height(Heading2Panel, 5), titles);
    place(Heading3Panel, height(Heading3Panel, 15), titles);
    place(Heading4Panel, height(Heading4Label, 15), w);
    // The labels are inset 4 pixels each side inside their boxed frames.
    Heading4Label->setGeometry(4, 0, w - 8, Heading4Panel->height());
    place(Heading5Panel, height(Heading5Label, 15), w);
    Heading5Label->setGeometry(4, 0, w - 8, Heading5Panel->height());
    // The grid fills the rest of the viewport but is never shorter than 200 pixels, so a small
    // window scrolls vertically.
    const int gridHeight = std::max(200, ScrollBox->viewport()->height() - y - 4);
    PreviewGrid->setGeometry(m, y, w, gridHeight);
    DividerPanel->setGeometry(edge, 0, 2, y + gridHeight);
    // Wide enough for both the report and the divider, so the divider can be scrolled to when the
    // page is wider than the report.
    content_->resize(std::max(m + w, edge + 2), y + gridHeight);
}

// Only 100 and 150 are set through the buttons, so each button is enabled only while the other
// step is possible.
void TReportPreviewForm::setZoom(int percent) {
    zoom_ = percent;
    ZoomInButton->setEnabled(zoom_ < 150);
    ZoomOutButton->setEnabled(zoom_ > 100);
    applyFonts();
    layoutPanels();
}

void TReportPreviewForm::ZoomInButtonClick() {
    setZoom(150);
}

void TReportPreviewForm::ZoomOutButtonClick() {
    setZoom(100);
}

// Whatever the dialog did, the view drops back to 100 per cent and is refitted to the fonts.
void TReportPreviewForm::FontButtonClick() {
    TReportFontForm dialog(fonts_, prompter_, chooser_, this);
    RunModal(dialog);
    fontsChanged_ = true;  // also when nothing was changed
    setZoom(100);
    PreviewGrid->setFocus();
}

// The page count is taken with the current set-up, but the dialog may change paper or orientation,
// so the set-up is read again afterwards. Anything but Ignore on the truncation question stops the
// job.
bool TReportPreviewForm::PrintButtonClick() {
    const int count = int(pages().size());
    if (!printSetup_(*printer_, count)) return false;
    const TextPageSetup setup = pageSetup();
    if (TextReportCut(report_, setup) &&
        prompter_.message(kTruncatedQuestion, {}, PromptIcon::Warning,
                          {PromptButton::Cancel, PromptButton::Ignore}) != PromptButton::Ignore)
        return false;
    RecordedPageSource source(TextReportPages(report_, setup));
    PageRange range;
    // A range is set only for a page-range print with a start page. A "to" of 0 runs to the last
    // page: from 3 in a 10-page job prints 3 to 10.
    if (printer_->printRange() == QPrinter::PageRange && printer_->fromPage() > 0) {
        range.first = printer_->fromPage();
        range.last = printer_->toPage() > 0 ? printer_->toPage() : source.pageCount();
    }
    // The job is named by heading 1 whatever the dialog left in the printer.
    printer_->setDocName(report_.heading1);
    PrinterPageSink sink(*printer_);
    QString problem;
    const bool printed = PrintPages(source, sink, range, &problem);
    // A failed print is reported with PrintPages' own explanation, and false is returned.
    if (!printed) prompter_.error(problem.toStdString());
    PreviewGrid->setFocus();
    return printed;
}

void TReportPreviewForm::PrintSetupButtonClick() {
    // The layout is redone only on confirm, since paper and orientation move the page breaks and
    // the divider.
    if (pageSetup_(*printer_)) layoutPanels();
    PreviewGrid->setFocus();
}

// The caller's table is copied, so the title, header and footer set here never change it.
void TReportPreviewForm::ExportButtonClick() {
    if (!table_) return;
    ExportTable t = *table_;
    t.title = report_.heading2;
    t.headerLines = {report_.heading1, QString(), report_.heading3};
    t.footer = ExportFooter(now_.date());
    ExportReportTable(t, prompter_);
}

// The printer's orientation is saved into the fonts before writing. This happens only after the
// font dialog has been used, so a printer set-up change alone is not kept.
void TReportPreviewForm::done(int result) {
    if (fontsChanged_) {
        fonts_.landscape = landscape();
        SaveReportFonts(settings_, report_.heading2, fonts_, prompter_);
        fontsChanged_ = false;
    }
    QDialog::done(result);
}

// Only keypad plus and minus zoom. Left and Right scroll the report 20 pixels; every other key,
// Escape included, goes to QDialog.
void TReportPreviewForm::keyPressEvent(QKeyEvent* event) {
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (keypad && event->key() == Qt::Key_Plus) {
        ZoomInButtonClick();
    } else if (keypad && event->key() == Qt::Key_Minus) {
        ZoomOutButtonClick();
    } else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        QScrollBar* bar = ScrollBox->horizontalScrollBar();
        bar->setValue(bar->value() + (event->key() == Qt::Key_Left ? -20 : 20));
    } else {
        QDialog::keyPressEvent(event);
    }
}

// The centring margin and the grid height both depend on the viewport size.
void TReportPreviewForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutPanels();
}

// Releases on the divider or on heading 1 are consumed; every other event passes on.
bool TReportPreviewForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == DividerPanel) {
            FontButtonClick();
            return true;
        }
        if (watched == Heading1Panel) {
            ZoomInButtonClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The settings object is declared before the form, so it outlives the form, which holds a
// reference to it.
int ShowTextReportPreview(const TextReport& report, Prompter& prompter, QWidget* parent,
                          const ExportTable* cells) {
    // The program settings as a store the report fonts can use.
    const AppSettings program;
    QSettings settings(QString::fromStdString(program.location()), QSettings::IniFormat);
    TReportPreviewForm form(report, settings, prompter, parent);
    form.setExportTable(cells);
    return RunModal(form);
}

}  // namespace tv
