/*
 * Lays a report out on a grid of device dots and draws it. Margin, unit, paper and offset settings
 * are turned into dot margins by convertMargins. Every drawing call works from the current
 * position in dots, which pt() converts to points for the current page's canvas. A canvas exists
 * only while the page is within the print range, so pages outside it are laid out but drawn
 * nowhere. Calls go startDoc, then drawing and newPage, then endDoc. Each sink call runs through
 * guard, whose first failure aborts the job and keeps one message. Tables keep a row's top, text
 * top and bottom: cells grow the bottom, and nextTableRow closes the row.
 */
#include "output/report/report_writer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "output/report/text_metrics.h"
#include "platform/prompts.h"

namespace tv {

namespace {

// std::lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double v) {
    return static_cast<int>(std::lround(v));
}

}  // namespace

ReportWriter::ReportWriter(Prompter& prompter) : prompter_(prompter) {}

void ReportWriter::setLandscape(bool landscape) {
    // Swapping orientation swaps page width and height, so right_ and bottom_ must be recomputed.
    landscape_ = landscape;
    if (!inProgress_) return;
    convertMargins();
    goToPageTop();
    setPagePosition();
}

void ReportWriter::setPrintableOffset(double leftInches, double topInches) {
    // Negative strips are taken as none.
    offsetInchX_ = std::max(0.0, leftInches);
    offsetInchY_ = std::max(0.0, topInches);
    convertMargins();
}

void ReportWriter::setUnits(Units units) {
    units_ = units;
    convertMargins();
}

void ReportWriter::setMargins(double top, double bottom, double left, double right) {
    mTop_ = top;
    mBottom_ = bottom;
    mLeft_ = left;
    mRight_ = right;
    convertMargins();
}

void ReportWriter::setPrintRange(int first, int last) {
    // The range is kept non-empty: (0, -5) becomes pages 1 to 1.
    printFirst_ = std::max(1, first);
    printLast_ = std::max(printFirst_, last);
}

double ReportWriter::scaleX() const {
    // Dots per unit. At 300 dpi this is 300 per inch, about 11.81 per millimetre and about 4.17
    // per point; Y uses the same scale.
    return units_ == Units::MM ? dpi_ / 25.4 : units_ == Units::Point ? dpi_ / 72.0 : dpi_;
}
double ReportWriter::scaleY() const {
    return scaleX();
}

void ReportWriter::setPaper(const QSizeF& portraitPoints) {
    // Non-positive sizes are ignored. The shorter side is stored as the width, so paper given in
    // landscape is normalised to portrait.
    if (portraitPoints.width() <= 0 || portraitPoints.height() <= 0) return;
    paperPtW_ = std::min(portraitPoints.width(), portraitPoints.height());
    paperPtH_ = std::max(portraitPoints.width(), portraitPoints.height());
    convertMargins();
}

int ReportWriter::pageWidth() const {
    // Points to dots: 612 pt at 300 dpi gives 2550 dots.
    return Round((landscape_ ? paperPtH_ : paperPtW_) * dpi_ / 72.0);
}
int ReportWriter::pageHeight() const {
    return Round((landscape_ ? paperPtW_ : paperPtH_) * dpi_ / 72.0);
}

void ReportWriter::convertMargins() {
    // A margin inside the printer's unprintable strip is raised to the
    // strip; positions count from the printable area's corner.
    const double offX = offsetInchX_ * dpi_, offY = offsetInchY_ * dpi_;
    // Returns the margin in units, raised to the strip's width in units when the strip is wider.
    auto raise = [](double m, double offset, double scale) {
        return offset > m * scale ? offset / scale : m;
    };
    // At 300 dpi in inches with a 0.25 in strip (75 dots), a 1 in left margin gives 300 − 75 =
    // 225. A 0.2 in margin is raised to 0.25 in and gives 0. Right and bottom are subtracted from
    // the page size and shifted by the same left or top strip.
    const int offXd = Round(offX), offYd = Round(offY);
    top_ = Round(scaleY() * raise(mTop_, offY, scaleY())) - offYd;
    bottom_ = pageHeight() - Round(scaleY() * raise(mBottom_, offY, scaleY())) - offYd;
    left_ = Round(scaleX() * raise(mLeft_, offX, scaleX())) - offXd;
    right_ = pageWidth() - Round(scaleX() * raise(mRight_, offX, scaleX())) - offXd;
}

