/*
 * Runs RebuildCumulatives on the company database from a small dialog whose progress bar follows
 * the callback's done and total counts. Start disables both buttons for the run. A thrown
 * exception is shown as an error and leaves the dialog open. Success reports completion and
 * accepts. Cancel only rejects.
 */
#include "ui/company/rebuild_form.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "company/rebuild_cumulatives.h"
#include "platform/prompts.h"
#include "ui/kit/guarded_connect.h"

namespace tv {

TfrmRebuild::TfrmRebuild(xbase::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("frmRebuild"));
    setWindowTitle(QStringLiteral("Rebuild Cumulative Totals"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // A range of 0 to 1 at value 0 shows an empty bar until the first progress call sets the real
    // total.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    btnOK = new QPushButton(QStringLiteral("Start"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    resize(380, 110);

    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    GuardedConnect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmRebuild::RunRebuild() {
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);
    bool ok = true;
    try {
        RebuildCumulatives(db_, [this](int done, int total) {
            // The range is set only on the call with done 0. A total of 0 becomes 1, because Qt
            // shows a busy indicator for a 0 to 0 range.
            if (done == 0) ProgressBar1->setRange(0, total > 0 ? total : 1);
            ProgressBar1->setValue(done);
            // Repaint the bar; the user cannot act while the rebuild runs.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        // The bar is filled at the end even when the last callback reported less than the total,
        // or when no callback came at all.
        ProgressBar1->setValue(ProgressBar1->maximum());
    } catch (const std::exception& e) {
        CurrentPrompter().error(e.what());
        ok = false;
    }
    // The buttons come back on in both cases, so after a failure Start can be tried again or the
    // dialog cancelled.
    btnOK->setEnabled(true);
    btnCancel->setEnabled(true);
    return ok;
}

void TfrmRebuild::btnOKClick() {
    if (!RunRebuild()) return;
    CurrentPrompter().information("Rebuild complete");
    accept();
}

void ShowRebuildCumulatives(xbase::Database& db, QWidget* parent) {
    TfrmRebuild form(db, parent);
    form.exec();
}

}  // namespace tv
