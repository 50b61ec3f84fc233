#pragma once
// A PageCanvas over a QPainter whose device is one whole Letter page: page
// points are turned into device pixels by the device's resolution, and
// texts are set in the report font (Liberation Sans, compiled in), or in
// the shipped face of a FontSpec (text_metrics.h).

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <memory>
#include <vector>

#include "output/report/page_sink.h"

namespace tv {

// Loads the report fonts from the program's resources once; returns the
// family name.  Needs a QGuiApplication.  Without the fonts a PDF holds no
// text, so a missing resource throws std::runtime_error.
QString ReportFontFamily();

class PainterCanvas : public PageCanvas {
public:
    explicit PainterCanvas(QPainter& painter);
    void text(const QRectF& box, TextAlign align, const TextStyle& style,
              const QString& text) override;
    void frame(const QRectF& box) override;
    void line(const QPointF& from, const QPointF& to) override;
    void print(const QPointF& topLeft, const FontSpec& font, const QString& text) override;
    void rule(const QPointF& from, const QPointF& to, double width, QRgb color) override;
    void shape(const QRectF& box, const ShapeStyle& style) override;
    void image(const QRectF& box, const QImage& image) override;

private:
    struct CaptionFont {
        TextStyle style;
        QFont font;
        QFontMetricsF metrics;  // on the painter's device
    };
    struct PrintFont {
        FontSpec style;
        QFont font;
        double ascentPt = 0;
        QFontMetricsF metrics;  // on the painter's device
    };
    const CaptionFont& captionFont(const TextStyle& style);
    const PrintFont& printFont(const FontSpec& fontSpec);
    void setFont(const QFont& font);
    QRectF toDevice(const QRectF& box) const;
    QPointF toDevice(const QPointF& p) const;
    QPainter& painter_;
    double scaleX_ = 1.0, scaleY_ = 1.0;
    QString family_;
    std::vector<std::unique_ptr<CaptionFont>> captionFonts_;
    std::vector<std::unique_ptr<PrintFont>> printFonts_;
    std::size_t lastPrintFont_ = 0;
};

}  // namespace tv
