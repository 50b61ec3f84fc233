/*
 * Builds the two deduction-repair dialogs and the functions that show them. ShowLPTNominalUpdate
 * opens TfrmLPTNomUpd, whose "Start" runs RunLptNominalUpdate and then closes the dialog.
 * CheckDeductionDuplicates runs the controller's check first and builds TfrmDedDupChk only when it
 * returns true. The form lists the controller's lines, and both its Fix and Close paths call that
 * same controller before ending the dialog. closing_ records that a button has already ended the
 * dialog, so the overridden reject() does not run the Close path a second time.
 */
#include "ui/employees/lpt_tools_form.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/kit/guarded_connect.h"
#include "ui/kit/window_fit.h"

namespace tv {

TfrmLPTNomUpd::TfrmLPTNomUpd(xbase::Database& db, Prompter& prompter, QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter) {
    setObjectName("TfrmLPTNomUpd");
    setWindowTitle("Update LPT Nominal Posting");
    auto* root = new QVBoxLayout(this);
    auto* about = new QLabel(
        "Local property tax deductions recorded without a nominal code are given the "
        "employee's LPT nominal code.\nRecords that have a nominal code are not changed.",
        this);
    about->setWordWrap(true);
    root->addWidget(about);
    auto* buttons = new QHBoxLayout;
    btnStart = new QPushButton("Start", this);
    btnStart->setObjectName("btnStart");
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    buttons->addStretch();
    buttons->addWidget(btnStart);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    GuardedConnect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    GuardedConnect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FitToScreen(*this, QSize(460, 150));
}

void TfrmLPTNomUpd::btnStartClick() {
    // The dialog is accepted once the update returns, whatever the update did; only Cancel
    // rejects.
    RunLptNominalUpdate(db_, prompter_);
    accept();
}

TfrmDedDupChk::TfrmDedDupChk(DeductionDuplicatesController& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setObjectName("TfrmDedDupChk");
    setWindowTitle("Check Deductions Report");
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel("Duplicate records in the Deductions Analysis file", this));
    lstDuplicates = new QListWidget(this);
    lstDuplicates->setObjectName("lstDuplicates");
    lstDuplicates->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Each duplicate line becomes one list entry with its text unchanged, shown in the fixed-width
    // system font.
    for (const DeductionLine& l : controller.lines())
        lstDuplicates->addItem(QString::fromStdString(l.text));
    root->addWidget(lstDuplicates, 1);
    auto* buttons = new QHBoxLayout;
    btnFix = new QPushButton("&Fix Data", this);
    btnFix->setObjectName("btnFix");
    // Fix is disabled when the controller found no lines, so fix() can only be reached while
    // duplicates are listed.
    btnFix->setEnabled(!controller.lines().empty());
    btnClose = new QPushButton("&Close", this);
    btnClose->setObjectName("btnClose");
    buttons->addWidget(btnFix);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    root->addLayout(buttons);
    GuardedConnect(btnFix, &QPushButton::clicked, this, [this] { btnFixClick(); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    FitToScreen(*this, QSize(640, 380));
}

void TfrmDedDupChk::btnFixClick() {
    controller_.fix();
    closing_ = true;
    accept();
}

void TfrmDedDupChk::btnCloseClick() {
    // Set before close() so that any later reject() goes straight to the base class, and close()
    // runs at most once per dialog.
    closing_ = true;
    controller_.close();
    QDialog::reject();
}

void TfrmDedDupChk::reject() {
    // Escape and the window's close box go the way of "&Close".
    if (closing_) {
        QDialog::reject();
        return;
    }
    btnCloseClick();
}

void ShowLPTNominalUpdate(xbase::Database& db, QWidget* parent) {
    TfrmLPTNomUpd form(db, CurrentPrompter(), parent);
    form.exec();
}

void CheckDeductionDuplicates(xbase::Database& db, QWidget* parent) {
    // The controller lives on this stack frame and the form only holds a reference to it, so it
    // must outlive form.exec().
    DeductionDuplicatesController controller(db, CurrentPrompter());
    if (!controller.check()) return;
    TfrmDedDupChk form(controller, parent);
    form.exec();
}

}  // namespace tv
