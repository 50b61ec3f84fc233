// The period pickers and the bank payment file wizard on a copy of the
// demonstration company after a processed weekly run, each rendered to a
// PNG under the build folder: what the pickers show for a date, the
// week that follows every change of the report date, and the wizard's
// pages, ticks and writing of a file.

#include "ui/output/bank_payment_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>

#include "output/payslip_run_fixture.h"
#include "output/report_periods.h"
#include "platform/prompts.h"
#include "ui/output/period_pickers.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

void SavePng(QWidget& w, const std::string& name) {
    const fs::path dir = TV_OUTPUT_UI_PNG_DIR;
    fs::create_directories(dir);
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.grab().save(QString::fromStdString((dir / name).string())));
}

class BankForms : public ::testing::Test {
protected:
    tvtest::ProcessedWeek week_;
    ScriptedPrompter prompts_;
    ScopedPrompter scope_{prompts_};
    tvtest::TempDir out_;

    std::unique_ptr<TfrmPayPath> Form(BankFileFormat format) {
        BankPeriodChoice choice;
        choice.payWeek = choice.payFortnight = choice.payMonth = 1;
        auto c = std::make_unique<BankPaymentController>(
            week_.demo.db(), prompts_, week_.demo.folder(), format, choice, [] {
                return DateTime{Date::fromYmd(2025, 1, 3), 14 * 3600 + 32 * 60};
            });
        c->load();
        c->details().paypathLocation = c->details().sepaLocation = out_.path().string();
        auto form = std::make_unique<TfrmPayPath>(std::move(c));
        form->edtLocation->setText(QString::fromStdString(out_.path().string()));
        form->edtSepaLocation->setText(QString::fromStdString(out_.path().string()));
        return form;
    }
};

TEST_F(BankForms, RptSelectShowsThePeriodsOfTheDateAndRefusesNothingIncluded) {
    TfrmRptSelect picker(LoadCalendarWeeks(week_.demo.db()), Date::fromYmd(2026, 2, 1));
    // A day of 2026 starts at 31 December 2025.
    EXPECT_EQ(picker.PayDate(), Date::fromYmd(2025, 12, 31));
    EXPECT_EQ(picker.pnlTaxWeek->text(), "53");
    EXPECT_EQ(picker.pnlTaxFN->text(), "27");
    EXPECT_EQ(picker.pnlTaxMth->text(), "12");
    picker.txtDateRun->setDate(QDate(2025, 1, 7));
    EXPECT_EQ(picker.PayWeek(), 1);
    EXPECT_EQ(picker.lblFNDates->text(), "01/01/2025 - 14/01/2025");
    SavePng(picker, "report_options.png");
    for (QCheckBox* b : {picker.cboWeek, picker.cboFN, picker.cboMonth}) b->setChecked(false);
    picker.btnOK->click();
    EXPECT_EQ(picker.result(), QDialog::Rejected);
}

TEST_F(BankForms, TaxSumFollowsEveryChangeOfTheDate) {
    TfrmTaxSum picker(Date::fromYmd(2024, 5, 5));
    EXPECT_EQ(picker.PayDate(), Date::fromYmd(2025, 1, 1));
    EXPECT_EQ(picker.PayWeek(), 1);
    // Typed and never left: the week is already the new date's.
    picker.txtDateRun->setDate(QDate(2025, 3, 12));
    EXPECT_EQ(picker.PayWeek(), 11);
    EXPECT_EQ(picker.pnlTaxWeek->text(), "11");
    EXPECT_EQ(picker.PayMonth(), 3);
    picker.txtDateRun->setDate(QDate(2026, 3, 12));
    EXPECT_EQ(picker.PayWeek(), 1);
    SavePng(picker, "report_options_tax_week.png");
}

TEST_F(BankForms, StandardEighteenWizardPagesAndFinish) {
    auto form = Form(BankFileFormat::Paypath);
    EXPECT_EQ(form->windowTitle(),
              "Create Paypath file for Week No: 1 Fortnight No: 1 Month No: 1");
    ASSERT_EQ(form->grdPayments->rowCount(), 2);
    EXPECT_TRUE(form->grdPayments->isColumnHidden(10));  // IBAN
    EXPECT_FALSE(form->btnBack->isEnabled());
    SavePng(*form, "paypath_employees.png");
    // Unticking a row takes it out of the totals.
    form->grdPayments->item(1, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(form->lblCount->text(), "1");
    form->nextClick();
    EXPECT_EQ(form->pages->currentIndex(), 1);
    EXPECT_FALSE(form->btnFinish->isEnabled());  // no volume serial yet
    form->edtVolNo->setText("VOL001");
    form->edtNarrative->setText("WAGES");
    form->backClick();
    form->nextClick();
    EXPECT_TRUE(form->btnFinish->isEnabled());
    SavePng(*form, "paypath_bank_details.png");
    prompts_.answer(PromptButton::Ok).answer(PromptButton::No);
    form->finishClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    const std::string file = tvtest::ReadBytes(out_.path() / "Bankfl.emt");
    EXPECT_EQ(file.size(), 4u * 82 + 2 * 102);  // four labels, one credit, the contra
}

TEST_F(BankForms, SepaWizardPages) {
    tvtest::InAction([&] {
        auto acc = week_.demo.db().cursor("ACCOUNT");
        acc.first();
        acc.edit();
        acc.setString("SEPA_OIN", "IE12ZZZ123456");
        acc.post();
    });
    auto form = Form(BankFileFormat::Sepa);
    EXPECT_FALSE(form->grdPayments->isColumnHidden(10));
    EXPECT_TRUE(form->grdPayments->isColumnHidden(5));  // sort code
    SavePng(*form, "sepa_employees.png");
    form->nextClick();
    EXPECT_EQ(form->pages->currentIndex(), 2);
    EXPECT_EQ(form->lblBankName->text().isEmpty(), false);
    form->edtSepaNarrative->setText("WAGES");
    form->backClick();
    form->nextClick();
    EXPECT_TRUE(form->btnFinish->isEnabled());
    SavePng(*form, "sepa_page.png");
}

}  // namespace
