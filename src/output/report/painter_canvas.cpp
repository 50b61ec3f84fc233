#include "output/report/painter_canvas.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPen>
#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "output/report/text_metrics.h"

namespace tv {

namespace {

QString LoadReportFonts() {
    QString family;
    for (const char* file :
         {":/fonts/LiberationSans-Regular.ttf", ":/fonts/LiberationSans-Bold.ttf",
          ":/fonts/LiberationSans-Italic.ttf", ":/fonts/LiberationSans-BoldItalic.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        if (id < 0) throw std::runtime_error(std::string("Report font missing: ") + file);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) family = families.front();
    }
    return family;
}

// Whether a line `width` wide, set in the box as drawText sets it, keeps
// its ink inside: the box is tall enough for the line, and the first and
// last glyphs, which may reach past their advances, stay within the sides.
bool InsideBox(const QFontMetricsF& metrics, const QRectF& box, TextAlign align, double width,
               const QString& text) {
    if (metrics.height() > box.height()) return false;
    if (text.isEmpty()) return true;
    if (text.front().isSurrogate() || text.back().isSurrogate()) return false;
    const double slack = box.width() - width;
    const double left = slack * (align == TextAlign::Right    ? 1.0
                                 : align == TextAlign::Center ? 0.5
                                                              : 0.0);
    const double right = slack - left;
    const double pastLeft = -std::min(0.0, metrics.leftBearing(text.front()));
    const double pastRight = -std::min(0.0, metrics.rightBearing(text.back()));
    return pastLeft <= left && pastRight <= right;
}

// Devices of fewer than 216 dots an inch (3 dots a point) are screens.
constexpr double kCoarseDeviceScale = 3.0;

}  // namespace

QString ReportFontFamily() {
    static std::once_flag once;
    static QString family;
    std::call_once(once, [] { family = LoadReportFonts(); });
    return family;
}

PainterCanvas::PainterCanvas(QPainter& painter) : painter_(painter), family_(ReportFontFamily()) {
    const QPaintDevice* device = painter.device();
    scaleX_ = device->logicalDpiX() / 72.0;
    scaleY_ = device->logicalDpiY() / 72.0;
}

// Building a font and its metrics costs far more than drawing a line of
// text with them, and a page uses a handful of styles: each canvas keeps
// the ones it has used.
const PainterCanvas::CaptionFont& PainterCanvas::captionFont(const TextStyle& style) {
    for (const auto& entry : captionFonts_)
        if (entry->style == style) return *entry;
    QFont font(family_);
    font.setPointSizeF(style.pointSize);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    // Pages are scaled, never drawn at screen size: the outlines need no
    // hinting, which is most of the work of setting a glyph.
    font.setHintingPreference(QFont::PreferNoHinting);
    captionFonts_.push_back(std::make_unique<CaptionFont>(
        CaptionFont{style, font, QFontMetricsF(font, painter_.device())}));
    return *captionFonts_.back();
}

const PainterCanvas::PrintFont& PainterCanvas::printFont(const FontSpec& fontSpec) {
    if (lastPrintFont_ < printFonts_.size() && printFonts_[lastPrintFont_]->style == fontSpec)
        return *printFonts_[lastPrintFont_];
    for (std::size_t n = 0; n < printFonts_.size(); ++n) {
        if (printFonts_[n]->style == fontSpec) {
            lastPrintFont_ = n;
            return *printFonts_[n];
        }
    }
    const QFont font = ReportFont(fontSpec);
    printFonts_.push_back(std::make_unique<PrintFont>(
        PrintFont{fontSpec, font, TextAscentPt(fontSpec), QFontMetricsF(font, painter_.device())}));
    lastPrintFont_ = printFonts_.size() - 1;
    return *printFonts_.back();
}

void PainterCanvas::setFont(const QFont& font) {
    // The painter makes a new font for its device on each setFont, which
    // then has to find its glyph engine again: skip it while the font in
    // use is already this one.
    if (painter_.font() != font) painter_.setFont(font);
}

QRectF PainterCanvas::toDevice(const QRectF& box) const {
    return QRectF(box.x() * scaleX_, box.y() * scaleY_, box.width() * scaleX_,
                  box.height() * scaleY_);
}

QPointF PainterCanvas::toDevice(const QPointF& p) const {
    return QPointF(p.x() * scaleX_, p.y() * scaleY_);
}

void PainterCanvas::text(const QRectF& box, TextAlign align, const TextStyle& style,
                         const QString& text) {
    const CaptionFont& caption = captionFont(style);
    const QRectF r = toDevice(box);
    // A text too wide for its box is set smaller rather than cut off (down
    // to 6 points), so that every caption and figure stays readable.
    const double width = caption.metrics.horizontalAdvance(text);
    const bool tooWide = width > r.width() && width > 0;
    int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    flags |= align == TextAlign::Right    ? Qt::AlignRight
             : align == TextAlign::Center ? Qt::AlignHCenter
                                          : Qt::AlignLeft;
    painter_.setPen(Qt::black);
    if (!tooWide && InsideBox(caption.metrics, r, align, width, text)) {
        // The line's ink lies inside its box: a clip would cut nothing,
        // and setting one (with the save and restore around it) costs more
        // than the text.
        setFont(caption.font);
        painter_.drawText(r, flags, text);
        return;
    }
    if (tooWide) {
        QFont fitted = caption.font;
        fitted.setPointSizeF(std::max(6.0, style.pointSize * r.width() / width));
        setFont(fitted);
    } else {
        setFont(caption.font);
    }
    painter_.save();
    painter_.setClipRect(r);
    painter_.drawText(r, flags, text);
    painter_.restore();
}

void PainterCanvas::frame(const QRectF& box) {
    QPen pen(Qt::black);
    pen.setWidthF(0.75 * scaleX_);
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(toDevice(box));
}

void PainterCanvas::line(const QPointF& from, const QPointF& to) {
    QPen pen(Qt::black);
    pen.setWidthF(0.75 * scaleX_);
    painter_.setPen(pen);
    painter_.drawLine(toDevice(from), toDevice(to));
}

void PainterCanvas::print(const QPointF& topLeft, const FontSpec& fontSpec, const QString& text) {
    const PrintFont& font = printFont(fontSpec);
    const QPointF at = toDevice(topLeft);
    setFont(font.font);
    painter_.setPen(QColor::fromRgba(fontSpec.color));
    // The text is set in a frame moved to its corner (and turned by its
    // angle); only the frame is put back afterwards, as font and pen are
    // set anew by each item that draws.
    const QTransform frame = painter_.worldTransform();
    painter_.translate(at);
    if (fontSpec.angle != 0) painter_.rotate(-fontSpec.angle);
    // On a coarse device (the screen) glyph advances are rounded to whole
    // dots and a line can come out wider than the layout measured it,
    // enough to push the last column of a full band past the margin: such
    // a line is squeezed back to its measured width.  On a fine device (a
    // PDF, a printer) the rounding is a small fraction of a point and the
    // line is drawn as it is.
    if (scaleX_ < kCoarseDeviceScale) {
        const double drawn = font.metrics.horizontalAdvance(text);
        const double measured = TextWidthPt(fontSpec, text) * scaleX_;
        if (drawn > measured + 0.5 && measured > 0) painter_.scale(measured / drawn, 1.0);
    }
    painter_.drawText(QPointF(0, font.ascentPt * scaleY_), text);
    painter_.setWorldTransform(frame);
}

void PainterCanvas::rule(const QPointF& from, const QPointF& to, double width, QRgb color) {
    QPen pen(QColor::fromRgba(color));
    pen.setWidthF(width * scaleX_);
    pen.setCapStyle(Qt::FlatCap);
    painter_.setPen(pen);
    painter_.drawLine(toDevice(from), toDevice(to));
}

void PainterCanvas::shape(const QRectF& box, const ShapeStyle& style) {
    painter_.save();
    if (style.penWidth > 0) {
        QPen pen(QColor::fromRgba(style.penColor));
        pen.setWidthF(style.penWidth * scaleX_);
        painter_.setPen(pen);
    } else {
        painter_.setPen(Qt::NoPen);
    }
    painter_.setBrush(style.fill ? QBrush(QColor::fromRgba(*style.fill)) : QBrush(Qt::NoBrush));
    const QRectF r = toDevice(box);
    switch (style.kind) {
        case ShapeKind::Rectangle:
            painter_.drawRect(r);
            break;
        case ShapeKind::Ellipse:
            painter_.drawEllipse(r);
            break;
        case ShapeKind::RoundRect:
            painter_.drawRoundedRect(r, style.corner.width() * scaleX_ / 2,
                                     style.corner.height() * scaleY_ / 2);
            break;
    }
    painter_.restore();
}

void PainterCanvas::image(const QRectF& box, const QImage& image) {
    painter_.drawImage(toDevice(box), image);
}

}  // namespace tv
