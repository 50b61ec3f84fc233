#include "output/report/text_metrics.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "output/report/painter_canvas.h"

namespace tv {

namespace {

// Measures are taken at ten times the point grid, so that advances keep
// their fractions, and scaled back.
constexpr double kMeasureDpi = 720.0;
constexpr double kToPoints = 72.0 / kMeasureDpi;

struct ShippedFamilies {
    QString sans, mono, serif;
};

QString LoadFont(const char* file) {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    if (id < 0) throw std::runtime_error(std::string("Report font missing: ") + file);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.front();
}

const ShippedFamilies& Families() {
    static std::once_flag once;
    static ShippedFamilies families;
    std::call_once(once, [] {
        families.sans = ReportFontFamily();
        families.mono = LoadFont(":/fonts/DejaVuSansMono.ttf");
        LoadFont(":/fonts/DejaVuSansMono-Bold.ttf");
        families.serif = LoadFont(":/fonts/DejaVuSerif.ttf");
        LoadFont(":/fonts/DejaVuSerif-Bold.ttf");
    });
    return families;
}

const QPaintDevice& MeasureDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = static_cast<int>(kMeasureDpi / 0.0254 + 0.5);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

// Building font metrics is far dearer than using them; a report uses a
// handful of fonts, so the last few are kept.
const QFontMetricsF& Metrics(const FontSpec& fontSpec) {
    static std::vector<std::pair<FontSpec, std::unique_ptr<QFontMetricsF>>> cache;
    for (const auto& [key, metrics] : cache)
        if (key == fontSpec) return *metrics;
    if (cache.size() >= 16) cache.erase(cache.begin());
    FontSpec plain = fontSpec;
    plain.color = 0xff000000;
    plain.angle = 0;
    cache.emplace_back(
        fontSpec, std::make_unique<QFontMetricsF>(ReportFont(plain),
                                                  const_cast<QPaintDevice*>(&MeasureDevice())));
    return *cache.back().second;
}

bool Contains(const QString& family, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (family.contains(QLatin1String(w), Qt::CaseInsensitive)) return true;
    return false;
}

}  // namespace

QString ShippedFamily(const QString& family) {
    const ShippedFamilies& f = Families();
    if (Contains(family, {"courier", "mono", "consol", "fixed", "lucida console"})) return f.mono;
    if (Contains(family, {"times", "serif", "georgia", "garamond", "roman"}) &&
        !family.contains(QLatin1String("sans"), Qt::CaseInsensitive))
        return f.serif;
    return f.sans;
}

QFont ReportFont(const FontSpec& fontSpec) {
    QFont font(ShippedFamily(fontSpec.family));
    font.setPointSizeF(fontSpec.pointSize > 0 ? fontSpec.pointSize : 1.0);
    font.setBold(fontSpec.bold);
    font.setItalic(fontSpec.italic);
    font.setUnderline(fontSpec.underline);
    font.setStrikeOut(fontSpec.strikeout);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

double TextWidthPt(const FontSpec& fontSpec, const QString& text) {
    return Metrics(fontSpec).horizontalAdvance(text) * kToPoints;
}

double TextHeightPt(const FontSpec& fontSpec) {
    const QFontMetricsF& m = Metrics(fontSpec);
    return (m.ascent() + m.descent()) * kToPoints;
}

double TextAscentPt(const FontSpec& fontSpec) {
    return Metrics(fontSpec).ascent() * kToPoints;
}

QStringList WrapText(const FontSpec& fontSpec, const QString& text, double width) {
    QStringList lines;
    if (text.isEmpty()) return lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        const QStringList words = paragraph.split(QLatin1Char(' '));
        for (const QString& word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (TextWidthPt(fontSpec, candidate) <= width || candidate.isEmpty()) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) lines << line;
            line = word;
            // A word wider than the line is broken where it must be.
            while (line.size() > 1 && TextWidthPt(fontSpec, line) > width) {
                qsizetype fit = line.size() - 1;
                while (fit > 1 && TextWidthPt(fontSpec, line.left(fit)) > width) --fit;
                lines << line.left(fit);
                line = line.mid(fit);
            }
        }
        lines << line;
    }
    return lines;
}

}  // namespace tv
