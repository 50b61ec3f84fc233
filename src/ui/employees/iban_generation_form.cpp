/*
 * Builds the "Generate BIC and IBAN" dialog around an IbanGenerationController that it owns. The
 * buttons call into the controller, and after each run the three count labels and the change list
 * are redrawn from the controller's counts and last plan. "Report" hands the viewer the folder of
 * the controller's log file and its log day, and the button is disabled when no viewer was passed
 * in. ShowGenerateIBANs runs the dialog modally and reports whether an update was run.
 */
#include "ui/employees/iban_generation_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/kit/guarded_connect.h"
#include "ui/kit/link_label.h"
#include "ui/kit/window_fit.h"

namespace tv {

TfrmUpdIBAN::TfrmUpdIBAN(xbase::Database& db, const std::string& companyName, Prompter& prompter,
                         IbanGenerationController::Clock clock, QWidget* parent,
                         IbanLogViewer showLog)
    : QDialog(parent),
      controller_(
          std::make_unique<IbanGenerationController>(db, companyName, prompter, std::move(clock))),
      showLog_(std::move(showLog)) {
    setObjectName("TfrmUpdIBAN");
    setWindowTitle("Generate BIC and IBAN");
    auto* root = new QVBoxLayout(this);
    auto* about = new QLabel(
        "BIC and IBAN are generated from the sort code and account number of each employee and "
        "of the company's bank account.\nOnly records whose BIC and IBAN are both blank are "
        "updated. Some sort codes cannot be mapped to a BIC; those records are listed in the "
        "log.",
        this);
    about->setWordWrap(true);
    root->addWidget(about);
    lblIbanLookup =
        new LinkLabel("Look up a single IBAN",
                      std::string("https://www.bpfi.ie/customer-hub/iban-and-bic/"), this);
    lblIbanLookup->setObjectName("lblIbanLookup");
    root->addWidget(lblIbanLookup);

    auto* counts = new QHBoxLayout;
    lblUpdated = new QLabel(this);
    lblUpdated->setObjectName("lblUpdated");
    lblUnable = new QLabel(this);
    lblUnable->setObjectName("lblUnable");
    lblMissing = new QLabel(this);
    lblMissing->setObjectName("lblMissing");
    counts->addWidget(lblUpdated);
    counts->addWidget(lblUnable);
    counts->addWidget(lblMissing);
    counts->addStretch();
    root->addLayout(counts);

    memChanges = new QPlainTextEdit(this);
    memChanges->setObjectName("memChanges");
    memChanges->setReadOnly(true);
    memChanges->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Stretch factor 1 gives the change list all the spare height, and the list uses the system's
    // fixed-width font.
    root->addWidget(memChanges, 1);

    auto* buttons = new QHBoxLayout;
    btnUpdate = new QPushButton("Update", this);
    btnUpdate->setObjectName("btnUpdate");
    btnUpdate->setDefault(true);
    btnReport = new QPushButton("Report", this);
    btnReport->setObjectName("btnReport");
    // An empty std::function converts to false, so without a viewer the button stays disabled.
    btnReport->setEnabled(static_cast<bool>(showLog_));
    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    buttons->addWidget(btnUpdate);
    buttons->addWidget(btnReport);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    root->addLayout(buttons);
    // The counts are shown before any update, so the labels show the controller's starting values
    // instead of staying empty.
    showCounts();

    GuardedConnect(btnUpdate, &QPushButton::clicked, this, [this] { btnUpdateClick(); });
    GuardedConnect(btnReport, &QPushButton::clicked, this, [this] { btnReportClick(); });
    // "Close" only accepts the dialog; ShowGenerateIBANs asks the controller what happened and
    // does not use the dialog's result.
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    FitToScreen(*this, QSize(720, 480));
    // The keyboard starts on "Update", the default button, so that Return
    // at opening runs it; Tab goes on to "Report", "Close" and round to the
    // link and the log at the top.
    btnUpdate->setFocus();
}

void TfrmUpdIBAN::showCounts() {
    lblUpdated->setText(QString("Updated: %1").arg(controller_->updatedCount()));
    lblUnable->setText(QString("Unable to generate: %1").arg(controller_->unableCount()));
    lblMissing->setText(QString("Blank or already populated: %1").arg(controller_->missingCount()));
}

void TfrmUpdIBAN::btnUpdateClick() {
    // The counts are redrawn whether or not the controller reports a change.
    const bool changed = controller_->update();
    showCounts();
    QString text;
    if (changed) {
        // Only entries with the Updated outcome are listed, one line each: the label, two spaces,
        // "BIC " and the BIC, two spaces, "IBAN " and the IBAN.
        for (const IbanEntry& e : controller_->lastPlan()) {
            if (e.outcome != IbanOutcome::Updated) continue;
            text += QString::fromStdString(e.label + "  BIC " + e.bic + "  IBAN " + e.iban + "\n");
        }
        // When the run reports a change but no entry is Updated, this sentence takes the place of
        // the list.
        if (text.isEmpty()) text = "No bank details were changed.";
    }
    // When nothing changed the text is empty, so the list from an earlier run is cleared.
    memChanges->setPlainText(text);
}

void TfrmUpdIBAN::btnReportClick() {
    // parent_path() of the log file gives the folder the viewer takes, together with the
    // controller's log day; with no viewer nothing happens.
    if (showLog_) showLog_(controller_->logPath().parent_path(), controller_->logDay(), this);
}

bool ShowGenerateIBANs(xbase::Database& db, const std::string& companyName, QWidget* parent,
                       IbanLogViewer showLog) {
    // An empty clock is passed, leaving the time to the controller, and the prompter is the
    // program's current one.
    TfrmUpdIBAN form(db, companyName, CurrentPrompter(), {}, parent, std::move(showLog));
    form.exec();
    // The answer comes from the controller's updateRun and not from exec's result, so closing with
    // "Close" after an update still returns true.
    return form.controller().updateRun();
}

}  // namespace tv
