/*
 * Builds and runs the modal settings dialog: nine tab pages of entries, radio groups, check boxes
 * and grids over one SettingsController, which holds the loaded values, does the checks and stores
 * them. Each text entry made by bind is kept by field name in fields_. FormShow must run before
 * exec: it loads the controller and pushes its values into the controls, and pullFromControls
 * copies them all back before a save, a close or a connectivity check. An entry's own check runs
 * when it is left (fieldLeft), and a page's folder and prefix checks run when its tab is left
 * (pageChanging). ShowSettings returns 1 only when "Save" succeeded.
 */
#include "ui/settings/settings_form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <exception>

#include "data/cert_credentials.h"
#include "data/data_module.h"
#include "data/data_root.h"
#include "data/table_names.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "platform/values/text.h"
#include "settings/smtp_presets.h"
#include "ui/kit/amount_box.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/link_label.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"
#include "ui/settings/prsa_provider_forms.h"
#include "ui/settings/settings_controls.h"
#include "ui/settings/settings_grids.h"

namespace tv {

namespace {

// Base of the two help links on the company page; each link appends its own path to it.
constexpr const char* kSupportPages = "https://www.tallyvane.ie";
// The tool tip of the "?" button beside the Employment ID Prefix entry.
constexpr const char* kPrefixHint =
    "If you have an employee in more than one Payroll Company, Employment ID must be different in "
    "each to ensure "
    "tax credits are assigned correctly.\n\nRevenue will use Employer Regd Number + PPSN + "
    "Employment ID to "
    "identify an employees employment.\n\nHaving a unique Company ID Prefix will help to ensure "
    "unique "
    "employment IDs and Line Item IDs.";
constexpr const char* kNoCheckTip = "No connection to the revenue service is set up here.";
constexpr const char* kConnectionLogTip =
    "Keeps the traffic of the check in ROSTEST/IndyLog.txt in the company folder. It holds "
    "personal data (the registration number, TAIN and certificate): only your user can read "
    "it; delete it when it is no longer needed.";
constexpr const char* kNotHereTip = "Not available in this window.";
constexpr const char* kExpiryUnknownTip =
    "The expiry is read from the certificate when it is opened with its password (\"Check "
    "Connectivity\" or a request to the revenue service) and shown from then on in this "
    "session.";
// Ten seconds. The constructor sets this duration on every widget that exists once all pages are
// built, and the "?" button sets it on itself as well.
constexpr int kHintMilliseconds = 10000;

// Every group made here gets a QFormLayout, so its rows can be added through FormOf.
QGroupBox* Group(const char* title, QWidget* parent) {
    auto* g = new QGroupBox(QString::fromUtf8(title), parent);
    g->setLayout(new QFormLayout);
    return g;
}

// The cast holds only for groups made by Group; the radio groups' boxes (interval, language,
// letters, method) have a QHBoxLayout and must not be passed here.
QFormLayout* FormOf(QGroupBox* g) {
    return static_cast<QFormLayout*>(g->layout());
}

// A radio group whose buttons carry the stored codes as their ids' texts.
QButtonGroup* Radios(QWidget* parent, QLayout* into, std::initializer_list<const char*> captions) {
    auto* group = new QButtonGroup(parent);
    // Ids run from 0 in caption order, and SelectCode and CodeOf read them as positions in a code
    // string, so the captions' order must match that string. For example, {"Leave", "Replace",
    // "Strip Out"} pairs with "LRS".
    int id = 0;
    for (const char* caption : captions) {
        auto* r = new QRadioButton(QString::fromUtf8(caption), parent);
        group->addButton(r, id++);
        into->addWidget(r);
    }
    return group;
}

// Only the code's first letter counts. With codes "LRS", code "R" is found at 1 and button 1
// ("Replace") is checked. An empty code looks for '?', so no button is checked, and neither is one
// for a letter missing from the codes; whatever was checked before stays checked.
void SelectCode(QButtonGroup* group, std::string_view codes, std::string_view code) {
    const auto at = codes.find(code.empty() ? '?' : code.front());
    if (at != std::string_view::npos && group->button(static_cast<int>(at)))
        group->button(static_cast<int>(at))->setChecked(true);
}

// The checked button's id picks its letter: id 2 with "LRS" gives "S". With no button checked,
// checkedId is -1 and the result is "".
std::string CodeOf(const QButtonGroup* group, std::string_view codes) {
    const int id = group->checkedId();
    return id >= 0 && id < static_cast<int>(codes.size())
               ? std::string(1, codes[static_cast<std::size_t>(id)])
               : std::string();
}

// The settings' lists: one whole row selected, titles centred.
constexpr GridStyle kSettingsGrid{.wholeRows = true, .oneRow = true, .centredTitles = true};

}  // namespace

// The controller is created here and owned by the form, so it lives exactly as long as the dialog.
// The grids' models and every callback below refer to it.
TSettingsForm::TSettingsForm(xbase::Database& db, std::filesystem::path yearFolder,
                             bool demoCompany, ProgramSwitches& switches, QWidget* parent,
                             SettingsFormServices services)
    : QDialog(parent),
      controller_(std::make_unique<SettingsController>(db, std::move(yearFolder), demoCompany,
                                                       switches, CurrentPrompter())),
      services_(std::move(services)) {
    setObjectName("SettingsForm");
    setWindowTitle("Settings");
    // The tabs' order is the order of SettingsPage: the code turns SettingsPage values into tab
    // indexes (RatesOfPay, Prsa, a problem's page). Adding, removing or reordering a tab here
    // without changing that type sends checks and focus to the wrong page.
    TabbedNotebook1 = new QTabWidget(this);
    TabbedNotebook1->setObjectName("TabbedNotebook1");
    TabbedNotebook1->addTab(buildCompanyPage(), "Company Information");
    TabbedNotebook1->addTab(buildRatesPage(), "&Rates of Pay");
    TabbedNotebook1->addTab(buildDepartmentsPage(), "&Departments");
    TabbedNotebook1->addTab(buildAccountsPage(), "&Accounts");
    TabbedNotebook1->addTab(buildOtherPage(), "&Other");
    TabbedNotebook1->addTab(buildPayPathPage(), "&PayPath");
    TabbedNotebook1->addTab(buildPrsaPage(), "PR&SA");
    TabbedNotebook1->addTab(buildPreferencesPage(), "Preferences");
    TabbedNotebook1->addTab(buildEmailPage(), "Email Settings");
    GuardedConnect(TabbedNotebook1, &QTabWidget::currentChanged, this,
                   &TSettingsForm::pageChanging);

    btnSave = new QPushButton("Save", this);
    btnCancel = new QPushButton("Cancel", this);
    // Neither button is a default button, so Return never presses one; keyPressEvent turns Return
    // into moving to the next control.
    btnSave->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    GuardedConnect(btnSave, &QPushButton::clicked, this, &TSettingsForm::btnSaveClick);
    GuardedConnect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    QHBoxLayout* buttons = SaveCancelRow(btnSave, btnCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(TabbedNotebook1);
    main->addLayout(buttons);
    // The starting size; showing the Rates of Pay page may widen the window further.
    resize(980, 640);
    // The hints here are long (the "?" button's is a paragraph): each
    // stays up for 10 seconds, also a hint a control is given later.
    for (QWidget* w : findChildren<QWidget*>()) w->setToolTipDuration(kHintMilliseconds);
}

TSettingsForm::~TSettingsForm() {
    // Children die after this body: a focused entry losing its focus then,
    // or the tabs going, must not call back into a half-destroyed form.
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
    // The window hides only after the settings controller is gone; a cell
    // editor losing the focus then would write through its list model into
    // the gone controller.  The lists close their editors and let go of
    // the models now.
    for (QTableView* grid : findChildren<QTableView*>()) grid->setModel(nullptr);
}

// Every entry made here is registered under its field name. pushToControls and pullFromControls
// move the text of each one to and from the controller, and field() finds it again. The name is
// also the object name, which fieldLeft reads back to know which field it is checking.
QLineEdit* TSettingsForm::bind(std::string_view name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(Q(name));
    // Folders and the certificate path are checked with a message rather
    // than cut at the field's width.
    const bool checkedLength = name == fld::BKUPLOC || name == fld::ROSOUTLOC ||
                               name == fld::TS_DLoC || name == fld::PAYPTHLOC ||
                               name == fld::PFX_File;
    // Other fields are cut at their stored width as they are typed. The five long-text fields are
    // left open, and their length is refused with a message by the controller's check instead.
    if (!checkedLength) e->setMaxLength(SettingsFieldWidth(name));
    fields_[std::string(name)] = e;
    // Leaving the entry runs fieldLeft, which hands the text to the controller and asks for its
    // check.
    ConnectBoxLeft(e, this, [this, e] { return fieldLeft(e); });
    return e;
}

// A folder entry with a "..." button. The entry is bound like any other, so a chosen folder goes
// through the same save and leave check as typed text.
QWidget* TSettingsForm::folderChooser(std::string_view name, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    QLineEdit* edit = bind(name, box);
    auto* choose = new QPushButton("...", box);
    choose->setObjectName(Q(std::string(name) + "_choose"));
    choose->setFixedWidth(32);
    row->addWidget(edit);
    row->addWidget(choose);
    GuardedConnect(choose, &QPushButton::clicked, this, [edit] {
        const auto chosen =
            CurrentPrompter().folderName("Select folder", edit->text().toStdString());
        if (chosen) {
            // setText clears the modified flag, and fieldLeft skips unmodified entries, so the
            // flag is set again. Emitting editingFinished then makes the change count as if it had
            // been typed and the entry left.
            edit->setText(QString::fromStdString(chosen->string()));
            edit->setModified(true);
            emit edit->editingFinished();
        }
    });
    return box;
}

// Company texts, the revenue registration (number, TAIN, certificate, connectivity check and help
// links), the Employment ID prefix and the CSO declaration, laid out in a two-column grid.
QWidget* TSettingsForm::buildCompanyPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto* company = Group("", page);
    FormOf(company)->addRow("Company Name", bind(fld::CONAME, company));
    FormOf(company)->addRow("Address", bind(fld::ADDR1, company));
    FormOf(company)->addRow("", bind(fld::ADDR2, company));
    FormOf(company)->addRow("", bind(fld::ADDR3, company));
    FormOf(company)->addRow("Post Code", bind(fld::POSTCODE, company));
    FormOf(company)->addRow("Contact Name", bind(fld::CONTACTNAM, company));
    FormOf(company)->addRow("Telephone No", bind(fld::PHONENO, company));
    FormOf(company)->addRow("Email address", bind(fld::COMPEMAIL, company));

    auto* revenue = Group(" Revenue Registration ", page);
    FormOf(revenue)->addRow("Employer Registered Number", bind(fld::EMPREGNO, revenue));
    FormOf(revenue)->addRow("Agent TAIN", bind(fld::AGTTAIN, revenue));
    auto* cert = new QWidget(revenue);
    auto* certRow = new QHBoxLayout(cert);
    certRow->setContentsMargins(0, 0, 0, 0);
    QLineEdit* certEdit = bind(fld::PFX_File, cert);
    btnCertFile = new QPushButton("...", cert);
    btnCertFile->setObjectName("btnCertFile");
    btnCertFile->setFixedWidth(32);
    certRow->addWidget(certEdit);
    certRow->addWidget(btnCertFile);
    GuardedConnect(btnCertFile, &QPushButton::clicked, this, [certEdit] {
        // The file dialog starts in the folder of the current certificate path. An empty, relative
        // or missing folder is cleared, so the prompter receives an empty path instead.
        std::filesystem::path folder =
            std::filesystem::path(certEdit->text().toStdString()).parent_path();
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) folder.clear();
        const auto chosen = CurrentPrompter().openFileName(
            "ROS Certificate File", folder, "All files (*.*);;Certificate Files (*.p12*)");
        if (!chosen) return;
        // The chosen path is stored with its quotes removed, then marked modified and "left" like
        // a typed entry.
        certEdit->setText(Q(RemoveQuotes(chosen->string())));
        certEdit->setModified(true);
        emit certEdit->editingFinished();
    });
    FormOf(revenue)->addRow("ROS Certificate File", cert);
    lblCertExpiry = new QLabel(revenue);
    lblCertExpiry->setObjectName("lblCertExpiry");
    FormOf(revenue)->addRow("Certificate Expiry", lblCertExpiry);
    btnCheckConnectivity = new QPushButton("Check Connectivity", revenue);
    btnCheckConnectivity->setObjectName("btnCheckConnectivity");
    auto* report = new QWidget(revenue);
    auto* reportRow = new QHBoxLayout(report);
    reportRow->setContentsMargins(0, 0, 0, 0);
    chkSaveConnReport = new QCheckBox("Save Connection Report", report);
    chkSaveConnReport->setObjectName("chkSaveConnReport");
    chkSaveConnReport->setToolTip(kConnectionLogTip);
    auto* personal = new QLabel("(holds personal data)", report);
    personal->setToolTip(kConnectionLogTip);
    reportRow->addWidget(chkSaveConnReport);
    reportRow->addWidget(personal);
    reportRow->addStretch();
    // The check and its report option are usable only when a connectivity service was given;
    // otherwise the button's tool tip says why it is disabled.
    const bool canCheck = static_cast<bool>(services_.connectivityCheck);
    btnCheckConnectivity->setEnabled(canCheck);
    chkSaveConnReport->setEnabled(canCheck);
    if (!canCheck) btnCheckConnectivity->setToolTip(kNoCheckTip);
    GuardedConnect(btnCheckConnectivity, &QPushButton::clicked, this,
                   &TSettingsForm::btnCheckConnectivityClick);
    FormOf(revenue)->addRow(btnCheckConnectivity, report);
    auto* links = new QWidget(revenue);
    auto* linksRow = new QHBoxLayout(links);
    linksRow->setContentsMargins(0, 0, 0, 0);
    lblRenewCert = new LinkLabel(
        "How to renew  ROS Cert",
        std::string(kSupportPages) + "/payroll-support/ros-password-update-digital-cert/", links);
    lblRenewCert->setObjectName("lblRenewCert");
    lblROSStatus = new LinkLabel(
        "ROS Status", std::string(kSupportPages) + "/payroll-support/ros-status/", links);
    lblROSStatus->setObjectName("lblROSStatus");
    linksRow->addWidget(lblRenewCert);
    linksRow->addSpacing(12);
    linksRow->addWidget(lblROSStatus);
    linksRow->addStretch();
    FormOf(revenue)->addRow("", links);