int ReportWriter::clampX(int x) const {
    // The upper bound is never below left_, which keeps std::clamp's bounds ordered when the
    // margins cross.
    return std::clamp(x, left_, std::max(left_, right_));
}
int ReportWriter::clampY(int y) const {
    return std::clamp(y, top_, std::max(top_, bottom_));
}
int ReportWriter::unitX(double x) const {
    // Units from the left margin to dots: 1.5 in at 300 dpi with left_ 225 gives 675, then clamped
    // to the margins.
    return clampX(Round(x * scaleX()) + left_);
}
int ReportWriter::unitY(double y) const {
    return clampY(Round(y * scaleY()) + top_);
}

int ReportWriter::textWidth(const QString& text) const {
    // Text metrics come in points and are converted to dots at the grid's resolution.
    return Round(TextWidthPt(font_, text) * dpi_ / 72.0);
}
int ReportWriter::textHeight() const {
    return Round(TextHeightPt(font_) * dpi_ / 72.0);
}

int ReportWriter::lineSpacing() const {
    // Lines per inch of 0 would divide by zero: text-height spacing then.
    if (lineMeasure_ == LineMeasure::LinesPerInch && linesPerInch_ > 0)
        return Round(scaleY() / linesPerInch_);
    // Text-height spacing is 1.1 times the font's height, so a 40-dot height gives 44 dots.
    const int h = textHeight();
    return Round(h * 1.1);
}

QPointF ReportWriter::pt(int x, int y) const {
    // Adds the printable offset back, so canvas points count from the paper's corner: x 225 with a
    // 0.25 in strip at 300 dpi is 300 dots, which is 72 pt.
    return QPointF((x + offsetInchX_ * dpi_) * 72.0 / dpi_,
                   (y + offsetInchY_ * dpi_) * 72.0 / dpi_);
}

bool ReportWriter::visible() const {
    // Pages outside the print range, an ended document or an aborted job all draw nothing.
    return inProgress_ && !aborted_ && pageNum_ >= printFirst_ && pageNum_ <= printLast_;
}

PageCanvas* ReportWriter::canvas() {
    return visible() ? canvas_ : nullptr;
}

void ReportWriter::fail(const QString& message) {
    // Only the first failure is kept. Dropping the canvas stops all further drawing.
    if (aborted_) return;
    aborted_ = true;
    canvas_ = nullptr;
    problem_ = message.isEmpty() ? QStringLiteral("Unhandled Exception Error occurred") : message;
}

// Runs one call to the sink or its canvas; the first failure aborts.
template <class Call>
void ReportWriter::guard(const Call& call) {
    // std::bad_alloc derives from std::exception, so it must be caught first to keep its own
    // message.
    try {
        call();
    } catch (const std::bad_alloc&) {
        fail(QStringLiteral("Out of memory error"));
        return;
    } catch (const std::exception&) {
        fail(QStringLiteral("Unhandled Exception Error occurred"));
        return;
    }
    // A call that returns normally still aborts the job when the sink has recorded a problem.
    if (sink_ && !sink_->problem().isEmpty()) fail(sink_->problem());
}

