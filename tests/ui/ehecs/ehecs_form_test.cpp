// The survey form, the errors dialog and the CSO category update on a copy
// of the demonstration company after a processed weekly run, each page
// rendered to a PNG under the build folder: the year that cannot be
// typed, the page buttons, a typed cell kept as shown, "Calculate" filling
// the form, "Check Data" with its count and errors dialog, the phone rule
// on leaving the field, and "Start" of the category update.

#include "ui/ehecs/ehecs_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <fstream>

#include "common/box_refusal.h"
#include "common/layout_check.h"
#include "common/windowed_prompter.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "ui/kit/date_box.h"
#include "ui/kit/modal_runner.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

void SavePng(QWidget& w, const std::string& name) {
    const fs::path dir = TV_EHECS_UI_PNG_DIR;
    fs::create_directories(dir);
    w.show();
    QApplication::processEvents();
    EXPECT_THAT(tvtest::LayoutFaults(w), ::testing::IsEmpty()) << name;
    ASSERT_TRUE(w.grab().save(QString::fromStdString((dir / name).string())));
}

class EhecsForm : public ::testing::Test {
protected:
    // Week 1 of the demonstration company processed: employees 1 and 4.
    struct Week {
        Week() {
            demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
            demo.addSheet(1, 4, "01", {{"Basic Pay", "1", "620"}});
            const PeriodOutcome out =
                ProcessPayPeriod(demo.db(), PayRun{0, 1, 1, Date::fromYmd(2025, 1, 3)});
            EXPECT_EQ(out.processedCount(), 2);
        }
        tvtest::DemoPayRun demo;
    } week_;
    ScriptedPrompter prompts_;
    ScopedPrompter scope_{prompts_};

    std::unique_ptr<TfrmEHECS> Form() {
        tvtest::InAction([&] {
            for (int emp : {1, 4}) {
                auto e = week_.demo.employee(emp);
                e.edit();
                e.setString("CSO_TYPE", emp == 1 ? "F" : "P");
                e.setString("CSO_CATE", "M");
                e.post();
            }
        });
        return std::make_unique<TfrmEHECS>(std::make_unique<EhecsController>(
            week_.demo.db(), prompts_, week_.demo.folder(),
            [] {
                return DateTime{Date::fromYmd(2025, 4, 14), 9 * 3600};
            },
            "Tallyvane Payroll 2025"));
    }
};

TEST_F(EhecsForm, PagesButtonsAndCalculate) {
    auto form = Form();
    EXPECT_EQ(form->windowTitle(), "Earnings, Hours & Employment Costs Survey");
    EXPECT_TRUE(form->eYr->isReadOnly()) << "the year is the tax year's";
    EXPECT_EQ(form->eYr->text(), "2025");
    EXPECT_EQ(form->eName->text(), "Tallyvane Demo Bakery Ltd");
    EXPECT_EQ(form->pages->count(), 8);
    EXPECT_FALSE(form->btnPrev->isEnabled());
    EXPECT_FALSE(form->btnFirst->isEnabled());
    ASSERT_NE(form->cellEdit("FstFtMg"), nullptr);
    EXPECT_EQ(form->cellEdit("FstFtMg")->objectName(), "eFstFtMg");
    EXPECT_NE(form->cellEdit("VacMg")->palette().color(QPalette::Base),
              form->cellEdit("FstFtMg")->palette().color(QPalette::Base))
        << "typed cells have their own ground";

    // A typed cell keeps the whole number it shows, rounded once.
    form->cellEdit("VacCl")->setText("3");
    emit form->cellEdit("VacCl")->editingFinished();
    form->cellEdit("TrExp")->setText("1234.56");
    emit form->cellEdit("TrExp")->editingFinished();
    EXPECT_EQ(form->cellEdit("TrExp")->text(), "1,235");

    prompts_.answer(PromptButton::Yes);
    form->btnCalc->click();
    EXPECT_EQ(prompts_.shownTexts().back(), "Calculate data from files?");
    EXPECT_EQ(form->cellEdit("FstFtMg")->text(), "1");
    EXPECT_EQ(form->cellEdit("FstPtMg")->text(), "1");
    EXPECT_EQ(form->cellEdit("VacCl")->text(), "3") << "typed cells keep their values";
    EXPECT_EQ(form->controller().survey().cells[*EhecsCellIndex("TrExp")], Money::fromEuros(1235));

    const char* names[] = {"persons", "wages",    "hours", "pension",
                           "social",  "benefits", "other", "summary"};
    for (int page = 0; page < form->pages->count(); ++page) {
        form->showPage(page);
        SavePng(*form,
                std::string("ehecs_") + std::to_string(page + 1) + "_" + names[page] + ".png");
    }
    EXPECT_TRUE(form->btnPrev->isEnabled());
    EXPECT_FALSE(form->btnNext->isEnabled());
    EXPECT_FALSE(form->btnLast->isEnabled());
    form->btnFirst->click();
    EXPECT_EQ(form->pages->currentIndex(), 0);
}

