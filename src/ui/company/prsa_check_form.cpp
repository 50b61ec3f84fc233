/*
 * Shows the lines found by a PrsaDuplicateCheck in a fixed-width list and lets the user fix them
 * or close. ShowPRSADuplicateCheck runs check() first and opens the dialog only when it returns
 * true. Fix Data calls fix() and then accepts. Close, Escape and the close box call close() and
 * then reject. The closing_ flag records that the check has had its answer.
 */
#include "ui/company/prsa_check_form.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/kit/guarded_connect.h"
#include "ui/kit/window_fit.h"

namespace tv {

TfrmCheckFixPRSAInfo::TfrmCheckFixPRSAInfo(PrsaDuplicateCheck& check, QWidget* parent)
    : QDialog(parent), check_(check) {
    setObjectName(QStringLiteral("frmCheckFixPRSAInfo"));
    setWindowTitle(QStringLiteral("Check PRSA Report Duplicates"));
    ErrList = new QListWidget(this);
    ErrList->setObjectName(QStringLiteral("ErrList"));
    // A fixed-width font lines the report lines up character for character. The widest line,
    // measured in this font, later sets the dialog width.
    ErrList->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    int widest = 0;
    const QFontMetrics fm(ErrList->font());
    for (const PrsaDuplicateLine& l : check.lines()) {
        const QString text = QString::fromStdString(l.text);
        ErrList->addItem(text);
        widest = std::max(widest, fm.horizontalAdvance(text));
    }
    btnFixData = new QPushButton(QStringLiteral("&Fix Data"), this);
    btnFixData->setObjectName(QStringLiteral("btnFixData"));
    // With no lines there is nothing to fix, so only Close is left.
    btnFixData->setEnabled(!check.lines().empty());
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnFixData);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* root = new QVBoxLayout(this);
    root->addWidget(ErrList, 1);
    root->addLayout(buttons);
    GuardedConnect(btnFixData, &QPushButton::clicked, this, [this] { btnFixDataClick(); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    // The width is the widest line plus 60, and never under 560. For example, a widest line of 700
    // gives 760, and one of 300 gives 560.
    FitToScreen(*this, QSize(std::max(560, widest + 60), 320));
}

void TfrmCheckFixPRSAInfo::btnFixDataClick() {
    // Set before the dialog ends, so that any later reject goes straight to QDialog::reject and
    // does not also call close() on the check.
    closing_ = true;
    check_.fix();
    accept();
}

void TfrmCheckFixPRSAInfo::btnCloseClick() {
    // QDialog::reject is called directly rather than through the override, and closing_ is already
    // set in case reject comes again.
    closing_ = true;
    check_.close();
    QDialog::reject();
}

void TfrmCheckFixPRSAInfo::reject() {
    // Escape and the close box go the way of "&Close".
    if (closing_) {
        QDialog::reject();
        return;
    }
    btnCloseClick();
}

void ShowPRSADuplicateCheck(xbase::Database& db, QWidget* parent) {
    PrsaDuplicateCheck check(db, CurrentPrompter());
    if (!check.check()) return;
    TfrmCheckFixPRSAInfo form(check, parent);
    form.exec();
}

}  // namespace tv