void ReportWriter::beginPage() {
    // Cleared first, so a page outside the range, or one whose start fails, never draws on the
    // previous page's canvas.
    canvas_ = nullptr;
    if (!visible()) return;
    // The page size in points, with width and height swapped for landscape.
    const QSizeF size = landscape_ ? QSizeF(paperPtH_, paperPtW_) : QSizeF(paperPtW_, paperPtH_);
    guard([&] {
        sink_->setPageSize(size);
        canvas_ = &sink_->newPage();
    });
    if (aborted_) {
        canvas_ = nullptr;
        return;
    }
    // Drawn only on a plain preview sink, not in a printer or print-file job.
    if (pageBorder_ && destination_ == Destination::Preview && !printer_) {
        // One dot wide, just inside the paper's edge.
        const double half = ptLen(1) / 2;
        ShapeStyle frame;
        frame.penWidth = ptLen(1);
        guard([&] {
            canvas_->shape(QRectF(half, half, size.width() - 2 * half, size.height() - 2 * half),
                           frame);
        });
    }
}

QString ReportWriter::printFileName() const {
    return fileName_.isEmpty() ? QString::fromLatin1(kDefaultPrintFile) : fileName_;
}

void ReportWriter::startDoc(PageSink& sink) {
    begin(&sink, nullptr);
}

void ReportWriter::startDoc(PrintSystem& printer) {
    begin(nullptr, &printer);
}

void ReportWriter::begin(PageSink* sink, PrintSystem* printer) {
    // The hook runs before anything is computed, so settings it changes take effect for the whole
    // document.
    if (onPrint_) onPrint_();
    sink_ = sink;
    printer_ = printer;
    printerOutput_.reset();
    inProgress_ = true;
    aborted_ = false;
    problem_.clear();
    tabs_.clear();
    // Margins first, because the page top and the kept position are taken from them.
    convertMargins();
    goToPageTop();
    setPagePosition();
    setPenDefault();
    setBrushDefault();
    // Reset before beginPage so that visible() tests page 1 against the range.
    pageNum_ = 1;
    lineNum_ = 1;
    if (printer_) {
        const bool toFile = destination_ == Destination::File;
        // A failure here aborts the job, and beginPage then draws nothing.
        guard([&] {
            if (toFile) {
                // The printer's driver writes the job into the file.
                printerOutput_ = printer_->outputFile();
                printer_->setOutputFile(printFileName());
            }
            // A print-file job gets an empty title. The job returned becomes the sink for every
            // page.
            sink_ = &printer_->startJob(toFile ? QString() : title_);
        });
    }
    beginPage();
    // Runs after page 1 has started, so what it draws lands on that page.
    if (onFirstPage_) onFirstPage_();
}

void ReportWriter::newPage() {
    // Ignored outside a document.
    if (!inProgress_) return;
    ++pageNum_;
    lineNum_ = 1;
    x_ = left_;
    y_ = top_;
    beginPage();
    // Runs after the new page has started and the position is at its top, so headings land there.
    if (onNewPage_) onNewPage_();
}

void ReportWriter::restorePrinter() {
    if (printer_ && printerOutput_) {
        const QString own = *printerOutput_;
        // Cleared before the call, so the printer's output file is put back at most once, even if
        // the job has aborted.
        printerOutput_.reset();
        guard([&] { printer_->setOutputFile(own); });
    }
    printer_ = nullptr;
}

bool ReportWriter::endDoc() {
    if (!inProgress_) return false;
    // The page total is recorded even for an aborted job.
    pageTotal_ = pageNum_;
    inProgress_ = false;
    canvas_ = nullptr;
    if (!aborted_ && sink_) {
        bool ok = true;
        guard([&] { ok = sink_->finish(); });
        // A finish that fails without giving a reason still gets a message.
        if (!ok && !aborted_)
            fail(sink_->problem().isEmpty() ? QStringLiteral("The report could not be printed.")
                                            : sink_->problem());
    }
    restorePrinter();
    sink_ = nullptr;
    // A second endDoc returns false through the check at its start.
    return !aborted_;
}

void ReportWriter::nextLine() {
    x_ = left_;
    ++lineNum_;
    if (lineMeasure_ == LineMeasure::LinesPerInch && linesPerInch_ > 0)
        y_ = Round((lineNum_ - 1) * scaleY() / linesPerInch_) + top_;
    else
        y_ += lineSpacing();
    // When the next line's text would cross the bottom margin, a new page starts, and that resets
    // the line number to 1.
    if (autoPage_ && isPageEnd()) newPage();
}

