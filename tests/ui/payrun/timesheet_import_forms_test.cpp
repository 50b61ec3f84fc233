// The import dialog, the import set-up and the net-to-gross calculator on
// the demonstration company, driven as a new user would and rendered
// offscreen to PNGs under the build folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "common/layout_check.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "company/first_start.h"
#include "data/company_session.h"
#include "data/data_root.h"
#include "payrun/timesheet_import_setup.h"
#include "payrun/timesheet_store.h"
#include "platform/prompts.h"
#include "platform/values/codepage.h"
#include "platform/xbase/xbase.h"
#include "ui/kit/modal_runner.h"
#include "ui/payrun/demo_run_fixture.h"
#include "ui/payrun/net_to_gross_form.h"
#include "ui/payrun/pay_item_form.h"
#include "ui/payrun/pay_run_form.h"
#include "ui/payrun/timesheet_import_form.h"
#include "ui/payrun/timesheet_import_setup_form.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ImportForms : public payrun_form_tests::DemoCompanyTest {
protected:
    fs::path dir() const { return homeDir(); }

    ScriptedPrompter prompts_;
    ScopedPrompter scope_{prompts_};
};

// A new user: the option dialog, the template, the file filled in a
// spreadsheet, then "Import Time Sheets" on the time-sheet form.
TEST_F(ImportForms, TemplateThenImportOnTheTimeSheetForm) {
    const fs::path templ = dir() / "Demo_TimeSheets.csv";
    handlers_["frmTSOptions"] = [](QDialog& d) {
        auto& o = static_cast<TfrmTSOptions&>(d);
        EXPECT_TRUE(o.rbTemplate->isChecked());
        return int(QDialog::Accepted);
    };
    prompts_.answerPath(templ).answer(PromptButton::Ok).answer(PromptButton::Ok);
    ShowTimeSheetImportSetup(db());  // makes the template; the dialog does not open
    ASSERT_TRUE(fs::exists(templ));

    // Filled in: hours for Seán and Niamh (weekly), saved as plain CSV.
    std::string text = ReadBytes(templ).substr(3);
    auto fill = [&](const std::string& last, const std::string& values) {
        const std::string from = "\"" + last + "\",0,0";
        text.replace(text.find(from), from.size(), "\"" + last + "\"," + values);
    };
    fill("Ó Súilleabháin", "39,2");
    fill("Kelly", "20,0");
    const fs::path filled = dir() / "week10.csv";
    std::ofstream(filled, std::ios::binary) << Utf8ToCp1252(text);

    TfrmPayRun form(session(), {0, 10, 3, Date::fromYmd(2025, 3, 7)});
    ASSERT_TRUE(form.FormShow());
    ASSERT_TRUE(form.btnImport->isEnabled());
    handlers_["frmTimeSheetImport"] = [](QDialog& d) {
        auto& f = static_cast<TfrmTimeSheetImport&>(d);
        // Shown in front of the time-sheet window while the file was chosen.
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(f.file().importCount, 2);
        // The rate over the file's heading, on two lines; the lines are
        // still added under the rate.
        EXPECT_EQ(f.dgImportData->model()->headerData(6, Qt::Horizontal).toString(),
                  "Basic Pay\nBasic Pay");
        EXPECT_TRUE(f.btnApply->isEnabled());
        f.btnApplyClick();
        return int(QDialog::Accepted);
    };
    prompts_.answerPath(filled).answer(PromptButton::Yes).answer(PromptButton::Ok);
    form.btnImport->click();
    EXPECT_EQ(prompts_.shownTexts().back(), "Time Sheets added: 2");
    EXPECT_EQ(ReadSheetLines(db(), 1, 10, "01").size(), 2u);
    EXPECT_EQ(ReadSheetLines(db(), 4, 10, "01").size(), 1u);
    EXPECT_EQ(prompts_.pending(), 0u);
}

