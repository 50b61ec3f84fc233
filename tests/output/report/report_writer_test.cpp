// The imperative report engine: page ranges, line spacing, margins against
// the printer's strip, tabs, tables, paragraphs, a failing printer, the
// destinations and the print file, the hooks around the pages, the page
// border, filled and transparent text, the kept position and positions in
// units.

#include "output/report/report_writer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <filesystem>

#include "output/report/recorded_pages.h"
#include "output/report/text_metrics.h"
#include "platform/prompts.h"

namespace {

using tv::ReportWriter;

// Keeps only the text operations of a page, in drawing order, so shapes such as borders or shading
// don't shift the indexes the tests check.
std::vector<tv::PageOp> Prints(const tv::RecordedPage& page) {
    std::vector<tv::PageOp> out;
    for (const tv::PageOp& op : page.ops)
        if (op.kind == tv::PageOp::Kind::Print) out.push_back(op);
    return out;
}

// Three pages of three lines, "p<page> l<line>".
void ThreePages(ReportWriter& w) {
    for (int p = 1; p <= 3; ++p) {
        // startDoc opens the first page itself, so a new page is asked for only between pages,
        // giving exactly three pages.
        if (p > 1) w.newPage();
        for (int l = 1; l <= 3; ++l) w.printLine(QStringLiteral("p%1 l%2").arg(p).arg(l));
    }
}

// The print range only filters what reaches the sink. The writer still counts every page it
// builds, so pageTotal stays 3 even when the range starts past the last page and nothing is
// printed.
TEST(ReportWriter, OnlyPagesInThePrintRangeReachTheSinkAndTheTotalIsTheReports) {
    struct Case {
        int first, last;
        std::vector<QString> firstTexts;
    };
    // Each case lists the first line of each page that should arrive. The range 4 to 999 lies
    // wholly past the report, so no pages arrive, yet endDoc still succeeds.
    for (const Case& c : {Case{2, 2, {"p2 l1"}}, Case{2, 999, {"p2 l1", "p3 l1"}},
                          Case{1, 999, {"p1 l1", "p2 l1", "p3 l1"}}, Case{4, 999, {}}}) {
        SCOPED_TRACE(c.first);
        tv::ScriptedPrompter prompter;
        ReportWriter w(prompter);
        w.setPrintRange(c.first, c.last);
        tv::RecordingSink sink;
        w.startDoc(sink);
        ThreePages(w);
        EXPECT_TRUE(w.endDoc());
        EXPECT_EQ(w.pageTotal(), 3);
        // Comparing against the case's list also checks that pages outside the range leave no
        // empty pages in the sink.
        ASSERT_EQ(sink.pages().size(), c.firstTexts.size());
        for (std::size_t i = 0; i < c.firstTexts.size(); ++i) {
            const auto prints = Prints(sink.pages()[i]);
            ASSERT_EQ(prints.size(), 3u);
            EXPECT_EQ(prints[0].text, c.firstTexts[i]);
        }
    }
}

// At 300 dots an inch and 6 lines an inch, each line is 50 dots, so three nextLine calls move down
// 150 dots.
TEST(ReportWriter, LinesPerInchSpacesByThePitchAndZeroFallsBackToTextHeight) {
    tv::ScriptedPrompter prompter;
    tv::RecordingSink sink;
    ReportWriter w(prompter);
    w.setResolution(300);
    w.setLineMeasure(tv::LineMeasure::LinesPerInch);
    w.setLinesPerInch(6);
    w.startDoc(sink);
    const int top = w.yPos();
    for (int i = 0; i < 3; ++i) w.nextLine();
    EXPECT_EQ(w.yPos(), top + 150);  // three sixths of 300 dots
    w.endDoc();

    // Zero lines an inch cannot give a pitch. Such a writer must still move down, and by exactly
    // as much as a writer left on its default text-height measure.
    ReportWriter zero(prompter);
    zero.setResolution(300);
    zero.setLineMeasure(tv::LineMeasure::LinesPerInch);
    zero.setLinesPerInch(0);
    ReportWriter byText(prompter);
    byText.setResolution(300);
    tv::RecordingSink a, b;
    zero.startDoc(a);
    byText.startDoc(b);
    zero.nextLine();
    byText.nextLine();
    EXPECT_GT(zero.yPos(), zero.topMargin());
    EXPECT_EQ(zero.yPos(), byText.yPos());
    // A 10-point line is its text height and a tenth, no more.
    const double heightDots = tv::TextHeightPt(byText.font()) * 300 / 72;
    // lineSpacing is a whole number of dots, so the tolerance of one dot absorbs the rounding.
    EXPECT_NEAR(byText.lineSpacing(), heightDots * 1.1, 1.0);
}

TEST(ReportWriter, AMarginInsideThePrintersStripIsRaisedToIt) {
    tv::ScriptedPrompter prompter;
    tv::RecordingSink sink;
    ReportWriter w(prompter);
    w.setResolution(300);
    // The printer cannot draw within a quarter inch of the left edge or half an inch of the top.
    // Margins smaller than that strip are raised to it.
    w.setPrintableOffset(0.25, 0.5);
    // From the checks below, the first value is the top margin and the third the left, in inches.
    // Recorded positions are in points, so 0.5 inch is 36 and 0.25 is 18.
    w.setMargins(0.2, 1.0, 0.1, 1.0);
    w.startDoc(sink);
    w.print(QStringLiteral("corner"));
    w.endDoc();
    const auto prints = Prints(sink.pages().at(0));
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_DOUBLE_EQ(prints[0].from.y(), 36.0);  // half an inch, not 0.2
    EXPECT_DOUBLE_EQ(prints[0].from.x(), 18.0);  // a quarter, not 0.1
}

TEST(ReportWriter, ATabThatDoesNotExistSaysSoAndPrintsNothing) {
    tv::ScriptedPrompter prompter;
    // Each missing-tab message waits for an answer, so two answers are queued for the two refused
    // printTab calls.
    prompter.answer(tv::PromptButton::Ok).answer(tv::PromptButton::Ok);
    tv::RecordingSink sink;
    ReportWriter w(prompter);
    w.startDoc(sink);
    EXPECT_EQ(w.setTab(tv::Justify::Right, 2.0), 0);
    // Tabs are addressed from 1 here: with one tab set, tab 0 and tab 2 are both refused.
    w.printTab(0, QStringLiteral("zero"));
    w.printTab(2, QStringLiteral("two"));
    const int x = w.xPos();
    // goToTab on a missing tab leaves x where it was. It shows no message, since only two texts
    // were shown.
    w.goToTab(2);
    EXPECT_EQ(w.xPos(), x);
    w.printTab(1, QStringLiteral("right"));
    w.endDoc();
    EXPECT_EQ(prompter.shownTexts(),
              (std::vector<std::string>{"Tab does not exist!", "Tab does not exist!"}));
    const auto prints = Prints(sink.pages().at(0));
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].text, "right");
    // Right-justified: the text ends at the tab, 2 inches in from the margin.
    const double end = prints[0].from.x() + tv::TextWidthPt(w.font(), QStringLiteral("right"));
    // The default one-inch left margin is 72 points and the tab lies 2 inches (144 points) further
    // in, so the text should end at 216. The 0.3 tolerance allows for whole-dot positions.
    EXPECT_NEAR(end, 72.0 + 144.0, 0.3);
}