void ReportWriter::previousLine() {
    x_ = left_;
    // The line number stops at 1, but in text-height mode y still moves up by a line.
    if (lineNum_ > 1) --lineNum_;
    if (lineMeasure_ == LineMeasure::LinesPerInch && linesPerInch_ > 0)
        y_ = Round((lineNum_ - 1) * scaleY() / linesPerInch_) + top_;
    else
        y_ -= lineSpacing();
}

// Finds where the next line would start without moving the position.
int ReportWriter::yAfterNextLine() const {
    if (lineMeasure_ == LineMeasure::LinesPerInch && linesPerInch_ > 0)
        return Round(lineNum_ * scaleY() / linesPerInch_) + top_;
    return y_ + lineSpacing();
}

void ReportWriter::setLineNum(int n) {
    x_ = left_;
    lineNum_ = std::max(1, n);
    // In text-height mode only the counter and x change; y stays where it is.
    if (lineMeasure_ == LineMeasure::LinesPerInch && linesPerInch_ > 0)
        y_ = Round((lineNum_ - 1) * scaleY() / linesPerInch_) + top_;
}

bool ReportWriter::isPageEnd() const {
    // With y at 3180, a text height of 40 and bottom 3208, 3220 passes the margin and the page is
    // at its end.
    return y_ + textHeight() > bottom_;
}

void ReportWriter::goToXPos(double x) {
    x_ = unitX(x);
}
void ReportWriter::goToYPos(double y) {
    y_ = unitY(y);
}
void ReportWriter::goToXY(double x, double y) {
    goToXPos(x);
    goToYPos(y);
}
// Raw dots, not kept within the margins.
void ReportWriter::setPosition(int x, int y) {
    x_ = x;
    y_ = y;
}
void ReportWriter::goToPageTop() {
    x_ = left_;
    y_ = top_;
}
void ReportWriter::setPagePosition() {
    savedX_ = x_;
    savedY_ = y_;
}
void ReportWriter::resetPagePosition() {
    x_ = savedX_;
    y_ = savedY_;
}
void ReportWriter::goToPageBottom() {
    x_ = left_;
    y_ = bottom_;
}
void ReportWriter::home(Justify where) {
    // The centre is the integer midpoint of the two margins.
    x_ = where == Justify::Left ? left_ : where == Justify::Right ? right_ : (left_ + right_) / 2;
}

void ReportWriter::fontRegular() {
    font_.bold = font_.italic = font_.underline = font_.strikeout = false;
}

void ReportWriter::setFontAngle(const QString& name, double points, double degrees) {
    font_.family = name;
    font_.pointSize = points;
    font_.angle = degrees;
}

void ReportWriter::drawText(int x, int y, const QString& text) {
    PageCanvas* c = canvas();
    if (!c) return;
    // Only unrotated, non-empty text gets its cell filled, and only when a brush is set.
    if (textStyle_ == TextBackground::Filled && brush_ && font_.angle == 0 && !text.isEmpty()) {
        // The text's cell in the brush first, so that it covers shading.
        ShapeStyle cell;
        cell.penWidth = 0;
        cell.fill = brush_;
        guard([&] { c->shape(QRectF(pt(x, y), pt(x + textWidth(text), y + textHeight())), cell); });
    }
    guard([&] { c->print(pt(x, y), font_, text); });
}

void ReportWriter::print(const QString& text) {
    drawText(x_, y_, text);
    // The position advances even on pages that are not drawn, so every page's layout is the same.
    x_ += textWidth(text);
}

void ReportWriter::printJustify(Justify justify, const QString& text) {
    const int w = textWidth(text);
    // x is taken as the text's right edge or centre: a width of 101 moves x back 101 or 50.
    if (justify == Justify::Right) x_ -= w;
    if (justify == Justify::Center) x_ -= w / 2;
    print(text);
}

