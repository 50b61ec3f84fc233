#include "ui/kit/checked_cell.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <optional>
#include <utility>

#include "ui/kit/amount_box.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/guarded_connect.h"

namespace tv {

namespace {

// What a checked cell's editor carries: its cell, its column's check, the
// text last refused, and whether the check is running (a message of its
// own is up over the form).
class CellHook : public QObject {
public:
    CellHook(QLineEdit* editor, QPersistentModelIndex cell,
             CheckedCellDelegate::CellCheck cellCheck)
        : QObject(editor), index(std::move(cell)), check(std::move(cellCheck)) {}
    QPersistentModelIndex index;
    CheckedCellDelegate::CellCheck check;
    std::optional<QString> refused;
    bool checking = false;
};

CellHook* HookOf(QObject* editor) {
    if (!editor) return nullptr;
    for (QObject* child : editor->children())
        if (auto* hook = dynamic_cast<CellHook*>(child)) return hook;
    return nullptr;
}

enum class Checked { Taken, Refused, Gone };

// Runs the cell's check once.  The editor may be gone when it returns (the
// grid was refilled while a message was up): nothing of it is touched then.
Checked RunCheck(CellHook* hook, QLineEdit* editor, bool guarded) {
    QPointer<QLineEdit> alive(editor);
    hook->checking = true;
    bool taken = false;
    const auto run = [&] { taken = hook->check(editor, hook->index); };
    if (guarded) {
        RunGuardedHandler(HandlerCaption(editor), run);
    } else {
        try {
            run();
        } catch (...) {
            if (alive) hook->checking = false;
            throw;
        }
    }
    if (!alive) return Checked::Gone;
    hook->checking = false;
    if (taken) {
        hook->refused.reset();
        return Checked::Taken;
    }
    hook->refused = editor->text();
    return Checked::Refused;
}

// The keys with which a cell's editor is left (the view moves on or
// commits): those the line editor does not keep for itself.
bool LeavingKey(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return false;
    }
}

}  // namespace

void CheckedCellDelegate::checkColumn(int column, CellCheck check, CellSetUp setUp) {
    columns_[column] = {std::move(check), std::move(setUp)};
}

QWidget* CheckedCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto* line = qobject_cast<QLineEdit*>(editor);
    const auto column = columns_.find(index.column());
    if (!line || column == columns_.end()) return editor;
    if (column->second.setUp) column->second.setUp(line);
    new CellHook(line, QPersistentModelIndex(index), column->second.check);
    return editor;
}

void CheckedCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (const CellHook* hook = HookOf(line)) {
        if (hook->checking) return;
        if ((hook->refused && *hook->refused == line->text()) || ShowsRefusedText(line)) return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

bool CheckedCellDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* line = qobject_cast<QLineEdit*>(object);
    CellHook* hook = HookOf(line);
    if (!hook) return QStyledItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::FocusOut) {
        // While the check's own message is up, the cell is not being left.
        if (hook->checking) return true;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool toAnotherWindow =
            reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        // Another window over the form with the text just refused: the
        // cell stays open with it, said already.
        if (toAnotherWindow && hook->refused && *hook->refused == line->text()) return true;
        switch (RunCheck(hook, line, true)) {
            case Checked::Gone:
                return true;
            case Checked::Refused:
                // Left for another control of the window: the click goes no
                // further and the cell gets the focus back.
                if (!toAnotherWindow) BoxLeftRefused(line, reason);
                return true;
            case Checked::Taken:
                break;
        }
    } else if (event->type() == QEvent::KeyPress) {
        if (hook->checking) return true;
        if (LeavingKey(static_cast<QKeyEvent*>(event)->key()) &&
            RunCheck(hook, line, true) != Checked::Taken)
            return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void AfterCellCommitted(QObject* context, std::function<void()> fn) {
    QTimer::singleShot(0, context, [context, fn = std::move(fn)] {
        RunGuardedHandler(HandlerCaption(context), fn);
    });
}

bool CellEditorTaken(QWidget* editor) {
    auto* line = qobject_cast<QLineEdit*>(editor);
    CellHook* hook = HookOf(line);
    return !hook || RunCheck(hook, line, false) == Checked::Taken;
}

}  // namespace tv
