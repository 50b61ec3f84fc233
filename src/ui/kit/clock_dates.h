#pragma once
// The two kinds of date as the forms show them (rules/tax_year_date.h):
// the clock as a QDateTime for printing dates and stamps, and the line a
// form shows under a date that must lie in the tax year when the clock has
// left it, saying which date the form took instead of today.

#include <QDateTime>
#include <QLabel>
#include <string_view>

#include "platform/values/date.h"
#include "rules/tax_year_date.h"

namespace tv {

// A date and time of day; a blank date gives an invalid QDateTime.
QDateTime ToQDateTime(const DateTime& at);
// The program's clock as a QDateTime: what a printing date or a stamp
// shows.
QDateTime ClockQDateTime();

// A label named "lblDateNote" saying, in two lines (the break after the
// colon), which date was taken; hidden while today lies in the tax year.
QLabel* NewTaxYearDateNote(Date taken, QWidget* parent = nullptr);
// The same for a date taken as something else than the company's current
// period (rules/tax_year_date.h: kTaxYearEndTaken).
QLabel* NewTaxYearDateNote(Date taken, std::string_view takenAs, QWidget* parent = nullptr);
// Says again which date was taken (the text empties and the label hides
// while today lies in the tax year).
void SetTaxYearDateNote(QLabel* note, Date taken, std::string_view takenAs = kCurrentPeriodTaken);

}  // namespace tv
