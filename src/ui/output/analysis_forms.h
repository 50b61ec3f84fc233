#pragma once
// The selection dialogs of the two analyses: "Deductions Analysis Report"
// (TselDedRpt: weeks, deduction type and description) and "Pay Type
// Analysis Report" (TPayTypeAnalysisRptForm: weeks and pay rate).  Both
// list every employee in last-name order, ticked, with "Select All",
// "Unselect All", a last-name search, "Print" (the report of the ticked
// employees, in list order; the dialog stays open) and "Close".
//
// The To week starts at the first tax week that begins on or after
// today; when none does, the last week of the year (53 for deductions,
// 52 for pay types).

#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

#include "output/report_periods.h"
#include "output/reports/deduction_analysis.h"
#include "output/reports/pay_type_analysis.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tv {

// The week list and employee grid both dialogs share.
class AnalysisSelection : public QDialog {
public:
    std::vector<int> TickedEmpNos() const;
    void setAllTicked(bool ticked);
    // Moves the grid to the first last name starting with the text.
    void findLastName(const QString& typed);

    QSpinBox *frmWeek = nullptr, *toWeek = nullptr;
    QTableWidget* grdEmployees = nullptr;
    QLineEdit* edtSearch = nullptr;
    QPushButton *btnSelectAll = nullptr, *btnUnselectAll = nullptr, *btnPrint = nullptr,
                *btnClose = nullptr;

protected:
    AnalysisSelection(const std::vector<CalendarWeek>& calendar,
                      std::vector<ReportEmployee> employees, Date today, int lastWeek,
                      const QString& numberTitle, QWidget* parent);
    // Lays the dialog out with the choice controls above the grid.
    void finish(QLayout* choices);
    virtual void printClick() = 0;

private:
    std::vector<ReportEmployee> employees_;
};

class TselDedRpt : public AnalysisSelection {
public:
    TselDedRpt(const std::vector<CalendarWeek>& calendar, std::vector<ReportEmployee> employees,
               Date today, std::function<QStringList(int)> descriptions,
               std::function<void(const DeductionAnalysisChoice&)> print,
               QWidget* parent = nullptr);
    DeductionAnalysisChoice Choice() const;
    void printClick() override;

    QComboBox *cbDeductionType = nullptr, *cbDescription = nullptr;

private:
    void typeChanged(int index);
    std::function<QStringList(int)> descriptions_;
    std::function<void(const DeductionAnalysisChoice&)> print_;
};

class TPayTypeAnalysisRptForm : public AnalysisSelection {
public:
    TPayTypeAnalysisRptForm(const std::vector<CalendarWeek>& calendar,
                            std::vector<ReportEmployee> employees, Date today, QStringList rates,
                            std::function<void(const PayTypeAnalysisChoice&)> print,
                            QWidget* parent = nullptr);
    PayTypeAnalysisChoice Choice() const;
    void printClick() override;

    QComboBox* cbPayType = nullptr;

private:
    std::function<void(const PayTypeAnalysisChoice&)> print_;
};

}  // namespace tv
