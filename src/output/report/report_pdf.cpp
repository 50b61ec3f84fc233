#include "output/report/report_pdf.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "output/report/atomic_file.h"

namespace tv {

namespace {

constexpr int kPdfResolution = 300;

QPageLayout LayoutFor(const RecordedPage& page) {
    const QSizeF size = page.size;
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    return QPageLayout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

void SetProblem(QString* problem, const QString& text) {
    if (problem) *problem = text;
}

}  // namespace

std::vector<RecordedPage> AllPages(PageSource& source) {
    std::vector<RecordedPage> pages;
    for (int n = 1; const RecordedPage* page = source.page(n); ++n) pages.push_back(*page);
    return pages;
}

bool WriteReportPdf(PageSource& source, QIODevice& device, const QString& title, QString* problem,
                    PageRange range) {
    const RecordedPage* first = source.page(range.first);
    if (range.first < 1 || range.last < range.first || !first) {
        SetProblem(problem, QStringLiteral("The report has no pages to write."));
        return false;
    }
    QPdfWriter writer(&device);
    writer.setResolution(kPdfResolution);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tallyvane Payroll"));
    writer.setPageLayout(LayoutFor(*first));
    QPainter painter;
    if (!painter.begin(&writer)) {
        SetProblem(problem, QStringLiteral("The PDF could not be started."));
        return false;
    }
    for (int n = range.first; n <= range.last; ++n) {
        const RecordedPage* page = source.page(n);
        if (!page) break;
        if (n > range.first) {
            writer.setPageLayout(LayoutFor(*page));
            if (!writer.newPage()) {
                painter.end();
                SetProblem(problem, QStringLiteral("The PDF could not be written."));
                return false;
            }
        }
        ReplayPage(*page, painter);
    }
    if (!painter.end()) {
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
