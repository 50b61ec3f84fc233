#include "ui/employees/control_keys.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>

namespace tv {

namespace {

// The combo box a focused widget belongs to: itself, or the combo box
// whose typing line it is.
const QComboBox* ComboOf(const QWidget* w) {
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) return combo;
    return w->parentWidget() ? qobject_cast<const QComboBox*>(w->parentWidget()) : nullptr;
}

}  // namespace

void PreviewControlKeys(QWidget* form) {
    for (QWidget* w : form->findChildren<QWidget*>()) w->installEventFilter(form);
}

int PreviewedFocusStep(const QWidget* form, const QObject* watched, const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return 0;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down) return 0;
    // Only where the key first arrives: a key a control passed on to its
    // parents has been dealt with already.
    const QWidget* focused = form->focusWidget();
    if (!focused || watched != focused) return 0;
    if (qobject_cast<const QAbstractItemView*>(focused)) return 0;
    if (const QComboBox* combo = ComboOf(focused); combo && combo->view()->isVisible()) return 0;
    if (key->key() == Qt::Key_Up) return -1;
    return (key->modifiers() & Qt::AltModifier) ? 0 : 1;
}

}  // namespace tv
