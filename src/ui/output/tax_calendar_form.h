#pragma once
// TfrmTaxCal, "Tax Calendar 2025": the company's tax calendar as a
// read-only grid, "Week", "Start Date", "End Date" under "Tax Week
// /Month" and "Week Dates", and the processed flags "Week ", "Fortnight"
// and "Month" under "Processed Payroll"; OK closes it.

#include <QDialog>
#include <vector>

#include "output/reports/tax_calendar.h"

class QTableView;
class QPushButton;
class QStandardItemModel;

namespace tv {

class CompanySession;

class TfrmTaxCal : public QDialog {
public:
    explicit TfrmTaxCal(const std::vector<TaxCalendarRow>& rows, QWidget* parent = nullptr);
    QTableView* grid = nullptr;
    QPushButton* btnOK = nullptr;
    QStandardItemModel* model = nullptr;
};

// Shows the calendar of the session's company modally.
void ShowTaxCalendar(CompanySession& session, QWidget* parent);

}  // namespace tv
