/*
 * Offers last year's companies for import in three ways and gathers each import's options.
 * TfrmImportLstYear lists the companies found on this PC, and TfrmImpFrmBackup takes a backup
 * file. TfrmImortLstYrOpts is the start-up offer, a ticked list held in a ClientDataSet behind
 * OfferListModel. All three pass the work to a LastYearImportController with the FormOptions
 * callback, so the controller asks for each company's name and carry-forward choices through
 * TfrmProcessImport. RegisterLastYearImportCommands binds the main window's commands, building
 * fresh backup services and a controller on every run.
 */
#include "ui/company/last_year_import_form.h"

#include <QCheckBox>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "company/company_backup_services.h"
#include "company/copy_setup.h"
#include "data/company_lock.h"
#include "data/company_session.h"
#include "data/data_root.h"
#include "platform/prompts.h"
#include "platform/status_display.h"
#include "ui/kit/client_dataset_model.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"
#include "ui/shell/main_form.h"

namespace fs = std::filesystem;

namespace tv {

namespace {

// The one field name shared by the dataset, the model, setAll and ticked; renaming it in one place
// alone would leave the ticks unread.
constexpr std::string_view kImportField = "Import";

// The offer's list, whose "Import" ticks the user sets and clears (a click
// or Space on the tick); a tick stays with its company whatever the order.
class OfferListModel : public ClientDataSetModel {
public:
    using ClientDataSetModel::ClientDataSetModel;
    // Only the Import column gains a user checkbox; every other cell keeps the base model's flags.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = ClientDataSetModel::flags(index);
        if (tickColumn(index)) f |= Qt::ItemIsUserCheckable;
        return f;
    }
    // Only a check-state change in the Import column is taken. It is stored as a bool in the
    // dataset row, so anything but Qt::Checked, partial included, counts as unticked.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::CheckStateRole || !tickColumn(index)) return false;
        dataSet().setValue(index.row(), kImportField, value.toInt() == Qt::Checked);
        return true;
    }

private:
    // The row bound keeps an index past the dataset's last row from being treated as a tick cell.
    bool tickColumn(const QModelIndex& index) const {
        return index.isValid() && index.row() < dataSet().rowCount() &&
               index.column() == dataSet().fieldIndex(kImportField);
    }
};

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Unlike the copy form's helper, this one starts ticked, so every carry-forward option is on until
// the user clears it.
QCheckBox* Check(QWidget* parent, const char* name, const char* caption) {
    auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(true);
    return c;
}

// The callback each import form gives its controller: it shows TfrmProcessImport over `parent` for
// the named company and gives nullopt when that is cancelled.
LastYearImportController::AskOptions FormOptions(QWidget* parent) {
    return [parent](const std::string& name) { return ShowProcessImport(name, parent); };
}

}  // namespace

// ---- Options -----------------------------------------------------------------------------