    auto* prefix = Group(" PAYE Moderisation  - Company ID Prefix ", page);
    auto* prefixRow = new QWidget(prefix);
    auto* prefixLayout = new QHBoxLayout(prefixRow);
    prefixLayout->setContentsMargins(0, 0, 0, 0);
    QLineEdit* prefixEdit = bind(fld::COMP_ID, prefixRow);
    prefixEdit->setToolTip("Prefix used assigning employment IDs");
    auto* hint = new QPushButton("?", prefixRow);
    hint->setFixedWidth(28);
    hint->setToolTip(kPrefixHint);
    hint->setToolTipDuration(kHintMilliseconds);
    prefixLayout->addWidget(prefixEdit);
    prefixLayout->addWidget(hint);
    FormOf(prefix)->addRow("Employment ID Prefix", prefixRow);

    auto* cso = Group(" CSO Declaration", page);
    FormOf(cso)->addRow("Enterprise No / CBR", bind(fld::CSO_CBR, cso));
    FormOf(cso)->addRow("Telephone no. for person signing CSO Declaration",
                        bind(fld::CSO_Phone, cso));
    FormOf(cso)->addRow("Email address", bind(fld::CSO_email, cso));

    // The company group spans rows 0–1 of the first column, the revenue and prefix groups are
    // stacked in the second column, and the CSO group takes row 2 across both columns.
    grid->addWidget(company, 0, 0, 2, 1);
    grid->addWidget(revenue, 0, 1);
    grid->addWidget(prefix, 1, 1);
    grid->addWidget(cso, 2, 0, 1, 2);
    // field() finds these entries only because bind has already registered them above.
    for (std::string_view upper : {fld::EMPREGNO, fld::AGTTAIN, fld::CSO_CBR})
        MakeUpperCaseEntry(field(upper));
    return page;
}

