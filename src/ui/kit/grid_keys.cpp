#include "ui/kit/grid_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTableView>

#include "ui/kit/box_leaving.h"

namespace tv {

namespace {

// The grid a key press belongs to: the table view itself, or the view
// whose cell editor received it; none for anything else.
QTableView* GridOf(QObject* watched) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return nullptr;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        auto* view = qobject_cast<QTableView*>(w);
        if (!view) {
            if (w->isWindow()) return nullptr;
            continue;
        }
        if (view != widget && !view->viewport()->isAncestorOf(widget)) return nullptr;
        if (view->window()->windowType() == Qt::Popup) return nullptr;
        return view;
    }
    return nullptr;
}

// No cell can be edited: the edit triggers are off, or no cell of the
// current row (the first row when none is current) is editable.
bool ReadOnly(const QTableView& view) {
    if (view.editTriggers() == QAbstractItemView::NoEditTriggers) return true;
    const QAbstractItemModel* model = view.model();
    if (!model || model->rowCount() == 0) return true;
    const QModelIndex current = view.currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    for (int column = 0; column < model->columnCount(); ++column)
        if (model->flags(model->index(row, column)) & Qt::ItemIsEditable) return false;
    return true;
}

}  // namespace

GridKeys::GridKeys() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

GridKeys::~GridKeys() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool GridKeys::eventFilter(QObject* watched, QEvent* event) {
    if (leaving_ || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return false;
    const Qt::KeyboardModifiers held = key->modifiers();
    if (held & (Qt::AltModifier | Qt::MetaModifier)) return false;
    QTableView* view = GridOf(watched);
    if (!view) return false;
    const bool ctrl = held & Qt::ControlModifier;
    if (!ctrl && !ReadOnly(*view)) return false;

    const bool forward = key->key() == Qt::Key_Tab && !(held & Qt::ShiftModifier);
    leaving_ = true;
    // A cell being edited is taken as the focus comes back to the grid;
    // from there the grid's own Tab, with its moves between cells
    // switched off, goes where Tab goes from any other control.
    if (watched != view) {
        view->setFocus(Qt::OtherFocusReason);
        // A cell that refused what was typed in it keeps it, and the
        // focus: the grid is not left.
        if (QApplication::focusWidget() != view || BoxRefusedJustNow()) {
            leaving_ = false;
            return true;
        }
    }
    const bool cells = view->tabKeyNavigation();
    view->setTabKeyNavigation(false);
    QKeyEvent plain(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                    forward ? Qt::NoModifier : Qt::ShiftModifier);
    QCoreApplication::sendEvent(view, &plain);
    view->setTabKeyNavigation(cells);
    leaving_ = false;
    return true;
}

}  // namespace tv
