#include "ui/company/update_check_form.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/app_settings.h"
#include "platform/prompts.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/link_label.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/window_fit.h"
#include "ui/shell/main_form.h"

namespace tv {

namespace {

QLabel* NamedLabel(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QPushButton* NamedButton(const char* name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Wide enough for the title (drawn bold by most window managers) beside
// the title bar's icon and buttons.
void RoomForTitle(QDialog& dialog) {
    QFont title = dialog.font();
    title.setBold(true);
    constexpr int kTitleBarRoom = 140;  // icon, close, maximise and minimise buttons
    dialog.setMinimumWidth(QFontMetrics(title).horizontalAdvance(dialog.windowTitle()) +
                           kTitleBarRoom);
}

void MakeBold(QLabel* label) {
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
}

UpdateCheckController::AskToUpdate Confirmation(const UpdateCheckSettings& settings,
                                                QWidget* parent) {
    const std::string whatsNew = WhatsNewAddress(settings.origin);
    return [whatsNew, parent](const std::string& online, const std::string& local) {
        return AskToUpdate(online, local, whatsNew, parent);
    };
}

void ShowCheck(const UpdateCheckSettings& settings, bool beta, bool companyOpen, QWidget* parent) {
    UpdateCheckController controller(CurrentPrompter(), Confirmation(settings, parent));
    TfrmChkForUpdates form(controller, HttpsUpdateReader(settings), beta, companyOpen, parent);
    form.FormShow();
    RunModal(form);
}

}  // namespace

// ---------------------------------------------------------------------------
// TfrmChkForUpdates

TfrmChkForUpdates::TfrmChkForUpdates(UpdateCheckController& controller, UpdateReader reader,
                                     bool beta, bool companyOpen, QWidget* parent)
    : QDialog(parent),
      controller_(controller),
      reader_(std::move(reader)),
      channel_(beta ? UpdateChannel::Beta : UpdateChannel::Regular),
      companyOpen_(companyOpen) {
    setObjectName(QStringLiteral("frmChkForUpdates"));
    setWindowTitle(beta ? QStringLiteral("Check for a Beta Update")
                        : QStringLiteral("Check for update online"));

    grpVersion = new QGroupBox(QStringLiteral(" Version Information "), this);
    grpVersion->setObjectName(QStringLiteral("grpVersion"));
    lblThisVersion = NamedLabel("lblThisVersion", QStringLiteral("This version"), grpVersion);
    lblThisVersionValue = NamedLabel(
        "lblThisVersionValue",
        QString::fromLatin1(kThisRelease.data(), static_cast<qsizetype>(kThisRelease.size())),
        grpVersion);
    lblUpdateAvailable =
        NamedLabel("lblUpdateAvailable", QStringLiteral("Update Available"), grpVersion);
    lblUpdateAvailableValue = NamedLabel("lblUpdateAvailableValue", QString(), grpVersion);
    MakeBold(lblThisVersionValue);
    MakeBold(lblUpdateAvailableValue);
    auto* grid = new QGridLayout(grpVersion);
    grid->addWidget(lblThisVersion, 0, 0);
    grid->addWidget(lblThisVersionValue, 0, 1);
    grid->addWidget(lblUpdateAvailable, 1, 0);
    grid->addWidget(lblUpdateAvailableValue, 1, 1);
    grid->setColumnStretch(1, 1);
    // Room for the longest release text beside its caption.
    lblUpdateAvailableValue->setMinimumWidth(
        lblUpdateAvailableValue->fontMetrics().horizontalAdvance(QStringLiteral("88.88.88")) + 8);

    lblStatus = NamedLabel("lblStatus", QString(), this);
    lblStatus->setWordWrap(true);
    lblStatus->setMinimumWidth(lblStatus->fontMetrics().horizontalAdvance(
        QStringLiteral("Refused: the server's certificate could not be verified")));
    lblStatus->setMinimumHeight(lblStatus->fontMetrics().lineSpacing() * 2);
    btnCheck = NamedButton("btnCheck", QStringLiteral("Check for updates"), this);
    btnCheck->setEnabled(false);
    btnClose = NamedButton("btnClose", QStringLiteral("Close"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCheck);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpVersion);
    layout->addWidget(lblStatus);
    layout->addLayout(buttons);
    RoomForTitle(*this);
    FitToScreen(*this, sizeHint());

    GuardedConnect(btnCheck, &QPushButton::clicked, this, [this] { btnCheckClick(); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmChkForUpdates::FormShow() {
    read([this](const UpdateCheckResult& found) {
        controller_.remember(found);
        lblUpdateAvailableValue->setText(QString::fromStdString(found.release));
    });
}

void TfrmChkForUpdates::btnCheckClick() {
    read([this](const UpdateCheckResult& found) {
        controller_.ReportCheckForUpdates(found, companyOpen_);
        lblUpdateAvailableValue->setText(QString::fromStdString(controller_.cVersionOnline()));
    });
}

void TfrmChkForUpdates::read(std::function<void(const UpdateCheckResult&)> then) {
    checking_ = true;
    btnCheck->setEnabled(false);
    lblStatus->setText(QStringLiteral("Checking for updates..."));
    background_.await(reader_, channel_, this,
                      [this, then = std::move(then)](const UpdateCheckResult& found) {
                          checking_ = false;
                          lblStatus->setText(QString::fromStdString(found.statusText()));
                          btnCheck->setEnabled(found.available());
                          then(found);
                      });
}

// ---------------------------------------------------------------------------
// TfrmConfirmUpdate

TfrmConfirmUpdate::TfrmConfirmUpdate(const std::string& online, const std::string& local,
                                     const std::string& whatsNewUrl, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmConfirmUpdate"));
    setWindowTitle(QStringLiteral("Payroll 2025 Update Available"));
    lblThisVersion = NamedLabel("lblThisVersion", QStringLiteral("This version"), this);
    lblThisVersionValue = NamedLabel("lblThisVersionValue", QString::fromStdString(local), this);
    lblOnline = NamedLabel("lblOnline", QStringLiteral("Available Online"), this);
    lblOnlineValue = NamedLabel("lblOnlineValue", QString::fromStdString(online), this);
    MakeBold(lblThisVersionValue);
    MakeBold(lblOnlineValue);
    lblWhatsNew = new LinkLabel(QStringLiteral("What's New"), whatsNewUrl, this);
    lblWhatsNew->setObjectName(QStringLiteral("lblWhatsNew"));
    lblNote = NamedLabel("lblNote",
                         QStringLiteral("This information will also be available in the\n"
                                        "\"What's New\" section of Help File after updating."),
                         this);
    btnUpdateNow = NamedButton("btnUpdateNow", QStringLiteral("Update Now"), this);
    btnUpdateNow->setDefault(true);
    btnUpdateLater = NamedButton("btnUpdateLater", QStringLiteral("Update Later"), this);
    // Return confirms, as the default button; the link is reached by Tab.
    btnUpdateNow->setFocus();

    auto* grid = new QGridLayout;
    grid->addWidget(lblThisVersion, 0, 0);
    grid->addWidget(lblThisVersionValue, 0, 1);
    grid->addWidget(lblOnline, 1, 0);
    grid->addWidget(lblOnlineValue, 1, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnUpdateNow);
    buttons->addWidget(btnUpdateLater);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(lblWhatsNew);
    layout->addWidget(lblNote);
    layout->addLayout(buttons);
    RoomForTitle(*this);
    FitToScreen(*this, sizeHint());

    GuardedConnect(btnUpdateNow, &QPushButton::clicked, this, &QDialog::accept);
    GuardedConnect(btnUpdateLater, &QPushButton::clicked, this, [this] { btnUpdateLaterClick(); });
}

void TfrmConfirmUpdate::btnUpdateLaterClick() {
    const bool updateAfterAll = CurrentPrompter().yesNo(
        "Updates may be required to ensure Payroll and ROS are synchronized and if issues occur "
        "with Payroll Submissions they are handled easily and efficiently.\r\nFor your convience "
        "we give an 'Update Later' option but this is NOT recommended.\r\nUpdate now ?",
        "Real-time PAYE Reporting", false, PromptIcon::Warning);
    if (updateAfterAll)
        accept();
    else
        reject();
}

bool AskToUpdate(const std::string& online, const std::string& local,
                 const std::string& whatsNewUrl, QWidget* parent) {
    TfrmConfirmUpdate form(online, local, whatsNewUrl, parent);
    return RunModal(form) == QDialog::Accepted;
}

// ---------------------------------------------------------------------------
// Entry routines

void ShowUpdateCheck(const UpdateCheckSettings& settings, bool companyOpen, QWidget* parent) {
    ShowCheck(settings, false, companyOpen, parent);
}

void ShowBetaUpdateCheck(const UpdateCheckSettings& settings, bool companyOpen, QWidget* parent) {
    ShowCheck(settings, true, companyOpen, parent);
}

void ShowAutomaticCheckResult(const UpdateCheckSettings& settings, const UpdateCheckResult& found,
                              QWidget* parent) {
    UpdateCheckController(CurrentPrompter(), Confirmation(settings, parent))
        .ReportAutomaticCheck(found);
}

void ShowNextYearOffer(const UpdateCheckSettings& settings, const UpdateCheckResult& found,
                       QWidget* parent) {
    UpdateCheckController(CurrentPrompter(), Confirmation(settings, parent))
        .ReportNextYearOffer(found);
}

void RegisterUpdateCheckCommands(TMainForm25& window, const UpdateCheckSettings& settings) {
    window.setCommandHandler("mnuChkforUpdates2Click", [&window, settings] {
        ShowUpdateCheck(settings, window.CompanyActive(), &window);
    });
    window.setCommandHandler("mnuChkBetaUpdateClick", [&window, settings] {
        ShowBetaUpdateCheck(settings, window.CompanyActive(), &window);
    });
    window.setCommandHandler("SwitchAutoCheckClick", [&window] {
        AppSettings store;
        const bool on = AutoCheckSetting(store, "G");
        const bool nowOn = AutoCheckSetting(store, on ? "N" : "Y");
        for (QAction* a : window.commandActions("SwitchAutoCheckClick"))
            a->setText(nowOn ? QStringLiteral("Switch Off Auto Check")
                             : QStringLiteral("Switch On Auto Check"));
    });
}

}  // namespace tv
