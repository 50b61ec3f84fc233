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

QRectF PainterCanvas::toDevice(const QRectF& box) const {
    return QRectF(box.x() * scaleX_, box.y() * scaleY_, box.width() * scaleX_,
                  box.height() * scaleY_);
}

QPointF PainterCanvas::toDevice(const QPointF& p) const {
    return QPointF(p.x() * scaleX_, p.y() * scaleY_);
}

void PainterCanvas::text(const QRectF& box, TextAlign align, const TextStyle& style,
                         const QString& text) {
    QFont font(family_);
    font.setPointSizeF(style.pointSize);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    // Pages are scaled, never drawn at screen size: the outlines need no
    // hinting, which is most of the work of setting a glyph.
    font.setHintingPreference(QFont::PreferNoHinting);
    const QRectF r = toDevice(box);
    // A text too wide for its box is set smaller rather than cut off (down
    // to 6 points), so that every caption and figure stays readable.
    const double width = QFontMetricsF(font, painter_.device()).horizontalAdvance(text);
    if (width > r.width() && width > 0)
        font.setPointSizeF(std::max(6.0, style.pointSize * r.width() / width));
    painter_.setFont(font);
    painter_.setPen(Qt::black);
    int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    flags |= align == TextAlign::Right    ? Qt::AlignRight
             : align == TextAlign::Center ? Qt::AlignHCenter
                                          : Qt::AlignLeft;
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
    const QPointF at = toDevice(topLeft);
    painter_.save();
    painter_.setFont(ReportFont(fontSpec));
    painter_.setPen(QColor::fromRgba(fontSpec.color));
    painter_.translate(at);
    if (fontSpec.angle != 0) painter_.rotate(-fontSpec.angle);
    painter_.drawText(QPointF(0, TextAscentPt(fontSpec) * scaleY_), text);
    painter_.restore();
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
