#pragma once
// What the print preview decides, without widgets: the page shown, the
// zoom steps (40, 60, 75 and 100 per cent), the status texts, and the
// printing of a page range onto any sink.  The preview form shows the
// page through it and asks it what its buttons may do.

#include <QString>

#include "output/report/page_source.h"
#include "output/report/report_pdf.h"

namespace tv {

class ReportPreview {
public:
    explicit ReportPreview(PageSource& source) : source_(source) {}

    PageSource& source() { return source_; }
    int page() const { return page_; }
    // The number of pages; lays out the whole report the first time.
    int pageCount() { return source_.pageCount(); }
    const RecordedPage* shownPage() { return source_.page(page_); }

    void firstPage() { page_ = 1; }
    void previousPage() { page_ = page_ > 1 ? page_ - 1 : 1; }
    void nextPage();
    void lastPage();

    int zoom() const { return zoom_; }
    bool canZoomIn() const { return zoom_ < 100; }
    bool canZoomOut() const { return zoom_ > 40; }
    void zoomIn();
    void zoomOut();

    QString zoomText() const { return QStringLiteral("Zoom: %1%").arg(zoom_); }
    QString pageText() { return QStringLiteral("Page %1 of %2").arg(page_).arg(pageCount()); }

private:
    PageSource& source_;
    int page_ = 1;
    int zoom_ = 100;
};

// Sends the pages of `range` (kept within the report) to the sink, one
// newPage each, and finishes it.  The first failure of the sink stops the
// job: false with one message in `problem`.
bool PrintPages(PageSource& source, PageSink& sink, PageRange range, QString* problem);

}  // namespace tv
