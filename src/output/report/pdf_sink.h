#pragma once
// A PageSink that writes its document as a PDF (QPdfWriter) into a device:
// an open file or a memory buffer.  Needs a QGuiApplication.

#include <QIODevice>
#include <QPainter>
#include <QPdfWriter>
#include <memory>

#include "output/report/painter_canvas.h"

namespace tv {

class PdfSink : public PageSink {
public:
    // `device` must be open for writing and outlive the sink.
    PdfSink(QIODevice& device, const QString& title, const QString& creator);
    ~PdfSink() override;
    PageCanvas& newPage() override;
    bool finish() override;
    int pageCount() const override { return pages_; }
    QString problem() const override { return problem_; }

private:
    QPdfWriter writer_;
    QPainter painter_;
    std::unique_ptr<PainterCanvas> canvas_;
    int pages_ = 0;
    QString problem_;
};

}  // namespace tv