TfrmProcessImport::TfrmProcessImport(const std::string& companyName, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmProcessImport"));
    setWindowTitle(QStringLiteral("Import Data from Last Year"));
    // Starts with the company's current name; the length limit matches the copy form's name box.
    edtCompany = new QLineEdit(Q(companyName), this);
    edtCompany->setObjectName(QStringLiteral("edtCompany"));
    edtCompany->setMaxLength(CopySetupNameWidth());
    auto* group = new QGroupBox(QStringLiteral(" Carry Forward "), this);
    chkHolidays = Check(group, "chkHolidays", "Holidays Balance ");
    chkSickLeave = Check(group, "chkSickLeave", "Sick Leave");
    chkDisciplinary = Check(group, "chkDisciplinary", "Disciplinary");
    chkHolRecords = Check(group, "chkHolRecords", "Holiday Records");
    auto* grid = new QGridLayout(group);
    grid->addWidget(chkHolidays, 0, 0);
    grid->addWidget(chkSickLeave, 0, 1);
    grid->addWidget(chkDisciplinary, 1, 0);
    grid->addWidget(chkHolRecords, 1, 1);
    btnStart = Button(this, "btnStart", "Start");
    btnStart->setDefault(true);
    btnCancel = Button(this, "btnCancel", "Cancel");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Import Company"), edtCompany);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnStart);
    buttons->addWidget(btnCancel);
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addWidget(group);
    root->addLayout(buttons);
    FitToScreen(*this, sizeHint().expandedTo(QSize(460, 0)));
    // A blank name is refused before SettleLastYearImportName sees it. The settled name is written
    // back to the box because ShowProcessImport reads the options from the widgets again after
    // accept.
    GuardedConnect(btnStart, &QPushButton::clicked, this, [this] {
        if (edtCompany->text().trimmed().isEmpty()) {
            CurrentPrompter().warning("Please enter a name for the imported company.",
                                      "Import Data from Last Year");
            edtCompany->setFocus();
            return;
        }
        LastYearImportOptions o = options();
        if (!SettleLastYearImportName(o, CurrentPrompter())) {
            edtCompany->setFocus();
            return;
        }
        edtCompany->setText(Q(o.companyName));
        accept();
    });
    GuardedConnect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

LastYearImportOptions TfrmProcessImport::options() const {
    LastYearImportOptions o;
    // Surrounding blanks are trimmed, so the trimmed name is the one carried forward.
    o.companyName = edtCompany->text().trimmed().toStdString();
    o.holidaysBalance = chkHolidays->isChecked();
    o.sickLeave = chkSickLeave->isChecked();
    o.disciplinary = chkDisciplinary->isChecked();
    o.holidayRecords = chkHolRecords->isChecked();
    return o;
}

// The options are read after the dialog ends but while the stack form still exists; a cancel gives
// nullopt.
std::optional<LastYearImportOptions> ShowProcessImport(const std::string& companyName,
                                                       QWidget* parent) {
    TfrmProcessImport form(companyName, parent);
    if (RunModal(form) != QDialog::Accepted) return std::nullopt;
    return form.options();
}

// ---- This PC -------------------------------------------------------------------------

TfrmImportLstYear::TfrmImportLstYear(LastYearImportController& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setObjectName(QStringLiteral("frmImportLstYear"));
    setWindowTitle(QStringLiteral("Import 2024 Company Data"));
    askOptions = FormOptions(this);
    lstCompanies = new QListWidget(this);
    lstCompanies->setObjectName(QStringLiteral("lstCompanies"));
    // The list is kept so a list row indexes the same company in `companies` when Import runs.
    companies = controller_.lastYearCompanies();
    for (const LastYearCompany& c : companies) lstCompanies->addItem(Q(LastYearListLine(c)));
    if (!companies.empty()) lstCompanies->setCurrentRow(0);
    btnImport = Button(this, "btnImport", "Import");
    btnImport->setDefault(true);
    // With nothing found, Import starts disabled and the first row is not selected.
    btnImport->setEnabled(!companies.empty());
    btnClose = Button(this, "btnClose", "Close");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnImport);
    buttons->addWidget(btnClose);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lstCompanies, 1);
    root->addLayout(buttons);
    FitToScreen(*this, QSize(460, 360));
    GuardedConnect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    // A double-click takes the same path as Import, for the clicked line made current.
    GuardedConnect(lstCompanies, &QListWidget::itemDoubleClicked, this,
                   [this] { btnImportClick(); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// A row outside `companies`, including -1 for no selection, does nothing.
void TfrmImportLstYear::btnImportClick() {
    const int row = lstCompanies->currentRow();
    // Without a chosen company there is nothing to import.
    if (row < 0 || row >= static_cast<int>(companies.size())) return;
    bool done = false;
    {
        // The busy scope ends before the form closes. A successful import closes it; otherwise it
        // stays open for another choice.
        BusyScope busy;
        done = controller_.importFromThisPC(companies[static_cast<std::size_t>(row)], askOptions);
    }
    if (done) reject();
}

bool ShowImportLastYear(LastYearImportController& controller, QWidget* parent) {
    TfrmImportLstYear form(controller, parent);
    RunModal(form);
    return false;
}

// ---- Backup file -------------------------------------------------------------------------

TfrmImpFrmBackup::TfrmImpFrmBackup(LastYearImportController& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setObjectName(QStringLiteral("frmImpFrmBackup"));
    setWindowTitle(QStringLiteral("Import"));
    askOptions = FormOptions(this);
    lblLocation = new QLabel(QStringLiteral("Choose File to Import From"), this);
    edtFile = new QLineEdit(this);
    edtFile->setObjectName(QStringLiteral("edtFile"));
    // A backup chosen earlier fills the box; without one it shows the backup folder for the user
    // to complete.
    const std::optional<fs::path> preselected = controller_.preselectedBackup();
    edtFile->setText(Q((preselected ? *preselected : controller_.backupFolder()).string()));
    btnBrowse = Button(this, "btnBrowse", "...");
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    btnRestore = Button(this, "btnRestore", "Restore and  Import");
    btnRestore->setDefault(true);
    btnClose = Button(this, "btnClose", "Close");
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFile, 1);
    fileRow->addWidget(btnBrowse);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnClose);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblLocation);
    root->addLayout(fileRow);
    root->addWidget(lblProgress);
    root->addLayout(buttons);
    FitToScreen(*this, sizeHint().expandedTo(QSize(560, 0)));
    // Browsing starts in the backup folder with a zip filter; a cancelled choice leaves the box as
    // it was.
    GuardedConnect(btnBrowse, &QPushButton::clicked, this, [this] {
        const auto chosen = CurrentPrompter().openFileName("Import", controller_.backupFolder(),
                                                           "Backup Files for Company |*.zip");
        if (chosen) edtFile->setText(Q(chosen->string()));
    });
    GuardedConnect(btnRestore, &QPushButton::clicked, this, [this] { btnRestoreClick(); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmImpFrmBackup::btnRestoreClick() {
    // The progress text is set before the work and cleared after it. The form closes after the
    // import whatever its outcome, since the controller does its own reporting.
    lblProgress->setText(QStringLiteral("Importing... "));
    {
        BusyScope busy;
        controller_.importFromBackup(fs::path(edtFile->text().toStdString()), askOptions);
    }
    lblProgress->clear();
    reject();
}

void ShowImportFromBackup(LastYearImportController& controller, QWidget* parent) {
    TfrmImpFrmBackup form(controller, parent);
    RunModal(form);
}

// ---- The start-up offer ------------------------------------------------------------------

TfrmImortLstYrOpts::TfrmImortLstYrOpts(LastYearImportController& controller, fs::path yearFolder,
                                       int slotCount, QWidget* parent)
    : QDialog(parent),
      companies_(std::make_unique<ClientDataSet>()),
      controller_(controller),
      yearFolder_(std::move(yearFolder)),
      slotCount_(slotCount) {
    setObjectName(QStringLiteral("frmImortLstYrOpts"));
    setWindowTitle(QStringLiteral("Import Companies from Last Year"));
    askOptions = FormOptions(this);
    lblSelect =
        new QLabel(QStringLiteral("Select companies to be imported into Payroll 2025"), this);
    // Three fields in this order: Import is column 0 and SlotNumber column 1, which is why
    // buildList sizes those two columns.
    companies_->addField({std::string(kImportField), ClientFieldType::Boolean, 0, 0, "Import"});
    companies_->addField({"SlotNumber", ClientFieldType::String, 3, 0, "Slot"});
    companies_->addField({"Name", ClientFieldType::String, 40, 0, "Name"});
    companies_->createDataSet();
    // Sorted by slot text. For three-character slots such as 009 and 010, text order matches
    // number order.
    SortClientDataSetByField(*companies_, "SlotNumber");
    model_ = std::make_unique<OfferListModel>(*companies_);
    // Bold is the ordering title's alone, whatever row is selected.
    grdCompanies = NewGrid(this, "grdCompanies", nullptr,
                           {.readOnly = true,
                            .wholeRows = true,
                            .oneRow = true,
                            .stretchLast = true,
                            .plainTitles = true});
    ShowClientDataSet(*grdCompanies, *model_);
    btnSelectAll = Button(this, "btnSelectAll", "Select All");
    btnUnselectAll = Button(this, "btnUnselectAll", "Unselect All");
    btnImport = Button(this, "btnImport", "Import");
    btnImport->setDefault(true);
    btnClose = Button(this, "btnClose", "Close");
    chkDontShow = new QCheckBox(QStringLiteral("Do not show this screen again"), this);
    chkDontShow->setObjectName(QStringLiteral("chkDontShow"));
    auto* select = new QHBoxLayout;
    select->addWidget(btnSelectAll);
    select->addWidget(btnUnselectAll);
    select->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkDontShow);
    buttons->addStretch();
    buttons->addWidget(btnImport);
    buttons->addWidget(btnClose);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblSelect);
    root->addWidget(grdCompanies, 1);
    root->addLayout(select);
    root->addLayout(buttons);
    FitToScreen(*this, QSize(560, 400));
    GuardedConnect(btnSelectAll, &QPushButton::clicked, this, [this] { setAll(true); });
    GuardedConnect(btnUnselectAll, &QPushButton::clicked, this, [this] { setAll(false); });
    GuardedConnect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    // Runs last because buildList sizes the grid's columns and selects a row, which needs the grid
    // and model built above.
    buildList();
}

