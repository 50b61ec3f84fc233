#pragma once
// Number masks of the reports ("#,##0.00", "#,##0.00;(#,##0.00);0.00",
// "#,##0.00;;#,##0.00"), applied to exact values: money (four decimals)
// and whole numbers.  The output never depends on the locale: "," groups
// thousands and "." separates decimals, always.
//
// A mask has up to three sections separated by ";": positive, negative
// and zero.  An empty or missing negative section formats a negative value
// with the first section and a leading "-"; an empty or missing zero
// section formats zero with the first.  In a section "0" is a digit always
// shown, "#" a digit shown when it counts, "," anywhere before the point
// turns on grouping, and text before the first or after the last digit
// placeholder (quoted or not) is copied.  Rounding to the shown decimals
// is half away from zero.  An empty mask gives the plain number.

#include <QString>
#include <cstdint>

#include "platform/values/money.h"

namespace tv {

QString FormatMask(const QString& mask, Money value);
QString FormatMask(const QString& mask, std::int64_t value);

}  // namespace tv
