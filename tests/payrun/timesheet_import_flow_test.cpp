// The import on the demonstration company's tables: the template and the
// stored set-up, the status list, the imported sheets with every refused
// row reported, and the pay already processed in the period.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/test_support.h"
#include "payrun/imported_timesheets.h"
#include "payrun/period_processing.h"
#include "payrun/timesheet_import_setup.h"
#include "period_processing_fixture.h"
#include "platform/prompts.h"
#include "platform/values/codepage.h"

using namespace tv;
using tvtest::DemoPayRun;

namespace {

const PayRunSpec kWeekTen{0, 10, 3, Date::fromYmd(2025, 3, 7)};
const std::vector<int> kWeekly = {1, 4};  // the demonstration company's weekly employees

using tvtest::ReadBytes;

int AuditRows(DemoPayRun& demo) {
    return demo.count("TRANSLOG");
}

}  // namespace

TEST(TimeSheetImportFlow, TemplateSetsUpTheImport) {
    DemoPayRun demo;
    tvtest::TempDir out;
    const auto path = out.path() / "template.csv";
    ScriptedPrompter prompter;
    prompter.answerPath(path).answer(PromptButton::Ok).answer(PromptButton::Ok);
    TimeSheetImportSetupController setup(demo.db(), prompter, demo.folder().parent_path(),
                                         [] { return 2; });
    EXPECT_FALSE(setup.load());  // the template was made: the dialog does not open
    EXPECT_EQ(prompter.shownTexts(),
              (std::vector<std::string>{
                  "Save Time Sheet Template", "Time Sheet Import Settings Saved",
                  "Use " + path.string() + " to record hours worked and import to Time Sheets"}));
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(bytes.find("1,\"1001\",\"Seán Ó Súilleabháin\",\"Seán\",\"Ó Súilleabháin\",0,0\r\n"),
              std::string::npos);

    const StoredImportSetup stored = ReadStoredImportSetup(demo.db());
    EXPECT_EQ(stored.headingLine, 3);
    EXPECT_EQ(stored.keyHeading, "Number");
    EXPECT_EQ(stored.nameHeading, "FullName");
    EXPECT_FALSE(stored.byExternalId);
    ASSERT_EQ(stored.rates.size(), 2u);
    EXPECT_EQ(stored.rates[0].map1, "Basic Pay");
    EXPECT_EQ(stored.rates[1].map1, "Overtime");

    // Filled in by a spreadsheet that saves plain CSV (Windows-1252), read
    // and turned into a time sheet.
    std::string filled = bytes.substr(3);
    const std::string seanLine = "\"Ó Súilleabháin\",0,0";
    filled.replace(filled.find(seanLine), seanLine.size(), "\"Ó Súilleabháin\",39,\"2.5\"");
    const ImportSetup importSetup = ReadImportSetup(demo.db());
    const std::vector<ImportStatusRow> status = BuildImportStatus(demo.db(), kWeekTen, kWeekly);
    const TimeSheetFile file = ReadTimeSheetFile(Utf8ToCp1252(filled), importSetup,
                                                 ReadImportEmployees(demo.db()), status);
    EXPECT_EQ(file.importCount, 1);
    EXPECT_EQ(file.rows[0].note, "");
    const std::vector<ImportedTimeSheetRow> rows = ImportedRowsOf(file);
    ScriptedPrompter told;
    told.answer(PromptButton::Ok);
    const int auditBefore = AuditRows(demo);
    const ImportedSheetsResult r = AddImportedTimeSheets(demo.db(), kWeekTen, kWeekly, rows, told);
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(told.shownTexts(), std::vector<std::string>{"Time Sheets added: 1"});
    EXPECT_EQ(AuditRows(demo), auditBefore + 1);  // one action, one audit row
    const std::vector<PayLine> lines = ReadSheetLines(demo.db(), 1, 10, "01");
    ASSERT_EQ(lines.size(), 2u);
    // The demonstration rates pay the employee's basic pay (780) times the
    // units times the rate ("M"); an imported "M" line's hours are its units.
    EXPECT_EQ(lines[0].itemType, "M");
    EXPECT_EQ(lines[0].units, Money::fromEuros(39));
    EXPECT_EQ(lines[0].hours, Money::fromEuros(39));
    EXPECT_EQ(lines[0].total, Money::fromEuros(30420));
    EXPECT_EQ(lines[1].total, Money::fromEuros(2925));  // 780 x 2.5 x 1.5
    const std::vector<StoredSheet> sheets = ReadPeriodSheets(demo.db(), 1, 10);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].totals.grossPay, Money::fromEuros(33345));
    EXPECT_GT(sheets[0].cNetPay, Money());

    // The employee now has lines: the status says so.
    const std::vector<ImportStatusRow> after = BuildImportStatus(demo.db(), kWeekTen, kWeekly);
    EXPECT_FALSE(after[0].tsOk);
    EXPECT_EQ(after[0].reason, '2');
    EXPECT_TRUE(after[1].tsOk);
}