TfrmImortLstYrOpts::~TfrmImortLstYrOpts() = default;

bool TfrmImortLstYrOpts::buildList() {
    // Refilled from the folders on each call, so companies handled by an import drop out when
    // ImportableLastYearCompanies no longer lists them.
    const auto rows =
        ImportableLastYearCompanies(yearFolder_, LastYearFolder(yearFolder_), slotCount_);
    // The rows take their places in the order the user chose last.
    companies_->emptyDataSet();
    // Every row starts ticked again on each rebuild.
    for (const LastYearCompany& c : rows) companies_->appendRow({true, c.number, c.name});
    grdCompanies->resizeColumnToContents(0);
    grdCompanies->resizeColumnToContents(1);
    if (companies_->rowCount() > 0) grdCompanies->setCurrentIndex(model_->index(0, 0));
    // False when there is nothing left to offer, which ends the offer after an import.
    return !rows.empty();
}

// Changes only the dataset values; the grid shows them through the model.
void TfrmImortLstYrOpts::setAll(bool ticked) {
    for (int r = 0; r < companies_->rowCount(); ++r) companies_->setValue(r, kImportField, ticked);
}

std::vector<LastYearCompany> TfrmImortLstYrOpts::ticked() const {
    std::vector<LastYearCompany> out;
    for (int r = 0; r < companies_->rowCount(); ++r) {
        // A value that is not a bool is treated as unticked, like false.
        const bool* on = std::get_if<bool>(&companies_->value(r, kImportField));
        if (!on || !*on) continue;
        out.push_back({std::get<std::string>(companies_->value(r, "SlotNumber")),
                       std::get<std::string>(companies_->value(r, "Name"))});
    }
    // The result is in slot order whatever order the grid shows, compared as text, so 009 comes
    // before 010.
    std::sort(out.begin(), out.end(), [](const LastYearCompany& a, const LastYearCompany& b) {
        return a.number < b.number;
    });
    return out;
}