QWidget* TSettingsForm::buildRatesPage() {
    auto* page = new QWidget;
    // The grid is created with no model, and the model is set right after; the delegate supplies
    // the per-column cell editors.
    grdRates = NewGrid(page, "grdRates", nullptr, kSettingsGrid);
    grdRates->setToolTip("Pay Elements");
    rateModel_ = new PayRateModel(*controller_, this);
    grdRates->setModel(rateModel_);
    grdRates->setItemDelegate(new ListColumnDelegate(grdRates));
    btnAddRate = new QPushButton("Add", page);
    btnDeleteRate = new QPushButton("Delete", page);
    auto* setup = new QPushButton("Setup Time Sheet Import", page);
    setup->setObjectName("btnSetupTimeSheetImport");
    // The button calls an optional service; without one it is disabled and its tool tip says it is
    // not available here.
    setup->setEnabled(static_cast<bool>(services_.setupTimeSheetImport));
    setup->setToolTip(services_.setupTimeSheetImport
                          ? "Which column of an imported time-sheet file holds what"
                          : kNotHereTip);
    GuardedConnect(setup, &QPushButton::clicked, this, [this] {
        if (services_.setupTimeSheetImport) services_.setupTimeSheetImport(this);
    });
    GuardedConnect(btnAddRate, &QPushButton::clicked, this, &TSettingsForm::btnAddRateClick);
    GuardedConnect(btnDeleteRate, &QPushButton::clicked, this, &TSettingsForm::btnDeleteRateClick);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAddRate);
    buttons->addWidget(btnDeleteRate);
    buttons->addStretch();
    buttons->addWidget(setup);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(grdRates);
    layout->addLayout(buttons);
    return page;
}

