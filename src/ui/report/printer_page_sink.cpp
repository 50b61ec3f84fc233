#include "ui/report/printer_page_sink.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

namespace tv {

PrinterPageSink::PrinterPageSink(QPrinter& printer) : printer_(printer) {}

PrinterPageSink::~PrinterPageSink() {
    canvas_.reset();
    if (painter_.isActive()) painter_.end();
}

PageCanvas& PrinterPageSink::newPage() {
    const bool landscape = size_.width() > size_.height();
    const QSizeF portrait = landscape ? size_.transposed() : size_;
    const QPageLayout layout(
        QPageSize(portrait, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
        QPageLayout::Point);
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
