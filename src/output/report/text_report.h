#pragma once
// A text report: lines already laid out in fixed columns (detail lines,
// rules, sub-total labels) under five headings, as the report preview
// shows and prints it.  Heading 1 and 2 are the company and the report's
// title (also the name its fonts are kept under), heading 3 a third title
// line, headings 4 and 5 the two lines of column headings ("XXXXX" at the
// start of heading 4: none).
//
// The pages put every item inside margins of half an inch: at the top of
// each page the date and time and "Page n", then headings 1 to 3 centred,
// each set smaller (down to 6 points) and then wrapped when too wide; the
// boxed column headings and the lines follow in the detail font.  When the
// columns do not fit across the page they are printed in page bands: each
// band of a run of lines follows the first on a page of its own and
// repeats the row-label columns, so every column and its totals are
// printed.  Only a single column wider than the whole page is cut
// (TextReportCut says so beforehand).  A page-break line ends its page
// there (it prints nothing, and a page that has no lines yet is not ended
// again, so no page is left empty).

#include <QDateTime>
#include <QSizeF>
#include <QString>
#include <vector>

#include "output/report/recorded_pages.h"
#include "output/report/report_fonts.h"

namespace tv {

struct TextReportLine {
    // Text lines hold the columns; a Label line (a sub-total's or the grand
    // total's name) is free text over the row-label columns.
    enum class Kind { Text, Label, SingleRule, DoubleRule, Blank };
    Kind kind = Kind::Text;
    QString text;
    // A page-break line: the lines after it start a new page; it prints
    // nothing itself (and shows as a blank line on screen).
    bool pageBreak = false;
    static TextReportLine PageBreak() { return {Kind::Blank, {}, true}; }
};

struct TextReport {
    QString heading1, heading2, heading3, heading4, heading5;
    std::vector<TextReportLine> lines;
    // Where each column sits in a line: its first character and its width
    // with the blank after it.  None: the lines are one column.
    struct Span {
        int start = 0, width = 0;
    };
    std::vector<Span> spans;
    // The leading columns that name a row, repeated on every page band.
    int labelColumns = 0;
};

struct TextPageSetup {
    ReportFonts fonts = DefaultReportFonts();
    bool landscape = false;
    QDateTime printedAt;                    // top left of each page; none when invalid
    QSizeF paper{kA4WidthPt, kA4HeightPt};  // portrait
};

std::vector<RecordedPage> TextReportPages(const TextReport& report, const TextPageSetup& setup);
// For each line, the number (from 1) of the first page it prints on; a
// page break counts to the page it starts.
std::vector<int> TextReportLinePages(const TextReport& report, const TextPageSetup& setup);
// The number of page bands the columns need across the page.
int TextReportBands(const TextReport& report, const TextPageSetup& setup);
// True when some column is wider than the whole page, so part of it would
// be cut.
bool TextReportCut(const TextReport& report, const TextPageSetup& setup);

}  // namespace tv
