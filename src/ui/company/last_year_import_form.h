#pragma once
// The forms of the import of last year's data and their entry routines:
// the options form TfrmProcessImport ("Import Data from Last Year"), the
// "This PC" list TfrmImportLstYear, the backup form TfrmImpFrmBackup and
// the start-up offer TfrmImortLstYrOpts.  The work, its checks and its
// messages are company/last_year_import.h; the forms gather the choices.
//
// RegisterLastYearImportCommands wires Utilities > Import Last Years Data
// > This PC and > Backup File (behind the import guard, then the company
// display is refreshed) and File > Import from Last Year (the start-up
// offer) into the main window.

#include <QDialog>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "company/last_year_import.h"
#include "data/client_dataset.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

namespace tv {

class ClientDataSetModel;
class CompanySession;
class TMainForm25;

class TfrmProcessImport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProcessImport(const std::string& companyName, QWidget* parent = nullptr);
    LastYearImportOptions options() const;

    QLineEdit* edtCompany = nullptr;
    QCheckBox* chkHolidays = nullptr;
    QCheckBox* chkSickLeave = nullptr;
    QCheckBox* chkDisciplinary = nullptr;
    QCheckBox* chkHolRecords = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnCancel = nullptr;
};
// The options for an import of `companyName`; nullopt for Cancel.
std::optional<LastYearImportOptions> ShowProcessImport(const std::string& companyName,
                                                       QWidget* parent = nullptr);

class TfrmImportLstYear : public QDialog {
    Q_OBJECT
public:
    TfrmImportLstYear(LastYearImportController& controller, QWidget* parent = nullptr);

    std::vector<LastYearCompany> companies;
    QListWidget* lstCompanies = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnClose = nullptr;
    void btnImportClick();
    LastYearImportController::AskOptions askOptions;

private:
    LastYearImportController& controller_;
};
// Always false: the caller refreshes the main window in any case.
bool ShowImportLastYear(LastYearImportController& controller, QWidget* parent = nullptr);

class TfrmImpFrmBackup : public QDialog {
    Q_OBJECT
public:
    TfrmImpFrmBackup(LastYearImportController& controller, QWidget* parent = nullptr);

    QLabel* lblLocation = nullptr;
    QLineEdit* edtFile = nullptr;
    QPushButton* btnBrowse = nullptr;
    QLabel* lblProgress = nullptr;
    QPushButton* btnRestore = nullptr;
    QPushButton* btnClose = nullptr;
    void btnRestoreClick();
    LastYearImportController::AskOptions askOptions;

private:
    LastYearImportController& controller_;
};
void ShowImportFromBackup(LastYearImportController& controller, QWidget* parent = nullptr);

class TfrmImortLstYrOpts : public QDialog {
    Q_OBJECT
public:
    TfrmImortLstYrOpts(LastYearImportController& controller, std::filesystem::path yearFolder,
                       int slotCount, QWidget* parent = nullptr);
    ~TfrmImortLstYrOpts() override;

    // Builds the list again; false when it has no row.
    bool buildList();
    std::vector<LastYearCompany> ticked() const;

    QLabel* lblSelect = nullptr;
    // The companies, ordered by a clicked title as every list of the
    // program is (the "Import" ticks, the slots, the names), the ordering
    // title bold; first by slot.
    QTableView* grdCompanies = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnUnselectAll = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnClose = nullptr;
    QCheckBox* chkDontShow = nullptr;
    void btnImportClick();
    void btnCloseClick();
    LastYearImportController::AskOptions askOptions;
    // Where "Do not show this screen again" is kept.
    OfferImportSetting* offerSetting = nullptr;

private:
    void setAll(bool ticked);
    // The model comes after the list it watches, so that it goes first.
    std::unique_ptr<ClientDataSet> companies_;
    std::unique_ptr<ClientDataSetModel> model_;
    LastYearImportController& controller_;
    std::filesystem::path yearFolder_;
    int slotCount_;
};
// Shows the offer when last year has a company to import; true.
bool ShowImportCompaniesFromLastYear(LastYearImportController& controller,
                                     const std::filesystem::path& yearFolder,
                                     OfferImportSetting& setting, QWidget* parent = nullptr);

// The start-up look for last year's data: the offer while "OfferImport"
// allows it.
void CheckForLastYear(CompanySession& session, QWidget* parent = nullptr);

void RegisterLastYearImportCommands(TMainForm25& form, CompanySession& session);

}  // namespace tv
