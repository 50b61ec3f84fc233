#pragma once
// TfrmUpdIBAN ("Generate BIC and IBAN"): "Update" fills in the missing BICs
// and IBANs and shows the three counts and, below them, what it changed;
// "Report" shows today's log in TfrmIbanLog, a plain read-only viewer of
// the log's text (the program-wide log viewer is not used here).  The
// state and decisions are the IbanGenerationController's.

#include <QDialog>
#include <filesystem>
#include <memory>
#include <string>

#include "employees/iban_generation.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tv {

// The day's IBAN log as text (Windows-1252 read back), read-only.
class TfrmIbanLog : public QDialog {
public:
    explicit TfrmIbanLog(const std::filesystem::path& file, QWidget* parent = nullptr);
    QPlainTextEdit* memLog = nullptr;
};

class TfrmUpdIBAN : public QDialog {
public:
    TfrmUpdIBAN(xbase::Database& db, const std::string& companyName, Prompter& prompter,
                IbanGenerationController::Clock clock = {}, QWidget* parent = nullptr);

    IbanGenerationController& controller() { return *controller_; }
    void btnUpdateClick();
    void btnReportClick();

    QLabel* lblUpdated = nullptr;
    QLabel* lblUnable = nullptr;
    QLabel* lblMissing = nullptr;
    QPlainTextEdit* memChanges = nullptr;
    QPushButton* btnUpdate = nullptr;
    QPushButton* btnReport = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void showCounts();

    std::unique_ptr<IbanGenerationController> controller_;
};

// Shows the form; true when "Update" was pressed.
bool ShowGenerateIBANs(xbase::Database& db, const std::string& companyName,
                       QWidget* parent = nullptr);

}  // namespace tv
