#pragma once
// The five fonts of a text report (heading 1, 2 and 3, detail and
// date-time), the dot-matrix option and the page orientation, kept per
// report under the report's title in the program-wide settings (group
// "Reports/<title>").  Missing values are seeded from the defaults and
// written back, so that a first preview leaves the report's entry whole.
//
// A font is kept as one text of six parts separated by "~": the family,
// the size in whole points, the colour as a whole number (blue, green, red
// from high byte to low, so red is 255), then "B", "I" and "U" or an empty
// part: a bold black Arial of 10 points is "Arial~10~0~B~~".  Strike-out is
// not kept.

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

// A size as the font text keeps it: whole points, a half rounded up.
double WholePoints(double pointSize);

// The font text of `font`; its size in whole points.
QString FontToText(const FontSpec& font);
// The font held by the six parts after part `firstPart` (parts count from
// 1, so 0 reads parts 1 to 6): settings that keep other values ahead of a
// font pass how many.  Name, size, colour, then bold, italic and underline
// when those parts are exactly "B", "I" and "U".  Parts past the end read
// as empty and parts after the sixth are not looked at; a size or colour
// that is not a whole number reads as 0, except a size written with
// decimals ("6.5", as earlier builds kept a font), which is rounded to
// whole points.  nullopt when the parts make no font to draw with: no
// name, a size of 0 or less, or a colour that is not a plain colour (a
// negative system colour or a number above 0xFFFFFF).
std::optional<FontSpec> TextToFont(const QString& text, int firstPart = 0);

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