// Cancelling the template's save dialog keeps only a complete set-up.
TEST(TimeSheetImportFlow, CancelledTemplateSavesNothingIncomplete) {
    DemoPayRun demo;
    ScriptedPrompter prompter;
    prompter.cancelChooser().answer(PromptButton::Ok);
    TimeSheetImportSetupController setup(demo.db(), prompter, demo.folder().parent_path(),
                                         [] { return 2; });
    const int auditBefore = AuditRows(demo);
    EXPECT_TRUE(setup.load());  // no template: the dialog opens
    EXPECT_EQ(prompter.shownTexts(),
              (std::vector<std::string>{"Save Time Sheet Template",
                                        "Column Heading Line must be specified"}));
    EXPECT_EQ(ReadStoredImportSetup(demo.db()).headingLine, 0);
    EXPECT_EQ(AuditRows(demo), auditBefore);
}

TEST(TimeSheetImportFlow, SaveRefusesAnIncompleteSetup) {
    DemoPayRun demo;
    ScriptedPrompter prompter;
    prompter.answer(PromptButton::Ok).answer(PromptButton::Ok).answer(PromptButton::Ok);
    TimeSheetImportSetupController setup(demo.db(), prompter, demo.folder().parent_path(),
                                         [] { return 1; });
    ASSERT_TRUE(setup.load());
    setup.setup().headingLine = 2;
    EXPECT_FALSE(setup.save());
    setup.setup().nameHeading = "Name";
    setup.setup().keyHeading = "Ref";
    setup.setup().rates[0].map1 = "Hours";
    EXPECT_TRUE(setup.save());
    const std::vector<std::string> shown = prompter.shownTexts();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1], "Time Sheet File column for Employee Name must be specified");
    EXPECT_EQ(shown[2], "Time Sheet Import Settings Saved");
    const ImportSetup s = ReadImportSetup(demo.db());
    EXPECT_EQ(s.headingLine, 2);
    ASSERT_EQ(s.mappings.size(), 1u);
    EXPECT_EQ(s.mappings[0].heading, "Hours");
    EXPECT_EQ(s.mappings[0].rateDesc, "Basic Pay");

    // A sample file's headings; a mapping the file lacks is cleared.
    setup.setup().rates[1].map1 = "Gone";
    setup.loadSample("Week 12\r\nRef,Name,Hours,,OT\r\n1,Seán,39,,2\r\n");
    EXPECT_EQ(setup.allImportFields(),
              (std::vector<std::string>{"Ref", "Name", "Hours", "Blank3", "OT"}));
    EXPECT_EQ(setup.setup().rates[0].map1, "Hours");
    EXPECT_EQ(setup.setup().rates[1].map1, "");
    EXPECT_EQ(setup.payRateRow(), (std::vector<std::string>{"", "", "Basic Pay", "", ""}));
    EXPECT_EQ(setup.sheetFields(), (std::vector<std::string>{"Hours", "OT"}));
    ASSERT_EQ(setup.sampleLines().size(), 3u);
}