void TfrmImortLstYrOpts::btnImportClick() {
    {
        BusyScope busy;
        // The busy scope ends before the list is rebuilt or any message is shown.
        controller_.importOffered(ticked(), askOptions);
    }
    // If companies remain, the offer stays open with the rebuilt list, all ticked again.
    if (!buildList()) {
        CurrentPrompter().information(kAllImportedText);
        accept();
    }
}

void TfrmImortLstYrOpts::btnCloseClick() {
    // N is written only when the box is ticked and a setting was given; closing without the tick
    // leaves the setting alone.
    if (chkDontShow->isChecked() && offerSetting) (*offerSetting)("N");
    reject();
}

bool ShowImportCompaniesFromLastYear(LastYearImportController& controller,
                                     const fs::path& yearFolder, OfferImportSetting& setting,
                                     QWidget* parent) {
    TfrmImortLstYrOpts form(controller, yearFolder, kCompanySlotCount, parent);
    // Set after construction but before RunModal; btnCloseClick is the only place that reads it.
    form.offerSetting = &setting;
    // With no rows the form is never shown, so the setting cannot be changed through it.
    if (form.grdCompanies->model()->rowCount() > 0) RunModal(form);
    return true;
}

void CheckForLastYear(CompanySession& session, QWidget* parent) {
    // The session's copy of the setting lives as long as the program.
    static OfferImportSetting setting;
    DataModuleBackupServices services(session.Data(), CurrentPrompter());
    // Without a company of last year to offer the setting is not needed
    // (nor written).
    const fs::path year = services.yearFolder();
    // When nothing can be imported it returns before the setting is consulted, so the setting is
    // never read or written.
    if (ImportableLastYearCompanies(year, LastYearFolder(year), kCompanySlotCount).empty()) return;
    // The offer appears only when the setting, called with G, gives true.
    if (!setting("G")) return;
    // This path builds no afterImport hook and skips guardPasses, unlike the commands in
    // RegisterLastYearImportCommands.
    LastYearImportController controller(services, services.yearFolder(), CurrentPrompter());
    ShowImportCompaniesFromLastYear(controller, services.yearFolder(), setting, parent);
}

