/*
 * Turns each page the report engine asks for into a printed page on a QPrinter. newPage lays the
 * page out from the size given by setPageSize, starts the painter on the first call and asks for a
 * new sheet on later ones, keeping the first failure in problem_. finish ends the painter and
 * succeeds only when a page was made and no problem was kept.
 */
#include "ui/report/printer_page_sink.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <algorithm>

namespace tv {

PrinterPageSink::PrinterPageSink(QPrinter& printer)
    : printer_(printer), paper_(printer.pageLayout().pageSize()) {}

// The canvas was made on the painter, so it goes before the painter is ended.
PrinterPageSink::~PrinterPageSink() {
    canvas_.reset();
    if (painter_.isActive()) painter_.end();
}

PageCanvas& PrinterPageSink::newPage() {
    const bool landscape = size_.width() > size_.height();
    const QSizeF portrait = landscape ? size_.transposed() : size_;
    // FuzzyMatch lets a size close to a standard paper take that paper's id, so a page of a known
    // size compares equal to the printer's paper below.
    const QPageSize own(portrait, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    // The paper the user chose wins when it is a known paper other than the
    // page's own.
    const bool otherPaper =
        paper_.isValid() && paper_.id() != QPageSize::Custom && paper_.id() != own.id();
    const QPageLayout layout(otherPaper ? paper_ : own,
                             landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    // Only the first page begins the painter; later pages must go through newPage on the printer,
    // or the job would restart.
    if (pages_ == 0) {
        printer_.setFullPage(true);
        printer_.setPageLayout(layout);
        if (!painter_.begin(&printer_))
            problem_ = QStringLiteral("The printer could not start the job.");
        canvas_ = std::make_unique<PainterCanvas>(painter_);
    } else {
        printer_.setPageLayout(layout);
        if (problem_.isEmpty() && !printer_.newPage())
            problem_ = QStringLiteral("The printer could not start page %1.").arg(pages_ + 1);
    }
    painter_.resetTransform();
    if (otherPaper && painter_.isActive()) {
        const QSizeF sheet = layout.fullRect(QPageLayout::Point).size();
        // Only ever shrinks: an A4 page (595 x 842 pt) on Letter paper (612 x 792 pt) scales by
        // 792 / 842, about 0.94.
        const double scale =
            std::min({1.0, sheet.width() / size_.width(), sheet.height() / size_.height()});
        painter_.scale(scale, scale);
    }
    ++pages_;
    return *canvas_;
}

bool PrinterPageSink::finish() {
    canvas_.reset();
    if (painter_.isActive() && !painter_.end() && problem_.isEmpty())
        problem_ = QStringLiteral("The printer could not finish the job.");
    return pages_ > 0 && problem_.isEmpty();
}

}  // namespace tv