// A new user pays Seán a negative week: typed in the pay-item dialog, the
// sheet is refused by name and the dialog stays open; imported from a CSV
// file, his sheet is refused by name and Niamh's comes in.
TEST_F(ImportForms, ANegativeSheetIsRefusedWithItsNameTypedOrImported) {
    const std::string named =
        "The time sheet 01 of Seán Ó Súilleabháin (Employee No 1), Tax Week 10, has a gross pay "
        "of -780.00, below zero.";
    TfrmPayRun form(session(), {0, 10, 3, Date::fromYmd(2025, 3, 7)});
    ASSERT_TRUE(form.FormShow());
    form.moveTo(0);
    ASSERT_EQ(form.controller().currentEmployee()->empNo, 1);
    bool stayedOpen = false;
    handlers_["frmTS_PayItem"] = [&](QDialog& d) {
        auto& item = static_cast<TfrmTS_PayItem&>(d);
        item.cboDescription->setCurrentIndex(item.cboDescription->findText("Basic Pay"));
        item.cboDescriptionChosen(item.cboDescription->currentIndex());
        item.edtUnits->setText("-1");
        item.edtUnitsExit();
        prompts_.answer(PromptButton::Ok);
        item.btnSaveClick();
        stayedOpen = item.result() != QDialog::Accepted;
        tvtest::SaveCheckedPng(item, TV_PAYRUN_PNG_DIR, "pay_item_negative_sheet.png");
        return int(QDialog::Rejected);  // the clerk cancels
    };
    form.btnPrimary->click();
    EXPECT_TRUE(stayedOpen);
    ASSERT_FALSE(prompts_.shown().empty());
    EXPECT_EQ(prompts_.shown().back().text, named + "\r\n" + std::string(kNegativeGrossAdvice));
    EXPECT_EQ(prompts_.shown().back().caption, "Gross Pay Below Zero");
    EXPECT_TRUE(ReadPeriodSheets(db(), 1, 10).empty());
    tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "time_sheets_negative_refused.png");

    const fs::path templ = dir() / "Demo_TimeSheets.csv";
    handlers_["frmTSOptions"] = [](QDialog&) { return int(QDialog::Accepted); };  // a template
    prompts_.answerPath(templ).answer(PromptButton::Ok).answer(PromptButton::Ok);
    ShowTimeSheetImportSetup(db());
    std::string text = ReadBytes(templ).substr(3);
    auto fill = [&](const std::string& last, const std::string& values) {
        const std::string from = "\"" + last + "\",0,0";
        text.replace(text.find(from), from.size(), "\"" + last + "\"," + values);
    };
    fill("Ó Súilleabháin", "-1,0");
    fill("Kelly", "20,0");
    const fs::path filled = dir() / "week10.csv";
    std::ofstream(filled, std::ios::binary) << Utf8ToCp1252(text);
    TfrmPayRun again(session(), {0, 10, 3, Date::fromYmd(2025, 3, 7)});
    ASSERT_TRUE(again.FormShow());
    handlers_["frmTimeSheetImport"] = [](QDialog& d) {
        auto& f = static_cast<TfrmTimeSheetImport&>(d);
        EXPECT_EQ(f.file().importCount, 2);
        f.btnApplyClick();
        return int(QDialog::Accepted);
    };
    prompts_.answerPath(filled).answer(PromptButton::Yes).answer(PromptButton::Ok);
    again.btnImport->click();
    EXPECT_EQ(prompts_.shownTexts().back(),
              "Time Sheets added: 1\r\n\r\nNot imported:\r\nEmp. No. 1: " + named + "\r\n\r\n" +
                  std::string(kNegativeGrossAdvice));
    EXPECT_TRUE(ReadPeriodSheets(db(), 1, 10).empty());
    EXPECT_EQ(ReadSheetLines(db(), 4, 10, "01").size(), 1u);
    EXPECT_EQ(prompts_.pending(), 0u);
}