void ReportWriter::printLeft(const QString& text) {
    x_ = left_;
    print(text);
}

void ReportWriter::printCenter(const QString& text) {
    // Between margins 225 and 2325, text 300 dots wide starts at 225 + 900 = 1125.
    x_ = left_ + (right_ - left_ - textWidth(text)) / 2;
    print(text);
}

void ReportWriter::printRight(const QString& text) {
    x_ = right_ - textWidth(text);
    print(text);
}

void ReportWriter::printLine(const QString& text) {
    print(text);
    nextLine();
}

void ReportWriter::printParagraph(const QString& text) {
    // The wrap width is the space between the margins, converted to points. A new page follows a
    // line that reaches the page end, even without auto-paging.
    for (const QString& line : WrapText(font_, text, ptLen(right_ - left_))) {
        x_ = left_;
        printLine(line);
        if (isPageEnd()) newPage();
    }
}

void ReportWriter::printMemo(const QStringList& lines) {
    // Lines broken in mid-sentence are joined; a line ending in ".", "?"
    // or "!" ends a paragraph; an empty line stays an empty line.
    QString rest;
    // Lines are joined with \r. Any \n inside them is dropped, so only these \r separators mark
    // line ends.
    for (const QString& line : lines) rest += line + QLatin1Char('\r');
    rest.remove(QLatin1Char('\n'));
    qsizetype from = 0;
    while (true) {
        const qsizetype cr = rest.indexOf(QLatin1Char('\r'), from);
        if (cr < 0) break;
        // ["The cat", "sat.", "", "Next"] gives "The cat\rsat.\r\rNext\r". The first \r becomes a
        // space, and "The cat sat." is printed as one paragraph. The \r now at the front moves
        // down a line, and "Next " is printed at the end.
        if (cr == 0) {
            nextLine();
            rest.remove(0, 1);
            from = 0;
            continue;
        }
        const QChar before = rest.at(cr - 1);
        if (before == QLatin1Char('.') || before == QLatin1Char('?') ||
            before == QLatin1Char('!')) {
            printParagraph(rest.left(cr));
            rest.remove(0, cr + 1);
            from = 0;
        } else {
            rest[cr] = QLatin1Char(' ');
            from = cr + 1;
        }
    }
    if (!rest.trimmed().isEmpty()) printParagraph(rest);
}

void ReportWriter::setPen(QRgb color, int widthDots) {
    penColor_ = color;
    // Negative widths become 0.
    penWidth_ = std::max(0, widthDots);
}

void ReportWriter::drawRule(int x1, int y1, int x2, int y2, double widthDots) {
    if (PageCanvas* c = canvas())
        guard([&] { c->rule(pt(x1, y1), pt(x2, y2), ptLen(std::max(1.0, widthDots)), penColor_); });
}

void ReportWriter::drawLine() {
    x_ = left_;
    double width = penWidth_;
    // At 300 dpi the widths are Fine 3, Normal 6, Double 12, Thick 20 and Heavy 30 dots. Default
    // keeps the pen's width.
    switch (lineWidth_) {
        case LineWidth::Default:
            break;
        case LineWidth::Fine:
            width = Round(dpi_ / 100.0);
            break;
        case LineWidth::Normal:
            width = Round(dpi_ / 50.0);
            break;
        case LineWidth::Double:
            width = Round(dpi_ / 25.0);
            break;
        case LineWidth::Thick:
            width = Round(dpi_ / 15.0);
            break;
        case LineWidth::Heavy:
            width = Round(dpi_ / 10.0);
            break;
    }
    drawRule(left_, y_, right_, y_, width);
}

void ReportWriter::drawDblLine() {
    drawLine();
    // The gap is at least 3 dots; at 300 dpi it is Round(9.375), which is 9.
    y_ += std::max(3, Round(3.0 * dpi_ / 96.0));
    drawLine();
}

