#pragma once
// Fonts and text measures of the report layer.  A report names its fonts
// as the user knows them ("Arial", "Times New Roman", "Courier New"); the
// program ships three faces and sets each family in the nearest one:
// fixed-pitch families in DejaVu Sans Mono, serif families in DejaVu
// Serif, everything else in Liberation Sans (metric-compatible with
// Arial).  Measures come from the shipped outlines at a fixed resolution,
// so a layout is the same on every machine and screen.  Needs a
// QGuiApplication.

#include <QFont>
#include <QStringList>

#include "output/report/page_sink.h"

namespace tv {

// The shipped family that draws `family`.
QString ShippedFamily(const QString& family);
// The QFont that draws a FontSpec (point size as given).
QFont ReportFont(const FontSpec& fontSpec);

// Width of the text in points.
double TextWidthPt(const FontSpec& fontSpec, const QString& text);
double TextWidthPt(const FontSpec& fontSpec, QStringView text);
// Height of a line of the font (ascent plus descent) in points.
double TextHeightPt(const FontSpec& fontSpec);
// Distance from a line's top to its baseline in points.
double TextAscentPt(const FontSpec& fontSpec);

// The text broken into lines no wider than `width` points: at spaces where
// it can, inside a word only when the word alone is too wide.  Line breaks
// in the text are kept; an empty text gives no lines.
QStringList WrapText(const FontSpec& fontSpec, const QString& text, double width);

}  // namespace tv