// A sample file's headings are stored exactly as the file writes them, as
// the import finds them again only so: one with letters the tables lack,
// even with a Latin form, is refused naming its box and nothing is saved.
TEST(TimeSheetImportFlow, HeadingsTheTablesCannotHoldAreRefusedByName) {
    struct Case {
        const char* heading;
        const char* named;
    };
    for (const Case& c : {Case{"Łukasz Wiśniewski", "Time Sheet File Employee Name \"Łukasz"},
                          Case{"工时", "Time Sheet Column 1 of Basic Pay \"工时\""}}) {
        DemoPayRun demo;
        ScriptedPrompter prompter;
        prompter.answer(PromptButton::Ok).answer(PromptButton::Ok);
        TimeSheetImportSetupController setup(demo.db(), prompter, demo.folder().parent_path(),
                                             [] { return 1; });
        ASSERT_TRUE(setup.load());
        const int audits = AuditRows(demo);
        setup.setup().headingLine = 1;
        setup.setup().keyHeading = "Ref";
        setup.setup().nameHeading = std::string(c.heading).starts_with("Ł") ? c.heading : "Name";
        setup.setup().rates[0].map1 = std::string(c.heading).starts_with("Ł") ? "Hours" : c.heading;
        EXPECT_FALSE(setup.save()) << c.heading;
        ASSERT_FALSE(prompter.shown().empty());
        EXPECT_EQ(prompter.shown().back().caption, "Letters That Cannot Be Stored");
        EXPECT_NE(prompter.shown().back().text.find(c.named), std::string::npos)
            << prompter.shown().back().text;
        EXPECT_EQ(prompter.pending(), 0u);
        EXPECT_EQ(AuditRows(demo), audits) << "nothing saved";
        EXPECT_TRUE(ReadImportSetup(demo.db()).mappings.empty()) << c.heading;
    }
}

// Rows that make no line are each reported with their reason.
TEST(TimeSheetImportFlow, RefusedRowsAreReported) {
    DemoPayRun demo;
    demo.addSheet(10, 4, "01", {{"Basic Pay", "10", "10"}});
    demo.addExpenseRate("Mileage", "0300", "0300");
    const std::vector<ImportedTimeSheetRow> rows = {
        {99, "Basic Pay", Money::fromEuros(5)},  // not in the run
        {4, "Basic Pay", Money::fromEuros(5)},   // main sheet has lines
        {1, "No Such Rate", Money::fromEuros(5)}, {1, "Basic Pay", Money::fromEuros(39)},
        {1, "Mileage", Money::fromEuros(20)},     {1, "Mileage", Money::fromEuros(30)},
    };
    ScriptedPrompter told;
    told.answer(PromptButton::Ok);
    const ImportedSheetsResult r = AddImportedTimeSheets(demo.db(), kWeekTen, kWeekly, rows, told);
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.refusals,
              (std::vector<std::string>{
                  "Emp. No. 99: not in this pay run",
                  "Emp. No. 4: the main time sheet already has pay lines",
                  "Emp. No. 1: no pay rate \"No Such Rate\"",
                  "Emp. No. 1: Expense/benefit <Mileage> cannot be used more than once per "
                  "payslip"}));
    ASSERT_EQ(told.shownTexts().size(), 1u);
    EXPECT_EQ(told.shownTexts()[0].substr(0, 35), "Time Sheets added: 1\r\n\r\nNot importe");
    EXPECT_EQ(ReadSheetLines(demo.db(), 1, 10, "01").size(), 2u);
    EXPECT_EQ(ReadSheetLines(demo.db(), 4, 10, "01").size(), 1u);
}

// An imported sheet with more hours than its week holds is refused,
// named in the closing message; the other employee's sheet, at the most
// hours a week has, comes in.
TEST(TimeSheetImportFlow, HoursBeyondTheWeekAreRefused) {
    DemoPayRun demo;
    const std::vector<ImportedTimeSheetRow> rows = {
        {1, "Basic Pay", Money::fromEuros(400)},
        {4, "Basic Pay", Money::fromEuros(160)},
        {4, "Overtime", Money::fromEuros(8)},
    };
    ScriptedPrompter told;
    told.answer(PromptButton::Ok);
    const ImportedSheetsResult r = AddImportedTimeSheets(demo.db(), kWeekTen, kWeekly, rows, told);
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.refusals, (std::vector<std::string>{
                              "Emp. No. 1: The imported time sheet has 400.00 hours, more than "
                              "the 168 hours of a week."}));
    EXPECT_NE(told.shownTexts().at(0).find(r.refusals[0]), std::string::npos);
    EXPECT_TRUE(ReadSheetLines(demo.db(), 1, 10, "01").empty());
    EXPECT_EQ(SheetHours(ReadSheetLines(demo.db(), 4, 10, "01")), Money::fromEuros(168));
}

