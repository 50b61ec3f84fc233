#include "ui/revenue/submit_payroll_form.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/text.h"

namespace tv {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QString Amount(Money m) {
    return Q(m.toGroupedString(2));
}

QString DateText(Date d) {
    return Q(d.toDmy());
}

const QStringList kPaymentHeaders = {
    "Emp\nNo",  "Week\nNo",    "Pay Date",       "Last Name",      "First Name",
    "Empl\nID", "RPN\nNo.",    "Invalid",        "Reason Invalid", "Gross Pay",
    "PPSN",     "Income\nTax", "EE\nPRSI",       "ER\nPRSI",       "PRSI\nClass",
    "USC",      "LPT",         "Address Line 1", "Cease\nDate",    "Per.\nNo."};

QStringList PaymentRow(const GatheredPayment& g, bool withPrevious) {
    const SubmissionLine& l = g.line;
    QStringList row;
    if (withPrevious) row << Q(l.text("PR_RunRef"));
    row << QString::number(l.integer("EMPNO")) << QString::number(l.integer("WEEKNO"))
        << DateText(l.date("PAYDATE")) << Q(l.text("LNAME")) << Q(l.text("FNAME"))
        << Q(l.text("EMPL_ID")) << Q(l.text("RPNNum")) << (g.invalid ? "Yes" : "") << Q(g.reason)
        << Amount(l.money("PSGROSSPAY")) << Q(l.text("PPSNUM")) << Amount(l.money("TAXPDPER"))
        << Amount(l.money("EE_RSI")) << Amount(l.money("ER_RSI")) << Q(l.text("PRSICL1"))
        << Amount(l.money("USCPAID")) << Amount(l.money("LPT_PAID")) << Q(l.text("ADDR1"))
        << DateText(l.date("FINISHDATE")) << QString::number(l.integer("PerNum"));
    if (withPrevious) row.insert(10, Q(l.text("PrevItemID")));
    return row;
}

QStringList MessageRow(const RosMessage& m) {
    return {Q(m.lineItemId), Q(m.code), Q(m.path), Q(m.description)};
}

}  // namespace

TfrmSubmitPayroll::TfrmSubmitPayroll(SubmitPayrollController& controller,
                                     std::filesystem::path logFile, QWidget* parent)
    : QDialog(parent), controller_(controller), logFile_(std::move(logFile)) {
    setObjectName("frmSubmitPayroll");
    setWindowTitle("ROS Submit Payslips");
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* ids = new QFormLayout;
    runRef_ = new QLineEdit(Q(controller_.proposedRunRef()));
    runRef_->setObjectName("edtPayRunRef");
    runRef_->setMaxLength(20);
    subId_ = new QLineEdit(Q(controller_.proposedSubId()));
    subId_->setObjectName("edtSubID");
    subId_->setMaxLength(20);
    ids->addRow("Payroll Run Reference", runRef_);
    ids->addRow("Submission ID", subId_);
    submit_ = new QPushButton("Submit Payslips");
    submit_->setObjectName("btnSubmit");
    submit_->setDefault(true);
    submit_->setEnabled(controller_.submitEnabled());
    ids->addRow("", submit_);
    top->addLayout(ids);

    auto* summary = new QGroupBox("Submission");
    auto* sum = new QFormLayout(summary);
    auto readOnly = [](const char* name) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setReadOnly(true);
        return e;
    };
    tax_ = readOnly("edtTax");
    prsi_ = readOnly("edtPRSI");
    usc_ = readOnly("edtUSC");
    lpt_ = readOnly("edtLPT");
    status_ = readOnly("edtStatus");
    ackId_ = readOnly("edtAckID");  // shown whole, however long
    sum->addRow("Tax", tax_);
    sum->addRow("PRSI", prsi_);
    sum->addRow("USC", usc_);
    sum->addRow("LPT", lpt_);
    sum->addRow("Status", status_);
    sum->addRow("Acknowledgement", ackId_);
    top->addWidget(summary);
    layout->addLayout(top);

    log_ = new QCheckBox("Connection Log File");
    log_->setObjectName("chkConnectionLog");
    auto* logNote = new QLabel(
        "The connection log holds PPSNs and pay in plain text. It is written only when ticked, "
        "to the company's ROSTEST folder, readable by you alone.");
    logNote->setWordWrap(true);
    layout->addWidget(log_);
    layout->addWidget(logNote);

    tabs_ = new QTabWidget;
    tabs_->setObjectName("pgcSubmission");
    layout->addWidget(tabs_, 1);

    auto* close = new QPushButton("Close");
    close->setObjectName("btnClose");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(submit_, &QPushButton::clicked, this, &TfrmSubmitPayroll::submitPressed);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    showItems();
    resize(1000, 600);
}

