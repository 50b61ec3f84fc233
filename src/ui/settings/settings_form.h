#pragma once
// The settings form TSettingsForm: the open company's details, bank and
// e-mail settings, folders and preferences, and the pages of pay elements,
// departments and PRSA providers.  Its state and decisions are the
// SettingsController's; the form binds the controls to it.
//
// Every text control of an ACCOUNT field carries the field's name as its
// object name (CONAME, IBAN, ...), so tests and the focus after a
// refused save find it.

#include <QDialog>
#include <map>
#include <memory>
#include <string>

#include "data/company_session.h"
#include "settings/settings_controller.h"
#include "ui/settings/settings_services.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tv {

class DepartmentModel;
class LinkLabel;
class PayRateModel;
class ProviderModel;

class TSettingsForm : public QDialog {
    Q_OBJECT
public:
    // `services` run "Check Connectivity", the BIC choice, "Generate BIC
    // && IBAN Codes" and "View"; a button whose service is missing stays
    // disabled.  Saving sets `switches`.
    TSettingsForm(xbase::Database& db, std::filesystem::path yearFolder, bool demoCompany,
                  ProgramSwitches& switches, QWidget* parent = nullptr,
                  SettingsFormServices services = {});
    ~TSettingsForm() override;

    SettingsController& controller() { return *controller_; }

    // Reads the company and fills the controls (FormShow).
    void FormShow();
    // The text control of an ACCOUNT field; nullptr for another name.
    QLineEdit* field(std::string_view name) const;

    // "Save": ends with OK when the controller saved.
    void btnSaveClick();
    // Esc, the window's close button and "Cancel" come here.  When
    // something was typed that "Save" would write, the controller asks
    // first: Yes saves as "Save" does (a refused save keeps the form open
    // with the focus in the refused box), No drops it, Cancel goes back to
    // the form with everything typed.
    void reject() override;
    // The rates page's "Add" and "Delete", the departments' new row.
    void btnAddRateClick();
    void btnDeleteRateClick();
    void addDepartmentRow();
    // The PRSA page's buttons; each works on the current provider.
    void btnAddProvClick();
    void btnChangeProvClick();
    void btnDeleteProvClick();
    void btnViewProvClick();
    // "Update Password".
    void btnUpdatePasswordClick();
    // "Check Connectivity".
    void btnCheckConnectivityClick();
    // The BIC selection button beside "BIC".
    void btnSelectBicClick();
    // "Generate BIC && IBAN Codes".
    void btnGenerateIbansClick();
    // "Clear" beside the SMTP password.
    void btnClearSmtpPasswordClick();

    QTabWidget* TabbedNotebook1 = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnCheckConnectivity = nullptr;
    QCheckBox* chkSaveConnReport = nullptr;
    QPushButton* btnCertFile = nullptr;
    QLabel* lblCertExpiry = nullptr;
    LinkLabel* lblRenewCert = nullptr;  // "How to renew  ROS Cert"
    LinkLabel* lblROSStatus = nullptr;  // "ROS Status"
    QLabel* lblBankName = nullptr;
    QPushButton* btnSelectBic = nullptr;
    QPushButton* btnViewSepaLetters = nullptr;
    QPushButton* btnGenerateIbans = nullptr;
    QTableView* grdRates = nullptr;
    QPushButton* btnAddRate = nullptr;
    QPushButton* btnDeleteRate = nullptr;
    QTableView* grdDepts = nullptr;
    QTableView* grdProviders = nullptr;
    QListWidget* lstSchemes = nullptr;
    QPushButton* btnAddProv = nullptr;
    QPushButton* btnChangeProv = nullptr;
    QPushButton* btnDeleteProv = nullptr;
    QPushButton* btnViewProv = nullptr;
    QLineEdit* edtSysPassword = nullptr;
    QLineEdit* edtConfirmPassword = nullptr;
    QPushButton* btnUpdatePassword = nullptr;
    QPushButton* btnShowSysPassword = nullptr;
    QCheckBox* chkAllowMys = nullptr;
    QLineEdit* edtSmtpPassword = nullptr;
    QPushButton* btnShowSmtpPassword = nullptr;
    QPushButton* btnClearSmtpPassword = nullptr;
    QComboBox* cboIspDefaults = nullptr;
    QPushButton* btnIspDefaults = nullptr;
    QCheckBox* chkKeepPdfs = nullptr;
    QCheckBox* chkSendNoReview = nullptr;
    QCheckBox* chkUseSepa = nullptr;
    QButtonGroup* grpSepaAlt = nullptr;
    QButtonGroup* grpPayInterval = nullptr;
    QButtonGroup* grpLanguage = nullptr;
    QButtonGroup* grpEmailMethod = nullptr;
    QComboBox* cboFontSize = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildCompanyPage();
    QWidget* buildRatesPage();
    QWidget* buildDepartmentsPage();
    QWidget* buildAccountsPage();
    QWidget* buildOtherPage();
    QWidget* buildPayPathPage();
    QWidget* buildPrsaPage();
    QWidget* buildPreferencesPage();
    QWidget* buildEmailPage();
    QLineEdit* bind(std::string_view name, QWidget* parent);
    QWidget* folderChooser(std::string_view name, QWidget* parent);
    void pushToControls();
    void pullFromControls();
    // Checks a box left; false when its text was refused (and said so).
    bool fieldLeft(QLineEdit* edit);
    void pageChanging(int index);
    // The page now current: the buttons it shows.
    void pageShown(int index);
    void showSchemesOfCurrentProvider();
    int currentProvider() const;
    void refreshPrsa();
    void focusProblem(const SettingsProblem& problem);
    void showCertExpiry();
    void showSmtpPasswordState();

    std::unique_ptr<SettingsController> controller_;
    SettingsFormServices services_;
    std::map<std::string, QLineEdit*, std::less<>> fields_;
    PayRateModel* rateModel_ = nullptr;
    DepartmentModel* deptModel_ = nullptr;
    ProviderModel* providerModel_ = nullptr;
    int currentPage_ = 0;
    bool changingPage_ = false;
};

// The Settings command: shows the form modally on the session's company;
// 1 when it ended with "Save", else 0.
int ShowSettings(CompanySession& session, QWidget* parent = nullptr,
                 SettingsFormServices services = {});

}  // namespace tv
