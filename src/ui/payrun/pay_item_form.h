#pragma once
// The pay-item dialog TfrmTS_PayItem ("Time Sheet Pay Item"): one pay line
// of a time sheet, made from a chosen pay rate and the units typed.  The
// line is built in memory by its PayItemController; "Save" hands it to the
// caller's save function (the time-sheet controller posts it), so a
// cancelled dialog leaves nothing behind.

#include <QDialog>
#include <QString>
#include <functional>

#include "payrun/pay_item.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tv {

class TfrmTS_PayItem : public QDialog {
    Q_OBJECT
public:
    // `saveLine` posts a saved line; false when it could not.
    using SaveLine = std::function<bool(const PayLine&)>;
    TfrmTS_PayItem(PayItemController controller, SaveLine saveLine, QWidget* parent = nullptr);

    PayItemController& controller() { return controller_; }
    // True once a line was posted (lChangesMade).
    bool changesMade() const { return changesMade_; }

    void cboDescriptionChosen(int index);
    // Takes the units and hours typed; false when either was refused.
    bool edtUnitsExit();
    void btnSaveClick();
    void btnCancelClick();

    QComboBox* cboDescription = nullptr;
    QLineEdit* edtUnits = nullptr;
    QLineEdit* edtHours = nullptr;
    QLineEdit* edtTotal = nullptr;
    QLineEdit* edtBasicRate = nullptr;
    QLineEdit* edtRateMult = nullptr;
    QLineEdit* edtHrsFact = nullptr;
    QLabel* lblUnits = nullptr;
    QLabel* lblBasicRate = nullptr;
    QLabel* lblRateMult = nullptr;
    QLabel* lblHours = nullptr;
    QLabel* lblHrsFact = nullptr;
    QLabel* lblType = nullptr;
    QLabel* lblNote = nullptr;
    QLabel* lblHrsFactText = nullptr;
    QCheckBox* cbTaxable = nullptr;
    QCheckBox* cbPRSIEx = nullptr;
    QCheckBox* cbUSCEx = nullptr;
    QCheckBox* cbBIK = nullptr;
    QCheckBox* cbMedIns = nullptr;
    QCheckBox* cbSBR = nullptr;
    QCheckBox* cbExFmGP = nullptr;
    QCheckBox* cbLumpSum = nullptr;
    QComboBox* cboCSOType = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // The typed hours and units handed to the controller; false (after
    // the box's message) when either is not a number or the units make
    // hours the line cannot hold.  `unitsLeft`: the units box is left, so
    // changed units work the hours out again; otherwise (Save) the hours
    // shown are kept.  `leaving`: the units box is being left by the focus
    // (it gets its focus back without being given it here).
    bool takeTyped(bool unitsLeft, bool leaving = false);
    // Units or hours typed that the line has not taken yet: a change
    // Cancel, Esc and the window's close ask about.
    bool typedNotTaken() const;
    void showLine();
    void ShowPayItemLayout();
    PayItemController controller_;
    SaveLine saveLine_;
    bool changesMade_ = false;
    bool closing_ = false;
    // The units and hours as the line was last shown.
    QString shownUnits_;
    QString shownHours_;
};

// Shows the dialog; true when a line was posted.
bool ShowTimeSheetPayItem(PayItemController controller, TfrmTS_PayItem::SaveLine saveLine,
                          QWidget* parent = nullptr);

}  // namespace tv
