// A form taking the cells still being typed in before it closes or moves
// on: each is checked as leaving it would check it, committed and closed,
// and the write its commit deferred runs there and then, not after the
// form has gone; a cell refused is said once and keeps its text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "common/windowed_prompter.h"
#include "platform/prompts.h"
#include "ui/kit/checked_cell.h"
#include "ui/kit/count_cells.h"

namespace open_cells_test {

using namespace tv;

// A model that writes what a cell was given only once the grid's commit is
// over, as the forms' models do.
class DeferringModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole) return QStandardItemModel::setData(index, value, role);
        const QString text = value.toString();
        AfterCellCommitted(this, [this, text] { written.push_back(text); });
        return QStandardItemModel::setData(index, value, role);
    }
    std::vector<QString> written;
};

// Two grids: "counts", whose second column takes whole numbers only
// (checked) and whose first takes any text; and "notes", with the view's
// own plain delegate.
class TwoGrids : public QDialog {
public:
    TwoGrids() {
        counts = new QTableView;
        countsModel = new DeferringModel(2, 2, this);
        counts->setModel(countsModel);
        auto* cells = new CheckedCellDelegate(counts);
        cells->checkColumn(1, tvtest::WholeCountCheck);
        counts->setItemDelegate(cells);
        notes = new QTableView;
        notesModel = new DeferringModel(2, 1, this);
        notes->setModel(notesModel);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(counts);
        layout->addWidget(notes);
    }
    QTableView* counts;
    QTableView* notes;
    DeferringModel* countsModel;
    DeferringModel* notesModel;
};

TEST(OpenCells, ACellStillOpenIsWrittenAtOnceOrRefusedWithTheFormStaying) {
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    ScopedPrompter scope(windowed);
    struct Case {
        const char* name;
        int grid;  // 0 counts, 1 notes
        int column;
        const char* typed;
        bool taken;
    };
    const Case cases[] = {
        {"a checked count taken", 0, 1, "12", true},
        {"a checked count refused", 0, 1, "12x", false},
        {"an unchecked cell of a checked grid", 0, 0, "any text", true},
        {"a cell of a plain delegate", 1, 0, "a note", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoGrids form;
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QTableView* grid = c.grid == 0 ? form.counts : form.notes;
        DeferringModel* model = c.grid == 0 ? form.countsModel : form.notesModel;
        const QModelIndex cell = model->index(0, c.column);
        grid->setFocus();
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, c.typed);
        const QPointer<QLineEdit> open(editor);
        bool taken = false;
        const std::vector<std::string> said =
            windowed.saidBy([&] { taken = OpenCellsTaken(&form); });
        EXPECT_EQ(taken, c.taken);
        if (c.taken) {
            // Written before the caller goes on, not on the next turn of
            // the event loop, which a closing form never sees.
            EXPECT_TRUE(said.empty());
            EXPECT_EQ(model->written, std::vector<QString>{c.typed});
            EXPECT_TRUE(open.isNull() || open->isHidden());
            EXPECT_EQ(cell.data().toString(), c.typed);
        } else {
            EXPECT_EQ(said, std::vector<std::string>{"'12x' is not a count"});
            ASSERT_FALSE(open.isNull());
            EXPECT_FALSE(open->isHidden());
            EXPECT_EQ(open->text(), c.typed);
            EXPECT_EQ(QApplication::focusWidget(), open.data());
            EXPECT_TRUE(model->written.empty());
        }
        // Nothing is written a second time by the queued call.
        QApplication::processEvents();
        EXPECT_EQ(model->written.size(), c.taken ? 1u : 0u);
    }
    EXPECT_EQ(windowed.mostAtOnce(), 1);
}

// A write deferred by a commit that already ended (the cell left for a
// button) runs when the form takes its cells; one deferred for another
// form does not.
TEST(OpenCells, OnlyTheFormsOwnDeferredWritesRunWhenItTakesItsCells) {
    TwoGrids form, other;
    form.countsModel->setData(form.countsModel->index(0, 0), "mine", Qt::EditRole);
    other.countsModel->setData(other.countsModel->index(0, 0), "theirs", Qt::EditRole);
    EXPECT_TRUE(OpenCellsTaken(&form));
    EXPECT_EQ(form.countsModel->written, std::vector<QString>{"mine"});
    EXPECT_TRUE(other.countsModel->written.empty());
    QApplication::processEvents();
    EXPECT_EQ(form.countsModel->written.size(), 1u);
    EXPECT_EQ(other.countsModel->written, std::vector<QString>{"theirs"});
}

}  // namespace open_cells_test
