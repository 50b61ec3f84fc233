// The report engine on the Qt printer: a print-file job is written by the
// print system into the file (on disk, read back as the printer's PDF),
// and the printer's own destination is back afterwards.

#include "ui/report/printer_print_system.h"

#include <gtest/gtest.h>

#include <QPrinter>
#include <filesystem>

#include "common/test_support.h"
#include "output/report/pdf_files.h"
#include "output/report/report_writer.h"
#include "platform/prompts.h"

namespace {

namespace fs = std::filesystem;
using namespace tv;

// Pages "page 1" .. "page n" through the engine to the printer.
bool PrintPages(ReportWriter& w, PrintSystem& printer, int pages) {
    // startDoc binds the writer to the print system before any page. newPage is called only from
    // the second page on, so a count of 3 makes two newPage calls and three pages.
    w.startDoc(printer);
    for (int p = 1; p <= pages; ++p) {
        if (p > 1) w.newPage();
        w.printLine(QStringLiteral("page %1").arg(p));
    }
    // The result of endDoc is what the tests check: false when the job fails, with the writer's
    // problem text set.
    return w.endDoc();
}

TEST(PrinterPrintSystem, APrintFileJobIsWrittenToTheFileAndThePrinterGetsItsOwnDestinationBack) {
    // fileName is given to the writer and onDisk is where the file must appear under the temporary
    // folder. first and last are the print range, and pages is how many pages the PDF should then
    // hold.
    struct Case {
        const char* fileName;  // relative names go to the folder given
        const char* onDisk;
        int first, last, pages;
    };
    // An empty name is written as rptworks.prn. Range 2..3 of the three printed pages leaves 2
    // pages, and 3..999 leaves only page 3.
    for (const Case& c :
         {Case{"", "rptworks.prn", 1, 999, 3}, Case{"week 2.prn", "week 2.prn", 2, 3, 2},
          Case{"sub/absolute.prn", "sub/absolute.prn", 3, 999, 1}}) {
        SCOPED_TRACE(c.onDisk);
        tvtest::TempDir dir;
        fs::create_directories(dir / "sub");
        QPrinter printer(QPrinter::HighResolution);
        // The printer's own output name is saved here so the test can check that the job puts it
        // back afterwards.
        const QString own = printer.outputFileName();
        PrinterPrintSystem system(printer, dir.path());
        ScriptedPrompter prompter;
        ReportWriter w(prompter);
        w.setDestination(Destination::File);
        QString name = QString::fromUtf8(c.fileName);
        // The sub/ case becomes an absolute path inside the temporary folder, so the folder given
        // to the print system is not put in front of it.
        if (name.startsWith("sub/")) name = QString::fromStdString((dir / c.fileName).string());
        w.setFileName(name);
        w.setPrintRange(c.first, c.last);
        // Three pages are always printed, so pageTotal stays 3 while the range decides how many
        // pages reach the file.
        ASSERT_TRUE(PrintPages(w, system, 3)) << w.problem().toStdString();
        EXPECT_EQ(w.pageTotal(), 3);
        const std::string bytes = tvtest::ReadBytes(dir / c.onDisk);
        // rfind from position 0 only tests that the bytes start with the PDF header.
        EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
        EXPECT_EQ(PdfPageCount(bytes), c.pages);
        EXPECT_EQ(printer.outputFileName(), own);
        EXPECT_TRUE(prompter.shown().empty());
    }
}

TEST(PrinterPrintSystem, APrintFileInAFolderThatIsMissingFailsWithOneProblem) {
    tvtest::TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(QString::fromStdString((dir / "own.pdf").string()));
    // The folder passed here does not exist. The job must fail, create no rptworks.prn and leave
    // the printer's own file name unchanged.
    PrinterPrintSystem system(printer, dir / "missing");
    ScriptedPrompter prompter;
    ReportWriter w(prompter);
    w.setDestination(Destination::File);
    EXPECT_FALSE(PrintPages(w, system, 2));
    EXPECT_FALSE(w.problem().isEmpty());
    EXPECT_FALSE(fs::exists(dir / "missing" / "rptworks.prn"));
    EXPECT_EQ(printer.outputFileName(), QString::fromStdString((dir / "own.pdf").string()));
}

TEST(PrinterPrintSystem, APrintFileNamedWithoutAFolderGoesToTheYearsOutputFolder) {
    tvtest::TempDir dir;
    // No folder is given to the print system below, so the file goes under TALLYVANE_HOME in
    // 2025/Output. The test creates that folder first.
    tvtest::ScopedEnv home("TALLYVANE_HOME", dir.path().string());
    fs::create_directories(dir / "2025" / "Output");
    QPrinter printer(QPrinter::HighResolution);
    PrinterPrintSystem system(printer);
    ScriptedPrompter prompter;
    ReportWriter w(prompter);
    w.setDestination(Destination::File);
    ASSERT_TRUE(PrintPages(w, system, 1));
    EXPECT_EQ(PdfPageCount(tvtest::ReadBytes(dir / "2025" / "Output" / "rptworks.prn")), 1);
}

}  // namespace
