#include "ui/payrun/run_settings_driver.h"

#include <QComboBox>

#include "ui/kit/date_box.h"
#include "ui/payrun/payrun_dialogs.h"

namespace tvtest {

int ChooseRun(QDialog& runSettings, int interval, QDate payDate) {
    auto& f = static_cast<tv::TfrmRunSetting&>(runSettings);
    f.cboInterval->setCurrentIndex(interval);
    f.txtDateRun->setDate(payDate);
    f.txtDateRunExit();
    f.btnOKClick();
    return f.result();
}

}  // namespace tvtest