TEST(ReportWriter, DefineTableSharesTheWidthInWholeDots) {
    tv::ScriptedPrompter prompter;
    ReportWriter w(prompter);
    w.setResolution(200);
    w.setPaper(QSizeF(612, 792));      // Letter: 8.5 inches across
    // At 200 dots an inch, the left margin is 200 dots and the right margin sits 2.5 inches (500
    // dots) in from 1700, at 1200.
    w.setMargins(1.0, 1.0, 1.0, 2.5);  // 200 to 1200 dots: 1000 wide
    tv::RecordingSink sink;
    w.startDoc(sink);
    w.defineTable(3);
    const auto& cols = w.tableColumns();
    ASSERT_EQ(cols.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // 1000 / 3 is 333 in whole dots, with the spare dot left over, so the lefts are 200, 533
        // and 866.
        EXPECT_EQ(cols[i].left, 200 + 333 * i);
        EXPECT_EQ(cols[i].width, 333);
        EXPECT_EQ(cols[i].header, QStringLiteral("Column %1").arg(i + 1));
    }
    // Column numbers here count from 1, so this sets the first column to 200 dots. The second
    // column then starts at 400 and the third at 400 + 333 = 733.
    w.setTableColWidth(1, 1.0);  // 200 dots: the later columns move left
    // cols refers to the writer's own list, so it shows the widths as changed.
    EXPECT_EQ(cols[1].left, 400);
    EXPECT_EQ(cols[2].left, 733);
    w.endDoc();
}

