// The period pickers and the bank payment file wizard on a copy of the
// demonstration company after a processed weekly run, each rendered to a
// PNG under the build folder: what the pickers show for a date, the
// week that follows every change of the report date, the employee picker's
// search, and the wizard's pages, ticks, writing of a file, keys between
// controls and the SEPA page's rules as its fields are left.

#include "ui/output/bank_payment_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "common/box_refusal.h"
#include "common/layout_check.h"
#include "common/windowed_prompter.h"
#include "output/payslip_run_fixture.h"
#include "output/report_periods.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "rules/iban_sepa.h"
#include "ui/kit/date_box.h"
#include "ui/output/period_pickers.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

class BankForms : public ::testing::Test {
protected:
    tvtest::ProcessedWeek week_;
    ScriptedPrompter prompts_;
    ScopedPrompter scope_{prompts_};
    tvtest::TempDir out_;

    // `prompter` answers the controller; the fixture's own when none.
    std::unique_ptr<TfrmPayPath> Form(BankFileFormat format, Prompter* prompter = nullptr) {
        BankPeriodChoice choice;
        choice.payWeek = choice.payFortnight = choice.payMonth = 1;
        auto c = std::make_unique<BankPaymentController>(
            week_.demo.db(), prompter ? *prompter : prompts_, week_.demo.folder(), format, choice,
            [] {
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
    // A whole date typed over the box and left sets the periods; one that
    // is no date is flagged and leaves them as they were.
    picker.txtDateRun->selectAll();
    QTest::keyClicks(picker.txtDateRun, "5/2/25");
    ASSERT_TRUE(picker.txtDateRun->commit());
    EXPECT_EQ(picker.PayDate(), Date::fromYmd(2025, 2, 5));
    EXPECT_EQ(picker.pnlTaxWeek->text(), "6");
    EXPECT_EQ(picker.pnlTaxMth->text(), "2");
    picker.txtDateRun->selectAll();
    QTest::keyClicks(picker.txtDateRun, "31/02/2025");
    EXPECT_FALSE(picker.txtDateRun->commit());
    EXPECT_TRUE(picker.txtDateRun->isFlagged());
    EXPECT_EQ(picker.PayWeek(), 6);
    EXPECT_EQ(picker.pnlTaxWeek->text(), "6");
    picker.txtDateRun->setDate(QDate(2025, 1, 7));
    tvtest::SaveCheckedPng(picker, TV_OUTPUT_UI_PNG_DIR, "report_options.png");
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
    tvtest::SaveCheckedPng(picker, TV_OUTPUT_UI_PNG_DIR, "report_options_tax_week.png");
}

// Writing a period of 0 empties its panel and refuses OK; any other value
// changes nothing; a new date gives the periods and OK back.
TEST_F(BankForms, PickersRefuseOkWhenAPeriodIsWrittenAsZero) {
    const auto calendar = LoadCalendarWeeks(week_.demo.db());
    struct Case {
        const char* what;
        void (TfrmRptSelect::*set)(int);
        int (TfrmRptSelect::*get)() const;
        QLabel* TfrmRptSelect::*panel;
    };
    const Case cases[] = {
        {"week", &TfrmRptSelect::setPayWeek, &TfrmRptSelect::PayWeek, &TfrmRptSelect::pnlTaxWeek},
        {"fortnight", &TfrmRptSelect::setPayFN, &TfrmRptSelect::PayFN, &TfrmRptSelect::pnlTaxFN},
        {"month", &TfrmRptSelect::setPayMonth, &TfrmRptSelect::PayMonth, &TfrmRptSelect::pnlTaxMth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmRptSelect picker(calendar, Date::fromYmd(2025, 3, 12));
        const int before = (picker.*c.get)();
        ASSERT_GT(before, 0);
        (picker.*c.set)(7);
        EXPECT_EQ((picker.*c.get)(), before);
        EXPECT_TRUE(picker.btnOK->isEnabled());
        (picker.*c.set)(0);
        EXPECT_EQ((picker.*c.get)(), 0);
        EXPECT_TRUE((picker.*c.panel)->text().isEmpty());
        EXPECT_FALSE(picker.btnOK->isEnabled());
        if (c.panel == &TfrmRptSelect::pnlTaxWeek)
            tvtest::SaveCheckedPng(picker, TV_OUTPUT_UI_PNG_DIR, "report_options_week_0.png");
        EXPECT_FALSE(picker.pnlTaxWeek->text().isEmpty() && picker.pnlTaxFN->text().isEmpty() &&
                     picker.pnlTaxMth->text().isEmpty())
            << "only the period written is emptied";
        picker.txtDateRun->setDate(QDate(2025, 3, 19));
        EXPECT_GT((picker.*c.get)(), 0);
        EXPECT_TRUE(picker.btnOK->isEnabled());
    }
    TfrmTaxSum taxSum(Date::fromYmd(2025, 3, 12));
    taxSum.setPayWeek(9);
    EXPECT_EQ(taxSum.PayWeek(), 11);
    taxSum.setPayWeek(0);
    EXPECT_EQ(taxSum.PayWeek(), 0);
    EXPECT_TRUE(taxSum.pnlTaxWeek->text().isEmpty());
    EXPECT_FALSE(taxSum.btnOK->isEnabled());
    taxSum.txtDateRun->setDate(QDate(2025, 3, 19));
    EXPECT_EQ(taxSum.PayWeek(), 12);
    EXPECT_TRUE(taxSum.btnOK->isEnabled());
}

TEST_F(BankForms, StandardEighteenWizardPagesAndFinish) {
    auto form = Form(BankFileFormat::Paypath);
    EXPECT_EQ(form->windowTitle(),
              "Create Paypath file for Week No: 1 Fortnight No: 1 Month No: 1");
    ASSERT_EQ(form->grdPayments->rowCount(), 2);
    EXPECT_TRUE(form->grdPayments->isColumnHidden(10));  // IBAN
    EXPECT_FALSE(form->btnBack->isEnabled());
    tvtest::SaveCheckedPng(*form, TV_OUTPUT_UI_PNG_DIR, "paypath_employees.png");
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
    tvtest::SaveCheckedPng(*form, TV_OUTPUT_UI_PNG_DIR, "paypath_bank_details.png");
    prompts_.answer(PromptButton::Ok).answer(PromptButton::No);
    form->finishClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    const std::string file = tvtest::ReadBytes(out_.path() / "Bankfl.emt");
    EXPECT_EQ(file.size(), 4u * 82 + 2 * 102);  // four labels, one credit, the contra
}

// The footer under the grid holds the ticked rows' total under "Payment",
// grouped in thousands with two decimals, and follows every tick.
TEST_F(BankForms, TheFooterShowsTheTotalUnderPayment) {
    auto form = Form(BankFileFormat::Paypath);
    ASSERT_EQ(form->grdPayments->rowCount(), 2);
    tvtest::SaveCheckedPng(*form, TV_OUTPUT_UI_PNG_DIR, "paypath_footer.png");
    const auto footerText = [&] {
        const QTableWidgetItem* item = form->grdFooter->item(0, 4);
        return item ? item->text().toStdString() : std::string("<none>");
    };
    Money sum;
    for (const BankPaymentRow& r : form->controller().rows()) sum += r.amount;
    ASSERT_GT(sum, Money::parseOrThrow("1000")) << "the fixture's total shows a thousands group";
    const std::string cents = std::to_string(sum.units() / Money::kCent);
    const std::string expected = cents.substr(0, cents.size() - 5) + "," +
                                 cents.substr(cents.size() - 5, 3) + "." +
                                 cents.substr(cents.size() - 2);
    EXPECT_EQ(footerText(), expected);
    // The total sits under the grid's "Payment" column.
    const QRect payment = form->grdPayments->visualItemRect(form->grdPayments->item(0, 4));
    const QRect footer = form->grdFooter->visualItemRect(form->grdFooter->item(0, 4));
    EXPECT_EQ(form->grdPayments->viewport()->mapTo(form.get(), payment.topLeft()).x(),
              form->grdFooter->viewport()->mapTo(form.get(), footer.topLeft()).x());
    EXPECT_EQ(payment.width(), footer.width());
    form->grdPayments->item(0, 0)->setCheckState(Qt::Unchecked);
    form->grdPayments->item(1, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(footerText(), "0.00");
}

// A tick refused for the row's details, given by Space, is said once the
// grid shows the row unticked again: it used to be said from inside the
// grid's change of the cell, with the refused tick still shown.
TEST_F(BankForms, ARefusedTickIsSaidOnceTheGridShowsItGone) {
    QTableWidget* grid = nullptr;
    bool tickShownWhenSaid = false;
    tvtest::WindowedPrompter windowed([&](const std::string&) {
        tickShownWhenSaid =
            tickShownWhenSaid || (grid && grid->item(0, 0)->checkState() == Qt::Checked);
    });
    ScopedPrompter scope(windowed);
    auto form = Form(BankFileFormat::Paypath, &windowed);
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    grid = form->grdPayments;
    ASSERT_EQ(grid->item(0, 0)->checkState(), Qt::Checked);
    // The account name typed away: the row loses its tick.
    constexpr int kAccountName = 7;
    grid->setCurrentCell(0, kAccountName);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_TRUE(windowed.saidBy([&] { QTest::keyClick(editor, Qt::Key_Return); }).empty());
    ASSERT_EQ(grid->item(0, 0)->checkState(), Qt::Unchecked);

    grid->setCurrentCell(0, 0);
    grid->setFocus();
    EXPECT_EQ(windowed.saidBy([&] { QTest::keyClick(grid, Qt::Key_Space); }),
              std::vector<std::string>{"Account Name Blank - cannot process this payment"});
    EXPECT_FALSE(tickShownWhenSaid);
    EXPECT_EQ(grid->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(form->controller().rows()[0].process);
    EXPECT_EQ(windowed.mostAtOnce(), 1);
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
    tvtest::SaveCheckedPng(*form, TV_OUTPUT_UI_PNG_DIR, "sepa_employees.png");
    form->nextClick();
    EXPECT_EQ(form->pages->currentIndex(), 2);
    EXPECT_EQ(form->lblBankName->text().isEmpty(), false);
    // No company reference: the stamp alone, as the file will carry it.
    EXPECT_EQ(form->edtFileRef->text(), "03012025-1432");
    form->edtSepaNarrative->setText("WAGES");
    form->backClick();
    form->nextClick();
    EXPECT_TRUE(form->btnFinish->isEnabled());
    tvtest::SaveCheckedPng(*form, TV_OUTPUT_UI_PNG_DIR, "sepa_page.png");
}

void Activate(QWidget& form) {
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
}

// Moves the focus from one control to another as a click would, lets the
// form send the focus back, and names the control holding it then.
std::string Leave(QWidget& form, QWidget* from, QWidget* to) {
    from->setFocus(Qt::OtherFocusReason);
    to->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QWidget* now = form.focusWidget();
    return now ? now->objectName().toStdString() : "<none>";
}

TEST_F(BankForms, CardOptPicksOneEmployeeBySearchAndTheWeekOfItsDate) {
    auto& db = week_.demo.db();
    TfrmCardOpt picker(LoadCalendarWeeks(db), LoadReportEmployees(db), Date::fromYmd(2025, 3, 12));
    EXPECT_EQ(picker.windowTitle(), "Print Tax Deduction Cards");
    ASSERT_EQ(picker.grdEmployees->rowCount(), 6);
    // The hidden run date's week is there before anything is left.
    EXPECT_EQ(picker.PayWeek(), 11);
    EXPECT_EQ(picker.PayMonth(), 3);
    EXPECT_EQ(picker.PayDate(), Date::fromYmd(2025, 3, 12));
    EXPECT_TRUE(picker.btnOK->isEnabled());
    picker.setOneOnly(true);
    EXPECT_TRUE(picker.OneOnly());
    QTest::keyClicks(picker.edtFindName, "mur");
    EXPECT_EQ(picker.grdEmployees->item(picker.grdEmployees->currentRow(), 2)->text(), "Murphy");
    EXPECT_EQ(picker.Employee(), 3);
    // Typing on to a name nobody has leaves the grid where it was.
    QTest::keyClicks(picker.edtFindName, "x");
    EXPECT_EQ(picker.Employee(), 3);
    tvtest::SaveCheckedPng(picker, TV_OUTPUT_UI_PNG_DIR, "card_options.png");
    picker.setPayWeek(5);
    EXPECT_EQ(picker.PayWeek(), 11);
    picker.setPayWeek(0);
    EXPECT_TRUE(picker.pnlTaxWeek->text().isEmpty());
    EXPECT_FALSE(picker.btnOK->isEnabled());
    // A date the calendar does not reach gives no week to report on.
    TfrmCardOpt early(LoadCalendarWeeks(db), {}, Date::fromYmd(2024, 12, 30));
    EXPECT_EQ(early.PayWeek(), 0);
    EXPECT_FALSE(early.btnOK->isEnabled());
    EXPECT_EQ(early.Employee(), 0);
}

TEST_F(BankForms, EnterAndArrowsMoveBetweenControlsButNotInTheGrid) {
    auto form = Form(BankFileFormat::Paypath);
    form->nextClick();
    Activate(*form);
    struct Case {
        QWidget* from;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* to;
    };
    const Case cases[] = {
        {form->edtVolNo, Qt::Key_Return, Qt::NoModifier, "edtFileNo"},
        {form->edtFileNo, Qt::Key_Up, Qt::NoModifier, "edtVolNo"},
        {form->edtPayDate, Qt::Key_Down, Qt::NoModifier, "edtNarrative"},
        {form->edtNarrative, Qt::Key_Enter, Qt::NoModifier, "edtFileName"},
        // With Alt held the key is the control's own.
        {form->edtNarrative, Qt::Key_Down, Qt::AltModifier, "edtNarrative"},
    };
    const QDate payDate = form->edtPayDate->date();
    for (const Case& c : cases) {
        c.from->setFocus();
        QTest::keyClick(c.from, static_cast<Qt::Key>(c.key), c.modifiers);
        ASSERT_NE(form->focusWidget(), nullptr);
        EXPECT_EQ(form->focusWidget()->objectName().toStdString(), c.to)
            << c.from->objectName().toStdString() << " key " << c.key;
    }
    // The arrows moved on instead of stepping the date.
    EXPECT_EQ(form->edtPayDate->date(), payDate);
    // A payment date typed whole is taken as the focus moves on.
    form->edtPayDate->setFocus();
    form->edtPayDate->selectAll();
    QTest::keyClicks(form->edtPayDate, "7/3/25");
    QTest::keyClick(form->edtPayDate, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(form->focusWidget()->objectName(), "edtNarrative");
    EXPECT_EQ(form->edtPayDate->date(), QDate(2025, 3, 7));
    EXPECT_EQ(form->edtPayDate->text(), "07/03/2025");
    form->backClick();
    form->grdPayments->setFocus();
    form->grdPayments->setCurrentCell(0, 1);
    QTest::keyClick(form->grdPayments, Qt::Key_Down);
    EXPECT_EQ(form->focusWidget(), form->grdPayments);
    EXPECT_EQ(form->grdPayments->currentRow(), 1);
}

// As a new user would: the OIN corrected and a narrative typed on the SEPA
// page, the file written, the location not kept; the next form opens with
// that OIN.  "Check Data" says on which page the detail it asks for is.
TEST_F(BankForms, SepaDetailsEditedOnThePageAreKeptWithTheFile) {
    tvtest::InAction([&] {
        auto acc = week_.demo.db().cursor("ACCOUNT");
        acc.first();
        acc.edit();
        acc.setString("SEPA_OIN", "IE12ZZZ123456");
        acc.setString("PAYPTHLOC", "");
        acc.post();
    });
    auto form = Form(BankFileFormat::Sepa);
    form->nextClick();
    Activate(*form);
    form->edtSepaNarrative->setText(" Wages week 1 ");
    EXPECT_EQ(Leave(*form, form->edtSepaNarrative, form->edtOIN), "edtOIN");
    EXPECT_EQ(form->edtSepaNarrative->text(), "Wages week 1") << "blanks inside are kept";
    tvtest::SaveCheckedPng(*form, TV_OUTPUT_UI_PNG_DIR, "sepa_page_edited.png");
    form->edtOIN->clear();
    prompts_.answer(PromptButton::Ok);
    form->checkDataClick();
    EXPECT_EQ(prompts_.shownTexts().back(),
              "SEPA OIN must be entered\r\n\r\nIt is entered on the page after the payments "
              "list (press \"Next\"), in the box "
              "\"Originator Identification Number (OIN):\" (the company's \"SEPA OIN\" of "
              "Utilities > Settings > PayPath).");
    form->edtOIN->setText("IE98ZZZ654321");
    // Written; "Save this Paypath Location" answered No.
    prompts_.answer(PromptButton::Ok).answer(PromptButton::No);
    form->finishClick();
    ASSERT_EQ(form->result(), QDialog::Accepted) << ::testing::PrintToString(prompts_.shownTexts());
    EXPECT_EQ(prompts_.shownTexts().back(), "Save this Paypath Location");
    fs::path written;
    for (const auto& e : fs::directory_iterator(out_.path()))
        if (e.path().extension() == ".xml") written = e.path();
    ASSERT_FALSE(written.empty());
    EXPECT_NE(tvtest::ReadBytes(written).find("<Id>IE98ZZZ654321</Id>"), std::string::npos);

    auto next = Form(BankFileFormat::Sepa);
    EXPECT_EQ(next->edtOIN->text(), "IE98ZZZ654321");
    auto acc = week_.demo.db().cursor("ACCOUNT");
    acc.first();
    EXPECT_EQ(TrimBlanks(acc.getString("PAYPTHLOC")), "") << "the location was not kept";

    // On the standard-18 form the volume serial is on the bank details page.
    auto std18 = Form(BankFileFormat::Paypath);
    prompts_.answer(PromptButton::Ok);
    std18->checkDataClick();
    EXPECT_EQ(prompts_.shownTexts().back(),
              "Volume Serial No. cannot contain spaces\r\n\r\nIt is entered on the page after "
              "the payments list (press \"Next\"), in the box \"Volume Serial Number\".");
}

// After the missing OIN and narrative were typed, "Check Data" said "Data
// appears to be complete" while Finish stayed grey until Back and Next.
// Finish now follows the details as they are typed, and after Check Data.
TEST_F(BankForms, FinishFollowsTheDetailsAsTheyAreTyped) {
    tvtest::InAction([&] {
        auto acc = week_.demo.db().cursor("ACCOUNT");
        acc.first();
        acc.edit();
        acc.setString("SEPA_OIN", "");
        acc.post();
    });
    auto form = Form(BankFileFormat::Sepa);
    form->nextClick();
    Activate(*form);
    EXPECT_FALSE(form->btnFinish->isEnabled());
    prompts_.answer(PromptButton::Ok);
    form->btnCheck->click();
    EXPECT_EQ(prompts_.shownTexts().back(),
              "Narrative must be entered\r\n\r\nIt is entered on the page after the payments "
              "list (press \"Next\"), in the box \"Narrative\".");

    form->edtSepaNarrative->setFocus();
    QTest::keyClicks(form->edtSepaNarrative, "WAGES");
    EXPECT_FALSE(form->btnFinish->isEnabled()) << "the OIN is still missing";
    form->edtOIN->setFocus();
    QTest::keyClicks(form->edtOIN, "IE98ZZZ654321");
    EXPECT_TRUE(form->btnFinish->isEnabled()) << "enabled as the last detail is typed";
    prompts_.answer(PromptButton::Ok);
    form->btnCheck->click();
    EXPECT_EQ(prompts_.shownTexts().back(), "Data appears to be complete");
    EXPECT_TRUE(form->btnFinish->isEnabled());
    tvtest::SaveCheckedPng(*form, TV_OUTPUT_UI_PNG_DIR, "sepa_page_typed.png");

    // Emptied again: Finish goes grey with the first key, as Check Data
    // would refuse.
    form->edtOIN->selectAll();
    QTest::keyClick(form->edtOIN, Qt::Key_Delete);
    EXPECT_FALSE(form->btnFinish->isEnabled());
}

TEST_F(BankForms, LocationButtonsChooseAFolder) {
    auto form = Form(BankFileFormat::Sepa);
    const fs::path chosen = out_.path() / "chosen";
    prompts_.answerPath(chosen);
    form->btnSepaLocation->click();
    EXPECT_EQ(form->edtSepaLocation->text().toStdString(), chosen.string());
    EXPECT_EQ(prompts_.shown().back().kind, PromptKind::Folder);
    EXPECT_EQ(prompts_.shown().back().folder, out_.path());
    // Cancelled: the field keeps its folder.
    prompts_.cancelChooser();
    form->btnLocation->click();
    EXPECT_EQ(form->edtLocation->text().toStdString(), out_.path().string());
}

TEST_F(BankForms, SepaFieldsAreCheckedAsTheyAreLeft) {
    auto form = Form(BankFileFormat::Sepa);
    form->nextClick();
    Activate(*form);
    // An IBAN with a wrong check digit: an error, and back to the IBAN.
    form->edtIBAN->setText("IE33AIBK93115241872230");
    prompts_.answer(PromptButton::Ok);
    EXPECT_EQ(Leave(*form, form->edtIBAN, form->edtOIN), "edtIBAN");
    EXPECT_EQ(prompts_.shownTexts().back(), "Invalid IBAN - please re-enter or leave blank");
    EXPECT_EQ(prompts_.shown().back().icon, PromptIcon::Error);
    // A good AIB IBAN typed in small letters with blanks, under a Bank of
    // Ireland BIC: cleaned, and the user is sent to the BIC.
    form->edtBIC->setText("bofi ie2d");
    form->edtIBAN->setText("ie32 aibk 9311 5241 8722 30");
    prompts_.answer(PromptButton::Ok);
    EXPECT_EQ(Leave(*form, form->edtIBAN, form->edtOIN), "edtBIC");
    EXPECT_EQ(form->edtIBAN->text(), "IE32AIBK93115241872230");
    EXPECT_EQ(prompts_.shownTexts().back(), "BIC does not match IBAN");
    EXPECT_EQ(prompts_.shown().back().icon, PromptIcon::Warning);
    // Leaving the BIC warns again and stays; once it fits, the bank's name
    // shows and the user may go on.
    prompts_.answer(PromptButton::Ok);
    EXPECT_EQ(Leave(*form, form->edtBIC, form->edtOIN), "edtBIC");
    EXPECT_EQ(form->edtBIC->text(), "BOFIIE2D");
    const std::size_t shown = prompts_.shown().size();
    form->edtBIC->setText("AIBKIE2D");
    EXPECT_EQ(Leave(*form, form->edtBIC, form->edtOIN), "edtOIN");
    EXPECT_EQ(prompts_.shown().size(), shown);
    EXPECT_EQ(form->lblBankName->text().toStdString(), BankNameForBIC("AIBKIE2D"));
    // Reference and narrative lose what the bank cannot take; a Latin
    // letter is kept as its base letter.
    form->edtFileRef->setText(" TV Demo/é€ 1 ");
    EXPECT_EQ(Leave(*form, form->edtFileRef, form->edtOIN), "edtOIN");
    EXPECT_EQ(form->edtFileRef->text(), "TVDemo/e1");
    // A debit date of today: the error box, and back to the date.
    form->edtDebitDate->setDate(QDate(2025, 1, 3));
    prompts_.answer(PromptButton::Ok);
    EXPECT_EQ(Leave(*form, form->edtDebitDate, form->edtOIN), "edtDebitDate");
    EXPECT_EQ(prompts_.shown().back().caption, "Payment/Execution Date");
    EXPECT_EQ(prompts_.shownTexts().back(),
              "Payment Date must be after today and no more than 30 days from today.");
    form->edtDebitDate->setDate(QDate(2025, 1, 6));
    EXPECT_EQ(Leave(*form, form->edtDebitDate, form->edtOIN), "edtOIN");
    EXPECT_EQ(prompts_.pending(), 0u);
    // Both dates are typed whole, in any spelling; what is no date is
    // said, flagged and kept for correcting, a date out of reach is refused.
    struct Typed {
        const char* text;
        QDate date;         // the box's date afterwards
        const char* focus;  // where the focus ends
        bool told;          // the date's message was shown
    };
    const Typed typed[] = {
        {"8/1/25", QDate(2025, 1, 8), "edtOIN", false},
        {"31/02/2025", QDate(2025, 1, 8), "edtDebitDate", true},
        {"10032025", QDate(2025, 3, 10), "edtDebitDate", true},
        {"07.01.2025", QDate(2025, 1, 7), "edtOIN", false},
    };
    for (const Typed& t : typed) {
        const std::size_t before = prompts_.shown().size();
        if (t.told) prompts_.answer(PromptButton::Ok);
        form->edtDebitDate->setFocus();
        form->edtDebitDate->selectAll();
        QTest::keyClicks(form->edtDebitDate, t.text);
        EXPECT_EQ(Leave(*form, form->edtDebitDate, form->edtOIN), t.focus) << t.text;
        EXPECT_EQ(form->edtDebitDate->date(), t.date) << t.text;
        EXPECT_EQ(prompts_.shown().size(), before + (t.told ? 1 : 0)) << t.text;
    }
    EXPECT_EQ(form->edtDebitDate->date(), QDate(2025, 1, 7));
    tvtest::SaveCheckedPng(*form, TV_OUTPUT_UI_PNG_DIR, "sepa_page_checked.png");
}

// A SEPA field refused when it is left says so once, whether it is left by
// Return, Enter (both go on to the next control), Tab or a click on "Check
// Data", which checks the same field again: the focus back in the field,
// and no file written.
TEST_F(BankForms, ARefusedSepaFieldIsSaidOnceWhicheverWayItIsLeft) {
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    ScopedPrompter scope(windowed);
    auto form = Form(BankFileFormat::Sepa, &windowed);
    form->nextClick();
    Activate(*form);
    const auto nothingWritten = [&] {
        return tvtest::FilesBelow(out_.path()).empty() && form->isVisible()
                   ? std::string()
                   : std::string("written or closed");
    };
    EXPECT_THAT(tvtest::RefusalFaults(form.get(),
                                      {"edtIBAN", "IE33AIBK93115241872230",
                                       "Invalid IBAN - please re-enter or leave blank"},
                                      windowed, form->btnCheck, nothingWritten),
                ::testing::IsEmpty());
    // A good AIB IBAN under an AIB BIC, left without a word.
    form->edtIBAN->setText("IE32AIBK93115241872230");
    form->edtBIC->setText("AIBKIE2D");
    form->edtOIN->setFocus();
    QApplication::processEvents();
    const std::size_t told = windowed.shown().size();
    EXPECT_THAT(tvtest::RefusalFaults(form.get(), {"edtBIC", "BOFIIE2D", "BIC does not match IBAN"},
                                      windowed, form->btnCheck, nothingWritten),
                ::testing::IsEmpty());
    // Put right, the BIC is left without a word: one message for each of
    // the four ways above, no more.
    form->edtBIC->setText("AIBKIE2D");
    form->edtOIN->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(windowed.shown().size(), told + 4);
    EXPECT_THAT(tvtest::RefusalFaults(
                    form.get(),
                    {"edtDebitDate", "03/01/2025",
                     "Payment Date must be after today and no more than 30 days from today."},
                    windowed, form->btnCheck, nothingWritten),
                ::testing::IsEmpty());
    // Text that is no date is said too (it used to go back without a word),
    // and so is a date typed and never left when Finish is pressed by its
    // key: the file is never written with the date the box held before.
    EXPECT_THAT(tvtest::RefusalFaults(form.get(),
                                      {"edtDebitDate", "31/02/2025",
                                       "'31/02/2025' is not a valid date (DD/MM/YYYY)."},
                                      windowed, form->btnCheck, nothingWritten),
                ::testing::IsEmpty());
    for (DateBox* box : {form->edtDebitDate, form->edtPayDate}) {
        SCOPED_TRACE(box->objectName().toStdString());
        form->edtDebitDate->setDate(QDate(2025, 1, 8));
        form->edtOIN->setFocus();
        box->setText("32/01/2025");
        EXPECT_EQ(windowed.saidBy([&] { form->finishClick(); }),
                  std::vector<std::string>{"'32/01/2025' is not a valid date (DD/MM/YYYY)."});
        EXPECT_EQ(nothingWritten(), "");
        EXPECT_EQ(box->text(), "32/01/2025");
    }
    EXPECT_EQ(windowed.mostAtOnce(), 1);
}

}  // namespace