// Imported lines that each fit their line may sum to more than the sheet's
// totals hold: the small-benefit exemption holds 9,999.99.  Such a sheet is
// refused, named in the closing message in the clerk's words, and nothing
// of it written; the other employee's sheet, at the most it holds, comes in.
TEST(TimeSheetImportFlow, SheetFiguresTheirFieldsCannotHoldAreRefused) {
    DemoPayRun demo;
    demo.addExpenseRate("Voucher", "0300", "0300");
    const std::vector<ImportedTimeSheetRow> rows = {
        {1, "Voucher", Money::fromEuros(10000)},
        {4, "Voucher", Money::parseOrThrow("9999.99")},
    };
    ScriptedPrompter told;
    told.answer(PromptButton::Ok);
    const ImportedSheetsResult r = AddImportedTimeSheets(demo.db(), kWeekTen, kWeekly, rows, told);
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.refusals,
              (std::vector<std::string>{
                  "Emp. No. 1: Small benefit exemption would be 10,000.00 (the time sheet's pay "
                  "items), but cannot be more than 9,999.99"}));
    ASSERT_EQ(told.shownTexts().size(), 1u);
    EXPECT_NE(told.shownTexts()[0].find(r.refusals[0]), std::string::npos);
    EXPECT_TRUE(ReadPeriodSheets(demo.db(), 1, 10).empty());
    EXPECT_EQ(ReadPeriodSheets(demo.db(), 4, 10).at(0).totals.smBnExmpt,
              Money::parseOrThrow("9999.99"));
}

// A CSV file read and imported as the clerk does it: a sheet whose gross
// pay would be below zero is refused, named, with the advice how an earlier
// period is corrected; hours count as positive figures, so 200 hours of
// Basic Pay less 40 of overtime is 240 hours, more than a week has.
TEST(TimeSheetImportFlow, NegativeSheetsAndNegativeHoursAreRefused) {
    DemoPayRun demo;
    tvtest::TempDir out;
    const auto path = out.path() / "template.csv";
    ScriptedPrompter prompter;
    prompter.answerPath(path).answer(PromptButton::Ok).answer(PromptButton::Ok);
    TimeSheetImportSetupController setup(demo.db(), prompter, demo.folder().parent_path(),
                                         [] { return 2; });
    EXPECT_FALSE(setup.load());
    std::string filled = ReadBytes(path).substr(3);
    // Columns "Basic Pay" and "Overtime" end each employee's line.
    auto fill = [&](const std::string& lineStart, const std::string& values) {
        const std::size_t at = filled.find("\r\n" + lineStart);
        ASSERT_NE(at, std::string::npos) << lineStart;
        const std::size_t end = filled.find("\r\n", at + 2);
        const std::size_t zeros = filled.rfind(",0,0", end);
        filled.replace(zeros, 4, "," + values);
    };
    fill("1,", "-1,0");
    fill("4,", "200,-40");
    const std::vector<ImportStatusRow> status = BuildImportStatus(demo.db(), kWeekTen, kWeekly);
    const TimeSheetFile file = ReadTimeSheetFile(Utf8ToCp1252(filled), ReadImportSetup(demo.db()),
                                                 ReadImportEmployees(demo.db()), status);
    const std::vector<ImportedTimeSheetRow> rows = ImportedRowsOf(file);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].units, Money::fromEuros(-1));

    ScriptedPrompter told;
    told.answer(PromptButton::Ok);
    const ImportedSheetsResult r = AddImportedTimeSheets(demo.db(), kWeekTen, kWeekly, rows, told);
    EXPECT_EQ(r.added, 0);
    ASSERT_EQ(r.refusals.size(), 2u);
    EXPECT_EQ(r.refusals[0],
              "Emp. No. 1: The time sheet 01 of Seán Ó Súilleabháin (Employee No 1), Tax Week 10, "
              "has a gross pay of -780.00, below zero.");
    EXPECT_EQ(r.refusals[1],
              "Emp. No. 4: The imported time sheet has 240.00 hours, more than the 168 hours of "
              "a week.");
    ASSERT_EQ(told.shownTexts().size(), 1u);
    EXPECT_EQ(told.shownTexts()[0], "No Time Sheets added \r\n\r\nNot imported:\r\n" +
                                        r.refusals[0] + "\r\n" + r.refusals[1] + "\r\n\r\n" +
                                        std::string(kNegativeGrossAdvice));
    EXPECT_TRUE(ReadPeriodSheets(demo.db(), 1, 10).empty());
    EXPECT_TRUE(ReadPeriodSheets(demo.db(), 4, 10).empty());
    // A negative line that leaves the sheet's gross at 0 or more comes in.
    const std::vector<ImportedTimeSheetRow> adjusted = {{1, "Basic Pay", Money::fromEuros(39)},
                                                        {1, "Overtime", Money::fromEuros(-2)}};
    told.answer(PromptButton::Ok);
    EXPECT_EQ(AddImportedTimeSheets(demo.db(), kWeekTen, kWeekly, adjusted, told).added, 1);
    EXPECT_EQ(ReadPeriodSheets(demo.db(), 1, 10).at(0).totals.grossPay,
              Money::fromEuros(30420 - 2340));
}

