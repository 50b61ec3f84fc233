#pragma once
// The report period pickers: "Report Options" for a pay-run date with its
// tax week, fortnight and month and which of them to include
// (TfrmRptSelect), "Report Options" for a report date's tax week
// (TfrmTaxSum), and "Print Tax Deduction Cards" for one employee or all
// (TfrmCardOpt).  The caller shows one through RunModal and reads its
// properties when it was accepted.  The period arithmetic and the name
// search are in rules/report_period.h; the forms show them.

#include <QDialog>
#include <vector>

#include "output/report_periods.h"
#include "rules/report_period.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tv {

class DateBox;

class TfrmRptSelect : public QDialog {
public:
    // `today` is a date in the tax year (today in 2025, else the last
    // processed period: ProcessedTaxYearDate); a date outside 2025 starts at
    // its end nearer to it.  Outside 2025 a line says which date was taken.
    TfrmRptSelect(std::vector<CalendarWeek> calendar, Date today, QWidget* parent = nullptr);

    int PayWeek() const { return periods_.week; }
    int PayFN() const { return periods_.fortnight; }
    int PayMonth() const { return periods_.month; }
    Date PayDate() const;
    const RunDatePeriods& periods() const { return periods_; }
    // 0 empties the matching number panel and refuses OK until the date
    // is changed; any other value is ignored.
    void setPayWeek(int week);
    void setPayFN(int fortnight);
    void setPayMonth(int month);

    // Works the periods out of the date field (on every change).
    void compute();
    // OK: accepted when a period is included, else closed as cancelled.
    void okClick();

    DateBox* txtDateRun = nullptr;
    QLabel *pnlTaxWeek = nullptr, *pnlTaxFN = nullptr, *pnlTaxMth = nullptr;
    QLabel *lblWeekDates = nullptr, *lblFNDates = nullptr, *lblMthDates = nullptr;
    QCheckBox *cboWeek = nullptr, *cboFN = nullptr, *cboMonth = nullptr;
    QPushButton* btnOK = nullptr;

private:
    std::vector<CalendarWeek> calendar_;
    RunDatePeriods periods_;
};

class TfrmTaxSum : public QDialog {
public:
    // `today`: a date in the tax year, as TfrmRptSelect's.
    TfrmTaxSum(Date today, QWidget* parent = nullptr);
    int PayWeek() const { return payWeek_; }
    int PayMonth() const { return payMonth_; }
    Date PayDate() const;
    // 0 empties the week panel and refuses OK until the date is changed;
    // any other value is ignored.
    void setPayWeek(int week);
    // The week follows every change of the date field, so OK never reads
    // a week that belongs to an earlier date.
    void compute();

    DateBox* txtDateRun = nullptr;
    QLabel* pnlTaxWeek = nullptr;
    QPushButton* btnOK = nullptr;

private:
    int payWeek_ = 0, payMonth_ = 0;
};

// The employee picker of the tax deduction cards and the deductions report
// (the caller may retitle it).  Its run date and tax week are hidden: they
// are the date in the tax year handed in (ProcessedTaxYearDate) and the
// calendar week in force on it, worked out as
// the form is made so that PayWeek and PayMonth are never read empty.
class TfrmCardOpt : public QDialog {
public:
    TfrmCardOpt(std::vector<CalendarWeek> calendar, std::vector<ReportEmployee> employees,
                Date today, QWidget* parent = nullptr);

    bool OneOnly() const;
    void setOneOnly(bool one);
    // The employee number of the grid's current row; 0 without one.
    int Employee() const;
    int PayWeek() const { return payWeek_; }
    int PayMonth() const { return payMonth_; }
    Date PayDate() const;
    // 0 empties the week panel and refuses OK; any other value is ignored.
    void setPayWeek(int week);

    // The calendar row in force on the hidden date gives the week and month.
    void compute();
    // Moves the grid to the first last name starting with the text.
    void findLastName(const QString& typed);

    QCheckBox* chkOneOnly = nullptr;
    QTableWidget* grdEmployees = nullptr;
    QLineEdit* edtFindName = nullptr;
    DateBox* txtDateRun = nullptr;
    QLabel* pnlTaxWeek = nullptr;
    QPushButton* btnOK = nullptr;

private:
    std::vector<CalendarWeek> calendar_;
    std::vector<ReportEmployee> employees_;
    int payWeek_ = 0, payMonth_ = 0;
};

}  // namespace tv
