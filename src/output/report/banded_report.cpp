/*
 * Turns typed rows into laid-out pages on demand. fill() takes one row per call, finds group
 * breaks, updates running sums and queues band instances whose text make() renders at once;
 * layoutPage() drains that queue onto one page until the space above the page footer runs out;
 * page() and pageCount() lay out only as far as asked. The queue, open group keys, scopes and row
 * cursor persist between calls, so pages are laid out strictly in order.
 */
#include "output/report/banded_report.h"

#include <algorithm>

#include "output/report/format_mask.h"
#include "output/report/text_metrics.h"

namespace tv {

BandField PlacedField(FieldSource source, int column, double x, double width, TextAlign align,
                      const QString& text, double pointSize) {
    BandField f;
    f.source = source;
    f.column = column;
    f.x = x;
    f.width = width;
    f.align = align;
    f.text = text;
    f.font.pointSize = pointSize;
    return f;
}

BandField PlacedLabel(const QString& text, double x, double width, TextAlign align, bool bold,
                      double pointSize) {
    BandField f = PlacedField(FieldSource::Literal, 0, x, width, align, text, pointSize);
    f.font.bold = bold;
    return f;
}

BandField PlacedValue(FieldSource source, int column, double x, double width, TextAlign align,
                      const char* mask, double pointSize) {
    BandField f = PlacedField(source, column, x, width, align, {}, pointSize);
    f.mask = QString::fromUtf8(mask);
    return f;
}

// In landscape the portrait height becomes the width: with A4 at 595 by 842 points and 36-point
// margins, 523 points upright, 770 landscape.
double PrintableWidth(const BandedReportDef& def) {
    const QSizeF portrait =
        def.a4 ? QSizeF(kA4WidthPt, kA4HeightPt) : QSizeF(kLetterWidthPt, kLetterHeightPt);
    const double paper = def.landscape ? portrait.height() : portrait.width();
    return paper - def.leftMargin - def.rightMargin;
}

// The mask must be a C string, possibly empty, since it is dereferenced to choose the alignment.
// Header labels stretch, so a long title wraps rather than running into the next column.
void AddReportColumns(BandedReportDef& def, std::span<const ReportColumn> columns,
                      double pointSize) {
    for (const ReportColumn& c : columns) {
        const TextAlign align = *c.mask ? TextAlign::Right : TextAlign::Left;
        BandField h = PlacedLabel(QString::fromUtf8(c.title), c.x, c.width, align, true, pointSize);
        h.stretch = true;
        def.columnHeader.fields.push_back(h);
        def.detail.fields.push_back(
            PlacedValue(FieldSource::Column, c.column, c.x, c.width, align, c.mask, pointSize));
    }
}

// The column is not range-checked, so it must exist in the row; a non-bool cell reads as unset.
bool RowFlag(const Row& row, int column) {
    const auto* flag = std::get_if<bool>(&row[static_cast<std::size_t>(column)]);
    return flag && *flag;
}

// Money without a mask shows two decimals with grouping, so 1234.5 becomes 1,234.50; an empty cell
// gives empty text.
QString CellText(const Cell& cell, const QString& mask) {
    if (const auto* text = std::get_if<QString>(&cell)) return *text;
    if (const auto* money = std::get_if<Money>(&cell))
        return FormatMask(mask.isEmpty() ? QStringLiteral("#,##0.00") : mask, *money);
    if (const auto* number = std::get_if<std::int64_t>(&cell)) return FormatMask(mask, *number);
    if (const auto* date = std::get_if<Date>(&cell)) return QString::fromStdString(date->toDmy());
    if (const auto* flag = std::get_if<bool>(&cell))
        return *flag ? QStringLiteral("Yes") : QStringLiteral("No");
    return {};
}

namespace {

// Keys compare as displayed text; a key column beyond the row gives an empty key, putting all such
// rows in one group at that level.
QString KeyOf(const Row& row, int column) {
    return column >= 0 && column < static_cast<int>(row.size())
               ? CellText(row[static_cast<std::size_t>(column)])
               : QString();
}

double LineHeight(const FontSpec& font) {
    return TextHeightPt(font);
}

}  // namespace

// Slot 0 totals the whole report and slot k+1 totals group level k, counted from the outermost.
BandedReport::BandedReport(BandedReportDef def, const std::vector<Row>& rows, ReportContext context)
    : def_(std::move(def)), rows_(rows), context_(std::move(context)) {
    scopes_.resize(def_.groups.size() + 1);
}

// Only money and whole-number cells are summed; other slots stay empty and later show a zero sum.
// A column must hold the same numeric kind in every row, since std::get throws when the running
// sum holds the other kind.
void BandedReport::add(Scope& scope, const Row& row) {
    ++scope.count;
    if (scope.sums.size() < row.size()) scope.sums.resize(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        std::optional<Cell>& sum = scope.sums[i];
        if (const auto* money = std::get_if<Money>(&row[i])) {
            sum = Cell(sum ? std::get<Money>(*sum) + *money : *money);
        } else if (const auto* number = std::get_if<std::int64_t>(&row[i])) {
            sum = Cell(sum ? std::get<std::int64_t>(*sum) + *number : *number);
        }
    }
}

// Text is rendered now, not when placed, so a footer made before its scope is reset keeps the
// group's totals. A Sum field with no sum for its column shows zero money through its mask.
BandedReport::Instance BandedReport::make(const Band& band, const Row* row, const Scope* scope) {
    Instance inst;
    inst.band = &band;
    inst.height = band.height;
    inst.lines.reserve(band.fields.size());
    inst.chars.reserve(static_cast<qsizetype>(band.fields.size()) * 12);
    for (const BandField& f : band.fields) {
        QString text;
        switch (f.source) {
            case FieldSource::Column:
                if (row && f.column >= 0 && f.column < static_cast<int>(row->size()))
                    text = CellText((*row)[static_cast<std::size_t>(f.column)], f.mask);
                break;
            case FieldSource::Literal:
                text = f.text;
                break;
            case FieldSource::Sum:
                if (scope && f.column >= 0 && f.column < static_cast<int>(scope->sums.size()) &&
                    scope->sums[static_cast<std::size_t>(f.column)])
                    text = CellText(*scope->sums[static_cast<std::size_t>(f.column)], f.mask);
                else
                    text =
                        FormatMask(f.mask.isEmpty() ? QStringLiteral("#,##0.00") : f.mask, Money());
                break;
            case FieldSource::Count:
                text = FormatMask(f.mask, scope ? scope->count : std::int64_t{0});
                break;
            case FieldSource::PageNumber:
                break;  // known when the band is placed
            case FieldSource::PrintedAt:
                text = context_.printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
                break;
            case FieldSource::CompanyName:
                text = context_.companyName;
                break;
        }
        const auto field = static_cast<std::uint32_t>(&f - band.fields.data());
        // A stretching field gets one line entry per wrapped line and may raise the band: at y 2
        // with three lines of a 10-point line height it needs 32 points, so a 14-point band
        // becomes 32.
        if (f.stretch) {
            const QStringList lines = WrapText(f.font, text, f.width);
            inst.height =
                std::max(inst.height, f.y + static_cast<double>(lines.size()) * LineHeight(f.font));
            for (const QString& line : lines) {
                inst.chars += line;
                inst.lines.push_back({field, static_cast<std::uint32_t>(inst.chars.size())});
            }
        } else {
            inst.chars += text;
            inst.lines.push_back({field, static_cast<std::uint32_t>(inst.chars.size())});
        }
    }
    return inst;
}

// Each call handles one row and returns true even if nothing was queued; after the last row one
// call closes every open group and queues the summary, and later calls return false.
bool BandedReport::fill() {
    if (done_) return false;
    const std::size_t levels = def_.groups.size();
    if (next_ < rows_.size()) {
        const Row& row = rows_[next_];
        // `changed` becomes the outermost level whose key differs or is not open yet; every level
        // inside it closes and reopens too. Grouping by department then employee, going from (A,
        // 1) to (A, 2) gives 1: the employee footer closes and a new employee header opens.
        std::size_t changed = levels;
        for (std::size_t k = 0; k < levels; ++k) {
            if (k >= openKeys_.size() || openKeys_[k] != KeyOf(row, def_.groups[k].keyColumn)) {
                changed = k;
                break;
            }
        }
        if (changed < levels) {
            // Footers belong to the group just ended, so they take the previous row and are made
            // innermost first, before their scopes are cleared.
            const Row* last = next_ > 0 ? &rows_[next_ - 1] : nullptr;
            for (std::size_t k = openKeys_.size(); k-- > changed;)
                if (def_.groups[k].footer.printsFor(last))
                    queue_.push_back(make(def_.groups[k].footer, last, &scopes_[k + 1]));
            openKeys_.resize(changed);
            for (std::size_t k = changed; k < levels; ++k) {
                openKeys_.push_back(KeyOf(row, def_.groups[k].keyColumn));
                // The scope is cleared before the header is made, so a group header's Sum and
                // Count fields show zero.
                scopes_[k + 1] = Scope{};
                if (def_.groups[k].header.printsFor(&row))
                    queue_.push_back(make(def_.groups[k].header, &row, &scopes_[k + 1]));
            }
        }
        for (Scope& scope : scopes_) add(scope, row);
        // Detail sees the innermost scope; sub-detail rows get none and are neither summed nor
        // counted.
        if (def_.detail.printsFor(&row)) queue_.push_back(make(def_.detail, &row, &scopes_.back()));
        if (def_.subRows && def_.subDetail.present())
            for (const Row& sub : def_.subRows(row))
                queue_.push_back(make(def_.subDetail, &sub, nullptr));
        ++next_;
        return true;
    }
    if (!ended_) {
        ended_ = true;
        // With no rows `last` is null, so footers and bands with a print condition are skipped;
        // the summary still appears.
        const Row* last = rows_.empty() ? nullptr : &rows_.back();
        for (std::size_t k = openKeys_.size(); k-- > 0;)
            if (def_.groups[k].footer.printsFor(last))
                queue_.push_back(make(def_.groups[k].footer, last, &scopes_[k + 1]));
        openKeys_.clear();
        if (def_.summary.present()) queue_.push_back(make(def_.summary, nullptr, &scopes_[0]));
        return true;
    }
    done_ = true;
    return false;
}

// Lines lie end to end in field order, so one pass over the fields consumes the lines whose field
// index matches, carrying `start` across fields. Each line moves lineY down one line height; the
// returned y adds the band's height, not the lines' extent.
double BandedReport::placeBand(RecordedPage& page, const Instance& inst, double y, int pageNo) {
    const Band& band = *inst.band;
    const double left = def_.leftMargin;
    const double width = page.size.width() - def_.leftMargin - def_.rightMargin;
    if (band.shade) {
        ShapeStyle shade;
        shade.penWidth = 0;
        shade.fill = band.shade;
        page.ops.addShape(QRectF(left, y, width, inst.height), shade);
    }
    const QStringView chars(inst.chars);
    std::size_t next = 0;  // the next line of inst.lines
    std::uint32_t start = 0;
    for (std::size_t i = 0; i < band.fields.size(); ++i) {
        const BandField& f = band.fields[i];
        double lineY = y + f.y;
        auto place = [&](QStringView line) {
            if (!line.isEmpty()) {
                double x = left + f.x;
                if (f.align != TextAlign::Left) {
                    const double w = TextWidthPt(f.font, line);
                    // A 30-point text in a 72-point field moves 42 points right when
                    // right-aligned, 21 when centred.
                    x += f.align == TextAlign::Right ? f.width - w : (f.width - w) / 2;
                }
                page.ops.addPrint(QPointF(x, lineY), f.font, line);
            }
            lineY += LineHeight(f.font);
        };
        const bool pageNumber = f.source == FieldSource::PageNumber;
        // The page number is known only here, so it is placed directly and the empty line stored
        // for the field is skipped.
        if (pageNumber) place(QStringLiteral("Page %1").arg(pageNo));
        for (; next < inst.lines.size() && inst.lines[next].field == i; ++next) {
            const std::uint32_t end = inst.lines[next].end;
            if (!pageNumber) place(chars.mid(start, end - start));
            start = end;
        }
    }
    for (const BandRule& r : band.rules) {
        page.ops.addRule(QPointF(left + r.x1, y + r.y), QPointF(left + r.x2, y + r.y), r.width,
                         0xff000000);
    }
    return y + inst.height;
}

void BandedReport::placeFooter(RecordedPage& page, int pageNo) {
    if (!def_.pageFooter.present()) return;
    const Instance inst = make(def_.pageFooter, nullptr, nullptr);
    placeBand(page, inst, page.size.height() - def_.bottomMargin - inst.height, pageNo);
}

bool BandedReport::layoutPage() {
    RecordedPage page;
    // Pages of one report hold about as many items each: room for as many
    // as the fullest page so far spares the list its regrowth (an item is
    // large, and a long report holds millions).
    page.ops.reserve(opsPerPage_);
    page.ops.reserveText(charsPerPage_);
    const QSizeF portrait =
        def_.a4 ? QSizeF(kA4WidthPt, kA4HeightPt) : QSizeF(kLetterWidthPt, kLetterHeightPt);
    page.size = def_.landscape ? portrait.transposed() : portrait;
    const int pageNo = static_cast<int>(pages_.size()) + 1;
    // Once the rows are exhausted no further page exists, but page 1 is always produced, so an
    // empty report still has one page with its title and headers.
    if (queue_.empty() && !fill() && pageNo > 1) return false;
    double y = def_.topMargin;
    if (pageNo == 1 && def_.title.present())
        y = placeBand(page, make(def_.title, nullptr, nullptr), y, pageNo);
    if (def_.pageHeader.present())
        y = placeBand(page, make(def_.pageHeader, nullptr, nullptr), y, pageNo);
    if (def_.columnHeader.present())
        y = placeBand(page, make(def_.columnHeader, nullptr, nullptr), y, pageNo);
    // The footer is made once just to measure it, so the body stops that far above the bottom
    // margin.
    const double footer =
        def_.pageFooter.present() ? make(def_.pageFooter, nullptr, nullptr).height : 0;
    const double limit = page.size.height() - def_.bottomMargin - footer;
    bool placed = false;
    while (true) {
        // A step of fill() may queue nothing (the end of a report with no
        // footers or summary): ask again until a band comes or none is left.
        while (queue_.empty() && fill()) {
        }
        if (queue_.empty()) break;
        if (placed && queue_.front().band->newPageBefore) break;
        double need = queue_.front().height;
        // Fills until a second instance is queued and counts its height too, so both move to the
        // next page together; only one following band is considered.
        if (queue_.front().band->keepWithNext) {
            while (queue_.size() < 2 && fill()) {
            }
            if (queue_.size() >= 2) need += queue_[1].height;
        }
        // A band taller than the whole page still goes on a page of its own.
        if (placed && y + need > limit) break;
        y = placeBand(page, queue_.front(), y, pageNo);
        queue_.pop_front();
        placed = true;
    }
    // A later page that received no band is discarded rather than kept blank.
    if (!placed && pageNo > 1) return false;
    placeFooter(page, pageNo);
    opsPerPage_ = std::max(opsPerPage_, page.ops.size());
    charsPerPage_ = std::max(charsPerPage_, page.ops.textSize());
    pages_.push_back(std::move(page));
    return true;
}

// pages_ is a deque, so a pointer to an earlier page stays valid while later pages are appended;
// below 1 or past the last page the result is null.
const RecordedPage* BandedReport::page(int n) {
    if (n < 1) return nullptr;
    while (static_cast<int>(pages_.size()) < n)
        if (!layoutPage()) return nullptr;
    return &pages_[static_cast<std::size_t>(n - 1)];
}

int BandedReport::pageCount() {
    while (layoutPage()) {
    }
    return static_cast<int>(pages_.size());
}

}  // namespace tv