TEST(ReportWriter, AWrappedCellMakesItsRowTallerAndTheNextRowStartsBelowIt) {
    tv::ScriptedPrompter prompter;
    ReportWriter w(prompter);
    tv::RecordingSink sink;
    w.startDoc(sink);
    w.defineTable(4);
    // With the header hidden, no "Column n" texts are printed, so every text other than "short"
    // and "next" is a piece of the wrapped cell.
    w.setTableHeaderShown(false);
    w.startTable();
    // A quarter of A4's 451-point text width is too narrow for this text on one line.
    const QString longText = QStringLiteral("a cell text long enough to need three or more lines");
    w.printTableText(1, longText);
    w.printTableText(2, QStringLiteral("short"));
    w.nextTableRow();
    w.printTableText(1, QStringLiteral("next"));
    w.endTable();
    w.endDoc();
    double shortY = -1, nextY = -1, lowestWrapped = -1;
    int wrapped = 0;
    for (const tv::PageOp& p : Prints(sink.pages().at(0))) {
        if (p.text == "short")
            shortY = p.from.y();
        else if (p.text == "next")
            nextY = p.from.y();
        else {
            ++wrapped;
            lowestWrapped = std::max(lowestWrapped, p.from.y());
        }
    }
    EXPECT_GE(wrapped, 2);
    EXPECT_LT(shortY, lowestWrapped);  // "short" sits on the row's first line
    // The next row must start below the bottom of the wrapped cell's last line, not just below its
    // top.
    EXPECT_GT(nextY, lowestWrapped + tv::TextHeightPt(w.font()));
}

TEST(ReportWriter, AMemoJoinsBrokenLinesAndKeepsEmptyOnes) {
    tv::ScriptedPrompter prompter;
    ReportWriter w(prompter);
    tv::RecordingSink sink;
    w.startDoc(sink);
    const int spacing = w.lineSpacing();
    // The two non-empty entries join into one line with a single space. The empty entry adds a
    // blank line of its own.
    w.printMemo({QStringLiteral("The first line"), QStringLiteral("ends here."), QString()});
    w.printLine(QStringLiteral("after"));
    w.endDoc();
    const auto prints = Prints(sink.pages().at(0));
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0].text, "The first line ends here.");
    // One line for the memo text and one for its blank line put "after" two spacings down. The
    // test takes the default resolution as 300 dots an inch, so spacing in dots becomes points by
    // × 72 / 300.
    EXPECT_NEAR(prints[1].from.y() - prints[0].from.y(), 2 * spacing * 72.0 / 300, 0.01);
}

TEST(ReportWriter, AutoPageKeepsEveryLineAboveTheBottomMargin) {
    tv::ScriptedPrompter prompter;
    ReportWriter w(prompter);
    w.setAutoPage(true);
    tv::RecordingSink sink;
    w.startDoc(sink);
    // 150 lines are more than two A4 pages hold, so at least two automatic page breaks are needed.
    for (int i = 0; i < 150; ++i) w.printLine(QStringLiteral("line %1").arg(i));
    w.endDoc();
    EXPECT_GE(sink.pages().size(), 3u);
    int lines = 0;
    for (const auto& page : sink.pages())
        for (const auto& p : Prints(page)) {
            ++lines;
            // A print's y is the top of its text, so the text's bottom must stay above 842 − 72,
            // the default bottom margin on A4. Counting the lines also shows none were lost at a
            // break.
            EXPECT_LE(p.from.y() + tv::TextHeightPt(w.font()), 842.0 - 72.0 + 0.01)
                << p.text.toStdString();
        }
    EXPECT_EQ(lines, 150);
}

// A printer that fails when its second page is started.
class FailingSink : public tv::RecordingSink {
public:
    tv::PageCanvas& newPage() override {
        // The problem is set while the second page is being started. The page is still returned,
        // so the sink ends up holding two pages.
        if (pageCount() == 1) problem_ = QStringLiteral("The printer is out of paper.");
        return RecordingSink::newPage();
    }
    QString problem() const override { return problem_; }
    // Counts calls so the tests can tell whether the writer closed the job.
    bool finish() override {
        ++finishes;
        return RecordingSink::finish();
    }
    int finishes = 0;

private:
    QString problem_;
};