void RegisterLastYearImportCommands(TMainForm25& form, CompanySession& session) {
    TMainForm25* window = &form;
    CompanySession* company = &session;
    // The window and session are captured as pointers, so both must outlive the registered
    // handlers. `body` is generic and receives the controller and the window.
    auto run = [window, company](std::string_view caption, auto body) {
        // Errors in the body are handled by RunGuardedHandler under the given caption instead of
        // leaving the Qt slot.
        RunGuardedHandler(caption, [window, company, body] {
            DataModuleBackupServices services(company->Data(), CurrentPrompter());
            LastYearImportController controller(services, services.yearFolder(), CurrentPrompter());
            // After a successful import, the session's mid-year start-up switch is cleared.
            controller.afterImport = [company] { company->Switches().SetMidYearStartup(false); };
            // When the guard fails, nothing is shown and the display is not refreshed.
            if (!controller.guardPasses()) return;
            body(controller, window);
            // The main window's company display is refreshed after the form ends, whatever was
            // imported.
            window->RefreshCompanyDisplay();
        });
    };
    form.setCommandHandler("ImportLstYearClick", [run] {
        run("Import 2024 Company Data",
            [](LastYearImportController& c, QWidget* parent) { ShowImportLastYear(c, parent); });
    });
    form.setCommandHandler("ImportFromBackupFile1Click", [run] {
        run("Import",
            [](LastYearImportController& c, QWidget* parent) { ShowImportFromBackup(c, parent); });
    });
    // The batch offer goes through CheckForLastYear, so its result depends on the stored setting
    // and on there being companies to offer.
    form.setCommandHandler("mnuBatchImportLastYearClick", [window, company] {
        RunGuardedHandler("Import Companies from Last Year",
                          [window, company] { CheckForLastYear(*company, window); });
    });
}

}  // namespace tv
