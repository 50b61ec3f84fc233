/*
 * Draws a document as a PDF through a QPainter on a QPdfWriter set to Letter, with no margins, at
 * 300 dots an inch. setPageSize is not overridden, so every page stays Letter. The painter begins
 * on the first newPage, and each later call starts a writer page. finish ends the painter, and
 * problem_ keeps the first failure that is recorded.
 */
#include "output/report/pdf_sink.h"

#include <QPageLayout>
#include <QPageSize>

namespace tv {

namespace {
// Fine enough for print, small enough that a page stays a few kilobytes.
constexpr int kPdfResolution = 300;
}  // namespace

PdfSink::PdfSink(QIODevice& device, const QString& title, const QString& creator)
    : writer_(&device) {
    writer_.setPageSize(QPageSize(QPageSize::Letter));
    writer_.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    writer_.setResolution(kPdfResolution);
    writer_.setTitle(title);
    writer_.setCreator(creator);
}

// Ends a painter left active when finish was never called.
PdfSink::~PdfSink() {
    if (painter_.isActive()) painter_.end();
}

PageCanvas& PdfSink::newPage() {
    if (pages_ == 0) {
        // A failed begin is only recorded, and the canvas is still made, so finish then returns
        // false.
        if (!painter_.begin(&writer_)) problem_ = QStringLiteral("The PDF could not be started.");
        canvas_ = std::make_unique<PainterCanvas>(painter_);
    } else {
        writer_.newPage();
    }
    ++pages_;
    return *canvas_;
}

bool PdfSink::finish() {
    if (pages_ == 0) {
        problem_ = QStringLiteral("The document has no pages.");
        return false;
    }
    // The canvas refers to the painter, so it goes before the painter ends.
    canvas_.reset();
    if (painter_.isActive() && !painter_.end())
        problem_ = QStringLiteral("The PDF could not be written.");
    return problem_.isEmpty();
}

}  // namespace tv
