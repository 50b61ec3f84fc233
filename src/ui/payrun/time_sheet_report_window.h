#pragma once
// The time sheets form's "Print": the time-sheet report of the run's tax
// week for the employees of its interval ("W", "F" or "M"), read from the
// company's employees, time sheets and pay lines and shown in the Print
// Preview.  The date printed is the program's today within the tax year.

#include "platform/xbase/xbase.h"

class QWidget;

namespace tv {

void ShowTimeSheetReport(xbase::Database& db, int week, char interval, QWidget* parent = nullptr);

}  // namespace tv