TEST_F(EhecsForm, CheckDataCountsTheErrorsAndListsThem) {
    auto form = Form();
    form->eCBR->clear();
    form->eDate->clear();  // an undated return is checked, not refused
    form->cellEdit("FstFtMg")->setText("3");
    std::vector<std::string> memo;
    std::string caption;
    const ModalRunner previous = SetModalRunner([&](QDialog& d) {
        auto* errors = dynamic_cast<TfrmCSOErrors*>(&d);
        if (errors == nullptr) return int(QDialog::Rejected);
        caption = errors->windowTitle().toStdString();
        memo.push_back(errors->Memo1->toPlainText().toStdString());
        SavePng(*errors, "ehecs_errors_dialog.png");
        errors->btnCopy->click();
        EXPECT_EQ(QApplication::clipboard()->text(), errors->Memo1->toPlainText());
        return int(QDialog::Accepted);
    });
    prompts_.answer(PromptButton::Ok);
    form->btnCheck->click();
    SetModalRunner(previous);
    ASSERT_EQ(memo.size(), 1u);
    EXPECT_EQ(caption, "CSO EHECS Data Errors");
    const std::vector<std::string> errors = form->controller().check();
    EXPECT_EQ(prompts_.shownTexts().back(), std::to_string(errors.size()) + " errors found");
    EXPECT_EQ(memo[0], CsoErrorsText(errors));
    EXPECT_EQ(memo[0].substr(0, 28), "  1: CBR No. must be entered");
    EXPECT_NE(memo[0].find("Full time managers/professionals at start of quarter not zero so"),
              std::string::npos);
    EXPECT_NE(memo[0].find("Declaration date must be entered"), std::string::npos);
}

TEST_F(EhecsForm, APhoneWithoutItsHyphenIsRefusedOnLeaving) {
    auto form = Form();
    form->ePhone->setText("0214567890");
    prompts_.answer(PromptButton::Ok);
    emit form->ePhone->editingFinished();
    ASSERT_FALSE(prompts_.shownTexts().empty());
    EXPECT_EQ(prompts_.shownTexts().back().substr(0, 31), "Phone number format is invalid.");
    form->ePhone->setText("021-4567890");
    const std::size_t shown = prompts_.shownTexts().size();
    emit form->ePhone->editingFinished();
    EXPECT_EQ(prompts_.shownTexts().size(), shown);
}

// A phone number refused when its box is left says so once, whether the
// box is left by Return, Enter, Tab or a click on "Save": the focus back
// in the box, and nothing asked of the save.
TEST_F(EhecsForm, ARefusedPhoneIsSaidOnceWhicheverWayItIsLeft) {
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    ScopedPrompter scope(windowed);
    auto form = Form();
    for (int i = 0; i < form->pages->count(); ++i)
        if (form->pages->widget(i)->isAncestorOf(form->ePhone)) form->pages->setCurrentIndex(i);
    form->show();
    EXPECT_THAT(tvtest::RefusalFaults(
                    form.get(),
                    {"ePhone", "0214567890",
                     "Phone number format is invalid.\r\nRequired format is area "
                     "code, hypen, local code with no spaces\r\ne.g. 01-2345678"},
                    windowed, form->btnSave,
                    [&] { return form->isVisible() ? std::string() : std::string("closed"); }),
                ::testing::IsEmpty());
    EXPECT_EQ(windowed.mostAtOnce(), 1);
}

// A cell given text that is no number says so once, whichever way it is
// left, and keeps the text to be put right.  A button pressed while a cell
// still shows such text (by its key: the cell is never left) says so once
// more, on the cell's page with the cell focused, and works nothing out
// from the figure the cell showed before: before, the text was dropped
// without a word and the old figure checked, saved and sent.
TEST_F(EhecsForm, ACellThatIsNoNumberIsSaidOnceAndNothingIsWorkedOutPastIt) {
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    ScopedPrompter scope(windowed);
    auto form = Form();
    QLineEdit* cell = form->cellEdit("TrExp");
    ASSERT_NE(cell, nullptr);
    const auto showCellPage = [&] {
        for (int i = 0; i < form->pages->count(); ++i)
            if (form->pages->widget(i)->isAncestorOf(cell)) form->showPage(i);
    };
    showCellPage();
    form->show();
    const std::string refused = "'12a' is not a valid number";
    EXPECT_THAT(tvtest::RefusalFaults(
                    form.get(), {"eTrExp", "12a", refused}, windowed, form->btnSave,
                    [&] { return form->isVisible() ? std::string() : std::string("closed"); }),
                ::testing::IsEmpty());
    EXPECT_EQ(windowed.mostAtOnce(), 1);
    const Money before = form->controller().survey().cells[*EhecsCellIndex("TrExp")];

    int errorsShown = 0;
    const ModalRunner previous = SetModalRunner([&](QDialog&) {
        ++errorsShown;
        return int(QDialog::Rejected);
    });
    for (QPushButton* button : {form->btnCheck, form->btnCalc, form->btnExport}) {
        SCOPED_TRACE(button->text().toStdString());
        form->showPage(0);
        cell->setText("12a");
        EXPECT_EQ(windowed.saidBy([&] { button->click(); }), std::vector<std::string>{refused});
        EXPECT_TRUE(form->pages->currentWidget()->isAncestorOf(cell));
        EXPECT_EQ(QApplication::focusWidget(), cell);
        EXPECT_EQ(cell->text(), "12a");
        EXPECT_EQ(form->controller().survey().cells[*EhecsCellIndex("TrExp")], before);
    }
    EXPECT_EQ(errorsShown, 0);

    // Put right, the same press reads it.
    cell->setText("1,234");
    const std::vector<std::string> said = windowed.saidBy([&] { form->btnCheck->click(); });
    SetModalRunner(previous);
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said.front(), refused);
    EXPECT_EQ(form->controller().survey().cells[*EhecsCellIndex("TrExp")],
              Money::parseOrThrow("1234"));
}