// Without a set-up the button is not offered, and says where it is set up.
TEST_F(ImportForms, ImportButtonWithoutSetupSaysWhereToSetItUp) {
    TfrmPayRun form(session(), {0, 10, 3, Date::fromYmd(2025, 3, 7)});
    ASSERT_TRUE(form.FormShow());
    EXPECT_FALSE(form.btnImport->isEnabled());
    const QString why = form.btnImport->toolTip();
    EXPECT_TRUE(why.contains("Settings") && why.contains("Setup Time Sheet Import"))
        << why.toStdString();
}

TEST_F(ImportForms, ImportDialogShowsEveryLineWithItsNote) {
    StoredImportSetup s = ReadStoredImportSetup(db());
    s.headingLine = 3;
    s.keyHeading = "Number";
    s.nameHeading = "FullName";
    s.rates[0].map1 = "Basic Pay";
    s.rates[1].map1 = "Overtime";
    SaveImportSetup(db(), s);
    const std::string messy = ReadBytes(tvtest::fixturesDir().parent_path() / "golden" /
                                        "timesheet_import" / "messy_spreadsheet" / "input.csv");
    TfrmTimeSheetImport form(
        db(), {{1, true, ' '}, {3, true, ' '}, {4, false, '1'}, {5, true, ' '}, {6, true, ' '}});
    ASSERT_TRUE(form.CheckImportSetup());
    form.ShowFile("week10_messy.csv", messy);
    EXPECT_EQ(form.file().importCount, 2);
    EXPECT_EQ(form.dgImportData->model()->rowCount(), 7);
    EXPECT_EQ(form.dgFooter->item(0, 0)->text(), "2");
    // A click on a title orders the rows by it and draws the title bold.
    form.dgImportData->horizontalHeader()->setSortIndicator(3, Qt::AscendingOrder);
    EXPECT_EQ(form.dgImportData->model()->index(0, 3).data().toString(), "");
    EXPECT_TRUE(form.dgImportData->model()
                    ->headerData(3, Qt::Horizontal, Qt::FontRole)
                    .value<QFont>()
                    .bold());
    form.dgImportData->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    EXPECT_EQ(form.dgImportData->model()->index(0, 3).data().toString(), "Doyle, Emma");
    tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "timesheet_import.png");

    // No answers "Add 2 Time Sheets?": nothing is handed back.
    prompts_.answer(PromptButton::No);
    form.btnApplyClick();
    EXPECT_TRUE(form.timeSheetRows().empty());
    EXPECT_EQ(prompts_.shown().back().text, "Add 2 Time Sheets?");
}

// The name columns sort as every list of the program does: an accented
// letter with its base letter, so "Órla" comes between "Orla" and "Zoe"
// (by character code it came after "Zoe").
TEST_F(ImportForms, NamesSortWithTheirBaseLetters) {
    StoredImportSetup s = ReadStoredImportSetup(db());
    s.headingLine = 1;
    s.keyHeading = "Number";
    s.nameHeading = "FullName";
    s.rates[0].map1 = "Basic Pay";
    SaveImportSetup(db(), s);
    const std::string file =  // Windows-1252, as a spreadsheet writes it
        "Number,FullName,Basic Pay\r\n1,\xD3rla Byrne,39\r\n3,Zoe Walsh,39\r\n4,Orla Adams,39\r\n";
    TfrmTimeSheetImport form(db(), {{1, true, ' '}, {3, true, ' '}, {4, true, ' '}});
    ASSERT_TRUE(form.CheckImportSetup());
    form.ShowFile("names.csv", file);
    ASSERT_EQ(form.dgImportData->model()->rowCount(), 3);
    form.dgImportData->horizontalHeader()->setSortIndicator(5, Qt::AscendingOrder);
    std::vector<std::string> names;
    for (int r = 0; r < 3; ++r)
        names.push_back(form.dgImportData->model()->index(r, 5).data().toString().toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"Orla Adams", "\xC3\x93rla Byrne", "Zoe Walsh"}));
}

