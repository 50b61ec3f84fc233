#pragma once
// The small dialogs of the time sheets: the run settings ("Payroll
// options"), the insurable weeks of a fortnightly or monthly sheet, the
// social welfare payment of a sheet and the week-53 USC choice.  Each holds
// its controls; decisions are the controllers' (payrun/run_period.h,
// payrun/timesheet_controller.h).  Dates are shown and read as DD/MM/YYYY
// by the controls themselves, never through a process-wide setting.

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "payrun/run_period.h"
#include "payrun/timesheet_controller.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;

namespace tv {

class CompanySession;
class DateBox;

// ---------------------------------------------------------------- run settings

class TfrmRunSetting : public QDialog {
    Q_OBJECT
public:
    // `defaultInterval`: the company's PAYINTER (1 to 3; 0 none).
    TfrmRunSetting(xbase::Database& db, CompanySession& session, int defaultInterval,
                   QWidget* parent = nullptr);

    int PayInt() const { return controller_.interval(); }
    int PayWeek() const { return controller_.period().taxWeek; }
    int PayMonth() const { return controller_.period().taxMonth; }
    Date PayDate() const { return controller_.payDate(); }
    RunSettingsController& controller() { return controller_; }

    // Leaving the date field or choosing an interval: the period of the
    // date shown.  False when the date was refused (no date, or outside
    // 2025), said once, and the box has the focus back.
    bool txtDateRunExit();
    // OK: a refused date or a missing interval is said once and the dialog
    // stays open with that control focused; the week-53 question answered
    // Cancel ends it.
    void btnOKClick();

    DateBox* txtDateRun = nullptr;
    QComboBox* cboInterval = nullptr;
    QLabel* lblTaxWeek = nullptr;
    QLabel* pnlTaxWeek = nullptr;
    QLabel* pnlLastRun = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void ShowRunPeriod();
    void refocusDate();
    RunSettingsController controller_;
};

// ---------------------------------------------------------------- insurable weeks

class TfrmModInsWeeks : public QDialog {
    Q_OBJECT
public:
    TfrmModInsWeeks(int weeks, std::string_view payFreq, QWidget* parent = nullptr);
    int weeks() const;
    QSpinBox* edtWeeks = nullptr;
    QLabel* lblText = nullptr;
    QPushButton* btnSave = nullptr;
};

// False after Cancel; otherwise true with the weeks chosen.
bool ShowModifyInsWeeks(int& weeks, std::string_view payFreq, QWidget* parent = nullptr);

// ---------------------------------------------------------------- social welfare

class TDisBenFrm : public QDialog {
    Q_OBJECT
public:
    // Why the time sheet cannot take an amount (a figure it feeds that its
    // field cannot hold); empty when it can.
    using AmountRefusal = std::function<std::string(Money amount)>;
    TDisBenFrm(Money amount, bool keepsCheque, bool editAllowed, bool maternity,
               QWidget* parent = nullptr, AmountRefusal refusal = {});
    // OK: the dialog stays open (after the warning) when the amount is not
    // a number or the time sheet cannot take it.
    void btnOKClick();
    Money amount() const { return amount_; }
    bool keepsCheque() const;
    bool maternity() const;

    QLineEdit* edtTaxEmpt = nullptr;
    QCheckBox* cbKeepChq = nullptr;
    QGroupBox* rgBenefitType = nullptr;
    QRadioButton* rbIllness = nullptr;
    QRadioButton* rbMaternity = nullptr;
    QPushButton* btnOK = nullptr;

private:
    // The typed amount, or nothing after the box's or the sheet's refusal;
    // `leaving`: the box is being left (it gets its focus back by itself).
    std::optional<Money> typedAmount(bool leaving);
    Money amount_;
    AmountRefusal refusal_;
};

bool ShowSocialWelfarePayment(Money& amount, bool& keepsCheque, bool editAllowed, bool& maternity,
                              QWidget* parent = nullptr, TDisBenFrm::AmountRefusal refusal = {});

// ---------------------------------------------------------------- week 53

// The choice list as a grid: the check column toggles with one click; a
// click on a title orders the list by it (ascending, then descending) and
// bolds that title.
class UscWeek53Model : public QAbstractTableModel {
public:
    explicit UscWeek53Model(std::vector<UscWeek53Choice>& rows, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    void sortBy(int column);
    void setAll(bool on);

private:
    std::vector<UscWeek53Choice>& rows_;
    int sortColumn_ = -1;
    bool descending_ = false;
};

class TfrmUSC_Week53 : public QDialog {
    Q_OBJECT
public:
    TfrmUSC_Week53(std::vector<UscWeek53Choice>& choices, QWidget* parent = nullptr);
    UscWeek53Model* model() const { return model_; }
    QTableView* grid = nullptr;
    QPushButton* btnUpdate = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnUnselectAll = nullptr;
    // Says what the choice does (the program ships no help file).
    QPushButton* btnHelp = nullptr;

private:
    UscWeek53Model* model_ = nullptr;
};

// The help of the week-53 USC choice.
inline constexpr std::string_view kUscWeek53Help =
    "Week 53 (or fortnight 27) is paid on a week-one basis: one period's tax credits and "
    "rate band.\r\n\r\n"
    "A ticked employee also gets one period's USC cut-off points for that pay. An employee "
    "left unticked gets no USC cut-off points beyond the year's, so the whole of that pay "
    "is charged USC at the highest rate that applies to the employee.\r\n\r\n"
    "Select All ticks every employee and Unselect All clears every tick; Update keeps the "
    "choice and Cancel leaves it as it was.";

// Edits the list in place; true after "Update ".
bool ShowUscWeek53Choice(std::vector<UscWeek53Choice>& choices, QWidget* parent = nullptr);

}  // namespace tv
