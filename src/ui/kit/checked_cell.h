#pragma once
// A grid's cell typed into is read as it is left, before the grid gives
// its model the text.
//
// A table view hands a cell's text to its model while it commits and
// closes the cell's editor (on Return, Enter, Tab, an arrow key, a click
// elsewhere).  A message shown from there comes up while the view is
// still inside that commit: the message takes the focus, the editor
// commits again and is closed and destroyed under the commit still
// running, and the program dies; at best the text typed is gone.  So no
// model's setData and no commit says anything: a model refuses what it
// cannot take quietly (false), and what the clerk must be told is told
// here, before any commit starts.
//
// CheckedCellDelegate runs a column's check when its cell's line editor is
// about to be left: Return or Enter, Tab or Shift+Tab, Up, Down, Page Up
// or Page Down, or the focus going to another control of the window.  A
// check reads the editor's text and, when it refuses it, says why once
// (through the prompter; the kit's box readers ReadAmountBox, ReadRateBox
// and the like do so and keep the text selected) and returns false.  The
// cell is then not left: the key goes no further, a click that left it
// does not reach what was clicked, and the editor keeps its text and gets
// the focus back.  The focus going to another window (a message, another
// program) does not leave the cell: it stays open, unchecked, with its
// text.  A text taken goes on to the model as the view commits it.
//
//   auto* cells = new CheckedCellDelegate(grid);
//   cells->checkColumn(1, [](QLineEdit* e, const QModelIndex&) {
//       return ReadAmountBox(e).has_value(); });
//   grid->setItemDelegate(cells);

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <functional>
#include <map>

class QLineEdit;

namespace tv {

class CheckedCellDelegate : public QStyledItemDelegate {
public:
    // Reads the text of the editor of cell `index` as leaving the cell
    // does: true when it is taken; false when it is refused, after saying
    // why once.
    using CellCheck = std::function<bool(QLineEdit* editor, const QModelIndex& index)>;
    // Readies a column's new line editor (its length, the number field it
    // feeds: LimitToNumberField).
    using CellSetUp = std::function<void(QLineEdit* editor)>;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The cells of `column` are checked by `check` as they are left.
    void checkColumn(int column, CellCheck check, CellSetUp setUp = {});

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // A text its check refused is never given to the model, however the
    // view commits it.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    struct Column {
        CellCheck check;
        CellSetUp setUp;
    };
    std::map<int, Column> columns_;
};

// Runs `fn`, behind the handler guard, once the grid's commit under way is
// over and the cell's editor closed: what a cell's new value sets off (a
// write, the form shown again), and may say, never runs inside the commit.
// Dropped when `context` goes first.  A form taking its cells
// (OpenCellsTaken) runs it at once when `context` is the form or lies
// under it.
void AfterCellCommitted(QObject* context, std::function<void()> fn);

// What a form asks before it closes (Close, the window's close button,
// Esc), moves to another record or runs a menu command: every cell of its
// grids still open in an editor of a CheckedCellDelegate (or, of another
// delegate, holding the focus) is taken as leaving it would take it, and
// what the commits deferred for the form
// (AfterCellCommitted) is written at once, while the form and the record
// it shows are those the value was typed against.  The queued write would
// otherwise run after the form had closed, or against the next record.
// True when all was taken and written; false when a cell's check refused
// its text (said once; the editor keeps the text and the focus) or a
// write failed (said): the caller then does nothing, and the form stays.
bool OpenCellsTaken(QWidget* form);

// Runs the check of the cell that `editor` edits (made by a
// CheckedCellDelegate), as leaving the cell does: false when the text was
// refused and said so.  True for any other editor.  A form that takes a
// cell still being edited when it closes asks this before it commits.
bool CellEditorTaken(QWidget* editor);

}  // namespace tv