TEST(ReportWriter, AFailingPrinterAbortsTheJobWithOneMessageAndReportsFailure) {
    tv::ScriptedPrompter prompter;
    ReportWriter w(prompter);
    FailingSink sink;
    w.startDoc(sink);
    ThreePages(w);
    // After the sink reports a problem, the writer draws nothing on that second page and asks for
    // no third one. endDoc returns false without calling finish, and without showing a prompt,
    // leaving the message to the caller through problem().
    EXPECT_FALSE(w.endDoc());
    EXPECT_EQ(w.problem(), "The printer is out of paper.");
    EXPECT_EQ(sink.pageCount(), 2);  // nothing asked of it after the failure
    EXPECT_TRUE(Prints(sink.pages()[1]).empty());
    EXPECT_EQ(sink.finishes, 0);
    EXPECT_TRUE(prompter.shown().empty());  // the caller shows the one message
}

TEST(ReportWriter, ShadingFillsTheNextLinesBandWithoutMoving) {
    tv::ScriptedPrompter prompter;
    ReportWriter w(prompter);
    tv::RecordingSink sink;
    w.startDoc(sink);
    const int y = w.yPos(), line = w.lineNum();
    // Shading only draws the band that the next line will occupy; neither the position nor the
    // line number changes.
    w.shadeLine(qRgb(200, 200, 200));
    EXPECT_EQ(w.yPos(), y);
    EXPECT_EQ(w.lineNum(), line);
    w.endDoc();
    // The band is the page's first operation, drawn before any text so that text lands on top of
    // it.
    const tv::PageOp& op = sink.pages().at(0).ops.at(0);
    ASSERT_EQ(op.kind, tv::PageOp::Kind::Shape);
    EXPECT_EQ(op.shape.fill, std::optional<QRgb>(qRgb(200, 200, 200)));
    EXPECT_DOUBLE_EQ(op.box.left(), 72.0);
    // The right edge is converted to whole dots at 300 dots an inch, so it may miss 523 points by
    // up to about a dot (0.24 points).
    EXPECT_NEAR(op.box.right(), 595.0 - 72.0, 0.25);  // whole dots
    EXPECT_NEAR(op.box.height(), w.lineSpacing() * 72.0 / 300, 1e-9);
}

// A4 unless the printer's paper is another: the right margin follows the
// paper in both orientations.
TEST(ReportWriter, PagesAreA4UnlessThePrinterHasOtherPaper) {
    struct Case {
        bool landscape;
        // A default QSizeF is -1 by -1, which isEmpty reports as empty.
        QSizeF paper;  // empty: the default
        QSizeF page;
    };
    for (const Case& c :
         {Case{false, {}, {595, 842}}, Case{true, {}, {842, 595}},
          Case{true, {612, 792}, {792, 612}}, Case{false, {792, 612}, {612, 792}}}) {
        tv::ScriptedPrompter prompter;
        ReportWriter w(prompter);
        w.setLandscape(c.landscape);
        if (!c.paper.isEmpty()) w.setPaper(c.paper);
        tv::RecordingSink sink;
        w.startDoc(sink);
        w.printRight(QStringLiteral("edge"));
        w.endDoc();
        EXPECT_EQ(sink.pages().at(0).size, c.page);
        const auto prints = Prints(sink.pages()[0]);
        // Right-justified text ends at the right margin, one inch (72 points) in from the paper's
        // width.
        EXPECT_NEAR(prints[0].from.x() + tv::TextWidthPt(w.font(), QStringLiteral("edge")),
                    c.page.width() - 72, 0.3);
    }
}

// A print system that records: the output file it was set to, and each
// job's output file and title; its jobs' pages are kept.
class RecordingPrinter : public tv::PrintSystem {
public:
    QString outputFile() const override { return output; }
    void setOutputFile(const QString& file) override { output = file; }
    // The output file is recorded as it stands when the job starts. Every job draws into the one
    // FailingSink, so one-page jobs succeed and longer jobs fail on their second page.
    tv::PageSink& startJob(const QString& title) override {
        jobs.push_back({output, title});
        return sink;
    }
    struct Job {
        QString output, title;
    };
    QString output = QStringLiteral("the printer's own");
    std::vector<Job> jobs;
    FailingSink sink;
};

