// The payslip run over a processed week of the demonstration company:
// print and preview as one recorded document, password-protected PDFs read
// back with pdftotext, qpdf and pdfinfo, the PDF files of a chosen folder
// merged, and the run's outcome, ticks, audit lines and run log.

#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "common/test_support.h"
#include "output/report/pdf_files.h"
#include "output/report/recorded_pages.h"
#include "payslip_run_fixture.h"
#include "pdf_tools.h"
#include "platform/prompts.h"
#include "platform/values/text.h"

namespace {

namespace fs = std::filesystem;
using tvtest::ProcessedWeek;
using tvtest::Ticked;

// Walks the whole audit trail from first to last row and counts the rows whose AUDDET1 equals the
// detail exactly, so an empty trail gives 0. The tests compare these counts with the number of
// payslips produced or mailed.
int AuditRows(tvtest::DemoPayRun& demo, const std::string& detail) {
    auto log = demo.db().cursor("TRANSLOG");
    int n = 0;
    for (bool ok = log.first(); ok; ok = log.next())
        if (log.getString("AUDDET1") == detail) ++n;
    return n;
}

// A sink factory that records the run's document (or refuses it, as a
// cancelled print dialog does).
struct Recorder {
    // Counts how often the factory was asked for a sink, which is how many documents the run
    // opened. A preview of two payslips is expected to give 1, not one document per payslip.
    int documents = 0;
    // When set, finish reports failure to the run, which the run treats as a refused print dialog.
    bool cancel = false;
    // A copy of the sink's pages, taken when the sink finishes. It stays empty if the run never
    // finishes its document.
    std::vector<tv::RecordedPage> pages;
    class Sink : public tv::RecordingSink {
    public:
        // The sink keeps a reference to its Recorder, so the Recorder must outlive every sink the
        // run holds.
        explicit Sink(Recorder& r) : r_(r) {}
        bool finish() override {
            // The base finish runs first so that the recorded pages are complete before they are
            // copied out.
            RecordingSink::finish();
            r_.pages = pages();
            return !r_.cancel;
        }