void ReportWriter::drawShape(ShapeKind kind, int x1, int y1, int x2, int y2, QSizeF corner) {
    PageCanvas* c = canvas();
    if (!c) return;
    ShapeStyle style;
    style.kind = kind;
    style.penWidth = ptLen(penWidth_);
    style.penColor = penColor_;
    style.fill = brush_;
    style.corner = corner;
    // The corners are ordered so the rectangle never has a negative size.
    const QPointF a = pt(std::min(x1, x2), std::min(y1, y2));
    const QPointF b = pt(std::max(x1, x2), std::max(y1, y2));
    guard([&] { c->shape(QRectF(a, b), style); });
}

void ReportWriter::drawBorder() {
    const std::optional<QRgb> brush = brush_;
    // The brush is taken away for the frame so that the page inside shows through, then put back.
    brush_.reset();
    drawShape(ShapeKind::Rectangle, left_, top_, right_, bottom_);
    brush_ = brush;
}

void ReportWriter::shadeLine(QRgb color) {
    // The band the next line would take; finding it moves nothing, so
    // shading never starts a page by itself.
    PageCanvas* c = canvas();
    if (!c) return;
    ShapeStyle style;
    style.penWidth = 0;
    style.fill = color;
    guard([&] { c->shape(QRectF(pt(left_, y_), pt(right_, yAfterNextLine())), style); });
}

void ReportWriter::lineTo(double x, double y) {
    // Draws from the current position, and the position moves to the line's end.
    const int tx = unitX(x), ty = unitY(y);
    drawRule(x_, y_, tx, ty, penWidth_);
    x_ = tx;
    y_ = ty;
}

void ReportWriter::rectangle(double x1, double y1, double x2, double y2) {
    drawShape(ShapeKind::Rectangle, unitX(x1), unitY(y1), unitX(x2), unitY(y2));
}

void ReportWriter::ellipse(double x1, double y1, double x2, double y2) {
    drawShape(ShapeKind::Ellipse, unitX(x1), unitY(y1), unitX(x2), unitY(y2));
}

void ReportWriter::roundRect(double x1, double y1, double x2, double y2, double cornerX,
                             double cornerY) {
    drawShape(ShapeKind::RoundRect, unitX(x1), unitY(y1), unitX(x2), unitY(y2),
              QSizeF(ptLen(cornerX * scaleX()), ptLen(cornerY * scaleY())));
}

namespace {

double ImageDpi(int dotsPerMeter) {
    // Dots per metre to dots per inch: 3780 gives about 96.0. When no density is recorded, 96 is
    // assumed.
    return dotsPerMeter > 0 ? dotsPerMeter * 0.0254 : 96.0;
}

}  // namespace

void ReportWriter::drawGraphic(const QImage& picture) {
    // A picture 192 pixels wide at 96 dpi drawn onto a 300 dpi grid is 600 dots wide.
    const int w = Round(picture.width() * dpi_ / ImageDpi(picture.dotsPerMeterX()));
    const int h = Round(picture.height() * dpi_ / ImageDpi(picture.dotsPerMeterY()));
    // The current position is left where it was.
    if (PageCanvas* c = canvas())
        guard([&] { c->image(QRectF(pt(x_, y_), pt(x_ + w, y_ + h)), picture); });
}

void ReportWriter::positionGraphic(Justify justify, const QImage& picture) {
    const int w = Round(picture.width() * dpi_ / ImageDpi(picture.dotsPerMeterX()));
    x_ = justify == Justify::Left    ? left_
         : justify == Justify::Right ? right_ - w
                                     : left_ + (right_ - left_ - w) / 2;
    drawGraphic(picture);
}

void ReportWriter::stretchGraphic(const QImage& picture, double x1, double y1, double x2,
                                  double y2) {
    // Drawn in every destination, the printer's as well as the preview's.
    if (PageCanvas* c = canvas())
        guard(
            [&] { c->image(QRectF(pt(unitX(x1), unitY(y1)), pt(unitX(x2), unitY(y2))), picture); });
}

