/*
 * Navigation and zoom stepping for the print preview, and PrintPages, which replays each recorded
 * page of a range onto a sink. The sink's problem is checked after every step, and any exception
 * becomes one message.
 */
#include "output/report/report_preview.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace tv {

namespace {
// Kept in ascending order. zoomIn scans forward for the first larger step and zoomOut scans
// backward for the first smaller one, so a zoom lying between steps moves to its neighbour.
constexpr std::array<int, 4> kZooms = {40, 60, 75, 100};
}

void ReportPreview::nextPage() {
    // Moves only when the source yields the following page, so the last page is not passed.
    if (source_.page(page_ + 1)) ++page_;
}

void ReportPreview::lastPage() {
    // An empty report (0 pages) still leaves page 1 shown.
    page_ = std::max(1, pageCount());
}

void ReportPreview::zoomIn() {
    for (int z : kZooms)
        if (z > zoom_) {
            zoom_ = z;
            return;
        }
}

void ReportPreview::zoomOut() {
    for (auto it = kZooms.rbegin(); it != kZooms.rend(); ++it)
        if (*it < zoom_) {
            zoom_ = *it;
            return;
        }
}

bool PrintPages(PageSource& source, PageSink& sink, PageRange range, QString* problem) {
    auto failed = [&](const QString& why) {
        if (problem)
            *problem = why.isEmpty() ? QStringLiteral("The report could not be printed.") : why;
        return false;
    };
    if (range.first < 1) range.first = 1;
    // A range ending past the report is accepted; the loop below stops at the first page the
    // source lacks.
    if (!source.page(range.first) || range.last < range.first)
        return failed(QStringLiteral("The report has no pages in that range."));
    try {
        for (int n = range.first; n <= range.last; ++n) {
            const RecordedPage* page = source.page(n);
            if (!page) break;
            sink.setPageSize(page->size);
            PageCanvas& canvas = sink.newPage();
            if (!sink.problem().isEmpty()) return failed(sink.problem());
            ReplayOnCanvas(*page, canvas);
            if (!sink.problem().isEmpty()) return failed(sink.problem());
        }
        if (!sink.finish()) return failed(sink.problem());
    } catch (const std::exception& e) {
        return failed(QString::fromUtf8(e.what()));
    }
    return true;
}

}  // namespace tv
