// The print preview: zoom steps, paging, printing a page range to a PDF
// printer, the printer set-up that the print then uses, and saving the
// report as PDF (or exporting it) from the year's "Output" folder.

#include "ui/report/report_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <filesystem>

#include "common/layout_check.h"
#include "common/test_support.h"
#include "output/pdf_tools.h"
#include "output/report/pdf_files.h"
#include "output/report/report_writer.h"
#include "platform/prompts.h"
#include "ui/kit/modal_runner.h"
#include "ui/report/report_export.h"

namespace {

namespace fs = std::filesystem;

// A report of `pages` pages drawn with the engine, page n saying "Page n".
tv::RecordedPageSource Report(int pages) {
    // The writer draws into a RecordingSink instead of a printer. Its pages become the
    // RecordedPageSource that each preview form reads.
    tv::ScriptedPrompter prompter;
    tv::ReportWriter w(prompter);
    tv::RecordingSink sink;
    w.setTitle("Test report");
    w.startDoc(sink);
    for (int p = 1; p <= pages; ++p) {
        if (p > 1) w.newPage();
        // Each page has a 24-point bold centred heading, then default-font body text, a grey
        // shaded line and a double rule. This gives the preview mixed content to render.
        tv::FontSpec big;
        big.pointSize = 24;
        big.bold = true;
        w.setFont(big);
        w.printCenter(QStringLiteral("Page %1").arg(p));
        w.nextLine();
        w.setFont(tv::FontSpec{});
        w.nextLine();
        w.shadeLine(qRgb(220, 220, 220));
        w.printLine(
            QStringLiteral("A line of the report on page %1, with a total of 1,234.56").arg(p));
        w.drawDblLine();
    }
    w.endDoc();
    return tv::RecordedPageSource(sink.takePages());
}

// Reads a status-bar label by its object name, such as pnlZoom or pnlPage.
QString Text(tv::TfrmReport& form, const char* name) {
    return form.findChild<QLabel*>(name)->text();
}

TEST(TfrmReport, ZoomStepsAndPagingUpdateTheStatusBar) {
    tv::RecordedPageSource source = Report(3);
    tv::ScriptedPrompter prompter;
    tv::TfrmReport form(source, "Test report", prompter);
    EXPECT_EQ(form.windowTitle(), "Print Preview");
    auto* zoomIn = form.findChild<QPushButton*>("btnZoomIn");
    auto* zoomOut = form.findChild<QPushButton*>("btnZoomOut");
    // The preview opens at 100%, the top step, so Zoom In starts disabled.
    EXPECT_FALSE(zoomIn->isEnabled());
    EXPECT_EQ(Text(form, "pnlZoom"), "Zoom: 100%");
    const int fullWidth = form.shownImage().width();
    // Zoom Out steps 100, 75, 60 and 40. The fourth click stays at 40%, the lowest step, which
    // then disables Zoom Out.
    for (const char* expected : {"Zoom: 75%", "Zoom: 60%", "Zoom: 40%", "Zoom: 40%"}) {
        form.zoomOutClick();
        EXPECT_EQ(Text(form, "pnlZoom"), expected);
    }
    EXPECT_FALSE(zoomOut->isEnabled());
    // The shown image scales with the zoom: at 40% its width is within 2 pixels of 0.4 times the
    // width at 100%.
    EXPECT_NEAR(form.shownImage().width(), fullWidth * 0.4, 2);
    form.zoomInClick();
    EXPECT_EQ(Text(form, "pnlZoom"), "Zoom: 60%");
    EXPECT_TRUE(zoomOut->isEnabled() && zoomIn->isEnabled());

    // Paging stops at both ends: Next on page 3 and Prev on page 1 leave the page number
    // unchanged.
    form.lastClick();
    EXPECT_EQ(Text(form, "pnlPage"), "Page 3 of 3");
    form.nextClick();
    EXPECT_EQ(Text(form, "pnlPage"), "Page 3 of 3");
    form.firstClick();
    form.prevClick();
    EXPECT_EQ(Text(form, "pnlPage"), "Page 1 of 3");
    form.nextClick();
    EXPECT_EQ(Text(form, "pnlPage"), "Page 2 of 3");

    const fs::path png = fs::path(TV_REPORT_UI_PNG_DIR);
    fs::create_directories(png);
    // Two Zoom In steps from 60% go through 75% back to 100% before the screenshot. LayoutFaults
    // must be empty when the screenshot is saved.
    form.zoomInClick();
    form.zoomInClick();
    form.resize(900, 700);
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty());
    form.grab().save(QString::fromStdString((png / "print_preview.png").string()));
}