// The departments grid has no Add button: Insert on the grid adds a row through keyPressEvent and
// addDepartmentRow.
QWidget* TSettingsForm::buildDepartmentsPage() {
    auto* page = new QWidget;
    deptModel_ = new DepartmentModel(*controller_, this);
    GridStyle style = kSettingsGrid;
    style.stretchLast = true;
    grdDepts = NewGrid(page, "grdDepts", deptModel_, style);
    auto* note = new QLabel("Press Insert to add a department.", page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(grdDepts);
    layout->addWidget(note);
    return page;
}

QWidget* TSettingsForm::buildAccountsPage() {
    auto* page = new QWidget;
    auto* group = Group("Nominal Account Codes ", page);
    // Four nominal account codes, each bound and checked like the other text fields.
    FormOf(group)->addRow("Bank account No", bind(fld::BANKAC, group));
    FormOf(group)->addRow("PAYE Account No", bind(fld::PAYEAC, group));
    FormOf(group)->addRow("PRSI Account No", bind(fld::PRSIAC, group));
    FormOf(group)->addRow("Wages Account No", bind(fld::WAGESAC, group));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* TSettingsForm::buildOtherPage() {
    auto* page = new QWidget;
    auto* system = Group("System", page);
    // The two password entries are not bound, so loading and saving the settings never touch them;
    // only "Update Password" uses their text.
    edtSysPassword = new QLineEdit(system);
    edtSysPassword->setObjectName("edtSysPassword");
    edtConfirmPassword = new QLineEdit(system);
    edtConfirmPassword->setObjectName("edtConfirmPassword");
    for (QLineEdit* e : {edtSysPassword, edtConfirmPassword}) {
        e->setEchoMode(QLineEdit::Password);
        // Masked entries of up to 10 characters.
        e->setMaxLength(10);
    }
    FormOf(system)->addRow("System Password", edtSysPassword);
    FormOf(system)->addRow("Confirm Password", edtConfirmPassword);
    btnUpdatePassword = new QPushButton("Update Password", system);
    btnShowSysPassword = new QPushButton("Show", system);
    FormOf(system)->addRow(btnUpdatePassword, btnShowSysPassword);
    GuardedConnect(btnUpdatePassword, &QPushButton::clicked, this,
                   &TSettingsForm::btnUpdatePasswordClick);
    GuardedConnect(btnShowSysPassword, &QPushButton::clicked, this, [this] {
        // The first entry's mode decides for both, so the two always switch together and the
        // caption follows.
        const bool show = edtSysPassword->echoMode() == QLineEdit::Password;
        for (QLineEdit* e : {edtSysPassword, edtConfirmPassword})
            e->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
        btnShowSysPassword->setText(show ? "Hide" : "Show");
    });
    chkAllowMys = new QCheckBox("Mid Year Startup Company", page);
    // The check box takes the field's name as its object name, but it is not in fields_; its value
    // goes through allowMidYear.
    chkAllowMys->setObjectName(Q(fld::ALLOW_MYS));
    auto* note = new QLabel(
        "Tick this option ONLY if starting to use Tallyvane Payroll mid-year\n when entering "
        "year-to-date totals for "
        "this employment.",
        page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(system);
    layout->addWidget(chkAllowMys);
    layout->addWidget(note);
    layout->addStretch();
    return page;
}

QWidget* TSettingsForm::buildPayPathPage() {
    auto* page = new QWidget;
    auto* std18 = Group(" Company Data for Standard 18 ", page);
    FormOf(std18)->addRow("Bank Branch Sort Code", bind(fld::BANKCODE, std18));
    FormOf(std18)->addRow("Bank Account No", bind(fld::ACCODE, std18));
    FormOf(std18)->addRow("Volume Serial No.", bind(fld::VOLNO, std18));
    FormOf(std18)->addRow("Owner Identifier", bind(fld::OWNERID, std18));
    auto* location = Group(" Default Paypath File Location ", page);
    // The Paypath folder's length is checked when the PayPath tab is left, as well as by its own
    // leave check.
    FormOf(location)->addRow(folderChooser(fld::PAYPTHLOC, location));

    auto* sepa = Group(" Company Bank Data for SEPA ", page);
    FormOf(sepa)->addRow("SEPA OIN", bind(fld::SEPA_OIN, sepa));
    auto* bicRow = new QWidget(sepa);
    auto* bicLayout = new QHBoxLayout(bicRow);
    bicLayout->setContentsMargins(0, 0, 0, 0);
    QLineEdit* bic = bind(fld::BIC, bicRow);
    btnSelectBic = new QPushButton("...", bicRow);
    btnSelectBic->setObjectName("btnSelectBic");
    btnSelectBic->setFixedWidth(32);
    btnSelectBic->setEnabled(static_cast<bool>(services_.selectBic));
    btnSelectBic->setToolTip(services_.selectBic ? "Select BIC" : kNotHereTip);
    GuardedConnect(btnSelectBic, &QPushButton::clicked, this, &TSettingsForm::btnSelectBicClick);
    lblBankName = new QLabel(bicRow);
    lblBankName->setObjectName("lblBankName");
    bicLayout->addWidget(bic);
    bicLayout->addWidget(btnSelectBic);
    bicLayout->addWidget(lblBankName, 1);
    FormOf(sepa)->addRow("BIC", bicRow);
    FormOf(sepa)->addRow("IBAN", bind(fld::IBAN, sepa));
    FormOf(sepa)->addRow("File Reference", bind(fld::SEPAFREF, sepa));
    for (std::string_view upper : {fld::BIC, fld::IBAN}) MakeUpperCaseEntry(field(upper));
    auto* letters = new QGroupBox("Treatment of non-standard letters in Bank Account Name", sepa);
    auto* lettersRow = new QHBoxLayout(letters);
    // Button order Leave, Replace, Strip Out pairs with the codes "LRS" in pushToControls and
    // pullFromControls.
    grpSepaAlt = Radios(letters, lettersRow, {"Leave", "Replace", "Strip Out"});
    btnViewSepaLetters = new QPushButton("View", letters);
    btnViewSepaLetters->setObjectName("btnViewSepaLetters");
    btnViewSepaLetters->setEnabled(static_cast<bool>(services_.viewSepaLetters));
    if (!services_.viewSepaLetters) btnViewSepaLetters->setToolTip(kNotHereTip);
    // Like the time-sheet button, this is disabled and does nothing when no letters viewer was
    // given.
    GuardedConnect(btnViewSepaLetters, &QPushButton::clicked, this, [this] {
        if (services_.viewSepaLetters) services_.viewSepaLetters(this);
    });
    lettersRow->addWidget(btnViewSepaLetters);
    FormOf(sepa)->addRow(letters);
    FormOf(sepa)->addRow(new QLabel(
        "View non-standard letters that can be replaced, all others will be stripped out.", sepa));

    auto* bank = Group(" Company Bank Account Data ", page);
    FormOf(bank)->addRow("Bank Account name", bind(fld::ACNAME, bank));
    chkUseSepa = new QCheckBox("Use SEPA", bank);
    chkUseSepa->setObjectName(Q(fld::USE_SEPA));
    // "&&" shows a single "&" in the caption instead of marking a shortcut letter.
    btnGenerateIbans = new QPushButton("Generate BIC && IBAN Codes", bank);
    btnGenerateIbans->setObjectName("btnGenerateIbans");
    btnGenerateIbans->setEnabled(static_cast<bool>(services_.generateIbans));
    btnGenerateIbans->setToolTip(
        services_.generateIbans
            ? "Fills in the BIC and IBAN of the employees and of the company's stored bank "
              "account from the stored sort code and account number, where both are blank."
            : kNotHereTip);
    GuardedConnect(btnGenerateIbans, &QPushButton::clicked, this,
                   &TSettingsForm::btnGenerateIbansClick);
    FormOf(bank)->addRow(chkUseSepa, btnGenerateIbans);

    // The SEPA group takes the whole right column, beside the three left-hand groups.
    auto* grid = new QGridLayout(page);
    grid->addWidget(std18, 0, 0);
    grid->addWidget(location, 1, 0);
    grid->addWidget(bank, 2, 0);
    grid->addWidget(sepa, 0, 1, 3, 1);
    return page;
}

QWidget* TSettingsForm::buildPrsaPage() {
    auto* page = new QWidget;
    // The PRSA providers grid is read-only; providers change only through the Add, Change and
    // Delete buttons and the provider dialog.
    providerModel_ = new ProviderModel(*controller_, this);
    GridStyle style = kSettingsGrid;
    style.readOnly = true;
    style.stretchLast = true;
    grdProviders = NewGrid(page, "grdProviders", providerModel_, style);
    lstSchemes = new QListWidget(page);
    lstSchemes->setObjectName("lstSchemes");
    // Moving to another provider row refills the reference list with that provider's schemes.
    GuardedConnect(grdProviders->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this] { showSchemesOfCurrentProvider(); });
    btnAddProv = new QPushButton("&Add", page);
    btnChangeProv = new QPushButton("&Change", page);
    btnDeleteProv = new QPushButton("&Delete", page);
    btnViewProv = new QPushButton("&View", page);
    GuardedConnect(btnAddProv, &QPushButton::clicked, this, &TSettingsForm::btnAddProvClick);
    GuardedConnect(btnChangeProv, &QPushButton::clicked, this, &TSettingsForm::btnChangeProvClick);
    GuardedConnect(btnDeleteProv, &QPushButton::clicked, this, &TSettingsForm::btnDeleteProvClick);
    GuardedConnect(btnViewProv, &QPushButton::clicked, this, &TSettingsForm::btnViewProvClick);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAddProv, btnChangeProv, btnDeleteProv, btnViewProv})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel("PRSA Providers", page));
    layout->addWidget(grdProviders, 3);
    layout->addWidget(new QLabel("Reference", page));
    layout->addWidget(lstSchemes, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget* TSettingsForm::buildPreferencesPage() {
    auto* page = new QWidget;
    auto* interval = new QGroupBox(" Default Wage Interval ", page);
    // Ids 0–2 (Week, Fortnight, Month) hold the controller's payInterval minus one.
    grpPayInterval = Radios(interval, new QHBoxLayout(interval), {"Week", "Fortnight", "Month"});
    auto* backup = Group(" Default Backup Location ", page);
    FormOf(backup)->addRow(folderChooser(fld::BKUPLOC, backup));
    auto* language = new QGroupBox(" Payslip Language ", page);
    // Button order English, Gaeilge pairs with the codes "EG".
    grpLanguage = Radios(language, new QHBoxLayout(language), {"English", "Gaeilge"});
    auto* ros = Group(" ROS Files Save Location ", page);
    FormOf(ros)->addRow(folderChooser(fld::ROSOUTLOC, ros));
    auto* font = Group(" Screen Font Size ", page);
    cboFontSize = new QComboBox(font);
    // The only three sizes offered; pullFromControls uses 8 when the current text is not a number.
    cboFontSize->addItems({"8", "9", "10"});
    FormOf(font)->addRow(cboFontSize);
    auto* ts = Group(" Time Sheet Import Files Location ", page);
    FormOf(ts)->addRow(folderChooser(fld::TS_DLoC, ts));
    auto* grid = new QGridLayout(page);
    grid->addWidget(interval, 0, 0);
    grid->addWidget(language, 0, 1);
    grid->addWidget(backup, 1, 0, 1, 2);
    grid->addWidget(ros, 2, 0, 1, 2);
    grid->addWidget(ts, 3, 0, 1, 2);
    grid->addWidget(font, 4, 0);
    // The empty row 5 takes the spare height, so the groups stay at the top of the page.
    grid->setRowStretch(5, 1);
    return page;
}

QWidget* TSettingsForm::buildEmailPage() {
    auto* page = new QWidget;
    auto* smtp = Group(" SMTP  Settings ", page);
    FormOf(smtp)->addRow("Outgoing mail server (SMTP)", bind(fld::SMTP_SRVR, smtp));
    FormOf(smtp)->addRow(
        new QLabel("If the outgoing server requires authentication, log on using:", smtp));
    FormOf(smtp)->addRow("User Name", bind(fld::SMTP_USRN, smtp));
    // The SMTP password entry is not bound. It starts empty every time, its placeholder tells
    // whether a password is stored, and pullFromControls passes its text as smtpPasswordEntry.
    edtSmtpPassword = new QLineEdit(smtp);
    edtSmtpPassword->setObjectName("edtSmtpPassword");
    edtSmtpPassword->setEchoMode(QLineEdit::Password);
    edtSmtpPassword->setMaxLength(30);
    btnClearSmtpPassword = new QPushButton("Clear", smtp);
    btnClearSmtpPassword->setObjectName("btnClearSmtpPassword");
    btnClearSmtpPassword->setToolTip("Removes the stored password when the settings are saved.");
    GuardedConnect(btnClearSmtpPassword, &QPushButton::clicked, this,
                   &TSettingsForm::btnClearSmtpPasswordClick);
    auto* passwordRow = new QWidget(smtp);
    auto* passwordLayout = new QHBoxLayout(passwordRow);
    passwordLayout->setContentsMargins(0, 0, 0, 0);
    // Both were created in the SMTP group and are moved into the row widget, so the layout places
    // them side by side.
    edtSmtpPassword->setParent(passwordRow);
    btnClearSmtpPassword->setParent(passwordRow);
    passwordLayout->addWidget(edtSmtpPassword);
    passwordLayout->addWidget(btnClearSmtpPassword);
    FormOf(smtp)->addRow("Password", passwordRow);
    QLineEdit* port = bind(fld::SMTP_PORT, smtp);
    // Up to four digits, so a port from 0 to 9999; an empty entry is also accepted.
    port->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), port));
    FormOf(smtp)->addRow("Port", port);
    FormOf(smtp)->addRow("From email", bind(fld::SMTP_FRM, smtp));
    btnIspDefaults = new QPushButton("ISP Defaults", smtp);
    btnShowSmtpPassword = new QPushButton("Show Password", smtp);
    FormOf(smtp)->addRow(btnIspDefaults, btnShowSmtpPassword);
    cboIspDefaults = new QComboBox(smtp);
    cboIspDefaults->setObjectName("cboIspDefaults");
    for (const SmtpProviderPreset& p : SmtpProviderPresets())
        cboIspDefaults->addItem(Q(p.provider));
    // No preset is chosen at first, and the list stays hidden until "ISP Defaults" is pressed.
    cboIspDefaults->setCurrentIndex(-1);
    cboIspDefaults->hide();
    FormOf(smtp)->addRow(cboIspDefaults);
    GuardedConnect(btnIspDefaults, &QPushButton::clicked, this, [this] {
        cboIspDefaults->show();
        cboIspDefaults->setFocus();
        cboIspDefaults->showPopup();
    });
    // The index is a position in SmtpProviderPresets(), which filled the list in the same order.
    // setText leaves both entries unmodified, so their leave checks do not run, but
    // pullFromControls copies them on save all the same.
    GuardedConnect(cboIspDefaults, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        const SmtpProviderPreset& p = SmtpProviderPresets()[static_cast<std::size_t>(i)];
        field(fld::SMTP_SRVR)->setText(Q(p.host));
        field(fld::SMTP_PORT)->setText(QString::number(p.port));
        cboIspDefaults->hide();
    });
    GuardedConnect(btnShowSmtpPassword, &QPushButton::clicked, this, [this] {
        const bool show = edtSmtpPassword->echoMode() == QLineEdit::Password;
        edtSmtpPassword->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
        btnShowSmtpPassword->setText(show ? "Hide Password" : "Show Password");
    });

    auto* payslip = Group("  Payslip email message settings ", page);
    FormOf(payslip)->addRow("Body", bind(fld::PS_BODY, payslip));
    FormOf(payslip)->addRow("BCC emails to", bind(fld::PS_BCC, payslip));
    chkKeepPdfs = new QCheckBox("Keep Payslip pdfs after sending?", payslip);
    FormOf(payslip)->addRow(chkKeepPdfs);

    auto* method = new QGroupBox("eMail Method ", page);
    method->setToolTip(
        "SMTP Server will send emails directly, no copy is made in Sent Items Folder. Email Client "
        "will use the email "
        "client setup on the system, each email must be confirmed, a copy is made in the Sent "
        "Items Folder.");
    // Button order SMTP Server, Email Client pairs with the codes "SC".
    grpEmailMethod = Radios(method, new QHBoxLayout(method), {"SMTP Server", "Email Client"});
    auto* client = Group(" Email Client Settings ", page);
    chkSendNoReview = new QCheckBox("Send without reviewing each email ?", client);
    FormOf(client)->addRow(chkSendNoReview);

    auto* grid = new QGridLayout(page);
    grid->addWidget(smtp, 0, 0, 2, 1);
    grid->addWidget(method, 0, 1);
    grid->addWidget(client, 1, 1);
    grid->addWidget(payslip, 2, 0, 1, 2);
    return page;
}