TEST_F(ImportForms, IncompleteSetupLeavesOnlyCancel) {
    prompts_.answer(PromptButton::Ok).answer(PromptButton::Ok).answer(PromptButton::Ok);
    TfrmTimeSheetImport form(db(), {});
    EXPECT_FALSE(form.CheckImportSetup());
    EXPECT_FALSE(form.btnSelectImportFile->isEnabled());
    EXPECT_EQ(prompts_.shownTexts(),
              (std::vector<std::string>{"Line Number for Column Headings must be specified",
                                        "Unique Employee Reference must be specified",
                                        "No field mappings found"}));
}

TEST_F(ImportForms, SetupDialogWithASampleFile) {
    const fs::path sample = dir() / "clock.csv";
    std::ofstream(sample, std::ios::binary)
        << "Clocking export,week 10\r\nStaff,Employee name,Std,OT,Notes\r\n1001,Seán Ó "
           "Súilleabháin,39,2,\r\n";
    prompts_.answer(PromptButton::Ok);  // the warning of the first choice
    TfrmImpTSMap form(db(), nullptr, [] { return 1; });
    ASSERT_TRUE(form.LoadImportSetup());
    form.edtHeadLine->setValue(2);
    prompts_.answerPath(sample);
    form.btnLoadFileClick();
    EXPECT_TRUE(form.edtKeyTSField->isEnabled());
    form.edtKeyTSField->setCurrentText("Staff");
    form.edtTSName->setCurrentText("Employee name");
    form.rbExternalId->setChecked(true);
    auto* map1 = qobject_cast<QComboBox*>(form.grdMap->cellWidget(0, 1));
    auto* ot = qobject_cast<QComboBox*>(form.grdMap->cellWidget(1, 1));
    ASSERT_TRUE(map1 && ot);
    map1->setCurrentText("Std");
    ot->setCurrentText("OT");
    EXPECT_EQ(form.sgTextFile->item(2, 4)->text(), "Basic Pay");  // above "Std"
    prompts_.answer(PromptButton::Ok);
    form.btnUpdateClick();
    EXPECT_EQ(prompts_.shownTexts().back(), "Time Sheet Import Settings Saved");
    const ImportSetup saved = ReadImportSetup(db());
    EXPECT_EQ(saved.keyHeading, "Staff");
    EXPECT_TRUE(saved.byExternalId);
    ASSERT_EQ(saved.mappings.size(), 2u);
    tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "timesheet_import_setup.png");

    TfrmTSOptions options;
    tvtest::SaveCheckedPng(options, TV_PAYRUN_PNG_DIR, "timesheet_import_options.png");
}

// The help line: a control with a hint shows it with the help picture; a
// control without one clears both.
TEST_F(ImportForms, SetupHelpLineShowsTheHintWithItsPicture) {
    TfrmImpTSMap form(db(), nullptr, [] { return 1; });
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const QPixmap picture = form.imgHelp->pixmap();
    ASSERT_FALSE(picture.isNull());
    const QImage drawn = picture.toImage();
    const QColor centreLeft = drawn.pixelColor(drawn.width() / 6, drawn.height() / 2);
    EXPECT_GT(centreLeft.blue(), centreLeft.red() + 60) << "the blue disc is drawn";
    const struct {
        QWidget* control;
        const char* hint;  // nullptr: no hint
    } cases[] = {
        {form.edtHeadLine,
         "Enter line number in the Time Sheet File that has the column headings."},
        {form.btnUpdate, nullptr},
        {form.btnLoadFile, "Select Time Sheet File to get Column Headings"},
        {form.grdMap, "Match Rate of Pay with a Column in Time Sheet File"},
        {form.btnClose, nullptr},
    };
    for (const auto& c : cases) {
        c.control->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(c.control->hasFocus()) << c.control->objectName().toStdString();
        EXPECT_EQ(form.lblHelp->text(), c.hint ? QString(c.hint) : QString());
        EXPECT_EQ(form.imgHelp->isVisible(), c.hint != nullptr)
            << c.control->objectName().toStdString();
        if (c.control == form.btnLoadFile)
            tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "timesheet_import_setup_help.png");
    }
}

