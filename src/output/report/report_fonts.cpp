/*
 * Reads and writes the per-report font settings. Each of the five FontSpec members is paired with
 * a settings key in one table, so loading and saving walk the same keys in the same order.
 * FontToText and TextToFont convert between a FontSpec and its "~"-separated text, swapping the
 * colour's byte order both ways. Loading first checks that the settings can be synced and written.
 * It then seeds each missing key with its default before reading it back through TextToFont, so a
 * freshly written default takes the same parse path as a stored value.
 */
#include "output/report/report_fonts.h"

#include <QStringList>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/prompts.h"
#include "platform/values/number_text.h"

namespace tv {

namespace {

FontSpec Font(const char* family, double size, bool bold, QRgb color = 0xff000000) {
    FontSpec f;
    f.family = QString::fromLatin1(family);
    f.pointSize = size;
    f.bold = bold;
    f.color = color;
    return f;
}

// QSettings treats '/' as a group separator, so slashes and backslashes in a title become
// underscores to keep the report in one group: "A/B" gives "Reports/A_B".
QString Group(const QString& report) {
    QString name = report;
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QStringLiteral("Reports/") + name;
}

struct Slot {
    const char* key;
    FontSpec ReportFonts::*font;
};
constexpr std::array<Slot, 5> kSlots = {{{"H1Font", &ReportFonts::heading1},
                                         {"H2Font", &ReportFonts::heading2},
                                         {"H3Font", &ReportFonts::heading3},
                                         {"DetailFont", &ReportFonts::detail},
                                         {"DateTimeFont", &ReportFonts::dateTime}}};

// Syncs first so that status() reflects the backing store; a store that can be read but not
// written counts as unusable.
bool Usable(QSettings& settings) {
    settings.sync();
    return settings.status() == QSettings::NoError && settings.isWritable();
}

}  // namespace

ReportFonts DefaultReportFonts() {
    ReportFonts f;
    f.heading1 = Font("Times New Roman", 9, true);
    f.heading2 = Font("Times New Roman", 14, true, qRgb(255, 0, 0));
    f.heading3 = Font("Times New Roman", 8, false);
    f.detail = Font("Courier New", 6, false);
    f.dateTime = Font("Times New Roman", 8, true);
    return f;
}

// Halves go up: 6.5 gives 7, 8.4 gives 8 and -0.5 gives 0.
double WholePoints(double pointSize) {
    return std::floor(pointSize + 0.5);
}

// Pure blue, qRgb(0, 0, 255), is written as 16711680.
QString FontToText(const FontSpec& font) {
    // The colour as blue, green, red from high byte to low.
    const unsigned colour = static_cast<unsigned>(qBlue(font.color)) << 16 |
                            static_cast<unsigned>(qGreen(font.color)) << 8 |
                            static_cast<unsigned>(qRed(font.color));
    return QStringList{font.family,
                       QString::number(WholePoints(font.pointSize), 'f', 0),
                       QString::number(colour),
                       font.bold ? QStringLiteral("B") : QString(),
                       font.italic ? QStringLiteral("I") : QString(),
                       font.underline ? QStringLiteral("U") : QString()}
        .join(QLatin1Char('~'));
}

std::optional<FontSpec> TextToFont(const QString& text, int firstPart) {
    const QStringList parts = text.split(QLatin1Char('~'));
    // Part numbers are 1-based, and a number outside the list gives an empty string, so a short
    // text reads its missing parts as empty.
    auto part = [&](int n) { return n >= 1 && n <= parts.size() ? parts[n - 1] : QString(); };
    FontSpec f;
    f.family = part(firstPart + 1);
    const std::string size = part(firstPart + 2).toStdString();
    f.pointSize = static_cast<double>(ValInt(size));
    // Earlier builds kept the size a font dialog gave, halves included;
    // such a choice is read to the nearest whole point, not lost.
    if (f.pointSize == 0) f.pointSize = WholePoints(StrToFloatZero(size));
    const std::int64_t colour = ValInt(part(firstPart + 3).toStdString());
    if (f.family.trimmed().isEmpty() || !(f.pointSize > 0) || colour < 0 || colour > 0xffffff)
        return std::nullopt;
    // The stored number has red in its low byte, so the bytes are unpacked back into red, green
    // and blue; qRgb makes the result opaque.
    f.color = qRgb(static_cast<int>(colour & 0xff), static_cast<int>(colour >> 8 & 0xff),
                   static_cast<int>(colour >> 16 & 0xff));
    f.bold = part(firstPart + 4) == QLatin1String("B");
    f.italic = part(firstPart + 5) == QLatin1String("I");
    f.underline = part(firstPart + 6) == QLatin1String("U");
    return f;
}

ReportFonts LoadReportFonts(QSettings& settings, const QString& report, Prompter& prompter) {
    ReportFonts fonts = DefaultReportFonts();
    if (!Usable(settings)) {
        prompter.warning("Unable to create/open report registry information !");
        return fonts;
    }
    const ReportFonts seeds = fonts;
    settings.beginGroup(Group(report));
    for (const Slot& slot : kSlots) {
        const QString key = QString::fromLatin1(slot.key);
        // A missing key is written with its default first and then read back like any stored
        // value.
        if (!settings.contains(key)) settings.setValue(key, FontToText(seeds.*slot.font));
        const QString text = settings.value(key).toString();
        // A font that fails to parse keeps the default already in `fonts` for that slot.
        if (const auto font = TextToFont(text))
            fonts.*slot.font = *font;
        else
            prompter.error("Error Loading Fonts from Reg: " + std::string(slot.key) +
                           " is not a font: " + text.toStdString());
    }
    if (!settings.contains("Orientation")) settings.setValue("Orientation", "P");
    if (!settings.contains("DotMatrixFonts")) settings.setValue("DotMatrixFonts", false);
    // Any orientation other than exactly "L" reads as portrait.
    fonts.landscape = settings.value("Orientation").toString() == QLatin1String("L");
    fonts.dotMatrix = settings.value("DotMatrixFonts").toBool();
    settings.endGroup();
    // Pushes the seeded values to the store.
    settings.sync();
    return fonts;
}

bool SaveReportFonts(QSettings& settings, const QString& report, const ReportFonts& fonts,
                     Prompter& prompter) {
    if (!Usable(settings)) {
        prompter.warning("Unable to update report registry information !");
        return false;
    }
    settings.beginGroup(Group(report));
    for (const Slot& slot : kSlots)
        settings.setValue(QString::fromLatin1(slot.key), FontToText(fonts.*slot.font));
    settings.setValue("Orientation", fonts.landscape ? "L" : "P");
    settings.setValue("DotMatrixFonts", fonts.dotMatrix);
    settings.endGroup();
    settings.sync();
    // Write failures show up at sync, so the status is checked after it.
    if (settings.status() != QSettings::NoError) {
        prompter.warning("Unable to update report registry information !");
        return false;
    }
    return true;
}

}  // namespace tv