// nullptr for any name that was not bound; callers that pass fixed names such as fld::BIC rely on
// bind having registered them.
QLineEdit* TSettingsForm::field(std::string_view name) const {
    const auto it = fields_.find(name);
    return it == fields_.end() ? nullptr : it->second;
}

// Must run before exec. Adding the first tab already made index 0 current before pageChanging was
// connected, so setCurrentIndex(0) emits nothing, and pageShown(0) is called directly to set
// currentPage_ and the Cancel button.
void TSettingsForm::FormShow() {
    controller_->load();
    pushToControls();
    TabbedNotebook1->setCurrentIndex(0);
    pageShown(0);
    // The demo company's name and registration number cannot be changed.
    if (controller_->demoCompany()) {
        field(fld::CONAME)->setEnabled(false);
        field(fld::EMPREGNO)->setEnabled(false);
    }
    showCertExpiry();
}

void TSettingsForm::showCertExpiry() {
    // The expiry comes only from a cached read of the certificate; until one exists, the label is
    // empty and its tool tip explains when it will be filled.
    const auto& expiry = CachedCertExpiry();
    lblCertExpiry->setText(expiry ? Q(expiry->date.toDmy() + " " + expiry->timeText()) : QString());
    lblCertExpiry->setToolTip(expiry ? QString() : QString(kExpiryUnknownTip));
}