    private:
        Recorder& r_;
    };
    // The bool argument is ignored. The lambda captures this, so a context holding the factory
    // must not be used after its Recorder is gone.
    std::function<std::unique_ptr<tv::PageSink>(bool)> factory() {
        return [this](bool) {
            ++documents;
            return std::make_unique<Sink>(*this);
        };
    }
};

// Mode and output 'V' is a preview. Both selected rows go into one recorded document, with pages
// in selection order. On the first page, 780.00 − 79.07 − 14.67 − 31.98 gives the 654.28 the
// fixture names as net.
TEST(PayslipRun, PreviewIsOneDocumentWithAPagePerPayslipAndClearsTicks) {
    ProcessedWeek week;
    tv::ClientDataSet list;
    ProcessedWeek::Select(list, {{1, "01"}, {4, "01"}});
    Recorder rec;
    auto ctx = week.context();
    ctx.printSink = rec.factory();
    const tv::PayslipOutcome out = tv::RunPayslips(ctx, ProcessedWeek::Request(list, 'V', 'V'));
    EXPECT_TRUE(out.ok()) << out.summary();
    EXPECT_EQ(out.produced, 2);
    EXPECT_EQ(rec.documents, 1);
    ASSERT_EQ(rec.pages.size(), 2u);
    const tv::RecordedPage& p1 = rec.pages[0];
    EXPECT_TRUE(p1.hasText("Tallyvane Demo Bakery Ltd"));
    EXPECT_TRUE(p1.hasText("Employer Registered No: 8123456CH"));
    EXPECT_TRUE(p1.hasText(QString::fromUtf8("Name: Seán Ó Súilleabháin")));
    EXPECT_TRUE(p1.hasText("Week No: 1"));
    EXPECT_TRUE(p1.hasText("Date: 03/01/2025"));
    for (const char* figure : {"780.00", "79.07", "14.67", "31.98", "86.97", "654.28"})
        EXPECT_TRUE(p1.hasText(figure)) << figure;
    EXPECT_TRUE(rec.pages[1].hasText("574.18"));
    // A payslip that was produced loses its tick in the selection list.
    EXPECT_FALSE(Ticked(list, 0));
    EXPECT_FALSE(Ticked(list, 1));
    // The run log's name and its Session Start stamp come from the context's fixed clock, read at
    // 14:32:00. The log lies in the Output folder beside the company folder.
    const std::string log = tvtest::ReadBytes(week.outputFolder() / "SMTPLog_03_01_2025.txt");
    EXPECT_NE(log.find("Session Start 03/01/2025 14:32:00 ====="), std::string::npos) << log;
    EXPECT_NE(log.find("Session End"), std::string::npos);
}

// The demonstration company's SMTP port is blank: a run, of whatever
// mode, stores the standard port 25 as it starts and logs it; a port that
// is set is left as it is.
TEST(PayslipRun, ABlankSmtpPortIsStoredAs25AsTheRunStarts) {
    // The same run is made once with a blank port and once with a set port. SCOPED_TRACE labels
    // any failure with the stored value.
    for (const char* stored : {"", "587"}) {
        SCOPED_TRACE(stored);
        ProcessedWeek week;
        tvtest::InAction([&] {
            auto a = week.demo.db().cursor("ACCOUNT");
            a.first();
            a.edit();
            a.setString("SMTP_PORT", stored);
            a.post();
        });
        tv::ClientDataSet list;
        ProcessedWeek::Select(list, {{1, "01"}});
        Recorder rec;
        auto ctx = week.context();
        ctx.printSink = rec.factory();
        const tv::PayslipOutcome out = tv::RunPayslips(ctx, ProcessedWeek::Request(list, 'V', 'V'));
        EXPECT_TRUE(out.ok()) << out.summary();
        // An empty stored string has no first character, so the expectation falls back to "25".
        // Otherwise the stored value must survive unchanged.
        const std::string expected = *stored ? stored : "25";
        auto a = week.demo.db().cursor("ACCOUNT");
        ASSERT_TRUE(a.first());
        // The field is trimmed before comparing, so padding in the stored value does not fail the
        // check.
        EXPECT_EQ(tv::TrimBlanks(a.getString("SMTP_PORT")), expected);
        // The run's in-memory log must hold a line that is exactly "Port: " followed by the
        // expected port.
        EXPECT_NE(std::find(out.log.begin(), out.log.end(), "Port: " + expected), out.log.end());
    }
}

// Print mode with a sink whose finish fails. Nothing counts as produced, both ticks stay so the
// clerk can retry, and the run log ends with the cancellation.
TEST(PayslipRun, ACancelledPrintKeepsTheTicksAndSaysSo) {
    ProcessedWeek week;
    tv::ClientDataSet list;
    ProcessedWeek::Select(list, {{1, "01"}, {4, "01"}});
    Recorder rec;
    rec.cancel = true;
    auto ctx = week.context();
    ctx.printSink = rec.factory();
    const tv::PayslipOutcome out = tv::RunPayslips(ctx, ProcessedWeek::Request(list, 'P', 'P'));
    EXPECT_FALSE(out.ok());
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(out.produced, 0);
    EXPECT_NE(out.summary().find("cancelled"), std::string::npos);
    EXPECT_TRUE(Ticked(list, 0));
    EXPECT_TRUE(Ticked(list, 1));
    EXPECT_NE(out.log.back().find("Session Cancelled"), std::string::npos);
}

TEST(PayslipRun, AMissingPaymentIsSkippedLoggedAndKeepsItsTick) {
    ProcessedWeek week;
    tv::ClientDataSet list;
    // Three rows: employee 1's payment "01" exists. Only index "01" was processed, so "02" has no
    // payment, and employee 99 is not in the employee file.
    ProcessedWeek::Select(list, {{1, "01"}, {1, "02"}, {99, "01"}});
    Recorder rec;
    auto ctx = week.context();
    ctx.printSink = rec.factory();
    const tv::PayslipOutcome out = tv::RunPayslips(ctx, ProcessedWeek::Request(list, 'V', 'V'));
    // The two skipped rows make the outcome not ok, even though one payslip was produced.
    EXPECT_EQ(out.produced, 1);
    EXPECT_EQ(out.skipped, 2);
    EXPECT_FALSE(out.ok());
    // Only the produced row is unticked. Both skipped rows keep their ticks.
    EXPECT_FALSE(Ticked(list, 0));
    EXPECT_TRUE(Ticked(list, 1));
    EXPECT_TRUE(Ticked(list, 2));
    const std::vector<std::string>& log = out.log;
    // The key line is matched exactly, spacing included, as the run writes it for the missing
    // payment.
    EXPECT_NE(std::find(log.begin(), log.end(), "Key:  1    102"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Error: Employee No. 1 not found in Payments File"),
              log.end());
    EXPECT_NE(
        std::find(log.begin(), log.end(), "Error: Employee No. 99 not found in Employee File"),
        log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), " Week No. 1"), log.end());
}

