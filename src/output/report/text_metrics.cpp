#include "output/report/text_metrics.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <array>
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

// A font's measures: building font metrics is far dearer than using
// them, and a report uses a handful of fonts, so the last few are kept.
// The advances of the characters figures are made of are kept as they are
// first measured: a report measures hundreds of thousands of amounts and
// dates, and setting each one as a line costs far more than adding up its
// characters.  With kerning off, a figure's width is the sum of its
// characters' advances, each a whole number of 64ths of a pixel, so the
// sum is exactly what the whole line measures.
struct MeasuredFont {
    FontSpec requested;
    std::unique_ptr<QFontMetricsF> metrics;
    std::array<double, 128> advances;  // negative: not measured yet
};

bool FigureCharacter(char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u',' || c == u'.' || c == u'-' || c == u'/' ||
           c == u':' || c == u' ' || c == u'(' || c == u')' || c == u'%' || c == u'+';
}

// Each thread keeps its own: font metrics belong to the thread that made
// them, and pages may be drawn on several threads at once.
MeasuredFont& Measured(const FontSpec& fontSpec) {
    thread_local std::vector<std::unique_ptr<MeasuredFont>> cache;
    thread_local std::size_t last = 0;
    if (last < cache.size() && cache[last]->requested == fontSpec) return *cache[last];
    for (std::size_t n = 0; n < cache.size(); ++n)
        if (cache[n]->requested == fontSpec) {
            last = n;
            return *cache[n];
        }
    if (cache.size() >= 16) cache.erase(cache.begin());
    FontSpec plain = fontSpec;
    plain.color = 0xff000000;
    plain.angle = 0;
    auto font = std::make_unique<MeasuredFont>();
    font->requested = fontSpec;
    font->metrics = std::make_unique<QFontMetricsF>(ReportFont(plain),
                                                    const_cast<QPaintDevice*>(&MeasureDevice()));
    font->advances.fill(-1);
    cache.push_back(std::move(font));
    last = cache.size() - 1;
    return *cache.back();
}

const QFontMetricsF& Metrics(const FontSpec& fontSpec) {
    return *Measured(fontSpec).metrics;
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
    return TextWidthPt(fontSpec, QStringView(text));
}

double TextWidthPt(const FontSpec& fontSpec, QStringView text) {
    MeasuredFont& font = Measured(fontSpec);
    double width = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!FigureCharacter(c))
            return font.metrics->horizontalAdvance(text.toString()) * kToPoints;
        double& advance = font.advances[c];
        if (advance < 0) advance = font.metrics->horizontalAdvance(QString(ch));
        width += advance;
    }
    return width * kToPoints;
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
