/*
 * Builds four support dialogs, each run modally by its entry routine: the contact form, the
 * call-back e-mail, the development settings and the test-employee import. The contact form's
 * Request Call Back opens the call-back e-mail with the same issue and error text. The call-back
 * form rebuilds its body from the company, contact and phone fields and sends by SMTP or through
 * the desktop mail program; it closes only once sending worked. The development settings write
 * each change as it is made, and the test import makes a fresh TestEmployeeImport for each file
 * choice and each run.
 */
#include "ui/company/support_forms.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <exception>

#include "data/company_session.h"
#include "data/data_root.h"
#include "platform/desktop_handlers.h"
#include "platform/prompts.h"
#include "platform/status_display.h"
#include "rules/edition.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/plain_text_box.h"
#include "ui/kit/window_fit.h"

namespace tv {

namespace {

// The length is taken from the view, so a view that is not null-terminated converts correctly.
QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string S(const QString& s) {
    return s.toStdString();
}

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename W>
W* Named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
    return Named(new QPushButton(QString::fromUtf8(caption), parent), name);
}

// The leading stretch pushes the buttons to the right edge, kept in the order given.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) row->addWidget(b);
    return row;
}

// The maker's support contacts and hours, as the contact form shows them.
std::string SupportContactsText() {
    return "Telephone: " + std::string(kSupportTelephone) + "\n" +
           "E-mail: " + std::string(kSupportEmailAddress) + "\n" +
           "Opening hours: Monday to Friday, 9.00 to 17.30 (closed on public holidays)";
}

}  // namespace

// ---- Contact form -------------------------------------------------------------------