void TSettingsForm::showSmtpPasswordState() {
    const SettingsController& c = *controller_;
    // Three states: a stored password is kept, a cleared one is removed on Save, or there is
    // nothing to show.
    edtSmtpPassword->setPlaceholderText(c.hasStoredSmtpPassword() ? "(stored password kept)"
                                        : c.smtpPasswordCleared() ? "(removed on Save)"
                                                                  : "");
    btnClearSmtpPassword->setEnabled(c.hasStoredSmtpPassword());
}

void TSettingsForm::pushToControls() {
    SettingsController& c = *controller_;
    // Loaded text is marked unmodified, so leaving an entry the user did not type in runs no
    // check.
    for (const auto& [name, edit] : fields_) {
        edit->setText(Q(c.text(name)));
        edit->setModified(false);
    }
    // Each stored code chooses its radio button as shown at SelectCode; a code with no matching
    // letter leaves the group as it was.
    SelectCode(grpSepaAlt, "LRS", c.text(fld::SEPA_ALT));
    SelectCode(grpLanguage, "EG", c.text(fld::LANGUAGE));
    SelectCode(grpEmailMethod, "SC", c.text(fld::EMAILOPT));
    // payInterval 2 checks button 1, "Fortnight".
    grpPayInterval->button(c.payInterval - 1)->setChecked(true);
    cboFontSize->setCurrentText(QString::number(c.fontSize));
    chkUseSepa->setChecked(c.text(fld::USE_SEPA) == "Y");
    chkAllowMys->setChecked(c.allowMidYear);
    chkKeepPdfs->setChecked(c.keepPdfs);
    chkSendNoReview->setChecked(c.sendWithoutReview);
    // A stored SMTP password is never put into the entry; only its state is shown.
    edtSmtpPassword->clear();
    showSmtpPasswordState();
    edtSysPassword->clear();
    edtSysPassword->setPlaceholderText(c.hasStoredCompanyPassword() ? "(password set)" : "");
    edtConfirmPassword->clear();
    // The bank name is derived from the BIC by the controller, not stored in an entry.
    lblBankName->setText(Q(c.bankName()));
    // The grids reload from the controller's freshly loaded lists, and the pay element editors are
    // sized to the new columns.
    rateModel_->reload();
    grdRates->resizeColumnsToContents();
    FitPayRateEditors(*grdRates);
    deptModel_->reload();
    refreshPrsa();
}

void TSettingsForm::pullFromControls() {
    SettingsController& c = *controller_;
    // Every bound entry is copied whether modified or not, so text set by setText (presets, chosen
    // folders) reaches the controller as well.
    for (const auto& [name, edit] : fields_) c.setText(name, edit->text().toStdString());
    c.setText(fld::SEPA_ALT, CodeOf(grpSepaAlt, "LRS"));
    c.setText(fld::LANGUAGE, CodeOf(grpLanguage, "EG"));
    c.setText(fld::EMAILOPT, CodeOf(grpEmailMethod, "SC"));
    c.setText(fld::USE_SEPA, chkUseSepa->isChecked() ? "Y" : "N");
    // The checked id plus one: Month (id 2) gives 3, and no checked button gives 0.
    c.payInterval = grpPayInterval->checkedId() + 1;
    bool ok = false;
    const int size = cboFontSize->currentText().toInt(&ok);
    // A font size that is not a number becomes 8.
    c.fontSize = ok ? size : 8;
    c.allowMidYear = chkAllowMys->isChecked();
    c.keepPdfs = chkKeepPdfs->isChecked();
    c.sendWithoutReview = chkSendNoReview->isChecked();
    // An empty entry is passed on as well; what it means for the stored password is up to the
    // controller.
    c.smtpPasswordEntry = edtSmtpPassword->text().toStdString();
}

bool TSettingsForm::fieldLeft(QLineEdit* edit) {
    // An entry that was not typed in since it was loaded or last passed its check counts as
    // accepted without asking the controller.
    if (!edit->isModified()) return true;
    const std::string name = edit->objectName().toStdString();
    controller_->setText(name, edit->text().toStdString());
    // The bank name follows the BIC before the check runs, so the label changes even when the BIC
    // is then refused.
    if (name == fld::BIC) lblBankName->setText(Q(controller_->bankName()));
    // A refused entry stays modified, so it is checked again the next time it is left.
    if (!controller_->leaveField(name)) return false;
    edit->setModified(false);
    return true;
}