TEST(TfrmReport, PrintingSendsOnlyThePageRangeChosen) {
    tvtest::TempDir dir;
    tv::RecordedPageSource source = Report(4);
    tv::ScriptedPrompter prompter;
    tv::TfrmReport form(source, "Test report", prompter);
    const fs::path pdf = dir / "printed.pdf";
    int offered = 0;
    // The callback receives the form's printer and the report's page count, 4 here. It aims the
    // printer at a PDF with pages 2 to 3, so the file must hold exactly 2 pages.
    form.setPrinterSetup([&](QPrinter& printer, int pages) {
        offered = pages;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return true;
    });
    EXPECT_TRUE(form.printClick());
    EXPECT_EQ(offered, 4);
    const std::string bytes = tvtest::ReadBytes(pdf);
    EXPECT_EQ(tv::PdfPageCount(bytes), 2);
    EXPECT_TRUE(prompter.shown().empty());
}

TEST(TfrmReport, AFailingPrinterShowsOneMessageAndReportsFailure) {
    tv::RecordedPageSource source = Report(3);
    tv::ScriptedPrompter prompter;
    prompter.answer(tv::PromptButton::Ok);
    tv::TfrmReport form(source, "Test report", prompter);
    form.setPrinterSetup([](QPrinter& printer, int) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The output folder does not exist, so printClick returns false and shows exactly one
        // prompt, answered by the Ok queued above.
        printer.setOutputFileName("/nonexistent-folder/x/printed.pdf");
        return true;
    });
    EXPECT_FALSE(form.printClick());
    EXPECT_EQ(prompter.shown().size(), 1u);
}

TEST(TfrmReport, SavePdfWritesEveryPage) {
    tvtest::TempDir dir;
    tv::RecordedPageSource source = Report(3);
    tv::ScriptedPrompter prompter;
    // answerPath supplies the chooser's answer, so Save PDF writes all three pages to report.pdf.
    prompter.answerPath(dir / "report.pdf");
    tv::TfrmReport form(source, "Test report", prompter);
    form.savePdfClick();
    EXPECT_EQ(tv::PdfPageCount(tvtest::ReadBytes(dir / "report.pdf")), 3);
}

