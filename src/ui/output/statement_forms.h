#pragma once
// The selection dialogs of the year-end statements and the summaries:
// "Print Employee Statements" (TfrmP60s: every employee ticked at start,
// listed by last name; "Select All", "Unselect All", "&Display" hands the
// ticked numbers in list order on, "Cancel" closes; a click on a column
// title orders the list by that column), "Summary Report - Select
// Period" (TfrmPeriodSummarySelect: a month or a quarter of 2025; it stays open for another choice)
// and the date range dialog (TSelDateRng: From and To with month lists; OK only for a range of 2025
// that is not reversed).  Messages go through the prompter the dialog is given; the reports are run
// by the callbacks.

#include <QDialog>
#include <functional>
#include <vector>

#include "output/reports/employee_statements.h"
#include "output/reports/period_summary.h"
#include "platform/values/date.h"

class QButtonGroup;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace tv {

class DateBox;
class Prompter;

class TfrmP60s : public QDialog {
public:
    TfrmP60s(const std::vector<StatementChoice>& employees,
             std::function<void(const std::vector<int>&)> display, QWidget* parent = nullptr);

    // The ticked employee numbers in the grid's order.
    std::vector<int> TickedEmpNos() const;
    void setAllTicked(bool ticked);
    void displayClick();

    QTableWidget* grdEmployees = nullptr;
    QPushButton *btnSelectAll = nullptr, *btnUnselectAll = nullptr, *btnDisplay = nullptr,
                *btnClose = nullptr;

private:
    void boldSortTitle(int column);
    std::function<void(const std::vector<int>&)> display_;
};

class TfrmPeriodSummarySelect : public QDialog {
public:
    TfrmPeriodSummarySelect(Date today, Prompter& prompter,
                            std::function<void(const SummaryPeriod&)> display,
                            QWidget* parent = nullptr);

    // Warns "Please select a Report Period" when neither is chosen, else
    // runs the report for the month or the quarter.
    void displayClick();

    QComboBox* cbMonths = nullptr;
    QButtonGroup* rgQtrs = nullptr;
    QPushButton *btnDisplay = nullptr, *btnClose = nullptr;

private:
    Prompter& prompter_;
    std::function<void(const SummaryPeriod&)> display_;
};

class TSelDateRng : public QDialog {
public:
    // Opens with From 1 January 2025 and To the end of the latest month
    // begun by `today` (the caller hands in ReportRangeEnd, so that the
    // range covers every payment processed).
    TSelDateRng(Date today, Prompter& prompter, QWidget* parent = nullptr);

    Date FromDate() const;
    Date ToDate() const;
    // Accepts a good range; else warns ("Date Validation") and stays.
    void okClick();

    QComboBox *cbMonthsFrom = nullptr, *cbMonthsTo = nullptr;
    DateBox *editFromDate = nullptr, *editToDate = nullptr;
    QPushButton* btnOK = nullptr;

private:
    Prompter& prompter_;
};

}  // namespace tv