TEST(ReportWriter, APrintFileJobGoesToTheFileAndThePrintersOwnDestinationComesBack) {
    struct Case {
        tv::Destination destination;
        QString fileName;
        QString jobOutput, jobTitle;
    };
    const QString own = QStringLiteral("the printer's own");
    // A file job with no name goes to "rptworks.prn", and a named file job goes to that name; file
    // jobs carry an empty title. A printer job ignores the file name and keeps the printer's own
    // output and the report's title.
    for (const Case& c : {Case{tv::Destination::File, {}, "rptworks.prn", {}},
                          Case{tv::Destination::File, "/tmp/x/weekly.prn", "/tmp/x/weekly.prn", {}},
                          Case{tv::Destination::Printer, "ignored.prn", own, "Tax summary"}}) {
        SCOPED_TRACE(c.jobOutput.toStdString());
        tv::ScriptedPrompter prompter;
        ReportWriter w(prompter);
        w.setTitle(QStringLiteral("Tax summary"));
        w.setDestination(c.destination);
        w.setFileName(c.fileName);
        RecordingPrinter printer;
        w.startDoc(printer);
        w.printLine(QStringLiteral("one page"));
        EXPECT_TRUE(w.endDoc());
        ASSERT_EQ(printer.jobs.size(), 1u);
        EXPECT_EQ(printer.jobs[0].output, c.jobOutput);
        EXPECT_EQ(printer.jobs[0].title, c.jobTitle);
        // Whatever the job used, the printer's own destination is set back afterwards.
        EXPECT_EQ(printer.output, own);
        ASSERT_EQ(printer.sink.pageCount(), 1);
        EXPECT_EQ(printer.sink.finishes, 1);
    }
    // A job the printer fails still gives the printer its own destination back.
    tv::ScriptedPrompter prompter;
    ReportWriter w(prompter);
    w.setDestination(tv::Destination::File);
    RecordingPrinter printer;
    w.startDoc(printer);
    // Three pages make the sink fail on its second page. The destination must come back on this
    // failing path too.
    ThreePages(w);
    EXPECT_FALSE(w.endDoc());
    EXPECT_EQ(w.problem(), "The printer is out of paper.");
    EXPECT_EQ(printer.output, own);
}

TEST(ReportWriter, PrintStartsTheDocumentFirstPageEndsItAndNewPageRunsForEveryPage) {
    tv::ScriptedPrompter prompter;
    ReportWriter w(prompter);
    // Only page 2 reaches the printer, but the first-page and new-page hooks still run for pages 1
    // and 3.
    w.setPrintRange(2, 2);  // pages outside the range run their hooks too
    std::vector<std::string> events;
    w.setOnPrint([&] {
        // The print hook runs inside startDoc before the document counts as in progress, so it
        // records "print".
        events.push_back(w.inProgress() ? "print in progress" : "print");
        w.setTab(tv::Justify::Left, 1.0);  // startDoc clears the tabs after it
    });
    w.setOnFirstPage([&] {
        events.push_back("first page " + std::to_string(w.pageNum()));
        w.printLine(QStringLiteral("heading"));
    });
    w.setOnNewPage([&] {
        events.push_back("new page " + std::to_string(w.pageNum()));
        w.printLine(QStringLiteral("heading"));
    });
    RecordingPrinter printer;
    w.setDestination(tv::Destination::Printer);
    w.startDoc(printer);
    EXPECT_EQ(events, (std::vector<std::string>{"print", "first page 1"}));
    prompter.answer(tv::PromptButton::Ok);
    // The tab set in the print hook has been cleared, so tab 1 is refused and the queued Ok
    // answers its message.
    w.printTab(1, QStringLiteral("no tab"));
    EXPECT_EQ(prompter.shownTexts(), std::vector<std::string>{"Tab does not exist!"});
    w.printLine(QStringLiteral("body 1"));
    w.newPage();
    w.printLine(QStringLiteral("body 2"));
    // This newPage opens page 3, which runs its hook and prints a heading, but page 3 falls
    // outside the range.
    w.newPage();
    w.endDoc();
    EXPECT_EQ(events,
              (std::vector<std::string>{"print", "first page 1", "new page 2", "new page 3"}));
    ASSERT_EQ(printer.sink.pageCount(), 1);
    const auto prints = Prints(printer.sink.pages()[0]);
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0].text, "heading");  // the hook's line heads the page
    EXPECT_EQ(prints[1].text, "body 2");
}

