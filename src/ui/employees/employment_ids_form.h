#pragma once
// TGenEmpID ("Assign Employment IDs - PAYE Moderisation"): every employee's
// employment ID, the company's prefix, "Generate IDs", "Update Employees "
// and (with the support options on) "Clear ID Locks"; a double-click on a
// row opens TedtOneEmpID ("Employment ID"), which changes one ID.  The
// state and decisions are the EmploymentIdsController's.
//
// The grid shows the controller's rows through the form's list
// cdsEmpIDTable, as the employee search shows its list: ordered by
// employee number when the form opens, a click on a column title orders
// it by that column (again: the other way round), and the title of the
// column it is ordered by is bold.  After every step the list takes the
// controller's values in place, so the order and the current row stay.

#include <QDialog>
#include <filesystem>
#include <memory>
#include <string>

#include "data/client_dataset.h"
#include "employees/employment_ids.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tv {

class ClientDataSetModel;

class TedtOneEmpID : public QDialog {
public:
    TedtOneEmpID(const EmploymentIdsController& controller, int row, Prompter& prompter,
                 QWidget* parent = nullptr);

    // Leaving "Change To": false (with the message) when refused.
    bool checkChangeTo();
    void btnSaveClick();
    const std::string& newId() const { return cNewID; }

    QLineEdit* edtChangeTo = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void reject() override;

private:
    const EmploymentIdsController& controller_;
    int row_;
    Prompter& prompter_;
    std::string cNewID;
    bool saved_ = false;
};

class TGenEmpID : public QDialog {
public:
    TGenEmpID(xbase::Database& db, const std::filesystem::path& companyFolder, Prompter& prompter,
              QWidget* parent = nullptr);
    ~TGenEmpID() override;

    EmploymentIdsController& controller() { return *controller_; }
    void btnGenerateClick();
    void btnUpdateClick();
    void btnClearLocksClick();
    // Double-click on the grid row at `gridRow` (a place in the list's
    // current order).
    void editRow(int gridRow);
    // The controller's row shown at a grid row, or -1.
    int controllerRow(int gridRow) const;
    // Leaving the prefix: false (with the message) when refused.
    bool prefixLeft();

    QLineEdit* edtPrefix = nullptr;
    QTableView* grdEmpIDs = nullptr;
    QPushButton* btnGenerate = nullptr;
    QPushButton* btnUpdate = nullptr;
    QPushButton* btnClearLocks = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* lblNoPpsn = nullptr;
    QLabel* lblGenerated = nullptr;
    QLabel* lblChanged = nullptr;

protected:
    void done(int result) override;

private:
    void fillGrid();

    Prompter& prompter_;
    std::unique_ptr<EmploymentIdsController> controller_;
    ClientDataSet cdsEmpIDTable;
    ClientDataSetModel* model_ = nullptr;
};

void ShowEmploymentIDs(xbase::Database& db, const std::filesystem::path& companyFolder,
                       QWidget* parent = nullptr);

}  // namespace tv
