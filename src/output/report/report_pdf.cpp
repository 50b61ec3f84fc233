/*
 * Turns recorded pages into a PDF. The pages of a range are fetched from a PageSource on the
 * calling thread. They are then drawn with a QPdfWriter as one run or, for long reports, as
 * several contiguous slices drawn on separate threads into memory buffers and joined with
 * JoinPdfs. Each page gets a layout from its own recorded size. SaveReportPdf builds the whole PDF
 * in memory before handing it to WriteFileAtomically, so a failed draw leaves the file untouched.
 * Errors go to the optional problem string.
 */
#include "output/report/report_pdf.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "output/report/atomic_file.h"
#include "output/report/painter_canvas.h"
#include "output/report/pdf_files.h"
#include "output/report/text_metrics.h"

namespace tv {

namespace {

constexpr int kPdfResolution = 300;

// Sizes are in points, and landscape is read from width over height: a 792×612 page becomes a
// 612×792 page size in landscape. Zero margins map page coordinates onto the whole sheet.
QPageLayout LayoutFor(const RecordedPage& page) {
    const QSizeF size = page.size;
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    return QPageLayout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

// `problem` may be null, in which case the reason is dropped.
void SetProblem(QString* problem, const QString& text) {
    if (problem) *problem = text;
}

}  // namespace

std::vector<RecordedPage> AllPages(PageSource& source) {
    std::vector<RecordedPage> pages;
    // Counts from 1 until the source returns null, copying each page.
    for (int n = 1; const RecordedPage* page = source.page(n); ++n) pages.push_back(*page);
    return pages;
}

namespace {

// Pages drawn one after the other into one writer.  False with the reason
// in `problem` when the PDF could not be written.
bool DrawPdf(const std::vector<const RecordedPage*>& pages, QIODevice& device, const QString& title,
             QString* problem) {
    // `pages` must not be empty. The first layout is set before the painter begins and each later
    // one before newPage, so every page opens at its own size.
    QPdfWriter writer(&device);
    writer.setResolution(kPdfResolution);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tallyvane Payroll"));
    writer.setPageLayout(LayoutFor(*pages.front()));
    QPainter painter;
    if (!painter.begin(&writer)) {
        SetProblem(problem, QStringLiteral("The PDF could not be started."));
        return false;
    }
    for (std::size_t n = 0; n < pages.size(); ++n) {
        if (n > 0) {
            writer.setPageLayout(LayoutFor(*pages[n]));
            if (!writer.newPage()) {
                painter.end();
                SetProblem(problem, QStringLiteral("The PDF could not be written."));
                return false;
            }
        }
        ReplayPage(*pages[n], painter);
    }
    if (!painter.end()) {
        SetProblem(problem, QStringLiteral("The PDF could not be written."));
        return false;
    }
    return true;
}

// A long report is drawn in runs of pages, each run into a PDF of its own
// on a thread of its own, and the runs are then joined in order: drawing a
// page costs far more than copying it.  A short one is drawn as one run.
constexpr std::size_t kPagesPerRun = 250;

std::size_t RunCount(std::size_t pages) {
    // hardware_concurrency may report 0, hence the floor of 1. 1000 pages on 8 cores give 1000/250
    // = 4 runs, while 100 pages give 0, raised to 1. There are never more than 8 runs.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(pages / kPagesPerRun, 1, std::min<std::size_t>(cores, 8));
}

}  // namespace

bool WriteReportPdf(PageSource& source, QIODevice& device, const QString& title, QString* problem,
                    PageRange range) {
    const RecordedPage* first = source.page(range.first);
    // A range that starts below 1, ends before it starts, or whose first page is missing writes
    // nothing.
    if (range.first < 1 || range.last < range.first || !first) {
        SetProblem(problem, QStringLiteral("The report has no pages to write."));
        return false;
    }
    // Every page is laid out here first: a source is read by one thread.
    std::vector<const RecordedPage*> pages{first};
    for (int n = range.first + 1; n <= range.last; ++n) {
        const RecordedPage* page = source.page(n);
        // A range ending past the last page is not an error: collecting stops at the first missing
        // page.
        if (!page) break;
        pages.push_back(page);
    }
    const std::size_t runs = RunCount(pages.size());
    if (runs == 1) return DrawPdf(pages, device, title, problem);

    // The fonts are registered before any thread draws with them.
    ReportFontFamily();
    ShippedFamily(QString());
    std::vector<QByteArray> parts(runs);
    std::vector<QString> problems(runs);
    auto draw = [&](std::size_t run) {
        // The slices are contiguous and cover each page once: 1000 pages in 4 runs give 0–250,
        // 250–500, 500–750 and 750–1000.
        const std::size_t from = pages.size() * run / runs;
        const std::size_t to = pages.size() * (run + 1) / runs;
        const std::vector<const RecordedPage*> slice(
            pages.begin() + static_cast<std::ptrdiff_t>(from),
            pages.begin() + static_cast<std::ptrdiff_t>(to));
        QBuffer buffer(&parts[run]);
        buffer.open(QIODevice::WriteOnly);
        // A failed run without a message still gets one, so an empty entry in `problems` means the
        // run succeeded.
        if (!DrawPdf(slice, buffer, title, &problems[run]) && problems[run].isEmpty())
            problems[run] = QStringLiteral("The PDF could not be written.");
    };
    {
        // Run 0 draws on this thread, and the jthreads join when this block ends, so every buffer
        // is complete before it is read.
        std::vector<std::jthread> threads;
        for (std::size_t run = 1; run < runs; ++run) threads.emplace_back(draw, run);
        draw(0);
    }
    // The first failing run in page order supplies the reported problem.
    for (const QString& p : problems)
        if (!p.isEmpty()) {
            SetProblem(problem, p);
            return false;
        }
    std::string joined;
    try {
        std::vector<std::string_view> views;
        for (const QByteArray& part : parts)
            views.emplace_back(part.constData(), static_cast<std::size_t>(part.size()));
        // A join failure thrown as an exception is passed on as the problem text.
        joined = JoinPdfs(views);
    } catch (const std::exception& e) {
        SetProblem(problem, QString::fromStdString(e.what()));
        return false;
    }
    // A short write counts as a failure.
    if (device.write(joined.data(), static_cast<qint64>(joined.size())) !=
        static_cast<qint64>(joined.size())) {
        SetProblem(problem, QStringLiteral("The PDF could not be written."));
        return false;
    }
    return true;
}

bool SaveReportPdf(PageSource& source, const std::filesystem::path& file, const QString& title,
                   QString* problem, PageRange range) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!WriteReportPdf(source, buffer, title, problem, range)) return false;
    std::string why;
    if (!WriteFileAtomically(
            file,
            std::string_view(buffer.data().constData(), static_cast<std::size_t>(buffer.size())),
            &why)) {
        SetProblem(problem, QString::fromStdString(why));
        return false;
    }
    return true;
}

}  // namespace tv