// The frame round the page: a rectangle with a pen and no fill, on every
// page of the preview and never on the printer.
int PageFrames(const tv::RecordedPage& page) {
    int frames = 0;
    for (const tv::PageOp& op : page.ops)
        if (op.kind == tv::PageOp::Kind::Shape && !op.shape.fill && op.shape.penWidth > 0 &&
            op.box.width() > page.size.width() - 1 && op.box.height() > page.size.height() - 1)
            ++frames;
    return frames;
}

TEST(ReportWriter, ThePageBorderFramesEveryPreviewPageOnly) {
    for (const bool border : {false, true}) {
        tv::ScriptedPrompter prompter;
        ReportWriter w(prompter);
        // The border setting is kept across documents, so the same writer is reused below for a
        // printer job.
        w.setPageBorder(border);
        tv::RecordingSink preview;
        w.startDoc(preview);
        ThreePages(w);
        w.endDoc();
        ASSERT_EQ(preview.pages().size(), 3u);
        for (const tv::RecordedPage& page : preview.pages())
            EXPECT_EQ(PageFrames(page), border ? 1 : 0);

        // Through a printer destination the writer gives no frame even with the border on.
        w.setDestination(tv::Destination::Printer);
        RecordingPrinter printer;
        w.startDoc(printer);
        w.printLine(QStringLiteral("printed"));
        EXPECT_TRUE(w.endDoc());
        ASSERT_EQ(printer.sink.pages().size(), 1u);
        EXPECT_EQ(PageFrames(printer.sink.pages()[0]), 0);
    }
}

TEST(ReportWriter, FilledTextCoversShadingWithTheBrushAndTransparentTextDoesNot) {
    {
        tv::ScriptedPrompter prompter;
        EXPECT_EQ(ReportWriter(prompter).textStyle(), tv::TextBackground::Filled);  // the default
    }
    std::vector<tv::RecordedPage> pages;
    for (const auto style : {tv::TextBackground::Filled, tv::TextBackground::Transparent}) {
        tv::ScriptedPrompter prompter;
        ReportWriter w(prompter);
        // The border is turned on to check that only text backgrounds are filled white; the
        // unfilled frame is not matched by fills.
        w.setPageBorder(true);
        w.setTextStyle(style);
        tv::RecordingSink sink;
        w.startDoc(sink);
        w.shadeLine(qRgb(160, 160, 160));
        w.print(QStringLiteral("Gross pay 1,234.56"));
        // Strikeout is changed between prints so that each print carries the font it was made
        // with.
        w.setFontStrikeout(true);
        w.print(QStringLiteral(" struck"));
        w.setFontStrikeout(false);
        w.endDoc();
        pages.push_back(std::move(sink.takePages().at(0)));
    }
    auto fills = [](const tv::RecordedPage& page) {
        std::vector<tv::PageOp> out;
        for (const tv::PageOp& op : page.ops)
            if (op.kind == tv::PageOp::Kind::Shape && op.shape.fill == qRgb(255, 255, 255))
                out.push_back(op);
        return out;
    };
    const auto filled = fills(pages[0]);
    // Filled text draws a white box under each print. Its top-left is the text's origin and its
    // width is the text's width.
    ASSERT_EQ(filled.size(), 2u);  // one cell under each text
    const auto prints = Prints(pages[0]);
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_DOUBLE_EQ(filled[0].box.left(), prints[0].from.x());
    EXPECT_DOUBLE_EQ(filled[0].box.top(), prints[0].from.y());
    EXPECT_NEAR(filled[0].box.width(), tv::TextWidthPt(prints[0].font, prints[0].text), 0.25);
    EXPECT_FALSE(prints[0].font.strikeout);
    EXPECT_TRUE(prints[1].font.strikeout);
    EXPECT_TRUE(fills(pages[1]).empty());

    // The two pages as they look: filled text on white over the grey band,
    // transparent text on the band itself.
    const std::filesystem::path png(TV_REPORT_PNG_DIR);
    std::filesystem::create_directories(png);
    // In the blank between the first two words.
    const QPointF blank(prints[0].from.x() + tv::TextWidthPt(prints[0].font, "Gross") + 1.0,
                        prints[0].from.y() + 5.0);
    for (std::size_t i = 0; i < 2; ++i) {
        // A4's 595 by 842 points at 2 dots a point gives 1190 by 1684, and 144 / 0.0254 is 5669
        // dots a metre.
        QImage image(1190, 1684, QImage::Format_RGB32);  // 144 dots per inch
        image.setDotsPerMeterX(5669);
        image.setDotsPerMeterY(5669);
        image.fill(Qt::white);
        QPainter painter(&image);
        tv::ReplayPage(pages[i], painter);
        painter.end();
        // The band's grey shows between the words only where text is transparent.
        EXPECT_EQ(qGray(image.pixel(int(blank.x() * 2), int(blank.y() * 2))), i == 0 ? 255 : 160);
        image.save(QString::fromStdString(
            (png / (i == 0 ? "engine_filled_text.png" : "engine_transparent_text.png")).string()));
    }
}

