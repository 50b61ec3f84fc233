#pragma once
// The "Report Options" dialogs of the HR reports: TfrmReportSelect for the
// holidays report (From and To dates, "Print report for specific
// employee" with the employee chosen in the grid, found by last name, and
// "New page for each employee") and TfrmReportSelDept for the department
// report (From and To dates, the department, empty for all, and "New
// page for each department").  The caller shows one through RunModal and
// reads its options when it was accepted.

#include <QDialog>
#include <vector>

#include "output/report_periods.h"
#include "output/reports/department_report.h"
#include "output/reports/holiday_report.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

namespace tv {

class DateBox;

class TfrmReportSelect : public QDialog {
public:
    // From 1 January 2025, To `to` (HolidayRangeEnd, so that the range
    // covers every holiday booked in the tax year); outside 2025 a note
    // says that "To" took the last day of the tax year.  The employees are
    // listed in the order given (LoadReportEmployees: by surname).
    TfrmReportSelect(std::vector<ReportEmployee> employees, Date to, QWidget* parent = nullptr);
    HolidayReportOptions Options() const;
    void findLastName(const QString& typed);

    DateBox *edtFrom = nullptr, *edtTo = nullptr;
    QCheckBox *chkOneEmployee = nullptr, *chkNewPage = nullptr;
    QTableWidget* grdEmployees = nullptr;
    QLineEdit* edtFind = nullptr;

private:
    std::vector<ReportEmployee> employees_;
};

class TfrmReportSelDept : public QDialog {
public:
    // From 1 January 2025, To `to` (ReportRangeEnd); outside 2025 a note
    // says which date "To" took.
    TfrmReportSelDept(const std::vector<QString>& departments, Date to, QWidget* parent = nullptr);
    DepartmentReportOptions Options() const;

    DateBox *edtFrom = nullptr, *edtTo = nullptr;
    QComboBox* cbDepartment = nullptr;
    QCheckBox* chkNewPage = nullptr;
};

}  // namespace tv