int ReportWriter::setTab(Justify justify, double position) {
    // The stop is in dots from the left margin and is not kept within the margins.
    tabs_.push_back({Round(position * scaleX()) + left_, justify});
    return static_cast<int>(tabs_.size()) - 1;
}

void ReportWriter::printTab(int n, const QString& text) {
    if (n < 1 || n > static_cast<int>(tabs_.size())) {
        prompter_.warning("Tab does not exist!");
        return;
    }
    const Tab& tab = tabs_[static_cast<std::size_t>(n - 1)];
    const int w = textWidth(text);
    // A left stop starts the text, a right stop ends it, and a centre stop halves it.
    x_ = tab.justify == Justify::Left    ? tab.pos
         : tab.justify == Justify::Right ? tab.pos - w
                                         : tab.pos - w / 2;
    print(text);
}

void ReportWriter::goToTab(int n) {
    // An unknown tab here is silently ignored.
    if (n >= 1 && n <= static_cast<int>(tabs_.size()))
        x_ = tabs_[static_cast<std::size_t>(n - 1)].pos;
}

void ReportWriter::defineTable(int columns) {
    columns_.clear();
    tableLeft_ = left_;
    const int n = std::max(1, columns);
    // Integer division: 2100 dots across 4 columns gives 525 each, and any remainder is left
    // unused.
    const int width = (right_ - left_) / n;
    for (int i = 0; i < n; ++i)
        columns_.push_back(
            {tableLeft_ + i * width, width, Justify::Left, QStringLiteral("Column %1").arg(i + 1)});
    // Cell padding defaults to half the width of "M" in the current font.
    horzOff_ = vertOff_ = textWidth(QStringLiteral("M")) / 2;
}

void ReportWriter::layoutColumns() {
    // Columns abut, so their lefts follow from the table's left edge and the widths before them.
    int at = tableLeft_;
    for (Column& c : columns_) {
        c.left = at;
        at += c.width;
    }
}

void ReportWriter::setTableColWidth(int column, double width) {
    if (column < 1 || column > static_cast<int>(columns_.size())) return;
    columns_[static_cast<std::size_t>(column - 1)].width = Round(width * scaleX());
    layoutColumns();
}

void ReportWriter::setTableColJustify(int column, Justify justify) {
    if (column >= 1 && column <= static_cast<int>(columns_.size()))
        columns_[static_cast<std::size_t>(column - 1)].justify = justify;
}

void ReportWriter::setTableHeader(int column, const QString& text) {
    if (column >= 1 && column <= static_cast<int>(columns_.size()))
        columns_[static_cast<std::size_t>(column - 1)].header = text;
}

void ReportWriter::setTableLeftPos(double position) {
    tableLeft_ = Round(position * scaleX()) + left_;
    layoutColumns();
}

void ReportWriter::setTableHorzOff(double value) {
    horzOff_ = Round(value * scaleX());
}
void ReportWriter::setTableVertOff(double value) {
    vertOff_ = Round(value * scaleY());
}

void ReportWriter::startTable() {
    // The table's right edge is the last column's end.
    const int right = columns_.empty() ? tableLeft_ : columns_.back().left + columns_.back().width;
    if (tableBorder_) drawRule(tableLeft_, y_, right, y_, penWidth_);
    rowTop_ = y_;
    // Text sits one vertical padding below the row's top rule, and the row is one text height plus
    // both paddings high until a cell grows it.
    rowTextTop_ = y_ + vertOff_;
    rowBottom_ = rowTextTop_ + textHeight() + vertOff_;
    rowHasText_ = false;
    if (tableHeader_) printTableHeader();
}

