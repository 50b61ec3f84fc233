#pragma once
// The report period pickers: "Report Options" for a pay-run date with its
// tax week, fortnight and month and which of them to include
// (TfrmRptSelect), and "Report Options" for a report date's tax week
// (TfrmTaxSum).  The caller shows one through RunModal and reads its
// properties when it was accepted.  The period arithmetic is in
// rules/report_period.h; the forms show it.

#include <QDialog>
#include <vector>

#include "rules/report_period.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace tv {

class TfrmRptSelect : public QDialog {
public:
    // `today` is the clock's date; a date outside 2025 starts at its end
    // nearer to it.
    TfrmRptSelect(std::vector<CalendarWeek> calendar, Date today, QWidget* parent = nullptr);

    int PayWeek() const { return periods_.week; }
    int PayFN() const { return periods_.fortnight; }
    int PayMonth() const { return periods_.month; }
    Date PayDate() const;
    const RunDatePeriods& periods() const { return periods_; }

    // Works the periods out of the date field (on every change).
    void compute();
    // OK: accepted when a period is included, else closed as cancelled.
    void okClick();

    QDateEdit* txtDateRun = nullptr;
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
    TfrmTaxSum(Date today, QWidget* parent = nullptr);
    int PayWeek() const { return payWeek_; }
    int PayMonth() const { return payMonth_; }
    Date PayDate() const;
    // The week follows every change of the date field, so OK never reads
    // a week that belongs to an earlier date.
    void compute();

    QDateEdit* txtDateRun = nullptr;
    QLabel* pnlTaxWeek = nullptr;
    QPushButton* btnOK = nullptr;

private:
    int payWeek_ = 0, payMonth_ = 0;
};

}  // namespace tv
