/*
 * Lays out a text report whose lines are already set in fixed character columns as recorded pages.
 * The page width in detail-font characters decides how the columns are grouped into page bands
 * (PageBands). A throw-away render of the headings gives how many lines fit under them, and that
 * count cuts the lines into pages (PagesOfLines). Each page of lines is then drawn once per band,
 * headings first, so band pages of the same lines follow one another. TextReportLinePages and
 * TextReportBands repeat the same band and page cuts so their numbers agree with what
 * TextReportPages draws.
 */
#include "output/report/text_report.h"

#include <algorithm>
#include <tuple>

#include "output/report/text_metrics.h"

namespace tv {

namespace {

constexpr double kPageMargin = 36;  // points: half an inch all round

// The columns of each page band: the first band from the first column,
// every other band the row-label columns followed by the next columns that
// fit in `chars` characters.
// The report's columns; lines without columns make one.
std::vector<TextReport::Span> SpansOf(const TextReport& print) {
    // With no spans the whole line is one column as wide as the longest of heading 4, heading 5
    // and every line, e.g. a 95-character line among 80-character headings gives {0, 95}.
    if (!print.spans.empty()) return print.spans;
    int widest = int(std::max(print.heading4.size(), print.heading5.size()));
    for (const TextReportLine& l : print.lines) widest = std::max(widest, int(l.text.size()));
    return {{0, widest}};
}

std::vector<std::vector<int>> PageBands(const TextReport& print, int chars) {
    const std::vector<TextReport::Span> spans = SpansOf(print);
    const int n = int(spans.size());
    // The leading row labels that fit in a third of the page are repeated,
    // so a band keeps most of its room for figures.
    int repeated = 0;
    // Label columns are counted only while their running width stays within a third of the page.
    // With label widths 10 and 20, 90 characters across repeats both (30 * 3 is not over 90),
    // while 80 across repeats only the first.
    for (int labels = 0; repeated < print.labelColumns && repeated < n; ++repeated) {
        labels += spans[std::size_t(repeated)].width;
        if (labels * 3 > chars) break;
    }
    std::vector<std::vector<int>> bands;
    int next = 0;
    while (next < n) {
        std::vector<int> band;
        int used = 0;
        // The first band starts at column 0 and needs no repeated labels.
        if (!bands.empty())
            for (int k = 0; k < repeated; ++k) {
                band.push_back(k);
                used += spans[std::size_t(k)].width;
            }
        const std::size_t fixed = band.size();
        // A band always takes at least one new column even when it alone is wider than the page,
        // so the loop always advances; such a band is the one TextReportCut reports.
        while (next < n &&
               (band.size() == fixed || used + spans[std::size_t(next)].width <= chars)) {
            used += spans[std::size_t(next)].width;
            band.push_back(next++);
        }
        bands.push_back(std::move(band));
    }
    if (bands.empty()) bands.push_back({});
    return bands;
}

QString BandText(const TextReport& print, const std::vector<int>& band, const QString& line) {
    const std::vector<TextReport::Span> spans = SpansOf(print);
    QString out;
    for (int k : band) {
        const TextReport::Span& s = spans[std::size_t(k)];
        // Each column gives exactly its span width: short lines are padded with blanks, so the
        // result's length is the band's total width.
        out += line.mid(s.start, s.width).leftJustified(s.width);
    }
    return out;
}

QSizeF PaperOf(const TextPageSetup& setup) {
    // The stored orientation is ignored: the sides are sorted, and `landscape` alone decides which
    // one is the width.
    const QSizeF p = setup.paper.isValid() ? setup.paper : QSizeF(kA4WidthPt, kA4HeightPt);
    return setup.landscape
               ? QSizeF(std::max(p.width(), p.height()), std::min(p.width(), p.height()))
               : QSizeF(std::min(p.width(), p.height()), std::max(p.width(), p.height()));
}

int CharsAcross(const TextPageSetup& setup) {
    const double usable = PaperOf(setup).width() - 2 * kPageMargin;
    // The average advance over 100 characters keeps the fraction of one character's width. The
    // 0.1-point floor keeps a zero width from dividing by zero, e.g. 540 usable points at 6 points
    // a character gives 90 characters.
    const double w = TextWidthPt(setup.fonts.detail, QString(100, QLatin1Char('X'))) / 100;
    return std::max(1, int(usable / std::max(0.1, w)));
}

// A heading's lines in its font, set smaller (down to 6 points) and then
// wrapped until every line fits `width`.
std::pair<FontSpec, QStringList> FitHeading(FontSpec font, const QString& text, double width) {
    // Shrinking stops at 6 points even if the text still does not fit; the wrap then breaks it
    // into lines.
    while (font.pointSize > 6 && TextWidthPt(font, text) > width)
        font.pointSize = std::max(6.0, font.pointSize - 0.5);
    return {font, WrapText(font, text, width)};
}

// The columns of one page band, and its width in characters and points.
struct BandWidth {
    // A reference into the caller's band list, so a BandWidth must not outlive that list.
    const std::vector<int>& columns;
    int chars = 0;
    double points = 0;
};

// One line of the report at `y` across the band.
void PrintLine(const TextReport& print, const TextPageSetup& setup, const BandWidth& band,
               const TextReportLine& l, PageCanvas& canvas, double y) {
    const double left = kPageMargin;
    const FontSpec& detail = setup.fonts.detail;
    const double lineH = TextHeightPt(detail) * 1.15;
    const int chars = band.chars;
    const double bandW = band.points;
    switch (l.kind) {
        case TextReportLine::Kind::Text: {
            // A detail line is sliced to the band's columns; a slice that is all blanks prints
            // nothing, but the caller still moves down a line.
            const QString t = BandText(print, band.columns, l.text);
            if (!t.trimmed().isEmpty()) canvas.print(QPointF(left, y), detail, t);
            break;
        }
        case TextReportLine::Kind::Label:
            // A label is not sliced by columns: it is free text cut to the band's width in
            // characters.
            canvas.print(QPointF(left, y), detail, l.text.left(chars));
            break;
        case TextReportLine::Kind::SingleRule:
        case TextReportLine::Kind::DoubleRule:
            if (setup.fonts.dotMatrix) {
                // A dot-matrix printer prints rules as characters.
                const QChar c = l.kind == TextReportLine::Kind::SingleRule ? QLatin1Char('-')
                                                                           : QLatin1Char('=');
                canvas.print(QPointF(left, y), detail, QString(chars, c));
                break;
            }
            // One rule across the middle of the line, or two rules 3 points apart for a double
            // rule, as long as the band is wide.
            for (double d : l.kind == TextReportLine::Kind::SingleRule
                                ? std::vector<double>{0}
                                : std::vector<double>{-1.5, 1.5})
                canvas.rule(QPointF(left, y + lineH / 2 + d),
                            QPointF(left + bandW, y + lineH / 2 + d), 0.5, 0xff000000);
            break;
        case TextReportLine::Kind::Blank:
            break;
    }
}

}  // namespace

int TextReportBands(const TextReport& print, const TextPageSetup& setup) {
    return int(PageBands(print, CharsAcross(setup)).size());
}

bool TextReportCut(const TextReport& print, const TextPageSetup& setup) {
    const int chars = CharsAcross(setup);
    for (const std::vector<int>& band : PageBands(print, chars))
        if (BandText(print, band, print.heading4).size() > chars) return true;
    return false;
}

namespace {

// The headings of page `pageNo` showing the columns of `band`; gives the
// top of its lines.
double PrintHeadings(const TextReport& print, const TextPageSetup& setup,
                     const std::vector<int>& band, PageCanvas& canvas, int pageNo) {
    const QSizeF paper = PaperOf(setup);
    const double left = kPageMargin, right = paper.width() - kPageMargin;
    const double width = right - left;
    const ReportFonts& f = setup.fonts;
    const FontSpec& detail = f.detail;
    const double charW = TextWidthPt(detail, QString(100, QLatin1Char('X'))) / 100;
    const double lineH = TextHeightPt(detail) * 1.15;
    double y = kPageMargin;
    const QString page = QStringLiteral("Page %1").arg(pageNo);
    // The date and the page number share the first line; heading 1 is drawn on that same line,
    // since y is not advanced between them.
    if (setup.printedAt.isValid())
        canvas.print(QPointF(left, y), f.dateTime,
                     setup.printedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    canvas.print(QPointF(right - TextWidthPt(f.dateTime, page), y), f.dateTime, page);
    // Heading 1 shares its line with the date and page number.
    const double room =
        width - 2 * (TextWidthPt(f.dateTime, QStringLiteral("00/00/0000 00:00")) + 6);
    for (const auto& [font, text, within] : {std::tuple{f.heading1, print.heading1, room},
                                             std::tuple{f.heading2, print.heading2, width},
                                             std::tuple{f.heading3, print.heading3, width}}) {
        if (text.trimmed().isEmpty()) continue;
        const auto [fitted, lines] = FitHeading(font, text, within);
        for (const QString& l : lines) {
            canvas.print(QPointF(left + (width - TextWidthPt(fitted, l)) / 2, y), fitted, l);
            y += TextHeightPt(fitted) + 2;
        }
    }
    y += 10;
    // With no column headings there is no box, and the lines start just under the titles.
    if (print.heading4.startsWith(QStringLiteral("XXXXX"))) return y;
    // The box is as wide as the band's characters, not the page.
    const double bandW = charW * BandText(print, band, print.heading4).size();
    canvas.rule(QPointF(left, y), QPointF(left + bandW, y), 0.5, 0xff000000);
    y += 3;
    for (const QString& h : {print.heading4, print.heading5}) {
        if (h.trimmed().isEmpty()) continue;
        const QString t = BandText(print, band, h);
        if (!t.trimmed().isEmpty()) canvas.print(QPointF(left, y), detail, t);
        y += lineH;
    }
    y += 2;
    canvas.rule(QPointF(left, y), QPointF(left + bandW, y), 0.5, 0xff000000);
    return y + 6;
}

// The lines of one page: [first, last) of the report's lines.
struct PageLines {
    std::size_t first = 0, last = 0;
};

// The report's lines cut into pages of at most `perPage` lines, each page
// break ending its page; at least one page, for the headings.
std::vector<PageLines> PagesOfLines(const TextReport& print, std::size_t perPage) {
    std::vector<PageLines> pages;
    PageLines page;
    std::size_t count = 0;
    for (std::size_t i = 0; i < print.lines.size(); ++i) {
        const bool pageBreak = print.lines[i].pageBreak;
        // A page ends before a page-break line or before the line that would exceed perPage. Break
        // lines are not counted, so with perPage 2 and lines A, B, break, D the pages are [0, 2)
        // and [2, 4), the break leading the second page.
        if (pageBreak || count == perPage) {
            if (count > 0) {
                page.last = i;
                pages.push_back(page);
                page.first = i;
                count = 0;
            }
        }
        if (!pageBreak) ++count;
    }
    // A report with no lines still gets one empty page so its headings print.
    if (count > 0 || pages.empty()) {
        page.last = print.lines.size();
        pages.push_back(page);
    }
    return pages;
}

// How many lines fit under the headings of a page.
std::size_t LinesPerPage(const TextReport& print, const TextPageSetup& setup,
                         const std::vector<int>& band) {
    // The headings are drawn on a page that is thrown away only to learn where the lines start.
    // Their height depends on neither the band nor the page number, so the first band's top holds
    // for every page.
    RecordingSink probe;
    probe.setPageSize(PaperOf(setup));
    const double top = PrintHeadings(print, setup, band, probe.newPage(), 1);
    const double bottom = PaperOf(setup).height() - kPageMargin;
    const double lineH = TextHeightPt(setup.fonts.detail) * 1.15;
    return std::max<std::size_t>(1, std::size_t((bottom - top) / lineH));
}

}  // namespace

std::vector<int> TextReportLinePages(const TextReport& print, const TextPageSetup& setup) {
    const auto bands = PageBands(print, CharsAcross(setup));
    const std::vector<PageLines> pages = PagesOfLines(print, LinesPerPage(print, setup, bands[0]));
    std::vector<int> at(print.lines.size(), 0);
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (std::size_t i = pages[p].first; i < pages[p].last; ++i)
            at[i] = int(p * bands.size()) + 1;
    // Breaks after the last line belong to the last page.
    for (std::size_t i = at.size(); i-- > 0;)
        if (at[i] == 0) at[i] = i + 1 < at.size() ? at[i + 1] : int(pages.size() * bands.size());
    return at;
}

std::vector<RecordedPage> TextReportPages(const TextReport& print, const TextPageSetup& setup) {
    const QSizeF paper = PaperOf(setup);
    const FontSpec detail = setup.fonts.detail;
    const double charW = TextWidthPt(detail, QString(100, QLatin1Char('X'))) / 100;
    const double lineH = TextHeightPt(detail) * 1.15;
    const auto bands = PageBands(print, CharsAcross(setup));

    RecordingSink sink;
    sink.setPageSize(paper);
    int pageNo = 0;
    // Page numbers run on across bands: with 2 bands, the first page of lines prints as pages 1
    // and 2.
    for (const PageLines& lines : PagesOfLines(print, LinesPerPage(print, setup, bands[0]))) {
        for (const std::vector<int>& band : bands) {
            PageCanvas& canvas = sink.newPage();
            double y = PrintHeadings(print, setup, band, canvas, ++pageNo);
            // The band's width comes from heading 4's band text, which is always the sum of its
            // column widths, even when heading 4 is empty.
            const int chars = int(BandText(print, band, print.heading4).size());
            const BandWidth width{band, chars, chars * charW};
            for (std::size_t i = lines.first; i < lines.last; ++i) {
                if (print.lines[i].pageBreak) continue;
                PrintLine(print, setup, width, print.lines[i], canvas, y);
                y += lineH;
            }
        }
    }
    sink.finish();
    return sink.takePages();
}

}  // namespace tv