QTableView* TfrmSubmitPayroll::addGrid(const QString& caption, const QStringList& headers,
                                       const std::vector<QStringList>& rows) {
    auto* model = new QStandardItemModel(static_cast<int>(rows.size()), headers.size(), this);
    model->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < rows[static_cast<std::size_t>(r)].size(); ++c)
            model->setItem(r, c, new QStandardItem(rows[static_cast<std::size_t>(r)][c]));
    auto* view = new QTableView;
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSortingEnabled(true);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tabs_->addTab(view, caption);
    return view;
}

void TfrmSubmitPayroll::showItems() {
    const SubmissionItems& items = controller_.items();
    struct Kind {
        SubmissionKind kind;
        const char* caption;
        const char* previous;
    };
    const Kind kinds[] = {
        {SubmissionKind::NewPayment, "Payments (%1)", nullptr},
        {SubmissionKind::Replacement, "Replacements (%1) ", "Replace Line Item"},
        {SubmissionKind::Resubmission, "Re-submissions (%1) ", "Previous Invalid Line Item"}};
    for (const Kind& k : kinds) {
        std::vector<QStringList> rows;
        for (const GatheredPayment& g : items.payments)
            if (g.kind == k.kind) rows.push_back(PaymentRow(g, k.previous != nullptr));
        if (rows.empty()) continue;
        QStringList headers = kPaymentHeaders;
        if (k.previous) {
            headers.prepend("Run Reference");
            headers.insert(10, k.previous);
        }
        addGrid(QString(k.caption).arg(rows.size()), headers, rows);
    }
    std::vector<QStringList> deletions;
    for (const GatheredDeletion& d : items.deletions)
        deletions.push_back({Q(d.runRef), Q(d.lineItemId), QString::number(d.weekNo),
                             QString::number(d.empNo), Q(d.firstName), Q(d.lastName), Q(d.ppsn),
                             Q(d.employmentId), DateText(d.payDate)});
    if (!deletions.empty())
        addGrid(QString("Payslips to Delete (%1) ").arg(deletions.size()),
                {"Run Reference", "Line Item ID", "Week\nNo", "Emp\nNo", "First Name", "Last Name",
                 "PPSN", "Empl\nID", "Pay\nDate"},
                deletions);
}

void TfrmSubmitPayroll::showResults() {
    tabs_->clear();
    std::vector<QStringList> sent;
    for (const SubmissionLine& l : controller_.submitted())
        sent.push_back({Q(l.text("PR_RunRef")), Q(l.text("PR_SubID")), Q(l.lineItemId()),
                        QString::number(l.integer("EMPNO")), Q(l.text("LNAME")), Q(l.text("FNAME")),
                        Amount(l.money("PSGROSSPAY"))});
    addGrid(QString("Submitted Items (%1)").arg(sent.size()),
            {"Run Reference", "Submission ID", "Line Item ID", "Emp\nNo", "Last Name", "First Name",
             "Gross Pay"},
            sent);
    const QStringList messageHeaders = {"Line Item ID", "Code", "Path", "Description"};
    auto messages = [&](const char* caption, const std::vector<RosMessage>& list) {
        if (list.empty()) return;
        std::vector<QStringList> rows;
        for (const RosMessage& m : list) rows.push_back(MessageRow(m));
        addGrid(QString(caption).arg(list.size()), messageHeaders, rows);
    };
    messages("Errors (%1) ", controller_.errors());
    messages("Invalid Payslips (%1) ", controller_.invalid());
    messages("Payslip Warnings (%1) ", controller_.warnings());
    const SubmissionCheckResult& check = controller_.lastCheck();
    status_->setText(Q(check.status));
    if (check.hasSummary) {
        tax_->setText(Amount(check.tax));
        prsi_->setText(Amount(check.prsi));
        usc_->setText(Amount(check.usc));
        lpt_->setText(Amount(check.lpt));
    }
    ackId_->setText(Q(controller_.lastAckId()));
    ackId_->setCursorPosition(0);
}

void TfrmSubmitPayroll::submitPressed() {
    controller_.setConnectionLog(log_->isChecked() ? logFile_ : std::filesystem::path());
    const bool done =
        controller_.submit(runRef_->text().toStdString(), subId_->text().toStdString());
    submit_->setEnabled(controller_.submitEnabled());
    if (controller_.anySubmitted() || done) showResults();
    if (controller_.incomplete()) reject();
}

bool ShowSubmitPayroll(CompanySession& session, SubmissionExchange exchange, Date today,
                       QWidget* parent) {
    SubmitPayrollController controller(session, std::move(exchange));
    if (!controller.prepare(today)) return false;
    TfrmSubmitPayroll form(controller, session.DataPath() / "ROSTEST" / "IndyLog.txt", parent);
    form.exec();
    return controller.anySubmitted();
}

}  // namespace tv