TEST(ImportStatus, Reasons) {
    const std::vector<ImportStatusInput> in = {
        {1, true, "", false}, {2, true, "", true}, {3, false, "", false}, {4, false, "F", false}};
    const std::vector<ImportStatusRow> out = BuildImportStatus(in);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_TRUE(out[0].tsOk);
    EXPECT_EQ(out[1].reason, '2');
    EXPECT_EQ(out[2].reason, '1');
    EXPECT_EQ(out[3].reason, '3');
}

TEST(ProcessedPeriodTotals, SumsAndClasses) {
    ProcessedPayment a;
    a.grossPay = Money::fromEuros(300);
    a.netPayPer = Money::fromEuros(280);
    a.prsiClass = "A1";
    a.insWeeks = 1;
    ProcessedPayment b = a;
    b.prsiClass = "AX";
    ProcessedPayment c = a;
    c.prsiClass = "J0";
    c.insWeeks = 0;
    const std::vector<ProcessedPayment> payments = {a, b, c};
    const ProcessedPeriodTotals t = SumProcessedPayments(payments);
    EXPECT_TRUE(t.any);
    EXPECT_EQ(t.totGrossPay, Money::fromEuros(900));
    EXPECT_EQ(t.netPayDisp, Money::fromEuros(840));
    EXPECT_EQ(t.prsiClassText, "A1 AX ");
    EXPECT_FALSE(SumProcessedPayments({}).any);
}

TEST(ProcessedPeriodTotals, ReadFromThePeriodsPayments) {
    DemoPayRun demo;
    demo.addSheet(10, 1, "01", {{"Basic Pay", "500", "500"}});
    const PayRun run{0, 10, 3, kWeekTen.payDate};
    ASSERT_EQ(ProcessPayPeriod(demo.db(), run).processedCount(), 1);
    demo.addSheet(10, 1, "02", {{"Basic Pay", "100", "100"}});
    ASSERT_EQ(ProcessPayPeriod(demo.db(), run).processedCount(), 1);
    const auto totals = LoadProcessedPeriodTotals(demo.db(), 10, kWeekly);
    ASSERT_EQ(totals.count(1), 1u);
    const ProcessedPeriodTotals& t = totals.at(1);
    EXPECT_TRUE(t.any);
    EXPECT_EQ(t.totGrossPay, Money::fromEuros(600));
    EXPECT_EQ(t.gpEePrsi, Money::fromEuros(600));
    EXPECT_GT(t.netPayDisp, Money());
    EXPECT_FALSE(totals.at(4).any);
}