void TSettingsForm::pageChanging(int index) {
    // Set while the form itself moves the tabs, so that bouncing back from a refused page, or
    // jumping to a problem's page, does not run these checks again.
    if (changingPage_) return;
    // Leaving a page with an over-long folder or a bad prefix is refused.
    const auto page = static_cast<SettingsPage>(currentPage_);
    // currentChanged arrives after the tab has already switched, so currentPage_ still holds the
    // page being left. Only its folder and prefix fields are checked, and the first refused one
    // ends the loop.
    for (const AccountTextField& f : SettingsAccountFields()) {
        if (f.page != page) continue;
        const std::string_view n = f.name;
        if (n != fld::BKUPLOC && n != fld::ROSOUTLOC && n != fld::TS_DLoC && n != fld::PAYPTHLOC &&
            n != fld::COMP_ID)
            continue;
        // The entry's text is handed over first, so the check sees what is shown even when the
        // entry was never left.
        controller_->setText(n, field(n)->text().toStdString());
        if (controller_->leaveField(n)) continue;
        // The tab is put back without re-entering this method, and the focus goes to the refused
        // field.
        changingPage_ = true;
        TabbedNotebook1->setCurrentIndex(currentPage_);
        changingPage_ = false;
        field(n)->setFocus();
        return;
    }
    // Only a change that is not refused records the new page; the PRSA page also reloads its
    // providers, which the provider dialogs may have stored.
    pageShown(index);
    if (index == static_cast<int>(SettingsPage::Prsa)) refreshPrsa();
}

void TSettingsForm::pageShown(int index) {
    // Kept for pageChanging, which needs the page being left.
    currentPage_ = index;
    // The pay elements show whole, "Rate Code" last: the window widens as
    // far as the screen allows when their page is shown.
    if (index == static_cast<int>(SettingsPage::RatesOfPay)) WidenForGrid(*this, *grdRates);
    // What the PRSA page changes is stored by its dialogs at once: there
    // is nothing for "Cancel" to drop, and "Save" takes its place.
    btnCancel->setVisible(index != static_cast<int>(SettingsPage::Prsa));
}

// Shows the page and entry the controller's last problem names; the guard stops pageChanging from
// checking the page being left. A problem whose field has no entry only switches the page.
void TSettingsForm::focusProblem(const SettingsProblem& problem) {
    changingPage_ = true;
    TabbedNotebook1->setCurrentIndex(static_cast<int>(problem.page));
    pageShown(static_cast<int>(problem.page));
    changingPage_ = false;
    // field() is nullptr for fields without a bound entry, such as the radio groups.
    if (QLineEdit* e = field(problem.problem.field)) e->setFocus();
}

void TSettingsForm::btnSaveClick() {
    // A number cell still showing the text it refused holds no value to save;
    // one still being typed in is taken first.
    if (RefuseIfRefusedTextShown(this) || !OpenCellsTaken(this)) return;
    // Everything shown is copied in first, so the save checks the screen as it is and not only the
    // entries that were left.
    pullFromControls();
    try {
        // Accepting ends exec with Accepted, which ShowSettings turns into 1 so the main window
        // refreshes. A thrown error shows its text and leaves the form open with nothing accepted.
        if (controller_->save()) {
            accept();
            return;
        }
    } catch (const std::exception& e) {
        CurrentPrompter().error(std::string("The settings could not be saved.\r\n") + e.what(),
                                "Settings");
        return;
    }
    // A refused save names its problem; the form stays open there.
    if (controller_->lastProblem()) focusProblem(*controller_->lastProblem());
}

void TSettingsForm::reject() {
    // A cell still being edited when the window is closed counts as typed,
    // as leaving the cell would take it (Esc in the cell drops the cell's
    // own edit before it reaches the form).
    // A number it cannot take is said, and the form stays open with it.
    if (!OpenCellsTaken(this)) return;
    // Closing compares what is shown, so it must be copied into the controller before asking.
    pullFromControls();
    // Close drops the changes, Save goes through the same path as the button (and may still stay
    // open on a refusal), and Stay keeps the form as it is.
    switch (controller_->closeAsked()) {
        case SettingsController::CloseAnswer::Close:
            QDialog::reject();
            return;
        case SettingsController::CloseAnswer::Save:
            btnSaveClick();
            return;
        case SettingsController::CloseAnswer::Stay:
            return;
    }
}

void TSettingsForm::btnAddRateClick() {
    // A negative row means no pay element was added, and nothing changes on screen.
    const int row = controller_->addPayRate();
    if (row < 0) return;
    rateModel_->reload();
    grdRates->resizeColumnsToContents();
    FitPayRateEditors(*grdRates);
    WidenForGrid(*this, *grdRates);
    // The new row's description cell becomes current and opens for typing at once.
    grdRates->setCurrentIndex(rateModel_->index(row, PayRateModel::Desc));
    grdRates->edit(grdRates->currentIndex());
}

void TSettingsForm::btnDeleteRateClick() {
    const QModelIndex at = grdRates->currentIndex();
    // Without a current cell nothing is deleted; the grid reloads only when the controller reports
    // a deletion.
    if (!at.isValid()) return;
    if (controller_->deletePayRate(at.row())) rateModel_->reload();
}

void TSettingsForm::addDepartmentRow() {
    // The new department's first cell is selected and opened for editing.
    const int row = controller_->addDepartment();
    deptModel_->reload();
    grdDepts->setCurrentIndex(deptModel_->index(row, 0));
    grdDepts->edit(grdDepts->currentIndex());
}

// -1 when the providers grid has no current row.
int TSettingsForm::currentProvider() const {
    const QModelIndex at = grdProviders->currentIndex();
    return at.isValid() ? at.row() : -1;
}

void TSettingsForm::showSchemesOfCurrentProvider() {
    lstSchemes->clear();
    const int row = currentProvider();
    // The row is checked against the controller's own list, so a current row the list no longer
    // has shows no schemes.
    if (row < 0 || row >= static_cast<int>(controller_->providers.size())) return;
    for (const std::string& ref :
         controller_->schemesOf(controller_->providers[static_cast<std::size_t>(row)].rec.id))
        lstSchemes->addItem(Q(ref));
    // The first reference is selected whenever there is one.
    if (lstSchemes->count() > 0) lstSchemes->setCurrentRow(0);
}

void TSettingsForm::refreshPrsa() {
    // The row is taken before the reload and kept, clamped to the new size: row 4 with 3 rows left
    // becomes row 2, and -1 becomes 0.
    const int row = currentProvider();
    providerModel_->reload();
    grdProviders->resizeColumnsToContents();
    const int rows = providerModel_->rowCount();
    if (rows > 0)
        grdProviders->setCurrentIndex(providerModel_->index(std::clamp(row, 0, rows - 1), 0));
    showSchemesOfCurrentProvider();
}

