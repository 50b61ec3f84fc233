/*
 * Creates a parentless read-only line edit with the given object name, optionally right-aligned
 * and never taking focus.
 */
#include "ui/kit/read_only_box.h"

#include <QLineEdit>

namespace tv {

QLineEdit* ReadOnlyBox(const char* name, ReadOnlyBoxStyle style) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setReadOnly(true);
    if (style.skippedByTab) box->setFocusPolicy(Qt::NoFocus);
    if (style.rightAligned) box->setAlignment(Qt::AlignRight);
    return box;
}

}  // namespace tv
