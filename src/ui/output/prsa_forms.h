#pragma once
// The selection dialogs of the PRSA reports: "Print Employee PRSA
// Statements" (TrptPRSAStatements: the employees whose PRSA is active or
// who paid contributions this year, all ticked; "Print" with none ticked
// says "No employees selected") and the provider dialog (TfrmSelProvs,
// "Providers Detailed PRSA Statements" or "Providers Summary PRSA
// Statements": every provider, ticked when contributions were paid to it
// or an employee has it now).  Both have "Select All", "Unselect All",
// "Print" (the report of the ticked rows in list order; the dialog stays
// open) and "Close".

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "output/reports/prsa_reports.h"

class QPushButton;
class QTableWidget;

namespace tv {

class Prompter;

class TrptPRSAStatements : public QDialog {
public:
    TrptPRSAStatements(const std::vector<PrsaStatementEmployee>& employees, Prompter& prompter,
                       std::function<void(const std::vector<int>&)> print,
                       QWidget* parent = nullptr);
    std::vector<int> TickedEmpNos() const;
    void setAllTicked(bool ticked);
    void printClick();

    QTableWidget* grdEmployees = nullptr;
    QPushButton *btnSelectAll = nullptr, *btnUnselectAll = nullptr, *btnPrint = nullptr,
                *btnClose = nullptr;

private:
    Prompter& prompter_;
    std::function<void(const std::vector<int>&)> print_;
};

class TfrmSelProvs : public QDialog {
public:
    // `mode` 'D' detailed or 'S' summary.
    TfrmSelProvs(const std::vector<PrsaProvider>& providers, char mode,
                 std::function<void(const std::vector<QString>&, char)> print,
                 QWidget* parent = nullptr);
    std::vector<QString> TickedIds() const;
    void setAllTicked(bool ticked);
    void printClick();

    QTableWidget* grdProviders = nullptr;
    QPushButton *btnSelectAll = nullptr, *btnUnselectAll = nullptr, *btnPrint = nullptr,
                *btnClose = nullptr;

private:
    char cRptMode;
    std::function<void(const std::vector<QString>&, char)> print_;
};

}  // namespace tv
