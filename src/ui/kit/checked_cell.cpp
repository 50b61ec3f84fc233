#include "ui/kit/checked_cell.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ui/kit/amount_box.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/guarded_connect.h"

namespace tv {

namespace {

// What an editor of a CheckedCellDelegate carries: its cell, the delegate
// that commits it, its column's check (none: any text is taken), the text
// last refused, and whether the check is running (a message of its own is
// up over the form).
class CellHook : public QObject {
public:
    CellHook(QWidget* editor, QPersistentModelIndex cell, const QAbstractItemDelegate* by,
             CheckedCellDelegate::CellCheck cellCheck)
        : QObject(editor),
          index(std::move(cell)),
          delegate(const_cast<QAbstractItemDelegate*>(by)),
          check(std::move(cellCheck)) {}
    QPersistentModelIndex index;
    QPointer<QAbstractItemDelegate> delegate;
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
    if (!hook->check) return Checked::Taken;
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
    if (!editor) return editor;
    // Every editor is known as one, so that a form can take it before it
    // closes (OpenCellsTaken); only a line editor of a checked column is
    // checked.
    auto* line = qobject_cast<QLineEdit*>(editor);
    const auto column = columns_.find(index.column());
    if (!line || column == columns_.end()) {
        new CellHook(editor, QPersistentModelIndex(index), this, {});
        return editor;
    }
    if (column->second.setUp) column->second.setUp(line);
    new CellHook(line, QPersistentModelIndex(index), this, column->second.check);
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
    if (!hook || !hook->check) return QStyledItemDelegate::eventFilter(object, event);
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

namespace {

// A write a commit deferred, until it has run or its context is gone.
struct DeferredWrite {
    QPointer<QObject> context;
    std::function<void()> fn;
};

std::list<std::shared_ptr<DeferredWrite>>& DeferredWrites() {
    static std::list<std::shared_ptr<DeferredWrite>> writes;
    return writes;
}

// Runs the write once, whichever comes first: its queued call or a form
// taking its cells.  False when the write threw (its message was shown).
bool RunDeferredWrite(const std::shared_ptr<DeferredWrite>& write) {
    auto& writes = DeferredWrites();
    const auto at = std::find(writes.begin(), writes.end(), write);
    if (at == writes.end()) return true;
    writes.erase(at);
    QObject* context = write->context;
    if (!context) return true;
    bool done = false;
    RunGuardedHandler(HandlerCaption(context), [&] {
        write->fn();
        done = true;
    });
    return done;
}

bool Holds(const QObject* form, const QObject* object) {
    for (; object; object = object->parent())
        if (object == form) return true;
    return false;
}

}  // namespace

void AfterCellCommitted(QObject* context, std::function<void()> fn) {
    auto& writes = DeferredWrites();
    writes.remove_if([](const std::shared_ptr<DeferredWrite>& w) { return !w->context; });
    auto write = std::make_shared<DeferredWrite>(DeferredWrite{context, std::move(fn)});
    writes.push_back(write);
    QTimer::singleShot(0, context, [write] { RunDeferredWrite(write); });
}

bool OpenCellsTaken(QWidget* form) {
    if (!form) return true;
    QList<QAbstractItemView*> views = form->findChildren<QAbstractItemView*>();
    if (auto* view = qobject_cast<QAbstractItemView*>(form)) views.push_back(view);
    for (QAbstractItemView* view : views) {
        const QList<QWidget*> editors =
            view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* editor : editors) {
            CellHook* hook = HookOf(editor);
            // An editor the grid has closed is hidden until it is deleted.
            if (!hook || editor->isHidden() || !hook->index.isValid() || !hook->delegate) continue;
            if (auto* line = qobject_cast<QLineEdit*>(editor); line && hook->check) {
                if (hook->checking) return false;
                const QPointer<QWidget> alive(editor);
                switch (RunCheck(hook, line, true)) {
                    case Checked::Gone:
                        continue;
                    case Checked::Refused:
                        if (alive) line->setFocus(Qt::OtherFocusReason);
                        return false;
                    case Checked::Taken:
                        break;
                }
            }
            // Committed and closed as leaving the cell does.
            QAbstractItemDelegate* delegate = hook->delegate;
            emit delegate->commitData(editor);
            emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    // An editor of another delegate (a plain text cell, a list's combo
    // box) is known by having the focus: committed and closed the same way.
    if (QWidget* focus = QApplication::focusWidget(); focus && form->isAncestorOf(focus)) {
        for (QAbstractItemView* view : views) {
            QWidget* editor = focus;
            while (editor && editor->parentWidget() != view->viewport())
                editor = editor->parentWidget();
            if (!editor || HookOf(editor) || editor->isHidden()) continue;
            const QModelIndex at = view->currentIndex();
            if (!at.isValid()) continue;
            if (QAbstractItemDelegate* delegate = view->itemDelegateForIndex(at)) {
                emit delegate->commitData(editor);
                emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
            }
            break;
        }
    }
    // What those commits, and any before them, deferred runs now, while
    // the form still shows what the cell was typed against.
    std::vector<std::shared_ptr<DeferredWrite>> ours;
    for (const auto& write : DeferredWrites())
        if (Holds(form, write->context)) ours.push_back(write);
    bool written = true;
    for (const auto& write : ours) written = RunDeferredWrite(write) && written;
    return written;
}

bool CellEditorTaken(QWidget* editor) {
    auto* line = qobject_cast<QLineEdit*>(editor);
    CellHook* hook = HookOf(line);
    return !hook || RunCheck(hook, line, false) == Checked::Taken;
}

}  // namespace tv
