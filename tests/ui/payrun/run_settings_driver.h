#pragma once
// Fills in the run settings dialog shown through the modal runner: the
// interval and the pay date, then OK.  In a unit of its own, away from the
// processing form's headers (the time-sheet and processing headers cannot
// meet in one unit).

#include <QDate>

class QDialog;

namespace tvtest {

int ChooseRun(QDialog& runSettings, int interval, QDate payDate);

}  // namespace tvtest