TEST(ReportWriter, PositionsReadInUnitsFromTheMarginsAndThePagePositionComesBack) {
    struct Case {
        tv::Units units;
        double x, y;
    };
    // Each case is one inch or a plain offset in its own unit: 25.4 mm and 72 points are both one
    // inch.
    for (const Case& c : {Case{tv::Units::Inch, 1.5, 2.25}, Case{tv::Units::MM, 25.4, 10.0},
                          Case{tv::Units::Point, 72.0, 36.0}}) {
        tv::ScriptedPrompter prompter;
        ReportWriter w(prompter);
        w.setResolution(300);
        w.setUnits(c.units);
        tv::RecordingSink sink;
        w.startDoc(sink);
        // Positions in units are measured from the margins, so right after startDoc both read 0.
        EXPECT_DOUBLE_EQ(w.xPosUnits(), 0);
        EXPECT_DOUBLE_EQ(w.yPosUnits(), 0);
        w.goToXY(c.x, c.y);
        // Positions are kept in whole dots at 300 dots an inch, so reading them back can be off by
        // up to half a dot (0.12 points).
        EXPECT_NEAR(w.xPosUnits(), c.x, 0.5 * 72 / 300.0);  // within half a dot
        EXPECT_NEAR(w.yPosUnits(), c.y, 0.5 * 72 / 300.0);
        // startDoc kept the page's top; a position kept later replaces it.
        w.resetPagePosition();
        EXPECT_EQ(w.xPos(), w.leftMargin());
        EXPECT_EQ(w.yPos(), w.topMargin());
        w.goToXY(c.x, c.y);
        const int keptX = w.xPos(), keptY = w.yPos();
        // Keeping the position here replaces the one startDoc kept. Later moves and prints do not
        // change it.
        w.setPagePosition();
        w.nextLine();
        w.print(QStringLiteral("elsewhere"));
        w.resetPagePosition();
        EXPECT_EQ(w.xPos(), keptX);
        EXPECT_EQ(w.yPos(), keptY);
        w.endDoc();
    }
}

TEST(ReportWriter, TurningThePageDuringADocumentMovesTheMarginsAndTheNextPageTurns) {
    tv::ScriptedPrompter prompter;
    ReportWriter w(prompter);
    // At 72 dots an inch, dots and points agree, so the margins can be compared with the page's
    // point sizes.
    w.setResolution(72);  // one dot a point
    tv::RecordingSink sink;
    w.startDoc(sink);
    const int portraitRight = w.rightMargin();
    w.nextLine();
    w.goToXPos(2.0);
    // Turning the page mid-document recomputes the right margin from the 842-point width and sends
    // the position back to the top-left margin corner, which also becomes the kept position.
    w.setLandscape(true);
    EXPECT_EQ(w.rightMargin(), 842 - 72);
    EXPECT_EQ(portraitRight, 595 - 72);
    EXPECT_EQ(w.xPos(), w.leftMargin());
    EXPECT_EQ(w.yPos(), w.topMargin());
    w.nextLine();
    w.resetPagePosition();  // the page's top was kept
    EXPECT_EQ(w.yPos(), w.topMargin());
    // The page already open stays portrait; the landscape size applies from the next page on.
    w.newPage();
    w.endDoc();
    ASSERT_EQ(sink.pages().size(), 2u);
    EXPECT_EQ(sink.pages()[0].size, QSizeF(595, 842));
    EXPECT_EQ(sink.pages()[1].size, QSizeF(842, 595));
}

}  // namespace
