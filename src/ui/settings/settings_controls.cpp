#include "ui/settings/settings_controls.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "ui/kit/guarded_connect.h"

namespace tv {

void MakeUpperCaseEntry(QLineEdit* edit) {
    GuardedConnect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const int pos = edit->cursorPosition();
        edit->setText(text.toUpper());
        // setText marks the box unchanged; it was typed in, and its check
        // on leaving must run.
        edit->setModified(true);
        edit->setCursorPosition(pos);
    });
}

QHBoxLayout* SaveCancelRow(QPushButton* save, QPushButton* cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(save);
    row->addWidget(cancel);
    return row;
}

}  // namespace tv