TEST_F(ImportForms, CalculatorFindsTheGross) {
    TfrmNetToGross form(&db(), Date::fromYmd(2025, 6, 4));
    form.ShowEmployee(1);  // Seán: 4,000 and 44,000 a year, weekly
    EXPECT_EQ(form.editTaxCredits->text(), "76.93");
    EXPECT_EQ(form.editCutOff->text(), "846.16");
    form.editNetPay->setText("500.00");
    ASSERT_TRUE(form.btnCalculateClick());
    EXPECT_TRUE(form.calculation().reached);
    EXPECT_EQ(form.lblNetPay->text(), "500.00");
    EXPECT_EQ(form.lblPRSIClass->text(), "A");
    // The fortnight's cut-off is the year's share, 1,692.31.
    form.cboPayPeriod->setCurrentIndex(1);
    form.editNetPay->setText("1000.00");
    ASSERT_TRUE(form.btnCalculateClick());
    EXPECT_EQ(form.calculation().parts.taxCutOff, Money::parseOrThrow("1692.31"));
    tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "net_to_gross.png");
}

// A net below zero would need a gross below zero: the calculator shows a
// gross of 0.00 and says why, in the words processing uses.
TEST_F(ImportForms, CalculatorRefusesANetThatNeedsAGrossBelowZero) {
    TfrmNetToGross form(&db(), Date::fromYmd(2025, 6, 4));
    form.editNetPay->setText("-50.00");
    ASSERT_TRUE(form.btnCalculateClick());
    EXPECT_TRUE(form.calculation().belowRefund);
    EXPECT_EQ(form.lblGrossPay->text(), "0.00");
    EXPECT_EQ(form.lblReached->text().toStdString(),
              NetBelowRefundRefusal(Money::parseOrThrow("-50"), Money(), "This calculation"));
    EXPECT_TRUE(form.lblReached->text().endsWith("its gross pay would be below zero."));
    tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "net_to_gross_below_zero.png");
}

// After "Find record" the figures shown are the ones used, whatever pay
// period is then chosen: a figure per week counts per month on a monthly
// calculation, and the reverse (the yearly amount behind a fetched figure
// stands only for periods of the kind it was shown for).
TEST_F(ImportForms, CalculatorUsesTheFiguresShown) {
    const struct {
        int empNo;  // 1 Seán, weekly; 2 Aoife, monthly (both 4,000 and 44,000)
        int period;
        const char* net;
        const char* cutOff;  // of the period, as used
        const char* credit;
    } cases[] = {
        {1, 2, "1,000.00", "846.16", "76.93"},
        {2, 0, "5,000.00", "3666.67", "333.34"},
        {2, 1, "5,000.00", "7333.34", "666.68"},
        {2, 2, "5,000.00", "3666.67", "333.34"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.empNo) + " in period " + std::to_string(c.period));
        TfrmNetToGross form(&db(), Date::fromYmd(2025, 6, 4));
        form.ShowEmployee(c.empNo);
        form.cboPayPeriod->setCurrentIndex(c.period);
        form.editNetPay->setText(QString(c.net).remove(','));
        ASSERT_TRUE(form.btnCalculateClick());
        const TrialNetPayParts& p = form.calculation().parts;
        EXPECT_EQ(p.taxCutOff, Money::parseOrThrow(c.cutOff));
        ASSERT_GT(p.tax, Money());
        // The tax parts are kept to four decimals, the credit to the cent.
        EXPECT_EQ(RoundToNearestCent(p.standardRateTax + p.higherRateTax - p.tax),
                  Money::parseOrThrow(c.credit));
        EXPECT_EQ(form.lblNetPay->text(), c.net);
        if (c.empNo == 1)
            tvtest::SaveCheckedPng(form, TV_PAYRUN_PNG_DIR, "net_to_gross_monthly.png");
    }
}

}  // namespace