TEST_F(EhecsForm, TheCategoryUpdateFillsBlankKeysOnStart) {
    // The week-1 payments were made before the codes were set.
    // Employee 4 has a type but no category: his key would be incomplete.
    // The pay lines were written without a pay kind; one is described in
    // other case than its rate.
    tvtest::InAction([&] {
        auto e = week_.demo.employee(1);
        e.edit();
        e.setString("CSO_TYPE", "F");
        e.setString("CSO_CATE", "C");
        e.post();
        auto p = week_.demo.employee(4);
        p.edit();
        p.setString("CSO_TYPE", "P");
        p.post();
        auto line = week_.demo.row("GROSS", "TAG3", tvtest::Key(1, 4, "01"));
        line.edit();
        line.setString("DESC", "BASIC PAY");
        line.post();
    });
    TfrmCSORecalc form(week_.demo.db());
    EXPECT_EQ(form.windowTitle(), "Payroll CSO Category Update");
    SavePng(form, "cso_recalc.png");
    prompts_.answer(PromptButton::Ok);
    form.btnStart->click();
    EXPECT_EQ(prompts_.shownTexts().back(), "CSO Categories Updated");
    auto payment = week_.demo.row("PAYMENT", "TAG4", tvtest::Key(1, 1, "01"));
    EXPECT_EQ(payment.getString("CSOKEY"), "FC");
    auto other = week_.demo.row("PAYMENT", "TAG4", tvtest::Key(1, 4, "01"));
    EXPECT_EQ(TrimBlanks(other.getString("CSOKEY")), "") << "only a complete key is written";
    for (int emp : {1, 4}) {
        auto line = week_.demo.row("GROSS", "TAG3", tvtest::Key(1, emp, "01"));
        EXPECT_EQ(line.getString("CSOTYPE"), "R") << "the kind of the Basic Pay rate";
    }
}

TEST_F(EhecsForm, SaveClosesTheFormLoadFillsItAndExportWritesTheChosenFile) {
    tvtest::TempDir out;
    auto form = Form();
    form->eContact->setText(QString::fromUtf8("\xC3\x81ine"));
    form->cellEdit("TrExp")->setText("1234.56");
    emit form->cellEdit("TrExp")->editingFinished();
    prompts_.answerPath(out.path() / "Qtr1_2025");
    prompts_.answer(PromptButton::Ok);
    form->btnSave->click();
    const fs::path saved = out.path() / "Qtr1_2025.xml";
    EXPECT_EQ(form->result(), QDialog::Accepted) << "saving closes the form";
    EXPECT_TRUE(fs::exists(saved));

    auto again = Form();
    EXPECT_EQ(again->eContact->text(), "");
    prompts_.answerPath(saved);
    prompts_.answer(PromptButton::Ok);
    again->btnLoad->click();
    EXPECT_EQ(prompts_.shownTexts().back(), "Successfully read data from : " + saved.string());
    EXPECT_EQ(again->eContact->text(), QString::fromUtf8("\xC3\x81ine"));
    EXPECT_EQ(again->cellEdit("TrExp")->text(), "1,235");
    EXPECT_EQ(again->controller().survey().cells[*EhecsCellIndex("TrExp")], Money::fromEuros(1235));

    // The format chooser opens on Excel; the file's name chooses CSV.
    {
        int choosers = 0;
        ScopedModalRunner chooser([&](QDialog& d) {
            ++choosers;
            EXPECT_EQ(d.objectName(), "TExportFormatForm");
            return int(QDialog::Accepted);
        });
        prompts_.answerPath(out.path() / "survey.csv");
        again->btnExport->click();
        EXPECT_EQ(choosers, 1);
    }
    std::ifstream csv(out.path() / "survey.csv", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(csv)), {});
    EXPECT_NE(text.find("Other labour costs - Training costs,\"1,235\""), std::string::npos);
}

}  // namespace