TfrmContactSupport::TfrmContactSupport(CompanySession& session, std::string issue,
                                       std::string errorText, QWidget* parent)
    : QDialog(parent),
      session_(session),
      issue_(std::move(issue)),
      errorText_(std::move(errorText)) {
    setObjectName(QStringLiteral("frmContactSupport"));
    setWindowTitle(QStringLiteral("Contact Tallyvane Support"));

    lblIssue = Named(new QLabel(Q(issue_), this), "lblIssue");
    QFont bold = lblIssue->font();
    bold.setBold(true);
    // The issue heading is bold and 1.2 times the label's point size. For example, 10 pt becomes
    // 12 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lblIssue->setFont(bold);
    lblIssue->setWordWrap(true);
    memError = Named(new QPlainTextEdit(Q(errorText_), this), "memError");
    memError->setReadOnly(true);
    // This leaves room for at least six lines of the error text in the box's own font.
    memError->setMinimumHeight(memError->fontMetrics().lineSpacing() * 6);
    auto* contacts = new QGroupBox(QStringLiteral(" Tallyvane Support "), this);
    lblContacts = Named(new QLabel(Q(SupportContactsText()), contacts), "lblContacts");
    // Mouse selection lets the telephone number and address be copied. No link in the text
    // responds to a click.
    lblContacts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* contactsLayout = new QVBoxLayout(contacts);
    contactsLayout->addWidget(lblContacts);

    btnCallBack = Button(this, "btnCallBack", "Request Call Back");
    btnClose = Button(this, "btnClose", "Close");
    btnClose->setDefault(true);

    auto* root = new QVBoxLayout(this);
    root->addWidget(lblIssue);
    root->addWidget(memError, 1);
    root->addWidget(contacts);
    root->addLayout(ButtonRow({btnCallBack, btnClose}));
    // The size hint is grown to at least 520 by 340 before it is fitted to the screen.
    FitToScreen(*this, sizeHint().expandedTo(QSize(520, 340)));

    // The error text goes to the call-back request as its message. The members are used here
    // because this runs after the constructor has returned.
    GuardedConnect(btnCallBack, &QPushButton::clicked, this,
                   [this] { RequestCallBack(session_, issue_, errorText_, this); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

// ---- Call-back request --------------------------------------------------------------

TfEmailCallback::TfEmailCallback(CompanySession& session, std::string issue, std::string message,
                                 QWidget* parent)
    : QDialog(parent), message_(std::move(message)) {
    setObjectName(QStringLiteral("fEmailCallback"));
    setWindowTitle(QStringLiteral("Email to request call back from Tallyvane Support"));
    // The company details are read once. The SMTP settings are kept for Send, which tests usable()
    // again.
    const CallbackCompany company = ReadCallbackCompany(session);
    smtp_ = company.smtp;

    edtTo = Named(new QLineEdit(Q(kSupportEmailAddress), this), "edtTo");
    // The address can be edited only when the company has nextVersionTest set. Otherwise it stays
    // the support address.
    edtTo->setEnabled(company.nextVersionTest);
    edtCc = Named(new QLineEdit(this), "edtCc");
    edtSubject = Named(new QLineEdit(Q(CallbackSubject(issue)), this), "edtSubject");
    edtSubject->setReadOnly(true);
    edtFrom = Named(new QLineEdit(this), "edtFrom");
    cboEmailMethod = Named(new QComboBox(this), "cboEmailMethod");
    cboEmailMethod->addItems({QStringLiteral("Default email client"), QStringLiteral("SMTP")});
    cboEmailMethod->setCurrentIndex(0);
    lblSmtpNote = Named(new QLabel(Q(kSmtpNotConfigured), this), "lblSmtpNote");
    lblSmtpNote->setWordWrap(true);
    // Without usable SMTP settings, the method is locked on the default mail client and the note
    // stays visible. With them, From starts at the configured sender and the note is hidden.
    if (smtp_.usable()) {
        edtFrom->setText(Q(smtp_.from));
        lblSmtpNote->setVisible(false);
    } else {
        edtFrom->clear();
        cboEmailMethod->setEnabled(false);
    }
    edtCompany = Named(new QLineEdit(Q(company.name), this), "edtCompany");
    edtContact = Named(new QLineEdit(Q(company.contact), this), "edtContact");
    edtPhone = Named(new QLineEdit(Q(company.phone), this), "edtPhone");
    memText = Named(new QPlainTextEdit(this), "memText");
    memText->setMinimumHeight(memText->fontMetrics().lineSpacing() * 9);
    LetTabLeave(memText);
    btnSend = Button(this, "btnSend", "Send Email");
    btnSend->setDefault(true);

    auto* mail = new QFormLayout;
    mail->addRow(QStringLiteral("To:"), edtTo);
    mail->addRow(QStringLiteral("cc:"), edtCc);
    mail->addRow(QStringLiteral("Subject:"), edtSubject);
    mail->addRow(QStringLiteral("From:"), edtFrom);
    mail->addRow(QStringLiteral("Email Method"), cboEmailMethod);
    mail->addRow(lblSmtpNote);
    mail->addRow(QStringLiteral("Company"), edtCompany);
    mail->addRow(QStringLiteral("Contact"), edtContact);
    mail->addRow(QStringLiteral("Phone Number"), edtPhone);
    auto* root = new QVBoxLayout(this);
    root->addLayout(mail);
    root->addWidget(new QLabel(QStringLiteral("Text:"), this));
    root->addWidget(memText, 1);
    root->addLayout(ButtonRow({btnSend}));
    // The body starts from the company details read above, joined with the message.
    rebuildBody();
    FitToScreen(*this, sizeHint().expandedTo(QSize(560, 0)));

    // Each detail field rebuilds the body when editing finishes, but only if its text changed.
    // Rebuilding replaces the whole body, so clearing the modified flag keeps a later focus loss
    // from wiping text typed into the body since.
    for (QLineEdit* e : {edtCompany, edtContact, edtPhone})
        GuardedConnect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (!e->isModified()) return;
            e->setModified(false);
            rebuildBody();
        });
    GuardedConnect(btnSend, &QPushButton::clicked, this, [this] { btnSendClick(); });
}

void TfEmailCallback::rebuildBody() {
    memText->setPlainText(Q(
        CallbackBody(S(edtCompany->text()), S(edtContact->text()), S(edtPhone->text()), message_)));
}

// Returns true once the message is handed over. A startMailProgram hook, when set, takes the place
// of the desktop hand-off. On any failure, including an exception while building the command, the
// reason is shown with the support address and phone number, and the result is false.
bool TfEmailCallback::sendWithMailProgram(const MailMessage& message) {
    std::string why;
    try {
        const MailProgramCall call = MailProgramCommand(message);
        if (startMailProgram) {
            if (startMailProgram(call, &why)) return true;
        } else {
            // The mail program is not waited for: one that is not set up
            // would fail unseen, so that is found out first.
            why = DesktopHandlerProblem("mailto");
            // An empty problem text means no problem was found with the mailto handler, and only
            // then is the hand-off tried.
            if (why.empty() && HandToMailProgram(call, &why)) return true;
        }
    } catch (const std::exception& e) {
        why = e.what();
    }
    CurrentPrompter().error("The e-mail could not be handed to your mail program.\r\n\r\n" + why +
                                "\r\n\r\nYou can write to Tallyvane Support at " +
                                std::string(kSupportEmailAddress) + " or call " +
                                std::string(kSupportTelephone) + ".",
                            kCallbackCaption);
    return false;
}

// The message uses the fields as they are now, including any hand edits to the body.
void TfEmailCallback::btnSendClick() {
    const MailMessage message =
        CallbackMessage(S(edtFrom->text()), S(edtTo->text()), S(edtCc->text()),
                        S(edtSubject->text()), S(memText->toPlainText()));
    bool sent = false;
    // Index 1 is SMTP. usable() is tested again, so a form with unusable settings always falls
    // back to the mail program.
    if (cboEmailMethod->currentIndex() == 1 && smtp_.usable()) {
        SupportSmtpOutcome outcome;
        {
            // The busy scope covers only the send and ends before the outcome message is shown.
            BusyScope busy;
            outcome = SendSupportMail(smtp_, message, smtpCaFile, smtpSender);
        }
        if (outcome.ok)
            CurrentPrompter().information(kEmailSent, kCallbackCaption);
        else
            CurrentPrompter().warning(kSmtpSendFailed, kCallbackCaption);
        sent = outcome.ok;
    } else {
        sent = sendWithMailProgram(message);
    }
    // A request that did not go keeps what was typed, to be sent again.
    if (sent) accept();
}

// ---- Development settings -----------------------------------------------------------

TfrmDevlSettings::TfrmDevlSettings(std::filesystem::path companyFolder, QWidget* parent)
    : QDialog(parent), folder_(std::move(companyFolder)) {
    setObjectName(QStringLiteral("frmDevlSettings"));
    setWindowTitle(QStringLiteral("Support / Development Settings"));
    // The settings are read once. Each toggle below writes straight away, so Close has nothing
    // left to save.
    const DevelopmentSettings settings = ReadDevelopmentSettings(folder_);

    chkShowOptions =
        Named(new QCheckBox(QStringLiteral("Show Test Panel Options"), this), "chkShowOptions");
    chkShowOptions->setChecked(settings.showOptions);
    auto* environment = new QGroupBox(QStringLiteral(" Company Online Environment "), this);
    rbPit3 = Named(new QRadioButton(Q(kPit3Caption), environment), "rbPit3");
    rbPit4 = Named(new QRadioButton(Q(kPit4Caption), environment), "rbPit4");
    rbLive = Named(new QRadioButton(Q(kLiveCaption), environment), "rbLive");
    auto* group = new QButtonGroup(this);
    group->addButton(rbPit3);
    group->addButton(rbPit4);
    group->addButton(rbLive);
    // Only the stored environment starts checked. The toggled connections are made after this, so
    // setting it writes nothing.
    switch (settings.environment) {
        case OnlineEnvironment::Pit3:
            rbPit3->setChecked(true);
            break;
        case OnlineEnvironment::Pit4:
            rbPit4->setChecked(true);
            break;
        case OnlineEnvironment::Live:
            rbLive->setChecked(true);
            break;
    }
    auto* envLayout = new QVBoxLayout(environment);
    envLayout->addWidget(rbPit3);
    envLayout->addWidget(rbPit4);
    envLayout->addWidget(rbLive);
    btnClose = Button(this, "btnClose", "Close");

    auto* root = new QVBoxLayout(this);
    root->addWidget(chkShowOptions);
    root->addWidget(environment);
    root->addLayout(ButtonRow({btnClose}));
    FitToScreen(*this, sizeHint().expandedTo(QSize(380, 0)));

    // Each tick or untick is written to the company folder at once.
    GuardedConnect(chkShowOptions, &QCheckBox::toggled, this, [this](bool on) {
        write([this, on] { WriteShowTestPanelOptions(folder_, on); });
    });
    const std::pair<QRadioButton*, OnlineEnvironment> choices[] = {
        {rbPit3, OnlineEnvironment::Pit3},
        {rbPit4, OnlineEnvironment::Pit4},
        {rbLive, OnlineEnvironment::Live}};
    for (const auto& [button, env] : choices)
        GuardedConnect(button, &QRadioButton::toggled, this, [this, env = env](bool on) {
            if (on) write([this, env] { WriteOnlineEnvironment(folder_, env); });
        });
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

// A failed write is shown as a warning and the dialog stays open. The control keeps its new state
// although it was not saved.
void TfrmDevlSettings::write(const std::function<void()>& change) {
    try {
        change();
    } catch (const std::exception& e) {
        CurrentPrompter().warning(
            std::string("The development settings could not be saved.\r\n\r\n") + e.what(),
            "Support / Development Settings");
    }
}

// ---- Test-employee import -------------------------------------------------------------

TfrmTestImport::TfrmTestImport(CompanySession& session, QWidget* parent)
    : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("frmTestImport"));
    setWindowTitle(Q(kTestImportCaption));

    edtFile = Named(new QLineEdit(this), "edtFile");
    btnSelectFile = Button(this, "btnSelectFile", "Select File");
    edtEmployer = Named(new QLineEdit(this), "edtEmployer");
    edtEmployer->setReadOnly(true);
    // The field is held to the width of twelve M characters in its font.
    edtEmployer->setMaximumWidth(
        edtEmployer->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMMMMMM")));
    auto* period = new QGroupBox(QStringLiteral("Pay Period"), this);
    rbWeek = Named(new QRadioButton(QStringLiteral("Week"), period), "rbWeek");
    rbFortnight = Named(new QRadioButton(QStringLiteral("Fortnight"), period), "rbFortnight");
    rbMonth = Named(new QRadioButton(QStringLiteral("Month"), period), "rbMonth");
    // Week starts checked and is also what btnImportClick takes when neither other period is
    // checked.
    rbWeek->setChecked(true);
    auto* periodLayout = new QHBoxLayout(period);
    periodLayout->addWidget(rbWeek);
    periodLayout->addWidget(rbFortnight);
    periodLayout->addWidget(rbMonth);
    periodLayout->addStretch();
    btnImport = Button(this, "btnImport", "Import");
    btnImport->setDefault(true);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFile, 1);
    fileRow->addWidget(btnSelectFile);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Test Employees File"), fileRow);
    form->addRow(QStringLiteral("Employer Regd. Number"), edtEmployer);
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addWidget(period);
    root->addLayout(ButtonRow({btnImport}));
    FitToScreen(*this, sizeHint().expandedTo(QSize(560, 0)));

    GuardedConnect(btnSelectFile, &QPushButton::clicked, this, [this] { btnSelectFileClick(); });
    GuardedConnect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
}

