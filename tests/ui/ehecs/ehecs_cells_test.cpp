// The survey's cells typed key by key: each shows, once left, the whole
// number the return keeps, rounded once from what was typed, and the
// working file holds that number.  A number below zero or one larger than
// the cell shows is refused once, naming the cell, whichever way it is
// left, keeping the text and the focus: "12345678901234" was shown cut to
// "12,345,678,901" and the cut figure kept, and "-5" was taken and shown
// "(5)".

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <fstream>
#include <pugixml.hpp>

#include "common/box_refusal.h"
#include "common/layout_check.h"
#include "common/test_support.h"
#include "common/widget_typing.h"
#include "common/windowed_prompter.h"
#include "payrun/period_processing_fixture.h"
#include "platform/prompts.h"
#include "ui/ehecs/ehecs_form.h"

namespace fs = std::filesystem;
using namespace tv;

namespace ehecscellstest {

class EhecsCells : public ::testing::Test {
protected:
    std::unique_ptr<TfrmEHECS> Form(Prompter& prompter) {
        auto form = std::make_unique<TfrmEHECS>(std::make_unique<EhecsController>(
            demo_.db(), prompter, demo_.folder(),
            [] {
                return DateTime{Date::fromYmd(2025, 4, 14), 9 * 3600};
            },
            "Tallyvane Payroll 2025"));
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
    // Shows the page holding the cell and gives it the focus.
    static QLineEdit* Cell(TfrmEHECS& form, const char* name) {
        QLineEdit* cell = form.cellEdit(name);
        if (!cell) return nullptr;
        for (int i = 0; i < form.pages->count(); ++i)
            if (form.pages->widget(i)->isAncestorOf(cell)) form.showPage(i);
        cell->setFocus();
        QApplication::processEvents();
        return cell;
    }
    static Money Value(TfrmEHECS& form, const char* name) {
        return form.controller().survey().cells[*EhecsCellIndex(name)];
    }

    tvtest::DemoPayRun demo_;
};

TEST_F(EhecsCells, ACellShowsAndKeepsTheWholeNumberTyped) {
    ScriptedPrompter prompts;
    ScopedPrompter scope(prompts);
    auto form = Form(prompts);
    struct Case {
        const char* cell;
        const char* typed;
        const char* shown;
        std::int64_t kept;
    };
    const Case cases[] = {
        {"TrExp", "1234.5", "1,235", 1235},
        {"TrExp", "1234.49", "1,234", 1234},
        {"OtExp", "0.5", "1", 1},
        {"VacMg", "+7", "7", 7},
        {"VacCl", "99,999,999,999", "99,999,999,999", 99'999'999'999},
        {"VacOt", "99999999999.4", "99,999,999,999", 99'999'999'999},
        {"OtSub", "", "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cell) + " " + c.typed);
        QLineEdit* cell = Cell(*form, c.cell);
        ASSERT_NE(cell, nullptr);
        tvtest::retypeText(cell, c.typed);
        QTest::keyClick(cell, Qt::Key_Tab);
        EXPECT_EQ(cell->text(), c.shown);
        EXPECT_EQ(Value(*form, c.cell), Money::fromEuros(c.kept));
    }
    EXPECT_TRUE(prompts.shown().empty());
    ASSERT_NE(Cell(*form, "VacCl"), nullptr);
    tvtest::SaveCheckedPng(*form, TV_EHECS_UI_PNG_DIR, "ehecs_cells_typed.png");

    // The working file holds what the cells show.
    tvtest::TempDir out;
    prompts.answerPath(out.path() / "Qtr1_2025.xml");
    prompts.answer(PromptButton::Ok);
    QTest::mouseClick(form->btnSave, Qt::LeftButton);
    ASSERT_EQ(form->result(), QDialog::Accepted);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((out.path() / "Qtr1_2025.xml").c_str()));
    const pugi::xml_node data = doc.child("EHECS_Data").child("Data");
    EXPECT_STREQ(data.child("TrExp").text().get(), "1234");
    EXPECT_STREQ(data.child("OtExp").text().get(), "1");
    EXPECT_STREQ(data.child("VacCl").text().get(), "99999999999");
}

TEST_F(EhecsCells, ACellRefusesANumberBelowZeroOrLargerThanItShowsOnceNamingIt) {
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    ScopedPrompter scope(windowed);
    auto form = Form(windowed);
    tvtest::TempDir out;
    const std::string training = "Other labour costs - Training costs";
    const std::string clerical = "Regular wages and salaries for full time clerical/sales staff";
    const tvtest::RefusedBox cases[] = {
        {"eTrExp", "12345678901234", training + " cannot be more than 99,999,999,999"},
        {"eTrExp", "100000000000", training + " cannot be more than 99,999,999,999"},
        {"eTrExp", "-5", training + " cannot be less than 0"},
        {"eRegWgFtCl", "(5)", clerical + " cannot be less than 0"},
        {"eRegWgFtCl", "-0.5", clerical + " cannot be less than 0"},
    };
    for (const tvtest::RefusedBox& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QLineEdit* cell = Cell(*form, c.name + 1);
        ASSERT_NE(cell, nullptr);
        const Money before = Value(*form, c.name + 1);
        const auto harm = [&] {
            return form->isVisible() && Value(*form, c.name + 1) == before &&
                           fs::is_empty(out.path())
                       ? std::string()
                       : std::string("closed, saved or the figure taken");
        };
        // Save's file chooser is never reached; if it were, it would save.
        windowed.answerPath(out.path() / "Qtr1_2025.xml");
        EXPECT_THAT(tvtest::RefusalFaults(form.get(), c, windowed, form->btnSave, harm),
                    ::testing::IsEmpty());
        // Shift+Tab, and a click on another cell of the page.
        QLineEdit* other = form->cellEdit(c.name[1] == 'T' ? "OtExp" : "RegWgFtMg");
        const std::pair<const char*, std::function<void()>> ways[] = {
            {"Shift+Tab", [&] { QTest::keyClick(cell, Qt::Key_Backtab, Qt::ShiftModifier); }},
            {"a click elsewhere", [&] { QTest::mouseClick(other, Qt::LeftButton); }},
        };
        for (const auto& [way, leave] : ways) {
            SCOPED_TRACE(way);
            Cell(*form, c.name + 1);
            tvtest::retypeText(cell, c.typed);
            EXPECT_EQ(windowed.saidBy(leave), std::vector<std::string>{c.message});
            QApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), cell);
            EXPECT_EQ(cell->text(), c.typed);
            EXPECT_EQ(harm(), "");
        }
        tvtest::retypeText(cell, "0");
        QTest::keyClick(cell, Qt::Key_Tab);
    }
    EXPECT_EQ(windowed.mostAtOnce(), 1);
    // A refused cell left showing its text by a button's key is refused
    // again by that button, once, on its page.
    QLineEdit* cell = form->cellEdit("TrExp");
    form->showPage(0);
    cell->setText("-5");
    EXPECT_EQ(windowed.saidBy([&] { form->btnCheck->click(); }),
              std::vector<std::string>{training + " cannot be less than 0"});
    EXPECT_TRUE(form->pages->currentWidget()->isAncestorOf(cell));
    tvtest::SaveCheckedPng(*form, TV_EHECS_UI_PNG_DIR, "ehecs_cell_refused.png");
}

}  // namespace ehecscellstest