TEST(PayslipRun, ASecondRunWhileOneIsActiveIsRefused) {
    ProcessedWeek week;
    tv::ClientDataSet list, other;
    ProcessedWeek::Select(list, {{1, "01"}});
    ProcessedWeek::Select(other, {{4, "01"}});
    auto ctx = week.context();
    tv::PayslipOutcome inner;
    // The sink factory starts a second run while the first is still active. The inner run must be
    // refused and leave its list untouched, and the outer run still succeeds with a plain
    // recording sink.
    ctx.printSink = [&](bool) {
        inner = tv::RunPayslips(week.context(), ProcessedWeek::Request(other, 'C', 'P'));
        return std::make_unique<tv::RecordingSink>();
    };
    EXPECT_TRUE(tv::RunPayslips(ctx, ProcessedWeek::Request(list, 'V', 'V')).ok());
    EXPECT_TRUE(inner.refused);
    EXPECT_TRUE(Ticked(other, 0));
    // Once the outer run returns, the session no longer reports an active run, so later runs can
    // start.
    EXPECT_FALSE(tvtest::Session().PayslipRunActive());
}

// Mode 'C' with output 'P' writes one PDF per payslip into the Output folder and needs no print
// sink. Each file is named from the employee number and the pay date.
TEST(PayslipRun, PdfOnlyModeWritesPasswordProtectedPdfsWithTheProcessedFigures) {
    ProcessedWeek week;
    tv::ClientDataSet list;
    ProcessedWeek::Select(list, {{1, "01"}, {4, "01"}});
    const tv::PayslipOutcome out =
        tv::RunPayslips(week.context(), ProcessedWeek::Request(list, 'C', 'P'));
    ASSERT_TRUE(out.ok()) << out.summary() << (out.problems.empty() ? "" : out.problems[0]);
    ASSERT_EQ(out.files.size(), 2u);
    const fs::path sean = week.outputFolder() / "Payslip_EmpNo 1 03 Jan 25_1.pdf";
    EXPECT_EQ(out.files[0], sean);
    ASSERT_TRUE(fs::exists(sean));

    // pdfinfo must fail without the password, which shows that employee 1's file is protected.
    EXPECT_NE(tvtest::PdfInfo(sean).exitCode, 0) << "opens without the password";
    const tvtest::ToolResult text = tvtest::PdfText(sean, tvtest::kSeanPassword);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    for (const char* expected : {"Seán Ó Súilleabháin", "Employer Registered No: 8123456CH",
                                 "780.00", "79.07", "14.67", "31.98", "86.97", "654.28"})
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;

    const tvtest::ToolResult enc = tvtest::ShowEncryption(sean, tvtest::kSeanPassword);
    // qpdf must report security handler revision 6. The permission lines fix exactly which uses
    // are allowed and which are not.
    EXPECT_NE(enc.out.find("R = 6"), std::string::npos) << enc.out;
    for (const char* perm :
         {"extract for accessibility: allowed", "extract for any purpose: allowed",
          "print low resolution: allowed", "print high resolution: allowed",
          "modify document assembly: allowed", "modify forms: not allowed",
          "modify annotations: allowed", "modify other: not allowed"})
        EXPECT_NE(enc.out.find(perm), std::string::npos) << perm << "\n" << enc.out;

    // Employee 4 has no payslip password: the PDF opens without one.
    const fs::path other = week.outputFolder() / "Payslip_EmpNo 4 03 Jan 25_1.pdf";
    EXPECT_EQ(tvtest::PdfInfo(other).exitCode, 0);
    EXPECT_NE(tvtest::PdfText(other).out.find("574.18"), std::string::npos);

    // PDF-only mode audits each created file and sends no mail.
    EXPECT_EQ(AuditRows(week.demo, "Created payslip PDF"), 2);
    EXPECT_EQ(AuditRows(week.demo, "Emailed payslip"), 0);
    EXPECT_FALSE(Ticked(list, 0));
}