TEST(TfrmReport, PrinterSetupChoosesThePaperThePrintThenUses) {
    tvtest::TempDir dir;
    tv::RecordedPageSource source = Report(2);
    tv::ScriptedPrompter prompter;
    tv::TfrmReport form(source, "Test report", prompter);
    QPrinter* setUp = nullptr;
    // The page set-up callback gets the form's own printer, checked by address. So the Letter size
    // it sets is what the later print uses, shown by pdfinfo as 612 x 792 points.
    form.setPageSetup([&](QPrinter& printer) {
        setUp = &printer;
        printer.setPageSize(QPageSize(QPageSize::Letter));
        return true;
    });
    form.findChild<QPushButton*>("btnPrinterSetup")->click();
    ASSERT_EQ(setUp, &form.printer());
    const fs::path pdf = dir / "printed.pdf";
    form.setPrinterSetup([&](QPrinter& printer, int) {
        EXPECT_EQ(&printer, setUp);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return true;
    });
    EXPECT_TRUE(form.printClick());
    const tvtest::ToolResult info = tvtest::PdfInfo(pdf);
    EXPECT_NE(info.out.find("612 x 792 pts (letter)"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Pages:           2"), std::string::npos) << info.out;

    // A set-up cancelled changes nothing.
    form.setPageSetup([](QPrinter& printer) {
        printer.setPageSize(QPageSize(QPageSize::A5));
        return false;
    });
    EXPECT_FALSE(form.printerSetupClick());
}

TEST(TfrmReport, SavePdfAndExportStartInTheYearsOutputFolder) {
    tvtest::TempDir dir;
    // TALLYVANE_HOME points at the temporary data folder, and its 2025/Output folder is created.
    // That is the folder the chooser must be offered.
    tvtest::ScopedEnv home("TALLYVANE_HOME", (dir / "data").string());
    const fs::path output = dir / "data" / "2025" / "Output";
    fs::create_directories(output);
    tv::RecordedPageSource source = Report(1);
    tv::ScriptedPrompter prompter;
    prompter.answerPath(output / "Test report.pdf");
    tv::TfrmReport form(source, "Test report", prompter);
    form.savePdfClick();
    ASSERT_EQ(prompter.shown().size(), 1u);
    // The chooser starts in the year's Output folder and proposes the report title plus ".pdf" as
    // the file name.
    EXPECT_EQ(prompter.shown()[0].folder, output);
    EXPECT_EQ(prompter.shown()[0].fileName, "Test report.pdf");
    EXPECT_EQ(tv::PdfPageCount(tvtest::ReadBytes(output / "Test report.pdf")), 1);

    tv::ExportTable table;
    table.title = "Payments";
    // Every modal dialog the export opens is accepted, and the file chooser is then cancelled. So
    // ExportReportTable returns false, but its chooser was still shown in the Output folder.
    tv::ScopedModalRunner chooseExcel([](QDialog&) { return int(QDialog::Accepted); });
    prompter.cancelChooser();
    EXPECT_FALSE(tv::ExportReportTable(table, prompter));
    ASSERT_EQ(prompter.shown().size(), 2u);
    EXPECT_EQ(prompter.shown()[1].folder, output);
    // A caller's own folder still wins.
    prompter.cancelChooser();
    // When a folder is passed to ExportReportTable, the chooser opens there instead of in the
    // Output folder.
    tv::ExportReportTable(table, prompter, dir.path());
    EXPECT_EQ(prompter.shown().at(2).folder, dir.path());
}

// Print > Print to File proposes the report's name in the year's "Output"
// folder, as Save PDF does, not the home folder; a file printed to before
// is proposed again.
TEST(TfrmReport, PrintToFileStartsInTheYearsOutputFolder) {
    tvtest::TempDir dir;
    tvtest::ScopedEnv home("TALLYVANE_HOME", (dir / "data").string());
    const fs::path output = dir / "data" / "2025" / "Output";
    fs::create_directories(output);
    tv::RecordedPageSource source = Report(2);
    tv::ScriptedPrompter prompter;
    tv::TfrmReport form(source, "Holidays Report", prompter);
    QString proposed;
    // printClick opens a modal dialog here. The runner copies the text of its line edit named
    // "filename" and rejects the dialog, so printClick returns false.
    tv::ScopedModalRunner runner([&](QDialog& d) {
        if (auto* file = d.findChild<QLineEdit*>(QStringLiteral("filename")))
            proposed = file->text();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(form.printClick());
    EXPECT_EQ(proposed.toStdString(), (output / "Holidays Report.pdf").string());

    // A file name already set on the printer is proposed as it stands instead of the Output folder
    // path.
    form.printer().setOutputFileName(QString::fromStdString((dir / "kept.pdf").string()));
    EXPECT_FALSE(form.printClick());
    EXPECT_EQ(proposed.toStdString(), (dir / "kept.pdf").string());
}

}  // namespace
