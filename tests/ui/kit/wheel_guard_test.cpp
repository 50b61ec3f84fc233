// The mouse wheel over the controls whose value it could step: on a page
// that scrolls, in a plain window and in a grid's cells.  Each control
// starts in the middle of its range, so a step either way would show.
#include "ui/kit/wheel_guard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <string>

#include "common/mouse_wheel.h"
#include "ui/kit/date_box.h"

namespace tv {
namespace {

struct Box {
    const char* kind;
    std::function<QWidget*()> make;
    // What the control holds, as text to compare.
    std::function<std::string(QWidget*)> value;
};

QComboBox* ThreeChoices() {
    auto* combo = new QComboBox;
    combo->addItems({"Bank Giro", "PayPath", "Cheque"});
    combo->setCurrentIndex(1);
    return combo;
}

const Box kBoxes[] = {
    {"drop-down", [] { return ThreeChoices(); },
     [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText().toStdString(); }},
    {"typed drop-down",
     [] {
         QComboBox* combo = ThreeChoices();
         combo->setEditable(true);
         return combo;
     },
     [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText().toStdString(); }},
    {"spin box",
     [] {
         auto* spin = new QSpinBox;
         spin->setRange(1, 9);
         spin->setValue(5);
         return spin;
     },
     [](QWidget* w) { return std::to_string(static_cast<QSpinBox*>(w)->value()); }},
    {"date edit",
     [] {
         auto* edit = new QDateEdit(QDate(2025, 6, 15));
         edit->setDateRange(QDate(2025, 1, 1), QDate(2025, 12, 31));
         return edit;
     },
     [](QWidget* w) {
         return static_cast<QDateEdit*>(w)->date().toString(Qt::ISODate).toStdString();
     }},
    {"slider",
     [] {
         auto* slider = new QSlider(Qt::Horizontal);
         slider->setRange(0, 10);
         slider->setValue(5);
         return slider;
     },
     [](QWidget* w) { return std::to_string(static_cast<QSlider*>(w)->value()); }},
    {"tab bar",
     [] {
         auto* tabs = new QTabBar;
         for (const char* page : {"Main", "RPN", "Notes"}) tabs->addTab(page);
         tabs->setCurrentIndex(1);
         return tabs;
     },
     [](QWidget* w) { return std::to_string(static_cast<QTabBar*>(w)->currentIndex()); }},
    {"date box",
     [] {
         auto* box = new DateBox;
         box->setDate(QDate(2025, 6, 15));
         return box;
     },
     [](QWidget* w) {
         return static_cast<DateBox*>(w)->date().toString(Qt::ISODate).toStdString();
     }},
    {"amount box", [] { return new QLineEdit("1,250.50"); },
     [](QWidget* w) { return static_cast<QLineEdit*>(w)->text().toStdString(); }},
};

void Activate(QWidget& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// A page taller than its view, with room above and below the control.
class ScrolledPage {
public:
    explicit ScrolledPage(QWidget* control) : control_(control) {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->addSpacing(600);
        layout->addWidget(control);
        layout->addWidget(other_ = new QLineEdit);
        layout->addSpacing(600);
        area_.setWidget(column);
        area_.setWidgetResizable(true);
        area_.resize(300, 300);
    }
    QScrollArea& area() { return area_; }
    QWidget* other() const { return other_; }
    int position() const { return area_.verticalScrollBar()->value(); }
    // The control in the middle of the view.
    void centre() {
        const int top = control_->mapTo(area_.widget(), QPoint(0, 0)).y();
        area_.verticalScrollBar()->setValue(top + control_->height() / 2 -
                                            area_.viewport()->height() / 2);
    }

private:
    QScrollArea area_;
    QWidget* control_;
    QWidget* other_ = nullptr;
};

TEST(WheelGuard, OnAScrolledPageTheWheelMovesThePageAndNoValueFocusedOrNot) {
    WheelGuard guard;
    for (const Box& box : kBoxes) {
        for (const bool focused : {false, true}) {
            SCOPED_TRACE(std::string(box.kind) + (focused ? ", focused" : ""));
            QWidget* control = box.make();
            ScrolledPage page(control);
            Activate(page.area());
            (focused ? control : page.other())->setFocus();
            const std::string was = box.value(control);
            for (const int notches : {-1, 1}) {
                page.centre();
                const int at = page.position();
                tvtest::TurnWheel(control, notches);
                EXPECT_EQ(box.value(control), was) << notches;
                EXPECT_EQ(control->hasFocus(), focused) << notches;
                if (notches < 0) {
                    EXPECT_GT(page.position(), at);
                } else {
                    EXPECT_LT(page.position(), at);
                }
            }
        }
    }
}

// Where nothing scrolls, the control the clerk put the focus in steps on
// the wheel; one the pointer merely passes over does not, and does not take
// the focus either.
TEST(WheelGuard, ElsewhereOnlyTheControlWithTheFocusStepsOnTheWheel) {
    WheelGuard guard;
    for (const Box& box : kBoxes) {
        SCOPED_TRACE(box.kind);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QWidget* control = box.make();
        auto* other = new QLineEdit;
        layout->addWidget(control);
        layout->addWidget(other);
        Activate(window);
        other->setFocus();
        const std::string was = box.value(control);
        tvtest::TurnWheel(control, -1);
        EXPECT_EQ(box.value(control), was);
        EXPECT_TRUE(other->hasFocus());

        control->setFocus();
        tvtest::TurnWheel(control, -1);
        // Text boxes take no wheel at all.
        if (qobject_cast<QLineEdit*>(control)) {
            EXPECT_EQ(box.value(control), was);
        } else {
            EXPECT_NE(box.value(control), was);
        }
    }
}

// The drop-downs a grid opens in its cells: the one being edited, which
// has the focus, and those a grid keeps in its cells all the time.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        QComboBox* combo = ThreeChoices();
        combo->setParent(parent);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }
};

TEST(WheelGuard, ScrollingAGridChangesNoDropDownInItsCells) {
    WheelGuard guard;
    QTableWidget grid(60, 2);
    ChoiceDelegate choices;
    grid.setItemDelegateForColumn(0, &choices);
    for (int row = 0; row < grid.rowCount(); ++row) {
        grid.setItem(row, 0, new QTableWidgetItem("PayPath"));
        grid.setCellWidget(row, 1, ThreeChoices());
    }
    grid.resize(400, 300);
    Activate(grid);
    QScrollBar* bar = grid.verticalScrollBar();

    grid.scrollToItem(grid.item(20, 0), QAbstractItemView::PositionAtCenter);
    grid.setCurrentCell(20, 0);
    grid.editItem(grid.item(20, 0));
    auto* editing = qobject_cast<QComboBox*>(grid.indexWidget(grid.model()->index(20, 0)));
    ASSERT_NE(editing, nullptr);
    ASSERT_TRUE(editing->hasFocus());
    int at = bar->value();
    tvtest::TurnWheel(editing, -1);
    EXPECT_EQ(editing->currentText(), "PayPath");
    EXPECT_GT(bar->value(), at);

    // A row near the top of the view: the grid scrolls by rows.
    auto* kept = static_cast<QComboBox*>(grid.cellWidget(bar->value() + 2, 1));
    at = bar->value();
    tvtest::TurnWheel(kept, 1);
    EXPECT_EQ(kept->currentText(), "PayPath");
    EXPECT_LT(bar->value(), at);

    grid.setFocus();  // the edited cell is taken
    EXPECT_EQ(grid.item(20, 0)->text(), "PayPath");
}

}  // namespace
}  // namespace tv