// A run long enough to be shared out among threads: every file holds its
// own employee's payslip and opens with that employee's password only,
// and every file has its audit row.
TEST(PayslipRun, ALongPdfOnlyRunGivesEachEmployeeTheirOwnProtectedFile) {
    // A fresh demonstration run, not ProcessedWeek, so only the sixty added employees are
    // processed. Each gets its own password, "pin" followed by the employee number.
    tvtest::DemoPayRun demo;
    constexpr int kCount = 60;
    tvtest::InAction([&] {
        auto emp = demo.db().cursor("EMPLOYEE");
        for (int n = 0; n < kCount; ++n) {
            emp.append();
            emp.setInt("EMPNO", 500 + n);
            emp.setString("FNAME", "Worker");
            emp.setString("LNAME", "Number " + std::to_string(500 + n));
            emp.setString("RSINO", "1234567T");
            emp.setString("PAYPERIOD", "W");
            emp.setString("TAXBASIS", "C");
            emp.setMoney("ATAXCREDIT", tv::Money::fromEuros(4000));
            emp.setMoney("ACUTOFF1", tv::Money::fromEuros(44000));
            emp.setString("EPIN_PS", tv::StoredPayslipPassword("pin" + std::to_string(500 + n)));
            emp.post();
        }
    });
    std::vector<std::pair<int, std::string>> rows;
    for (int n = 0; n < kCount; ++n) {
        // Gross pay is 400 plus n, so each file has a figure of its own. For example, n = 19 is
        // employee 519, whose payslip shows 419.00.
        demo.addSheet(1, 500 + n, "01", {{"Basic Pay", "1", std::to_string(400 + n)}});
        rows.emplace_back(500 + n, "01");
    }
    ASSERT_EQ(tv::ProcessPayPeriod(demo.db(), tvtest::kPayslipWeek1).processedCount(), kCount);
    tv::ClientDataSet list;
    ProcessedWeek::Select(list, rows);
    // The context is built by hand with no print sink and no clock.
    tv::PayslipRunContext ctx;
    ctx.session = &tvtest::Session();
    ctx.db = &demo.db();
    ctx.companyFolder = demo.folder();
    const tv::PayslipOutcome out = tv::RunPayslips(ctx, ProcessedWeek::Request(list, 'C', 'P'));
    ASSERT_TRUE(out.ok()) << out.summary() << (out.problems.empty() ? "" : out.problems[0]);
    ASSERT_EQ(out.files.size(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(AuditRows(demo, "Created payslip PDF"), kCount);
    // Samples either side of 20 and 40, plus both ends of the run.
    for (int n : {0, 19, 20, 39, 40, kCount - 1}) {
        SCOPED_TRACE(n);
        const std::string empNo = std::to_string(500 + n);
        const fs::path file = demo.folder().parent_path() / "Output" /
                              ("Payslip_EmpNo " + empNo + " 03 Jan 25_1.pdf");
        // Files come back in selection order whatever the order of their making.
        EXPECT_EQ(out.files[static_cast<std::size_t>(n)], file);
        EXPECT_NE(tvtest::PdfInfo(file).exitCode, 0) << "opens without the password";
        // The neighbouring employee's password must not open the file; for example, employee 519's
        // file with "pin520".
        EXPECT_NE(tvtest::PdfText(file, "pin" + std::to_string(501 + n)).exitCode, 0);
        const tvtest::ToolResult text = tvtest::PdfText(file, "pin" + empNo);
        ASSERT_EQ(text.exitCode, 0) << text.err;
        EXPECT_NE(text.out.find("Number " + empNo), std::string::npos) << text.out;
        EXPECT_NE(text.out.find(std::to_string(400 + n) + ".00"), std::string::npos) << text.out;
        // Each protected file opens with its own password and holds exactly one page.
        EXPECT_EQ(tv::PdfPageCount(tvtest::ReadBytes(file), "pin" + empNo), 1);
        EXPECT_FALSE(Ticked(list, n));
    }
}

TEST(PayslipRun, IrishPayslipsCarryTheIrishCaptions) {
    ProcessedWeek week;
    tv::ClientDataSet list;
    ProcessedWeek::Select(list, {{4, "01"}});
    auto ctx = week.context();
    // The irish flag switches the payslip captions. The check below also requires the English
    // caption to be absent.
    ctx.irish = true;
    ASSERT_TRUE(tv::RunPayslips(ctx, ProcessedWeek::Request(list, 'C', 'P')).ok());
    const std::string text =
        tvtest::PdfText(week.outputFolder() / "Payslip_EmpNo 4 03 Jan 25_1.pdf").out;
    for (const char* expected : {"Uimh. Chlár. an Fhostóra: 8123456CH", "Seachtain Uimh: 1",
                                 "Dáta: 03/01/2025", "Achoimre Phá", "Pá tirim", "574.18"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(text.find("Employer Registered No"), std::string::npos);
}

TEST(PayslipRun, EmailModeAuditsTheSendOnlyAfterItAndStopsAtAFailure) {
    ProcessedWeek week;
    tv::ClientDataSet list;
    ProcessedWeek::Select(list, {{1, "01"}, {4, "01"}});
    auto ctx = week.context();
    std::vector<std::string> subjects;
    // The sender succeeds only for employee 1. Each call also checks that the PDF exists while the
    // mail is being sent.
    ctx.sendPayslip = [&](const tv::PayslipMail& mail) {
        subjects.push_back(mail.subject);
        EXPECT_TRUE(fs::exists(mail.pdf));
        return mail.empNo == 1;  // the second send fails
    };
    const tv::PayslipOutcome out = tv::RunPayslips(ctx, ProcessedWeek::Request(list, 'E', 'E'));
    // A failed send stops the run as cancelled. Only the successful send is audited and unticked,
    // and the failed row keeps its tick.
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(out.produced, 1);
    EXPECT_EQ(out.failed, 1);
    ASSERT_EQ(subjects.size(), 2u);
    EXPECT_EQ(subjects[0], "Payslip for S Ó Súilleabháin (1 ) 03 Jan 25_1");
    EXPECT_EQ(AuditRows(week.demo, "Emailed payslip"), 1);
    EXPECT_FALSE(Ticked(list, 0));
    EXPECT_TRUE(Ticked(list, 1));
    // Mailed PDFs go unless the company keeps them.
    EXPECT_FALSE(fs::exists(week.outputFolder() / "Payslip_EmpNo 1 03 Jan 25_1.pdf"));
    // Without a sender the e-mail mode does not start.
    EXPECT_TRUE(tv::RunPayslips(week.context(), ProcessedWeek::Request(list, 'E', 'E')).refused);
}

// Mode "A" with the options of the company's options file.
struct FolderRun {
    ProcessedWeek week;
    tv::ClientDataSet list;
    fs::path folder;
    tv::Prompter* prompter = nullptr;
    // Each call saves the folder options to the company's options file and rebuilds the selection,
    // so a repeated call starts with both rows ticked again.
    tv::PayslipOutcome run(bool merge, bool individual, std::string mergedName = "Week1.pdf") {
        folder = week.demo.folder().parent_path() / "Chosen";
        tv::SavePayslipPdfOptions(week.demo.folder(),
                                  {folder.string(), mergedName, merge, individual});
        ProcessedWeek::Select(list, {{1, "01"}, {4, "01"}});
        tv::PayslipRunContext context = week.context();
        context.prompter = prompter;
        // The context's prompter is null unless a test sets one.
        return tv::RunPayslips(context, ProcessedWeek::Request(list, 'A', 'P'));
    }
    fs::path single(int emp) const {
        // Only employee 1's single-file name is known here. Any other number gives the folder path
        // itself.
        return folder / (emp == 1 ? "Payslip_1_SÓ Súilleabháin_03 Jan 25_1.pdf" : "");
    }
};

// Merging without keeping single files leaves only the merged file in the folder. Its two pages
// are in selection order, and qpdf reports revision 6 for it.
TEST(PayslipPdfFiles, MergedAloneTheSingleFilesGoAfterAVerifiedMerge) {
    FolderRun f;
    const tv::PayslipOutcome out = f.run(true, false);
    ASSERT_TRUE(out.ok()) << out.summary();
    EXPECT_EQ(out.mergedFile, f.folder / "Week1.pdf");
    // The message breaks its line with a carriage return and line feed before the merged file's
    // path.
    EXPECT_EQ(out.message, "2 payslips output to \r\n" + (f.folder / "Week1.pdf").string());
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(f.folder))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Week1.pdf"});
    const std::string merged = tvtest::ReadBytes(f.folder / "Week1.pdf");
    EXPECT_EQ(tv::PdfPageCount(merged), 2);
    const std::string text = tvtest::PdfText(f.folder / "Week1.pdf").out;
    const auto first = text.find("654.28"), second = text.find("574.18");
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(first, second) << "pages in selection order";
    const tvtest::ToolResult enc = tvtest::ShowEncryption(f.folder / "Week1.pdf");
    EXPECT_NE(enc.out.find("R = 6"), std::string::npos) << enc.out;
}

TEST(PayslipPdfFiles, KeepingSingleFilesAndNotMerging) {
    FolderRun f;
    tv::PayslipOutcome out = f.run(true, true);
    ASSERT_TRUE(out.ok());
    EXPECT_TRUE(fs::exists(f.single(1)));
    // With both options set, the message joins the count of single files and the merged-file line,
    // separated by a blank line.
    EXPECT_EQ(out.message, "2 PDFs created in " + f.folder.string() + "\r\n\r\n" +
                               "2 payslips output to \r\n" + (f.folder / "Week1.pdf").string());
    // No password in the chosen folder's files.
    EXPECT_EQ(tvtest::PdfInfo(f.single(1)).exitCode, 0);

    // With neither merging nor keeping asked for, the single files still stay. The message then
    // ends in the blank line, and there is no merged file.
    FolderRun g;
    out = g.run(false, false);
    EXPECT_TRUE(fs::exists(g.single(1)));
    EXPECT_EQ(out.message, "2 PDFs created in " + g.folder.string() + "\r\n\r\n");
    EXPECT_TRUE(out.mergedFile.empty());
}

// A run killed part-way leaves hidden temporary files that hold whole
// payslips (without a password in this mode): the next run into the folder
// removes them, and only them.
TEST(PayslipPdfFiles, ARunRemovesTheTemporaryFilesOfAKilledRun) {
    // The folder is made before the run so that stale entries can be planted in it.
    FolderRun f;
    f.folder = f.week.demo.folder().parent_path() / "Chosen";
    fs::create_directories(f.folder);
    // Each planted file holds a PDF header, so its contents alone cannot tell it apart from a real
    // payslip.
    const auto plant = [&](const char* name) { std::ofstream(f.folder / name) << "%PDF-1.7"; };
    for (const char* stale : {".Week1.pdf.Ab12Cd", ".Payslip_1_S O Sullivan.pdf.x9Y8z7"})
        plant(stale);
    // Each kept name differs from the removed ones in one way: a three-letter suffix, a .txt base,
    // a hyphen in the suffix, or no leading dot.
    const std::vector<std::string> kept = {".Week1.pdf.Ab1", ".notes.txt.Ab12Cd",
                                           ".Week1.pdf.Ab-2Cd", "Week1.pdf.Ab12Cd"};
    for (const std::string& name : kept) plant(name.c_str());
    fs::create_directories(f.folder / ".Old.pdf.Ab12Cd");  // a folder, not a temporary file

    // After the run, only the two planted temporaries are gone and Week1.pdf is added. Every kept
    // file and the folder remain.
    const tv::PayslipOutcome out = f.run(true, false);
    ASSERT_TRUE(out.ok()) << out.summary();
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(f.folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> want = kept;
    want.push_back(".Old.pdf.Ab12Cd");
    want.push_back("Week1.pdf");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(names, want);
}

TEST(PayslipPdfFiles, AnExistingMergedFileIsReplacedOnlyWhenTheUserSaysSo) {
    FolderRun f;
    tv::ScriptedPrompter prompter;
    f.prompter = &prompter;
    // The first run finds no merged file, so it shows no prompt.
    ASSERT_TRUE(f.run(true, false).ok());
    std::ofstream(f.folder / "Week1.pdf", std::ios::trunc) << "the clerk's own file";
    // The answer is queued before the run that asks.
    prompter.answer(tv::PromptButton::No);
    const tv::PayslipOutcome out = f.run(true, false);
    // Only the second run's question was shown. Declining cancels that run, keeps the clerk's file
    // byte for byte, and leaves the single files in place.
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_NE(prompter.shown()[0].text.find("already exists"), std::string::npos);
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(tvtest::ReadBytes(f.folder / "Week1.pdf"), "the clerk's own file");
    EXPECT_TRUE(fs::exists(f.single(1))) << "single files stay when there is no merge";

    // Agreeing replaces the file with the fresh two-page merge.
    prompter.answer(tv::PromptButton::Yes);
    EXPECT_TRUE(f.run(true, false).ok());
    EXPECT_EQ(tv::PdfPageCount(tvtest::ReadBytes(f.folder / "Week1.pdf")), 2);
}

TEST(PayslipPdfFiles, ABlankMergedNameIsStampedAndNotStored) {
    FolderRun f;
    const tv::PayslipOutcome out = f.run(true, false, "");
    ASSERT_TRUE(out.ok());
    // A blank merged name is replaced by one stamped from the clock's date and its 14:32 time as
    // 1432. The options file keeps the blank name.
    EXPECT_EQ(out.mergedFile.filename(), "Payslips_03_Jan_1432.pdf");
    EXPECT_EQ(tv::ReadPayslipPdfOptions(f.week.demo.folder()).mergedName, "");
}

TEST(PayslipPdfFiles, NothingToMergeIsSaid) {
    FolderRun f;
    f.folder = f.week.demo.folder().parent_path() / "Chosen";
    tv::SavePayslipPdfOptions(f.week.demo.folder(), {f.folder.string(), "W.pdf", true, false});
    // Only a missing employee is selected, so the run produces nothing. It says there was nothing
    // to merge, and no merged file is created.
    ProcessedWeek::Select(f.list, {{99, "01"}});
    const tv::PayslipOutcome out =
        tv::RunPayslips(f.week.context(), ProcessedWeek::Request(f.list, 'A', 'P'));
    EXPECT_EQ(out.produced, 0);
    EXPECT_EQ(out.skipped, 1);
    EXPECT_EQ(out.message, "No payslips were produced, so there was nothing to merge.");
    EXPECT_FALSE(fs::exists(f.folder / "W.pdf"));
}

}  // namespace