void ReportWriter::printTableHeader() {
    const FontSpec saved = font_;
    // Once the header is printed, the style flags are cleared whatever they were before.
    if (tableHeader_) font_.bold = true;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        printTableText(static_cast<int>(i) + 1, columns_[i].header);
    font_ = saved;
    fontRegular();
    if (!tableBorder_) {
        nextTableRow();
        return;
    }
    // ThickLine doubles the pen width for the rule under the header.
    const int width = headerStyle_ == HeaderStyle::ThickLine ? 2 * penWidth_ : penWidth_;
    const int right = columns_.empty() ? tableLeft_ : columns_.back().left + columns_.back().width;
    for (const Column& c : columns_) drawRule(c.left, rowTop_, c.left, rowBottom_, penWidth_);
    drawRule(right, rowTop_, right, rowBottom_, penWidth_);
    drawRule(tableLeft_, rowBottom_, right, rowBottom_, width);
    int below = rowBottom_;
    if (headerStyle_ == HeaderStyle::DoubleLine) {
        // DoubleLine adds a second rule at least 3 dots lower, and the first row starts below it.
        below += std::max(3, Round(3.0 * dpi_ / 96.0));
        drawRule(tableLeft_, below, right, below, penWidth_);
    }
    rowTop_ = below;
    y_ = below;
    rowTextTop_ = below + vertOff_;
    rowBottom_ = rowTextTop_ + textHeight() + vertOff_;
    rowHasText_ = false;
}

void ReportWriter::printTableText(int column, const QString& text) {
    // Empty text leaves the cell blank and does not mark the row as having text.
    if (text.isEmpty() || column < 1 || column > static_cast<int>(columns_.size())) return;
    const Column& c = columns_[static_cast<std::size_t>(column - 1)];
    // The wrap width is the column minus one padding. Without wrapping, only the first line is
    // kept.
    QStringList lines = WrapText(font_, text, ptLen(c.width - horzOff_));
    if (!wrapTableText_ && lines.size() > 1) lines = lines.mid(0, 1);
    int top = rowTextTop_;
    for (const QString& line : lines) {
        const int w = textWidth(line);
        const int x = c.justify == Justify::Left    ? c.left + horzOff_
                      : c.justify == Justify::Right ? c.left + c.width - horzOff_ - w
                                                    : c.left + (c.width - w) / 2;
        drawText(x, top, line);
        // The row's bottom grows to hold the tallest cell printed so far.
        rowBottom_ = std::max(rowBottom_, top + textHeight() + vertOff_);
        top += lineSpacing();
    }
    rowHasText_ = true;
}

void ReportWriter::nextTableLine() {
    x_ = left_;
    ++lineNum_;
    y_ += lineSpacing();
    // Moves the row's text top down too, so the next cells print one line lower in the same row.
    rowTextTop_ += lineSpacing();
}

void ReportWriter::nextTableRow() {
    const int right = columns_.empty() ? tableLeft_ : columns_.back().left + columns_.back().width;
    if (tableBorder_) {
        // Borders are drawn only now, when every cell has set the row's bottom.
        for (const Column& c : columns_) drawRule(c.left, rowTop_, c.left, rowBottom_, penWidth_);
        drawRule(right, rowTop_, right, rowBottom_, penWidth_);
        drawRule(tableLeft_, rowBottom_, right, rowBottom_, penWidth_);
    }
    x_ = left_;
    y_ = rowBottom_;
    const int rowHeight = textHeight() + 2 * vertOff_;
    // A new page starts when a row of default height would cross the bottom margin.
    if (autoPage_ && y_ + rowHeight > bottom_) {
        // The table goes on on the next page, under a rule of its own.
        newPage();
        if (tableBorder_) drawRule(tableLeft_, y_, right, y_, penWidth_);
    }
    rowTop_ = y_;
    rowTextTop_ = y_ + vertOff_;
    rowBottom_ = rowTextTop_ + textHeight() + vertOff_;
    rowHasText_ = false;
}

void ReportWriter::endTable() {
    // The last row is closed only when it has text and borders are on.
    if (tableBorder_ && rowHasText_) nextTableRow();
}

}  // namespace tv
