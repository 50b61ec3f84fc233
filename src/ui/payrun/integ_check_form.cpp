/*
 * Shows the findings of the time-sheet integrity check in a read-only grid and prints them as a
 * paged landscape report. The dialog owns the findings in `found_`. `SheetErrorsModel` holds only
 * a reference to `found_.errors`, so each new check replaces `found_` and then `showFindings`
 * resets the model and widens the window. A check runs in one of two ways: Start runs
 * `StartSheetCheck`, and the automatic run through `ShowIntegrityCheck` uses `FindSheetErrors` and
 * `ReportSheetErrors`. `PaintIntegrityReport` draws the same rows either onto printer pages, for
 * the print preview, or onto in-memory images; a callback decides how each new page begins.
 */
#include "ui/payrun/integ_check_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "platform/prompts.h"
#include "platform/system_names.h"
#include "rules/identifiers.h"
#include "ui/kit/clock_dates.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"

namespace tv {

// ---------------------------------------------------------------- the list

namespace {

// The list's columns; non-gross pay is checked too, so it is shown.  A
// title of two words or more takes two lines, so that the seventeen
// columns, the finding last, show whole on a small screen.
const char* const kErrorTitles[] = {"Week",
                                    "Empl No.",
                                    "Gross\nPay",
                                    "Taxable",
                                    "NonTaxable",
                                    "PRSI\nExemption",
                                    "USC\nExemption",
                                    "Non Gross\nPay",
                                    "Calc\nGross",
                                    "Calc\nTaxable",
                                    "Calc\nNonTax",
                                    "Calc NT\nPRSi Exmpt",
                                    "Calc NT\nUSC Exmpt",
                                    "Calc Non\nGross Pay",
                                    "Discrepancy",
                                    "Processed",
                                    "Description"};
// Derived from the title array, so it is 17: week and employee in columns 0–1, thirteen amounts in
// 2–14, the processed flag in 15 and the description in 16.
constexpr int kErrorColumns = static_cast<int>(std::size(kErrorTitles));

}  // namespace

// A valid parent asks for children of a cell; answering 0 keeps the model a flat list.
int SheetErrorsModel::rowCount(const QModelIndex& p) const {
    return p.isValid() ? 0 : static_cast<int>(rows_.size());
}
// Same flat-list rule as `rowCount`.
int SheetErrorsModel::columnCount(const QModelIndex& p) const {
    return p.isValid() ? 0 : kErrorColumns;
}
QVariant SheetErrorsModel::data(const QModelIndex& i, int role) const {
    if (!i.isValid()) return {};
    const SheetError& e = rows_[std::size_t(i.row())];
    // The processed flag is offered only as a check state. Its display role falls through to the
    // final empty return, so the cell shows a box and no text.
    if (i.column() == 15 && role == Qt::CheckStateRole)
        return int(e.processed ? Qt::Checked : Qt::Unchecked);
    if (role == Qt::TextAlignmentRole && i.column() >= 2 && i.column() <= 14)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    if (i.column() == 0) return e.weekNo;
    if (i.column() == 1) return e.empNo;
    if (i.column() == 16) return Q(e.description);
    // The order follows the titles from column 2. For example, column 9 ("Calc Taxable") reads
    // `amounts[7]`, which is `calcTaxable`.
    const Money amounts[] = {e.grossPay,   e.taxable,       e.nonTaxable,   e.ntPrsiExm,
                             e.ntUscExm,   e.nonGrPay,      e.calcGross,    e.calcTaxable,
                             e.calcNonTax, e.calcNtPrsiExm, e.calcNtUscExm, e.calcNonGrPay,
                             e.discrepancy};
    if (i.column() >= 2 && i.column() <= 14) return MoneyText(amounts[i.column() - 2]);
    return {};
}
QVariant SheetErrorsModel::headerData(int s, Qt::Orientation o, int role) const {
    // Only horizontal display titles are given. The range test keeps `s` inside `kErrorTitles`.
    if (o != Qt::Horizontal || role != Qt::DisplayRole || s < 0 || s >= kErrorColumns) return {};
    return QString(kErrorTitles[s]);
}
// The model reads the dialog's vector by reference, so it cannot tell when `found_` was replaced.
// An empty begin/end reset makes the view query every row and column again.
void SheetErrorsModel::refresh() {
    beginResetModel();
    endResetModel();
}

// ---------------------------------------------------------------- the dialog

TfrmIntegCheck::TfrmIntegCheck(xbase::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName("frmIntegCheck");
    setWindowTitle("Integrity Check");
    lblOperatingSystem = new QLabel("Operating System: " + Q(GetWindowsProductName()));
    lblOperatingSystem->setObjectName("lblOperatingSystem");
    lblCpuVendor = new QLabel("CPU Vendor: " + Q(GetCpuVendor()));
    lblCpuVendor->setObjectName("lblCpuVendor");
    // The model refers to `found_.errors`, which stays empty until a check runs, so the grid opens
    // with no rows.
    model_ = new SheetErrorsModel(found_.errors, this);
    grdErrors = NewGrid(nullptr, "grdErrors", model_,
                        {.readOnly = true, .wholeRows = true, .rowHeight = 22});
    grdErrors->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    btnStart = new QPushButton("&Start");
    btnStart->setObjectName("btnStart");
    btnPrint = new QPushButton("&Print");
    btnPrint->setObjectName("btnPrint");
    btnClose = new QPushButton("&Close");
    btnClose->setObjectName("btnClose");
    // With auto-default off, pressing Enter in the grid does not press whichever of the three
    // buttons last had focus.
    for (QPushButton* b : {btnStart, btnPrint, btnClose}) b->setAutoDefault(false);
    auto* info = new QVBoxLayout;
    info->addWidget(lblOperatingSystem);
    info->addWidget(lblCpuVendor);
    auto* buttons = new QHBoxLayout;
    buttons->addLayout(info);
    buttons->addStretch();
    for (QPushButton* b : {btnStart, btnPrint, btnClose}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdErrors);
    layout->addLayout(buttons);
    // Wide enough for every title whole; the findings widen it as far as
    // the screen allows when they come (showFindings).
    const QMargins margins = layout->contentsMargins();
    // The width is the grid's full content width plus the layout margins, but at least 900. For
    // example, margins of 9 and a grid of 1200 give 1218, while a grid of 700 gives 900. The
    // height starts at 420.
    FitToScreen(
        *this,
        QSize(std::max(900, margins.left() + WholeGridWidth(*grdErrors) + margins.right()), 420));
    GuardedConnect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    GuardedConnect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmIntegCheck::~TfrmIntegCheck() {
    // Detaches the model before `found_` is destroyed. The model stays alive as a child object
    // after the members are gone, and it only refers to `found_.errors`.
    grdErrors->setModel(nullptr);
}

// If the check throws, the assignment to `found_` never happens. The error is shown, and the grid
// is redrawn with the previous findings.
void TfrmIntegCheck::btnStartClick() {
    try {
        found_ = StartSheetCheck(db_, CurrentPrompter());
    } catch (const std::exception& e) {
        CurrentPrompter().error(e.what(), kIntegrityCaption);
    }
    showFindings();
}

void TfrmIntegCheck::showFindings() {
    // The reset comes first so that the resize-to-contents columns are measured from the new rows
    // before the window is widened to fit them.
    model_->refresh();
    WidenForGrid(*this, *grdErrors);
}

// Returns false both when no sheet is inconsistent and when the check throws. In both cases
// `ShowIntegrityCheck` then never opens the dialog. Findings are reported before the dialog
// appears.
bool TfrmIntegCheck::StartCheckAndClose() {
    try {
        found_ = FindSheetErrors(db_);
        if (found_.errors.empty()) return false;
        ReportSheetErrors(db_, found_, {}, CurrentPrompter());
    } catch (const std::exception& e) {
        CurrentPrompter().error(e.what(), kIntegrityCaption);
        return false;
    }
    showFindings();
    return true;
}

void TfrmIntegCheck::btnPrintClick() {
    // Prints whatever `found_` holds now. Before any check this is an empty list, which prints
    // headings only.
    PrintIntegrityReport(GetWindowsProductName(), found_.errors, this);
}

void ShowIntegrityCheck(xbase::Database& db, const std::string& mode, QWidget* parent) {
    TfrmIntegCheck form(db, parent);
    // Mode "D" short-circuits the `||`, so the dialog opens without a check. In any other mode the
    // check runs first, and the form is shown only if it returns true.
    if (mode == "D" || form.StartCheckAndClose()) RunModal(form);
}

// ---------------------------------------------------------------- the report

void PaintIntegrityReport(QPainter& painter, QSize pageSize, const std::function<bool()>& newPage,
                          const std::string& osText, const std::vector<SheetError>& rows,
                          const QDateTime& printed) {
    // The margin is a thirtieth of the page width. On the 1123-pixel image page this gives margin
    // 37 and width 1049.
    const int margin = pageSize.width() / 30;
    const int width = pageSize.width() - 2 * margin;
    QFont normal = painter.font();
    // For a 794-pixel-high page: 794 / 70 = 11 pixels, so rows are 16 pixels apart and the title
    // is 22 pixels. Very small pages still get 8-pixel text.
    normal.setPixelSize(std::max(8, pageSize.height() / 70));
    QFont bold = normal;
    bold.setBold(true);
    QFont title = bold;
    title.setPixelSize(normal.pixelSize() * 2);
    const int line = normal.pixelSize() * 3 / 2;

    // Columns: week, employee, then five amount pairs (file, calculated),
    // processed, discrepancy; as fractions of the width.
    const double kStops[] = {0.0,  0.05, 0.10, 0.17, 0.24, 0.31, 0.38, 0.45,
                             0.52, 0.59, 0.66, 0.73, 0.80, 0.89, 1.0};
    // The 15 stops bound 14 columns, 0–13. `cell(c)` spans `x(c)` to `x(c+1)` less 2 pixels on
    // each side. On the image page, `x(2)` = 37 + int(0.10 × 1049) = 141.
    auto x = [&](int c) { return margin + static_cast<int>(kStops[c] * width); };
    auto cell = [&](int c, int y, const QString& text, Qt::Alignment a) {
        painter.drawText(QRect(x(c) + 2, y, x(c + 1) - x(c) - 4, line), a | Qt::AlignVCenter, text);
    };

    int page = 1;
    int y = 0;
    // Redraws the page heading from the top margin and leaves `y` just below the rule. Because it
    // reads `page` by reference, the page number must be incremented before the call.
    auto header = [&] {
        y = margin;
        painter.setFont(normal);
        painter.drawText(QRect(margin, y, width, line), Qt::AlignLeft | Qt::AlignVCenter,
                         "Date: " + printed.date().toString("dd/MM/yyyy"));
        painter.drawText(QRect(margin, y, width, line), Qt::AlignRight | Qt::AlignVCenter,
                         "Time: " + printed.time().toString("HH:mm:ss"));
        painter.setFont(title);
        painter.drawText(QRect(margin, y, width, line * 2), Qt::AlignHCenter | Qt::AlignTop,
                         "Integrity Check Report");
        y += line * 2;
        painter.setFont(normal);
        painter.drawText(QRect(margin, y, width, line), Qt::AlignLeft | Qt::AlignVCenter,
                         "Operating System: " + Q(osText));
        painter.drawText(QRect(margin, y, width, line), Qt::AlignRight | Qt::AlignVCenter,
                         "Page " + QString::number(page));
        y += line * 3 / 2;
        painter.setFont(bold);
        // Each group caption spans two columns, c and c+1, over the "File" and "Calculated"
        // sub-captions in the second heading row. The single-row headings are set half a line
        // lower so they sit centred across both rows.
        static const std::pair<int, const char*> kGroups[] = {{2, "Gross Taxable Pay"},
                                                              {4, "Taxable"},
                                                              {6, "Non Taxable"},
                                                              {8, "PRSI Exemption"},
                                                              {10, "USC Exemption"}};
        cell(0, y + line / 2, "Week", Qt::AlignLeft);
        cell(1, y + line / 2, "Emp No.", Qt::AlignLeft);
        for (const auto& [c, caption] : kGroups) {
            painter.drawText(QRect(x(c), y, x(c + 2) - x(c), line), Qt::AlignCenter, caption);
            cell(c, y + line, "File", Qt::AlignRight);
            cell(c + 1, y + line, "Calculated", Qt::AlignRight);
        }
        cell(12, y + line / 2, "Processed", Qt::AlignHCenter);
        cell(13, y + line / 2, "Discrepancy", Qt::AlignRight);
        y += line * 2;
        painter.drawLine(margin, y, margin + width, y);
        y += line / 4;
        painter.setFont(normal);
    };

    header();
    for (const SheetError& e : rows) {
        // Breaks when the next row would cross the bottom margin. On the image page this happens
        // once `y` + 16 > 757. If `newPage` fails, the remaining rows are not drawn.
        if (y + line > pageSize.height() - margin) {
            if (!newPage()) return;
            ++page;
            header();
        }
        cell(0, y, QString::number(e.weekNo), Qt::AlignLeft);
        cell(1, y, QString::number(e.empNo), Qt::AlignLeft);
        // File and calculated values alternate in the group order of the headings. The non-gross
        // pay pair appears only in the grid, not in the printed report.
        const Money values[] = {e.grossPay,   e.calcGross,   e.taxable,   e.calcTaxable,
                                e.nonTaxable, e.calcNonTax,  e.ntPrsiExm, e.calcNtPrsiExm,
                                e.ntUscExm,   e.calcNtUscExm};
        for (int c = 0; c < 10; ++c) cell(c + 2, y, MoneyText(values[c]), Qt::AlignRight);
        cell(12, y, e.processed ? "Processed" : QString(), Qt::AlignHCenter);
        cell(13, y, MoneyText(e.discrepancy), Qt::AlignRight);
        y += line;
    }
}

std::vector<QImage> IntegrityReportPages(const std::string& osText,
                                         const std::vector<SheetError>& rows,
                                         const QDateTime& printed) {
    // A4 landscape at 96 dots per inch, in pixels.
    const QSize a4(1123, 794);
    std::vector<QImage> pages;
    auto blank = [&] {
        QImage img(a4, QImage::Format_RGB32);
        img.fill(Qt::white);
        pages.push_back(std::move(img));
    };
    blank();
    // The painter is held on the heap so the page callback can end it and begin it again on each
    // new image.
    auto painter = std::make_unique<QPainter>(&pages.back());
    PaintIntegrityReport(
        *painter, a4,
        [&] {
            // The painter must end before `blank()` pushes a new image. The push can reallocate
            // the vector and move the image that is being painted.
            painter->end();
            blank();
            painter->begin(&pages.back());
            return true;
        },
        osText, rows, printed);
    // Ends painting on the last page before the images are returned.
    painter->end();
    return pages;
}

void PrintIntegrityReport(const std::string& osText, const std::vector<SheetError>& rows,
                          QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Taken once, so every repaint the preview asks for (zoom, page setup) shows the same date and
    // time.
    const QDateTime printed = ClockQDateTime();
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName("frmIntegRpt");
    preview.setWindowTitle("Integrity Check Report");
    GuardedConnect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* p) {
        QPainter painter(p);
        // Page size comes from the printable area in device pixels, so the report's margins and
        // fonts scale with the printer's resolution.
        const QRect page = p->pageLayout().paintRectPixels(p->resolution());
        PaintIntegrityReport(
            painter, page.size(), [p] { return p->newPage(); }, osText, rows, printed);
    });
    RunModal(preview);
}

}  // namespace tv
