#pragma once
// The check of a grid column that takes whole numbers only, the way the
// grids' tests set one up: anything else is refused with one warning that
// names what was typed.

#include <QLineEdit>
#include <QModelIndex>
#include <string>

#include "platform/prompts.h"

namespace tvtest {

inline bool WholeCountCheck(QLineEdit* editor, const QModelIndex&) {
    bool whole = false;
    editor->text().toInt(&whole);
    if (!whole)
        tv::CurrentPrompter().warning("'" + editor->text().toStdString() + "' is not a count");
    return whole;
}

}  // namespace tvtest
