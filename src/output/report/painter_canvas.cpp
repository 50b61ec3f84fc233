#include "output/report/painter_canvas.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPen>
#include <algorithm>
#include <mutex>
#include <stdexcept>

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

}  // namespace tv
