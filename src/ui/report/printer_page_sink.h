#pragma once
// A PageSink that draws straight onto a QPrinter (or its PDF output):
// the job begins with the first page, every page takes its own orientation
// and a page the printer refuses ends the job with a problem() that says
// so.  Pages are printed at their own size, unless the printer was set to
// another paper (Letter, say): then that paper is kept and each page is
// drawn on it scaled down to fit, so nothing falls off the sheet.

#include <QPageSize>
#include <QPainter>
#include <memory>

#include "output/report/painter_canvas.h"

class QPrinter;

namespace tv {

class PrinterPageSink : public PageSink {
public:
    explicit PrinterPageSink(QPrinter& printer);
    ~PrinterPageSink() override;
    PageCanvas& newPage() override;
    void setPageSize(const QSizeF& size) override { size_ = size; }
    bool finish() override;
    int pageCount() const override { return pages_; }
    QString problem() const override { return problem_; }

private:
    QPrinter& printer_;
    QPainter painter_;
    std::unique_ptr<PainterCanvas> canvas_;
    QSizeF size_{kA4WidthPt, kA4HeightPt};
    QPageSize paper_;  // the paper the printer was set to before the job
    int pages_ = 0;
    QString problem_;
};

}  // namespace tv
