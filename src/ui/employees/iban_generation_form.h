#pragma once
// TfrmUpdIBAN ("Generate BIC and IBAN"): "Update" fills in the missing BICs
// and IBANs and shows the three counts and, below them, what it changed;
// "Report" shows today's log in the program's log viewer (kind "I"), where
// it can also be printed; the viewer is handed in by the composition root.
// The state and decisions are the IbanGenerationController's.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "employees/iban_generation.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tv {

class LinkLabel;

// Shows the IBAN log of a day in the output folder.
using IbanLogViewer =
    std::function<void(const std::filesystem::path& outputFolder, Date day, QWidget* parent)>;

class TfrmUpdIBAN : public QDialog {
public:
    // Without a log viewer "Report" is not offered.
    TfrmUpdIBAN(xbase::Database& db, const std::string& companyName, Prompter& prompter,
                IbanGenerationController::Clock clock = {}, QWidget* parent = nullptr,
                IbanLogViewer showLog = {});

    IbanGenerationController& controller() { return *controller_; }
    void btnUpdateClick();
    void btnReportClick();

    LinkLabel* lblIbanLookup = nullptr;  // "Look up a single IBAN"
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
    IbanLogViewer showLog_;
};

// Shows the form; true when "Update" was pressed.
bool ShowGenerateIBANs(xbase::Database& db, const std::string& companyName,
                       QWidget* parent = nullptr, IbanLogViewer showLog = {});

}  // namespace tv
