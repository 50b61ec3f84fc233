#pragma once
// The net-to-gross calculator TfrmNetToGross ("Net to Gross Calculation"):
// the net wanted, the period's tax and USC figures (typed, or fetched from
// an employee) and the PRSI circumstances; "Calculate" finds the gross with
// calc/net_to_gross.h's CalcNetToGrossForPeriod, the trial processing's
// own net-to-gross search makes, and shows its breakdown.  Nothing is
// written.
//
// The figures shown are the ones used: each counts as that amount per week
// (per month for monthly).  A figure fetched from an employee and left as
// shown stands for the yearly amount it came from while the pay period is
// of the kind it was shown for (weekly or fortnightly for a figure per
// week, monthly for one per month), so a fortnight's share is taken as
// processing takes it; once the pay period moves to the other kind, the
// shown figure counts as typed.

#include <QDialog>
#include <array>
#include <optional>

#include "calc/net_to_gross.h"
#include "platform/values/date.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tv {

class CompanySession;
class DateBox;
namespace xbase {
class Database;
}

class TfrmNetToGross : public QDialog {
    Q_OBJECT
public:
    // `db`: the open company for "Find record"; nullptr disables it.
    // `payRunDate`: the pay date the form opens on, a date in the tax year
    // (the company's current period once today is past it, which the form
    // then says).
    TfrmNetToGross(xbase::Database* db, Date payRunDate, QWidget* parent = nullptr);

    // "Calculate"; false (after the box's message) when a figure is not a
    // number.
    bool btnCalculateClick();
    // "Find record" for one employee.
    void ShowEmployee(int empNo);
    void cmdFindClick();
    // What "Calculate" computes with.
    std::optional<NetToGrossCalculatorInput> Input();
    const NetToGrossCalculation& calculation() const { return result_; }

    QLineEdit* editNetPay = nullptr;
    QComboBox* cboPayPeriod = nullptr;
    QLineEdit* editTaxCredits = nullptr;
    QLineEdit* editCutOff = nullptr;
    DateBox* edtPayRunDate = nullptr;
    std::array<QComboBox*, 4> edtUSCRate{};
    std::array<QLineEdit*, 3> edtUSCCutoff{};
    QCheckBox* cbUSCExempt = nullptr;
    QCheckBox* cbMinor = nullptr;
    QCheckBox* cbContract = nullptr;
    QCheckBox* cbRetired = nullptr;
    QCheckBox* cbCEScheme = nullptr;
    QCheckBox* cbDirector = nullptr;
    QCheckBox* cbClassJ = nullptr;
    QLineEdit* editEmployee = nullptr;
    QPushButton* cmdFind = nullptr;
    QPushButton* btnCalculate = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* lblGrossPay = nullptr;
    QLabel* lblTaxableLo = nullptr;
    QLabel* lblTaxableHi = nullptr;
    QLabel* lblTaxLo = nullptr;
    QLabel* lblTaxHi = nullptr;
    QLabel* lblTaxAmt = nullptr;
    QLabel* lblLevy = nullptr;
    QLabel* lblPRSIAmt = nullptr;
    QLabel* lblPRSIClass = nullptr;
    QLabel* lblNetPay = nullptr;
    QLabel* lblReached = nullptr;
    QLabel* lblDateNote = nullptr;

private:
    // The dialog's areas, built in tab order.
    QGroupBox* buildTaxBox(Date payRunDate);
    QGroupBox* buildPrsiBox();
    QHBoxLayout* buildEmployeeLine();
    QGroupBox* buildResults();
    QHBoxLayout* buildButtons();
    void clearResults();
    // A figure of the employee: its yearly amount and the period amount shown.
    struct Fetched {
        Money annual;
        QString shown;
    };
    std::optional<Money> annualOf(QLineEdit* box, const std::optional<Fetched>& fetched,
                                  int periodsPerYear) const;

    xbase::Database* db_;
    std::optional<Fetched> credits_, cutOff_;
    std::array<std::optional<Fetched>, 3> uscCutOff_;
    int fetchedPerYear_ = 0;  // the fetched figures were shown per week (52) or month (12)
    NetToGrossCalculation result_;
};

// ShowNetToGross: opens on the company's current period when a company is
// open (RunTaxYearDate), else on today in the tax year.
void ShowNetToGross(CompanySession& session, QWidget* parent = nullptr);

}  // namespace tv
