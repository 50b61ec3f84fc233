#pragma once
// The banded report: a report defined as bands (title, page header and
// footer, column headers, nested groups with headers and footers, detail
// and sub-detail, summary) over typed rows, laid out into the display
// list one page at a time, when a page is first asked for.  Page 1 of a
// long report is ready long before the last.
//
// Rows are built by pure row builders elsewhere; a cell is text, money,
// a whole number, a date or a flag.  Sums and counts run per group level
// in exact money (never floating point) and are shown in the footers of
// their level; the summary shows those of the whole report.  Numbers are
// shown through format masks (format_mask.h), independent of the locale.
// The clock and the company name come in with the report, never from the
// machine.
//
// Bands are placed top to bottom; a band that does not fit in what is
// left above the page footer starts a new page (under the page header and
// column headers).  A band marked keep-with-next moves to the next page
// with the band that follows it.  A stretching field wraps its text to its
// width and makes its band as tall as the lines need.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "output/report/page_source.h"
#include "platform/values/date.h"
#include "platform/values/money.h"

namespace tv {

using Cell = std::variant<std::monostate, QString, Money, std::int64_t, Date, bool>;
using Row = std::vector<Cell>;

// A cell as shown: money "#,##0.00" and whole numbers plainly unless a
// mask is given, dates "dd/mm/yyyy", flags "Yes" or "No".
QString CellText(const Cell& cell, const QString& mask = {});

enum class FieldSource {
    Column,       // the row's cell `column`
    Literal,      // `text`
    Sum,          // the sum of cell `column` over the band's scope
    Count,        // the number of detail rows in the band's scope
    PageNumber,   // "Page " and the number
    PrintedAt,    // the injected clock, "dd/mm/yyyy hh:mm"
    CompanyName,  // the injected company name
};

struct BandField {
    FieldSource source = FieldSource::Column;
    int column = 0;
    QString text;
    double x = 0, y = 0;  // points from the band's top-left at the left margin
    double width = 72;
    TextAlign align = TextAlign::Left;
    FontSpec font;
    QString mask;
    bool stretch = false;
};

// A field at x with the given width (points from the band's left), in the
// report font of `pointSize`; a literal field shows `text`.
BandField PlacedField(FieldSource source, int column, double x, double width, TextAlign align,
                      const QString& text, double pointSize);

// A literal text placed as PlacedField places it, bold when asked.
BandField PlacedLabel(const QString& text, double x, double width,
                      TextAlign align = TextAlign::Left, bool bold = false, double pointSize = 8);
// A value of the row placed as PlacedField places it, shown through `mask`
// (empty: as it is).
BandField PlacedValue(FieldSource source, int column, double x, double width,
                      TextAlign align = TextAlign::Left, const char* mask = "",
                      double pointSize = 8);

// Whether the row's cell in `column` is a flag that is set.
bool RowFlag(const Row& row, int column);

struct BandRule {
    double x1 = 0, x2 = 0, y = 0;  // points within the band
    double width = 0.5;
};

struct Band {
    double height = 0;  // points; stretching fields may make it taller
    std::vector<BandField> fields;
    std::vector<BandRule> rules;
    std::optional<QRgb> shade;
    bool keepWithNext = false;
    // The band starts a new page unless it would be the page's first.
    bool newPageBefore = false;
    // When set, the band prints only where it holds for the band's row (a
    // group footer's row is the group's last).
    std::function<bool(const Row&)> printWhen;
    bool present() const { return height > 0 || !fields.empty(); }
    bool printsFor(const Row* row) const {
        return present() && (!printWhen || (row && printWhen(*row)));
    }
};

// One level of grouping: rows with the same text in `keyColumn` form a
// group (rows come sorted by the builder).
struct GroupLevel {
    int keyColumn = 0;
    Band header, footer;
};

struct BandedReportDef {
    bool landscape = false;
    bool a4 = true;  // A4 (595 x 842 points); false for US letter
    double topMargin = 36, bottomMargin = 36, leftMargin = 36, rightMargin = 36;  // points
    Band title;                      // first page only, above the page header
    Band pageHeader;                 // every page
    Band columnHeader;               // every page, below the page header
    std::vector<GroupLevel> groups;  // outermost first
    Band detail;
    Band subDetail;
    std::function<std::vector<Row>(const Row&)> subRows;  // rows of the sub-detail
    Band pageFooter;                                      // every page, at the bottom
    Band summary;                                         // after the last row
};

// The width between the side margins of the report's paper, the way round
// it is laid out.
double PrintableWidth(const BandedReportDef& def);

// A column of a tabular report: its title, bold, in the column header and
// the row's value in the detail band, both right-aligned when the column
// has a mask (an amount) and left-aligned otherwise.
struct ReportColumn {
    const char* title;
    int column;
    double x, width;
    const char* mask;
};
void AddReportColumns(BandedReportDef& def, std::span<const ReportColumn> columns,
                      double pointSize = 8);

struct ReportContext {
    QString companyName;
    QDateTime printedAt;
};

class BandedReport : public PageSource {
public:
    // `rows` must outlive the report.
    BandedReport(BandedReportDef def, const std::vector<Row>& rows, ReportContext context);
    const RecordedPage* page(int n) override;
    int pageCount() override;

private:
    struct Instance {
        const Band* band = nullptr;
        // The lines of every field in field order, end to end in `chars`:
        // each line names its field and where it ends (it starts where the
        // one before it ends).  A band of a long report is made millions
        // of times, and a string of its own for each line costs more than
        // the layout.
        struct Line {
            std::uint32_t field, end;
        };
        QString chars;
        std::vector<Line> lines;
        double height = 0;
    };
    struct Scope {
        std::vector<std::optional<Cell>> sums;
        std::int64_t count = 0;
    };
    bool fill();  // queues the next instances; false at the end
    Instance make(const Band& band, const Row* row, const Scope* scope);
    void add(Scope& scope, const Row& row);
    bool layoutPage();  // lays out one more page; false when none is left
    double placeBand(RecordedPage& page, const Instance& inst, double y, int pageNo);
    void placeFooter(RecordedPage& page, int pageNo);

    BandedReportDef def_;
    const std::vector<Row>& rows_;
    ReportContext context_;
    std::deque<RecordedPage> pages_;  // a page stays where it was laid out
    std::deque<Instance> queue_;
    std::size_t next_ = 0;
    std::size_t opsPerPage_ = 0;  // items of the fullest page so far
    qsizetype charsPerPage_ = 0;  // characters of the wordiest page so far
    std::vector<QString> openKeys_;
    std::vector<Scope> scopes_;  // [0] the report, [k] group level k
    bool started_ = false, ended_ = false, done_ = false;
};

}  // namespace tv