void TSettingsForm::btnAddProvClick() {
    // The dialog is run here directly because its row() is needed afterwards; it stores at once,
    // so the grid is refreshed whether it ended with Save or not.
    TfrmProvDet dlg(*controller_, 'A', -1, this);
    dlg.exec();
    refreshPrsa();
    // Selects the row the dialog reports for the provider, overriding the clamped row kept by
    // refreshPrsa.
    if (dlg.row() >= 0) grdProviders->setCurrentIndex(providerModel_->index(dlg.row(), 0));
    grdProviders->setFocus();
}

void TSettingsForm::btnChangeProvClick() {
    if (currentProvider() < 0) return;
    // A change is stored by the dialog itself, so the grid and the scheme list are reloaded
    // afterwards.
    EditPrsaProvider(*controller_, 'C', currentProvider(), this);
    refreshPrsa();
    grdProviders->setFocus();
}

void TSettingsForm::btnViewProvClick() {
    if (currentProvider() < 0) return;
    // No refresh follows viewing.
    EditPrsaProvider(*controller_, 'V', currentProvider(), this);
}

void TSettingsForm::btnDeleteProvClick() {
    if (currentProvider() < 0) return;
    // The grid reloads only when the controller reports the provider deleted.
    if (controller_->deleteProvider(currentProvider())) refreshPrsa();
}

void TSettingsForm::btnUpdatePasswordClick() {
    try {
        // A refused password keeps both entries for correction and focuses the first; an error is
        // shown and changes nothing on screen.
        if (!controller_->updatePassword(edtSysPassword->text().toStdString(),
                                         edtConfirmPassword->text().toStdString())) {
            edtSysPassword->setFocus();
            return;
        }
    } catch (const std::exception& e) {
        CurrentPrompter().error(std::string("The password could not be saved.\r\n") + e.what(),
                                "Settings");
        return;
    }
    // Once stored, the typed passwords are cleared and the placeholder shows whether one is now
    // set.
    edtSysPassword->clear();
    edtConfirmPassword->clear();
    edtSysPassword->setPlaceholderText(controller_->hasStoredCompanyPassword() ? "(password set)"
                                                                               : "");
}

void TSettingsForm::keyPressEvent(QKeyEvent* event) {
    // The keypad's + and − are told apart from the main keyboard's by this modifier.
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Return and Enter move the focus like Tab, so they never press a button.
            focusNextChild();
            return;
        // Up moves back only for keys the focused control left unhandled and passed on to the
        // form.
        case Qt::Key_Up:
            focusPreviousChild();
            return;
        // Keypad + and − cycle through the tabs and wrap around: with nine tabs, + on index 8 goes
        // to 0 and − on index 0 goes to 8. The switch goes through pageChanging, so a refused page
        // bounces back.
        case Qt::Key_Plus:
            if (keypad) {
                TabbedNotebook1->setCurrentIndex((TabbedNotebook1->currentIndex() + 1) %
                                                 TabbedNotebook1->count());
                return;
            }
            break;
        case Qt::Key_Minus:
            if (keypad) {
                const int n = TabbedNotebook1->count();
                TabbedNotebook1->setCurrentIndex((TabbedNotebook1->currentIndex() + n - 1) % n);
                return;
            }
            break;
        case Qt::Key_Down: {
            // The grid lets the key through only when it cannot move: on
            // its last row, or with no rows at all.  Going past the last
            // pay element adds one, as "Add" does.
            const QModelIndex at = grdRates->currentIndex();
            if (grdRates->hasFocus() && (!at.isValid() || at.row() >= rateModel_->rowCount() - 1)) {
                btnAddRateClick();
                return;
            }
            break;
        }
        // Insert adds a pay element or a department, depending on which grid has the focus; on any
        // other control it is swallowed and does nothing.
        case Qt::Key_Insert:
            if (grdRates->hasFocus())
                btnAddRateClick();
            else if (grdDepts->hasFocus())
                addDepartmentRow();
            return;
        default:
            break;
    }
    // Everything not handled above goes to the dialog, which also turns Esc into reject.
    QDialog::keyPressEvent(event);
}

void TSettingsForm::btnCheckConnectivityClick() {
    // The check uses the settings as shown, so everything is copied into the controller first.
    pullFromControls();
    // The report choice applies only to this check.
    controller_->saveConnectionReport = chkSaveConnReport->isChecked();
    bool ok = false;
    try {
        ok = controller_->checkConnectivity(services_.connectivityCheck, ClockNow());
    } catch (const std::exception& e) {
        CurrentPrompter().error(std::string("The settings could not be saved.\r\n") + e.what(),
                                "Settings");
        return;
    }
    // A failed check with a named problem moves to that problem's entry.
    if (!ok && controller_->lastProblem()) focusProblem(*controller_->lastProblem());
    // The check may have read the certificate, so the expiry label is refreshed whether it
    // succeeded or not.
    showCertExpiry();
}

void TSettingsForm::btnSelectBicClick() {
    if (!services_.selectBic) return;
    std::string bic;
    std::string bankName;
    // A cancelled choice changes nothing.
    if (!services_.selectBic(this, bic, bankName)) return;
    QLineEdit* edit = field(fld::BIC);
    edit->setText(Q(bic));
    edit->setModified(true);
    // The BIC's own check runs as on leaving the entry.
    if (!fieldLeft(edit)) QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
    // The bank name given by the chooser replaces the one fieldLeft derived from the BIC.
    lblBankName->setText(Q(bankName));
}

void TSettingsForm::btnGenerateIbansClick() {
    // Nothing happens when there is no service or it reports that it did nothing.
    if (!services_.generateIbans || !services_.generateIbans(this)) return;
    controller_->reloadBankCodes();
    // The generated codes are read back from the controller and shown unmodified, so leaving these
    // entries runs no check on them.
    for (std::string_view name : {fld::BIC, fld::IBAN}) {
        field(name)->setText(Q(controller_->text(name)));
        field(name)->setModified(false);
    }
    lblBankName->setText(Q(controller_->bankName()));
}

void TSettingsForm::btnClearSmtpPasswordClick() {
    // The controller records the removal for the next save, and the entry and its placeholder are
    // redrawn to show it.
    controller_->clearSmtpPassword();
    edtSmtpPassword->clear();
    showSmtpPasswordState();
}

// The form lives only for this call. An error while building or loading it is shown and counts as
// not saved (0).
int ShowSettings(CompanySession& session, QWidget* parent, SettingsFormServices services) {
    try {
        TSettingsForm form(session.PayrollData(), YearFolder(), session.DemoCompany(),
                           session.Switches(), parent, std::move(services));
        form.FormShow();
        // 1 only when the dialog was accepted by a successful save; Cancel, Esc or closing gives
        // 0.
        return form.exec() == QDialog::Accepted ? 1 : 0;
    } catch (const std::exception& e) {
        CurrentPrompter().error(std::string("The settings could not be opened.\r\n") + e.what(),
                                "Settings");
        return 0;
    }
}

}  // namespace tv
