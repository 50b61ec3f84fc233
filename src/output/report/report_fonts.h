#pragma once
// The five fonts of a text report (heading 1, 2 and 3, detail and
// date-time), the dot-matrix option and the page orientation, kept per
// report under the report's title in the program-wide settings (group
// "Reports/<title>").  Missing values are seeded from the defaults and
// written back, so that a first preview leaves the report's entry whole.
//
// A font is kept as one text of six parts separated by "~": the family,
// the size in points, the colour as a whole number (blue, green, red from
// high byte to low, so red is 255), then "B", "I" and "U" or an empty part.

#include <QSettings>
#include <QString>
#include <optional>

#include "output/report/page_sink.h"

namespace tv {

class Prompter;

struct ReportFonts {
    FontSpec heading1, heading2, heading3, detail, dateTime;
    bool dotMatrix = false;
    bool landscape = false;
    bool operator==(const ReportFonts&) const = default;
};

// Times New Roman bold 9, bold 14 in red, regular 8; Courier New 6;
// Times New Roman bold 8; portrait; no dot-matrix fonts.
ReportFonts DefaultReportFonts();

QString FontToText(const FontSpec& font);
// nullopt when the text is not six parts with a size above 0.
std::optional<FontSpec> TextToFont(const QString& text);

// Reads a report's fonts, seeding what is missing.  When the settings
// cannot be read or written: "Unable to create/open report registry
// information !" and the defaults; a font text that cannot be read:
// "Error Loading Fonts from Reg: " and what was wrong, and that font's
// default.
ReportFonts LoadReportFonts(QSettings& settings, const QString& report, Prompter& prompter);
// Writes a report's fonts; "Unable to update report registry information
// !" when they cannot be written.
bool SaveReportFonts(QSettings& settings, const QString& report, const ReportFonts& fonts,
                     Prompter& prompter);

}  // namespace tv
