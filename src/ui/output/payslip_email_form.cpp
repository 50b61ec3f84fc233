/*
 * Implements the Email Payslips dialog as a front end to EmailPayslipsController. The constructor
 * builds the period row, the payslip grid shown over the controller's list, the tick row, the
 * message fields and the buttons, and loads the saved mail settings. It starts the controller on
 * the run date and interval, and connects the date and interval signals only afterwards, so
 * setting their first values does not reach the controller a second time. Each change of ticks,
 * date, interval or message text calls refresh, which rebuilds labels, warnings and button states
 * from the controller. Each action first saves the BCC and message text, then runs the controller
 * and reports its result, copying the result's log to the clipboard.
 */
#include "ui/output/payslip_email_form.h"

#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "data/company_session.h"
#include "data/current_period.h"
#include "data/table_names.h"
#include "platform/prompts.h"
#include "ui/kit/client_dataset_model.h"
#include "ui/kit/clock_dates.h"
#include "ui/kit/date_box.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/plain_text_box.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"
#include "ui/output/payslip_forms.h"

namespace tv {

namespace {

// Since the program started: runs of "Send Payslips", and payslips that
// were asked for and not sent (those of a refused run included).
int gRuns = 0;
// Both counters live as long as the process and are raised only in btnSendPayslipsClick, so they
// carry over when the dialog is closed and opened again.
int gFailed = 0;

// Every log line ends with a newline; when there is no clipboard, nothing is copied.
void CopyLog(const std::vector<std::string>& log) {
    if (auto* clipboard = QGuiApplication::clipboard()) {
        QString text;
        for (const std::string& line : log) text += Q(line) + '\n';
        clipboard->setText(text);
    }
}

}  // namespace

TfrmPayslipEmail::TfrmPayslipEmail(CompanySession& session, QWidget* parent)
    : QDialog(parent), session_(session), controller_(session.PayrollData(), session.DataPath()) {
    setObjectName("TfrmPayslipEmail");
    setWindowTitle("Email Payslips");
    auto* layout = new QVBoxLayout(this);

    const PayslipPeriodRow period = BuildPayslipPeriodRow();
    txtDateRun = period.txtDateRun;
    cboInterval = period.cboInterval;
    // The interval list is cleared before start, and start's interval is set into it later.
    cboInterval->setCurrentIndex(-1);
    lblPeriod = period.lblPeriod;
    lblPeriodNo = period.lblPeriodNo;
    lblLastRun = period.lblLastRun;
    period.layout->setColumnStretch(4, 1);
    layout->addLayout(period.layout);

    buildGrid(layout);
    const auto [all, none] = buildTickRow(layout);
    buildMessage(layout);
    buildStatusRow(layout);
    QPushButton* cancel = buildButtons(layout);

    const PayslipMailSettings settings = controller_.mailSettings();
    edtMethod->setText(settings.smtp ? "SMTP Server" : "Client");
    edtBCC->setText(Q(settings.bcc));
    edtMessageText->setPlainText(Q(settings.body));

    GuardedConnect(all, &QPushButton::clicked, this, [this] {
        controller_.selectAll();
        justSent_ = false;
        refresh();
    });
    GuardedConnect(none, &QPushButton::clicked, this, [this] {
        controller_.unselectAll();
        refresh();
    });
    GuardedConnect(edtMessageText, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
    GuardedConnect(btnSendPayslips, &QPushButton::clicked, this,
                   [this] { btnSendPayslipsClick(); });
    GuardedConnect(btnCreatePdfs, &QPushButton::clicked, this, [this] { btnCreatePdfsClick(); });
    GuardedConnect(btnSendPasswords, &QPushButton::clicked, this,
                   [this] { btnSendPasswordsClick(); });
    GuardedConnect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // A negative run interval counts as none chosen. A positive DefaultPayInterval then takes its
    // place as preset - 1: a preset of 2 gives interval 1. A preset of 0 or less leaves the
    // interval negative.
    int interval = session.RunInterval();
    if (const int preset = session.Switches().DefaultPayInterval(); interval < 0 && preset > 0)
        interval = preset - 1;
    controller_.start(RunTaxYearDate(session), interval);
    txtDateRun->setDate(ToQDate(controller_.period().runDate()));
    SetTaxYearDateNote(period.lblDateNote, controller_.period().runDate());
    cboInterval->setCurrentIndex(controller_.period().interval());
    // Connected only after start, so the setDate and setCurrentIndex calls above do not call
    // setRunDate or setInterval.
    GuardedConnect(txtDateRun, &DateBox::dateChanged, this, [this](QDate date) {
        controller_.setRunDate(FromQDate(date));
        justSent_ = false;
        refresh();
    });
    GuardedConnect(cboInterval, &QComboBox::currentIndexChanged, this, [this](int i) {
        controller_.setInterval(i);
        justSent_ = false;
        refresh();
    });
    refresh();
    FitToScreen(*this, QSize(760, 560));
    // Every column as wide as its title and texts, the longest name too,
    // and the window wide enough to show all of them.
    grdEmployees->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    WidenForGrid(*this, *grdEmployees);
    // Buttons included: Enter on a button moves on too and never presses
    // the default "Send Payslips" by accident (Space presses a button).
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// The list of payslips with their ticks.
void TfrmPayslipEmail::buildGrid(QVBoxLayout* layout) {
    // The model shows the controller's own list, which is read again by the click handler and by
    // refresh.
    model_ = std::make_unique<ClientDataSetModel>(controller_.list());
    grdEmployees = new QTableView;
    ShowClientDataSet(*grdEmployees, *model_);
    SetUpGrid(*grdEmployees, "grdEmployees",
              {.readOnly = true, .wholeRows = true, .oneRow = true, .sortable = true});
    // A column is hidden only when the list has it; fieldIndex gives a negative value for a
    // missing field, and that is skipped.
    const std::string_view hiddenColumns[] = {"emailaddr", fld::PayNdx, "ValidToEmail",
                                              "PW_invalid", "Email_invalid"};
    for (std::string_view hidden : hiddenColumns)
        if (const int c = controller_.list().fieldIndex(hidden); c >= 0)
            grdEmployees->setColumnHidden(c, true);
    // Only clicks in the "Process" column toggle a tick; clicks elsewhere just select the row.
    GuardedConnect(grdEmployees, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (controller_.list().fields()[static_cast<std::size_t>(i.column())].name != "Process")
            return;
        const ClientValue& v = controller_.list().value(i.row(), "Process");
        // A value that is not a bool counts as unticked, so a click on it tries to tick the row.
        const bool ticked = std::holds_alternative<bool>(v) && std::get<bool>(v);
        if (!controller_.setTick(i.row(), !ticked))
            lblWarning->setText(
                Q("This payslip cannot be sent: " + controller_.rowProblem(i.row()) + "."));
        justSent_ = false;
        refresh();
    });
    layout->addWidget(grdEmployees, 1);
}

// "Select All", "Unselect All" and the count of ticks; gives the two buttons.
std::pair<QPushButton*, QPushButton*> TfrmPayslipEmail::buildTickRow(QVBoxLayout* layout) {
    auto* ticks = new QHBoxLayout;
    auto* all = NamedButton("&Select All", "btnSelectAll", ticks, false);
    auto* none = NamedButton("&Unselect All", "btnUnselectAll", ticks, false);
    lblCount = new QLabel;
    lblCount->setObjectName("lblCount");
    ticks->addWidget(lblCount);
    ticks->addStretch();
    layout->addLayout(ticks);
    return {all, none};
}

// The warning line, the sending method, the BCC address and the message text.
void TfrmPayslipEmail::buildMessage(QVBoxLayout* layout) {
    lblWarning = new QLabel;
    lblWarning->setObjectName("lblWarning");
    lblWarning->setWordWrap(true);
    lblWarning->setStyleSheet("color: #a00000;");
    layout->addWidget(lblWarning);

    auto* message = new QFormLayout;
    edtMethod = new QLineEdit;
    edtMethod->setObjectName("edtMethod");
    edtMethod->setReadOnly(true);
    message->addRow("Sending method", edtMethod);
    edtBCC = new QLineEdit;
    edtBCC->setObjectName("PS_BCC");
    edtBCC->setMaxLength(80);
    message->addRow("BCC", edtBCC);
    auto* bodyRow = new QHBoxLayout;
    edtMessageText = new QPlainTextEdit;
    edtMessageText->setObjectName("PS_BODY");
    LetTabLeave(edtMessageText);
    // The message box is fixed at four lines high.
    edtMessageText->setFixedHeight(edtMessageText->fontMetrics().lineSpacing() * 4);
    bodyRow->addWidget(edtMessageText, 1);
    lblBodyLength = new QLabel;
    lblBodyLength->setObjectName("lblBodyLength");
    bodyRow->addWidget(lblBodyLength, 0, Qt::AlignTop);
    message->addRow("MessageText", bodyRow);
    layout->addLayout(message);
}

// The step of a send and its counter.
void TfrmPayslipEmail::buildStatusRow(QVBoxLayout* layout) {
    auto* statusRow = new QHBoxLayout;
    lblStatus = new QLabel;
    lblStatus->setObjectName("lblStatus");
    lblCounter = new QLabel;
    lblCounter->setObjectName("lblCounter");
    statusRow->addWidget(lblStatus);
    statusRow->addStretch();
    statusRow->addWidget(lblCounter);
    layout->addLayout(statusRow);
}

// The three actions and "Cancel"; gives "Cancel".
QPushButton* TfrmPayslipEmail::buildButtons(QVBoxLayout* layout) {
    auto* buttons = new QHBoxLayout;
    btnSendPasswords = NamedButton("Send passwords", "btnSendPasswords", buttons, false);
    buttons->addStretch();
    btnCreatePdfs = NamedButton("Create Pdfs only", "btnCreatePdfs", buttons, false);
    btnSendPayslips = NamedButton("Send Payslips", "btnSendPayslips", buttons, false);
    btnSendPayslips->setDefault(true);
    auto* cancel = NamedButton("Cancel", "btnCancel", buttons, false);
    layout->addLayout(buttons);
    return cancel;
}

// Enter or Return, alone or from the keypad, moves focus to the next field on any widget whose
// window is this dialog. Keys in other windows, such as an open drop-down list, go through
// unchanged.
bool TfrmPayslipEmail::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto* widget = qobject_cast<QWidget*>(watched);
        // An open list (a popup window of its own) takes Enter as its choice.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier) && widget && widget->window() == this) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TfrmPayslipEmail::~TfrmPayslipEmail() = default;

// Rebuilds every label, warning and button state from the controller, so it can be called after
// any change without keeping state of its own.
void TfrmPayslipEmail::refresh() {
    const PrintPayslipsController& p = controller_.period();
    lblPeriod->setText(Q(p.periodLabel()));
    // The period number and last run stay blank while no interval is chosen.
    lblPeriodNo->setText(p.interval() >= 0 ? QString::number(p.periodNumber()) : "");
    lblLastRun->setText(p.interval() >= 0 ? QString::number(p.lastRun()) : "");
    const int count = controller_.count();
    lblCount->setText(QString::number(count) + " selected");
    lblBodyLength->setText(QString::number(edtMessageText->toPlainText().size()) + "/" +
                           QString::number(EmailPayslipsController::kBodyLength));

    // Why rows or the set-up cannot be used, before anyone presses a button.
    QStringList warnings;
    const std::vector<std::string> problems = controller_.setupProblems();
    if (!problems.empty()) warnings << Q(SmtpSetupMessage(problems));
    QStringList unusable;
    const ClientDataSet& list = controller_.list();
    // Each row with a problem is listed as employee number, last name and the reason in brackets.
    // A missing number shows as 0 and a missing name as empty.
    for (int r = 0; r < list.rowCount(); ++r) {
        const std::string why = controller_.rowProblem(r);
        if (why.empty()) continue;
        const ClientValue& emp = list.value(r, fld::EMPNO);
        const ClientValue& name = list.value(r, "LastName");
        unusable << QString("%1 %2 (%3)")
                        .arg(std::holds_alternative<std::int64_t>(emp) ? std::get<std::int64_t>(emp)
                                                                       : 0)
                        .arg(std::holds_alternative<std::string>(name)
                                 ? Q(std::get<std::string>(name))
                                 : QString())
                        .arg(Q(why));
    }
    if (!unusable.isEmpty()) warnings << "Cannot be sent: " + unusable.join("; ");
    lblWarning->setText(warnings.join("\n"));

    // Send stays disabled after a send that delivered payslips until the date, interval or ticks
    // change (Select All included). The status line is cleared only while Send is usable.
    btnSendPayslips->setEnabled(!justSent_ && controller_.canSend());
    btnCreatePdfs->setEnabled(controller_.canCreatePdfs());
    // Sending passwords needs at least one tick and a set-up with no problems.
    btnSendPasswords->setEnabled(count > 0 && problems.empty());
    if (btnSendPayslips->isEnabled()) lblStatus->clear();
}

// Returns false, and the action that called it stops, when a text is refused or saving fails.
bool TfrmPayslipEmail::saveMessageSettings() {
    std::string bcc = ToUtf8(edtBCC->text()), body = ToUtf8(edtMessageText->toPlainText());
    // settleMessageTexts may change bcc and body. A returned field name means the user refused,
    // and focus moves to that field: the BCC box for PS_BCC, the message box otherwise.
    if (auto refused = controller_.settleMessageTexts(bcc, body, CurrentPrompter())) {
        (*refused == fld::PS_BCC ? static_cast<QWidget*>(edtBCC) : edtMessageText)->setFocus();
        return false;
    }
    // The settled body is written back to the box only when it differs, which avoids a textChanged
    // signal, and so a refresh, for an unchanged text.
    if (ToUtf8(edtMessageText->toPlainText()) != body) edtMessageText->setPlainText(Q(body));
    const std::string problem = controller_.saveMessageSettings(bcc, body);
    if (problem.empty()) return true;
    CurrentPrompter().warning(problem, "Email Payslips");
    return false;
}

// The "Client" method needs no transport and gets null; with SMTP, an injected factory comes
// before a real SmtpTransport.
std::unique_ptr<MailTransport> TfrmPayslipEmail::transport(const PayslipMailSettings& settings) {
    if (!settings.smtp) return nullptr;
    if (transport_) return transport_(settings);
    return std::make_unique<SmtpTransport>(TransportSettings(settings));
}

void TfrmPayslipEmail::report(const PayslipMailResult& result, const char* caption) {
    CopyLog(result.log);
    if (result.ok)
        CurrentPrompter().information(result.message, caption);
    else
        CurrentPrompter().warning(result.message, caption);
}

void TfrmPayslipEmail::btnSendPayslipsClick() {
    if (RefuseIfDateNotTaken(this)) return;
    if (!saveMessageSettings()) return;
    const std::vector<std::string> problems = controller_.setupProblems();
    const PayslipMailSettings settings = controller_.mailSettings();
    // When the set-up has problems, no connection is opened, but the controller is still called
    // and reports the outcome itself.
    std::unique_ptr<MailTransport> link = problems.empty() ? transport(settings) : nullptr;
    justSent_ = true;
    // Disabled for the length of the send.
    btnSendPayslips->setEnabled(false);
    const PayslipMailResult result =
        controller_.sendPayslips(ScreenPayslipContext(session_), link.get());
    link.reset();  // the server is told goodbye before the clerk is told the outcome
    // The button waits for new ticks once payslips went out.  A send that
    // stopped before any went (no mail program, a run already going, a
    // server that could not be reached) leaves it usable for another try.
    justSent_ = result.sent > 0;
    // A refused run is recognised by the start of its message; it does not count as a run, but its
    // unsent payslips still count as failed.
    const bool refused = result.message.rfind("Payslips are already", 0) == 0;
    gRuns += refused ? 0 : 1;
    // Failed grows by the payslips asked for and not sent: a total of 10 with 7 sent adds 3.
    gFailed += std::max(0, result.total - result.sent);
    refresh();
    // The outcome stays in the status line, the button usable or not,
    // until the ticks change.
    lblStatus->setText(Q(result.message.substr(0, result.message.find('\r'))));
    lblCounter->setText(QString("Run: %1; Failed: %2").arg(gRuns).arg(gFailed));
    report(result, "Email Payslips");
}

void TfrmPayslipEmail::btnCreatePdfsClick() {
    if (RefuseIfDateNotTaken(this)) return;
    if (!saveMessageSettings()) return;
    const PayslipMailResult result = controller_.createPdfs(ScreenPayslipContext(session_));
    refresh();
    report(result, "Email Payslips");
}

void TfrmPayslipEmail::btnSendPasswordsClick() {
    if (!saveMessageSettings()) return;
    const PayslipMailSettings settings = controller_.mailSettings();
    std::unique_ptr<MailTransport> link = transport(settings);
    // The wait cursor stays up until the password run is over and its connection closed.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const PayslipMailResult result = controller_.sendPasswords(link.get());
    link.reset();
    QGuiApplication::restoreOverrideCursor();
    refresh();
    report(result, "Send passwords");
}

// Runs the dialog modally; it is destroyed when this function returns.
void ShowPayslipEmail(CompanySession& session, QWidget* parent) {
    TfrmPayslipEmail form(session, parent);
    RunModal(form);
}

}  // namespace tv
