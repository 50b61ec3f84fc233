#pragma once
// TGenEmpID ("Assign Employment IDs - PAYE Moderisation"): every employee's
// employment ID, the company's prefix, "Generate IDs", "Update Employees "
// and (with the support options on) "Clear ID Locks"; a double-click on a
// row opens TedtOneEmpID ("Employment ID"), which changes one ID.  The
// state and decisions are the EmploymentIdsController's.

#include <QDialog>
#include <filesystem>
#include <memory>
#include <string>

#include "employees/employment_ids.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tv {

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

    EmploymentIdsController& controller() { return *controller_; }
    void btnGenerateClick();
    void btnUpdateClick();
    void btnClearLocksClick();
    void editRow(int row);
    // Leaving the prefix: false (with the message) when refused.
    bool prefixLeft();

    QLineEdit* edtPrefix = nullptr;
    QTableWidget* grdEmpIDs = nullptr;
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
};

void ShowEmploymentIDs(xbase::Database& db, const std::filesystem::path& companyFolder,
                       QWidget* parent = nullptr);

}  // namespace tv