void TfrmTestImport::btnSelectFileClick() {
    // The file dialog opens in the year folder and offers JSON files first.
    const auto chosen = CurrentPrompter().openFileName("Test Employees File", YearFolder(),
                                                       "JSON File (*.json);;All files (*)");
    if (!chosen) return;
    // A fresh import object reads the chosen file. The fields then show the path it keeps and the
    // employer number it found there.
    TestEmployeeImport import(session_, CurrentPrompter());
    import.selectFile(chosen->string());
    edtFile->setText(QString::fromStdString(import.file().string()));
    edtEmployer->setText(Q(import.employerNumber()));
}

void TfrmTestImport::btnImportClick() {
    // The run reads whatever path is in the field, typed or chosen. The employer number is
    // refreshed from that file before the import.
    TestEmployeeImport import(session_, CurrentPrompter());
    import.selectFile(S(edtFile->text()));
    edtEmployer->setText(Q(import.employerNumber()));
    const TestPayPeriod period = rbMonth->isChecked()       ? TestPayPeriod::Month
                                 : rbFortnight->isChecked() ? TestPayPeriod::Fortnight
                                                            : TestPayPeriod::Week;
    import.run(period);
}

// ---- Entry routines --------------------------------------------------------------------

void ShowContactSupport(CompanySession& session, std::string_view issue, std::string_view errorText,
                        QWidget* parent) {
    // The views are copied into strings because the form keeps them for the Request Call Back
    // button after construction.
    TfrmContactSupport form(session, std::string(issue), std::string(errorText), parent);
    RunModal(form);
}

void RequestCallBack(CompanySession& session, std::string_view issue, std::string_view message,
                     QWidget* parent) {
    TfEmailCallback form(session, std::string(issue), std::string(message), parent);
    RunModal(form);
}

void ShowDevelopmentSettings(CompanySession& session, QWidget* parent) {
    // The development settings are read from and written to the company's data path.
    TfrmDevlSettings form(session.DataPath(), parent);
    RunModal(form);
}

void ImportTestEmployees(CompanySession& session, QWidget* parent) {
    TfrmTestImport form(session, parent);
    RunModal(form);
}

}  // namespace tv
