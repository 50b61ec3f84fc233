// The reports as a user opens them: the employee form's Reports menu and
// the time sheets' Print on a copy of the demonstration company.  Each
// preview is handed to the test by the modal runner, its first page
// rendered to PNG (and its PDF through pdftoppm) under the build folder to
// be looked at, and the listing exported as the file name chooses.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QPushButton>
#include <filesystem>

#include "common/test_support.h"
#include "output/report/report_pdf.h"
#include "payrun/period_processing_fixture.h"
#include "platform/prompts.h"
#include "rules/program_today.h"
#include "ui/employees/employee_reports.h"
#include "ui/kit/modal_runner.h"
#include "ui/payrun/time_sheet_report_window.h"
#include "ui/report/report_export.h"
#include "ui/report/report_form.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPngDir = TV_PAYRUN_PNG_DIR;

// The formats the export's chooser is set to, in order (nullopt: the
// clipboard); when none is left it keeps its preselected Excel.
std::vector<std::optional<tv::ExportFormat>> chooseNext;

// What one preview showed: its title, first page text and page count.
struct Shown {
    QString title, text;
    int pages = 0;
};

// Runs `open`, takes the preview it shows, renders it as <name>.png and
// <name>-pdf-1.png, and runs `inside` on it before it closes.
std::vector<Shown> Previews(const std::string& name, const std::function<void()>& open,
                            const std::function<void(tv::TfrmReport&)>& inside = {}) {
    std::vector<Shown> shown;
    tv::ScopedModalRunner runner([&](QDialog& d) {
        if (auto* chooser = dynamic_cast<tv::TExportFormatForm*>(&d)) {
            if (!chooseNext.empty()) {
                chooser->choose(chooseNext.front());
                chooseNext.erase(chooseNext.begin());
            }
            return int(QDialog::Accepted);
        }
        auto& form = dynamic_cast<tv::TfrmReport&>(d);
        fs::create_directories(kPngDir);
        EXPECT_TRUE(
            form.shownImage().save(QString::fromStdString((kPngDir / (name + ".png")).string())));
        const fs::path pdf = kPngDir / (name + ".pdf");
        QString problem;
        EXPECT_TRUE(tv::SaveReportPdf(form.preview().source(), pdf, form.windowTitle(), &problem))
            << problem.toStdString();
        QProcess::execute(
            "pdftoppm",
            {"-png", "-r", "60", "-f", "1", "-l", "1", QString::fromStdString(pdf.string()),
             QString::fromStdString((kPngDir / (name + "-pdf")).string())});
        shown.push_back({form.windowTitle(), form.preview().shownPage()->allText(),
                         form.preview().pageCount()});
        if (inside) inside(form);
        return int(QDialog::Accepted);
    });
    open();
    return shown;
}

class ReportPreviews : public ::testing::Test {
protected:
    tvtest::DemoPayRun demo;
    tv::ScriptedPrompter prompts;
    tv::ScopedPrompter scoped{prompts};
    tv::ScopedTodayClock clock{tv::Date::fromYmd(2025, 3, 7)};
    tvtest::TempDir out;
};

// The chooser offers every format; the file name's extension decides, and
// a name without one takes the chosen format's.
TEST_F(ReportPreviews, CurrentListingPreviewsAndExportsInEveryChosenFormat) {
    using F = tv::ExportFormat;
    chooseNext = {F::Xlsx, F::Text, F::Xlsx, F::Word, F::Dif, std::nullopt};
    prompts.answerPath(out.path() / "listing.xlsx")
        .answerPath(out.path() / "book")  // no extension: the chosen text
        .answerPath(out.path() / "listing.csv")
        .answerPath(out.path() / "listing")  // Word: rich text in a .doc
        .answerPath(out.path() / "listing.dif");
    prompts.answer(tv::PromptButton::Ok);
    const auto shown = Previews(
        "current_listing", [&] { tv::ShowEmployeeListing(demo.db(), 'C'); },
        [](tv::TfrmReport& form) {
            auto* exp = form.findChild<QPushButton*>("btnExport");
            ASSERT_NE(exp, nullptr);
            for (int i = 0; i < 6; ++i) exp->click();
        });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(chooseNext.empty());
    EXPECT_TRUE(shown[0].text.contains("Current Employee Listing"));
    EXPECT_TRUE(shown[0].text.contains("07/03/2025"));
    EXPECT_TRUE(shown[0].text.contains("780.00"));  // employee 1's rate
    EXPECT_TRUE(fs::exists(out.path() / "listing.xlsx"));
    const std::string text = tvtest::ReadBytes(out.path() / "book.txt");
    EXPECT_NE(text.find("780.00"), std::string::npos) << text;
    const std::string csv = tvtest::ReadBytes(out.path() / "listing.csv");
    EXPECT_NE(csv.find("No.,Name,Address,PPS No,Email,Dept,Rate,Gross To Date"), std::string::npos);
    EXPECT_NE(csv.find(",780.00,"), std::string::npos);
    EXPECT_EQ(tvtest::ReadBytes(out.path() / "listing.doc").rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(tvtest::ReadBytes(out.path() / "listing.dif").find("0,780.00\r\nV"),
              std::string::npos);
    ASSERT_FALSE(prompts.shownTexts().empty());
    EXPECT_EQ(prompts.shownTexts().back(), tv::kCopiedMessage);
    const QString pasted = QApplication::clipboard()->text();
    EXPECT_TRUE(pasted.startsWith("No.\tName\tAddress")) << pasted.left(80).toStdString();
    EXPECT_TRUE(pasted.contains("\t780.00\t"));
}

TEST_F(ReportPreviews, TheOtherReportsPreviewOrSayThereIsNothingToReport) {
    prompts.answer(tv::PromptButton::Ok).answer(tv::PromptButton::Ok);
    EXPECT_TRUE(Previews("ceased_listing", [&] {
                    EXPECT_FALSE(tv::ShowEmployeeListing(demo.db(), 'L'));
                }).empty());
    EXPECT_TRUE(Previews("missing_pps", [&] {
                    EXPECT_FALSE(tv::ShowMissingDuplicatePPS(demo.db(), "Demo Ltd"));
                }).empty());
    EXPECT_EQ(prompts.shownTexts(),
              (std::vector<std::string>{"No ceased employees on file",
                                        "No missing or Duplicate PPS Numbers to report"}));
    const auto detail = Previews("detailed_report",
                                 [&] { EXPECT_TRUE(tv::ShowDetailedEmployeeReport(demo.db())); });
    ASSERT_EQ(detail.size(), 1u);
    EXPECT_TRUE(detail[0].text.contains("Current Employee Detailed Report"));
    EXPECT_TRUE(detail[0].text.contains("14 Strand Road"));
    EXPECT_TRUE(detail[0].text.contains("*** End of Report ***"));
}

TEST_F(ReportPreviews, TimeSheetReportShowsTheWeeksLinesToTheCent) {
    demo.addSheet(1, 1, "01", {{"Basic Pay", "39", "780.07"}});
    const auto shown =
        Previews("time_sheet_report", [&] { tv::ShowTimeSheetReport(demo.db(), 1, 'W'); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains("Weekly Time Sheet Report"));
    EXPECT_TRUE(shown[0].text.contains("780.07"));
    EXPECT_TRUE(shown[0].text.contains("76.93"));  // 4,000 a year for one week, up to the cent
}

}  // namespace
