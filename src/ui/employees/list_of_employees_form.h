#pragma once
// TfrmEmployeesList ("List of Employees"): the company's details, edited in
// place and coloured red while they fail their checks, the current
// employees (the two exclusion-order dates typed into the grid), "Create
// XML File", which writes the revenue service's file, and "Update
// Employees", offered only after a file was written, which locks the
// employment IDs it notified.  The state and decisions are the
// ListOfEmployeesController's; the form holds the controls.

#include <QDialog>
#include <memory>

#include "employees/list_of_employees.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tv {

class LinkLabel;

class TfrmEmployeesList : public QDialog {
public:
    TfrmEmployeesList(xbase::Database& db, Prompter& prompter, QWidget* parent = nullptr);

    ListOfEmployeesController& controller() { return *controller_; }
    void btnCreateXmlClick();
    void btnUpdateEmployeesClick();
    // Colours the company edits after the check; true when all pass.
    bool checkCompanyDetails();
    // The check, then false (the box of the refused text focused) when it
    // refused a text for its letters, which it has said.
    bool companyDetailsTaken();
    void sortByColumn(int column);

    QLineEdit* edtRegNo = nullptr;
    QLineEdit* edtContact = nullptr;
    QLineEdit* edtPhone = nullptr;
    QLineEdit* edtCoName = nullptr;
    QLineEdit* edtAddr1 = nullptr;
    QLineEdit* edtAddr2 = nullptr;
    QLineEdit* edtAddr3 = nullptr;
    LinkLabel* lblGuidelines = nullptr;  // "ROS Guidelines for Employers"
    QTableWidget* grdEmployees = nullptr;
    QPushButton* btnCreateXml = nullptr;
    QPushButton* btnUpdateEmployees = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void done(int result) override;

private:
    void fillGrid();
    void readCompanyEdits();
    void dateTyped(int row, int column);

    std::unique_ptr<ListOfEmployeesController> controller_;
    int sortedColumn_ = 4;
    bool ascending_ = true;
    bool filling_ = false;
};

// Shows the form modally over the open company, with its introduction.
void ShowListOfEmployees(xbase::Database& db, QWidget* parent = nullptr);

}  // namespace tv
