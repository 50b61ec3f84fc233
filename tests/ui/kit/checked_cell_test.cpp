// A grid cell checked as it is left: a text its check refuses is said once
// for each key or click that leaves the cell, the cell keeps its editor,
// its text and the focus, the key or click goes no further, and the model
// is never given the text; a text taken goes to the model as the grid
// commits it.
#include "ui/kit/checked_cell.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/windowed_prompter.h"
#include "platform/prompts.h"
#include "ui/kit/count_cells.h"
#include "ui/kit/grid_keys.h"

namespace tv {
namespace {

// Every text a model was given, in order.
class RecordingModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role == Qt::EditRole) given.push_back(value.toString());
        return QStandardItemModel::setData(index, value, role);
    }
    std::vector<QString> given;
};

// A grid of three rows whose second column takes whole numbers only, and
// "OK", the default button.
class CountsForm : public QDialog {
public:
    CountsForm() {
        model = new RecordingModel(3, 2, this);
        for (int row = 0; row < 3; ++row) {
            model->setItem(row, 0, new QStandardItem(QString("Line %1").arg(row + 1)));
            model->setItem(row, 1, new QStandardItem("1"));
        }
        model->given.clear();
        grid = new QTableView;
        grid->setModel(model);
        auto* cells = new CheckedCellDelegate(grid);
        cells->checkColumn(1, tvtest::WholeCountCheck);
        grid->setItemDelegate(cells);
        ok = new QPushButton("OK");
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { ++okClicks; });
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(grid);
        layout->addWidget(ok);
    }
    RecordingModel* model;
    QTableView* grid;
    QPushButton* ok;
    int okClicks = 0;
};

TEST(CheckedCell, ARefusedCellIsSaidOnceAndKeepsItsEditorTextAndFocusHoweverItIsLeft) {
    GridKeys keys;
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    ScopedPrompter scope(windowed);
    CountsForm form;
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const QModelIndex cell = form.model->index(1, 1);
    form.grid->setFocus();
    form.grid->setCurrentIndex(cell);
    form.grid->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    const QPoint otherCell = form.grid->visualRect(form.model->index(0, 0)).center();
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Return", [&] { QTest::keyClick(editor, Qt::Key_Return); }},
        {"keypad Enter", [&] { QTest::keyClick(editor, Qt::Key_Enter, Qt::KeypadModifier); }},
        {"Tab", [&] { QTest::keyClick(editor, Qt::Key_Tab); }},
        {"Shift+Tab", [&] { QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier); }},
        {"Ctrl+Tab", [&] { QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier); }},
        {"Down", [&] { QTest::keyClick(editor, Qt::Key_Down); }},
        {"Up", [&] { QTest::keyClick(editor, Qt::Key_Up); }},
        {"Page Down", [&] { QTest::keyClick(editor, Qt::Key_PageDown); }},
        {"a click on another cell",
         [&] { QTest::mouseClick(form.grid->viewport(), Qt::LeftButton, {}, otherCell); }},
        {"a click on OK", [&] { QTest::mouseClick(form.ok, Qt::LeftButton); }},
    };
    for (const auto& [way, act] : ways) {
        SCOPED_TRACE(way);
        editor->selectAll();
        QTest::keyClicks(editor, "2x");
        EXPECT_EQ(windowed.saidBy(act), std::vector<std::string>{"'2x' is not a count"});
        ASSERT_EQ(QApplication::focusWidget(), editor);
        EXPECT_EQ(editor->text(), "2x");
        EXPECT_EQ(form.grid->currentIndex(), cell);
        EXPECT_EQ(cell.data().toString(), "1");
    }
    EXPECT_TRUE(form.model->given.empty());
    EXPECT_EQ(form.okClicks, 0);
    EXPECT_EQ(windowed.mostAtOnce(), 1);
    // A form closing with the cell open asks the same check.
    EXPECT_FALSE(CellEditorTaken(editor));
    EXPECT_EQ(windowed.shown().back().text, "'2x' is not a count");

    // Taken: the grid commits it and moves on.
    editor->selectAll();
    QTest::keyClicks(editor, "42");
    EXPECT_TRUE(CellEditorTaken(editor));
    EXPECT_TRUE(windowed.saidBy([&] { QTest::keyClick(editor, Qt::Key_Down); }).empty());
    EXPECT_EQ(form.model->given, std::vector<QString>{"42"});
    EXPECT_EQ(cell.data().toString(), "42");
    EXPECT_EQ(form.grid->currentIndex(), form.model->index(2, 1));
}

}  // namespace
}  // namespace tv
