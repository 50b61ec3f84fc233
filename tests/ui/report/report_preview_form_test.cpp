// The Report Preview of a text report: its panels, fonts read from and
// written back to the report's title, printing on the printer's paper with
// the truncation question only where a column would be cut, page breaks
// and the page number of the current line, and an empty report.

#include "ui/report/report_preview_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <filesystem>

#include "common/layout_check.h"
#include "common/test_support.h"
#include "output/pdf_tools.h"
#include "platform/prompts.h"
#include "ui/kit/modal_runner.h"

namespace {

namespace fs = std::filesystem;
using namespace tv;

// A report of `columns` fixed columns of `width` characters, three lines
// of figures between rules.
TextReport Report(const QString& title, int columns, int width) {
    // Column c is given the span starting at c*width and `width` characters wide, so 6 columns of
    // 12 take characters 0 to 71. Heading4 and each figure line are built in the same steps so
    // their text lines up with those spans.
    TextReport r;
    r.heading1 = "Demonstration Company Ltd";
    r.heading2 = title;
    for (int c = 0; c < columns; ++c) {
        r.spans.push_back({c * width, width});
        // Each label is right-justified to width-1 and then gets a trailing space, so it fills its
        // span exactly. With width 12, "Col 1" becomes six spaces, "Col 1" and a space.
        r.heading4 += QStringLiteral("Col %1").arg(c + 1).rightJustified(width - 1) + ' ';
    }
    r.labelColumns = 1;
    // The report's lines are a single rule, three figure lines and a double rule, five in all.
    // That is why the preview grid is expected to hold 5 rows.
    r.lines.push_back({TextReportLine::Kind::SingleRule, {}});
    for (int l = 1; l <= 3; ++l) {
        QString line;
        for (int c = 0; c < columns; ++c)
            line += QStringLiteral("%1.00").arg(l * 100 + c).rightJustified(width - 1) + ' ';
        r.lines.push_back({TextReportLine::Kind::Text, line});
    }
    r.lines.push_back({TextReportLine::Kind::DoubleRule, {}});
    return r;
}

// Each test gets its own temporary directory, so the settings file starts empty. It also gets a
// scripted prompter that supplies the answers and records every message shown, and a fixed clock
// so the date label's text is known in advance.
class ReportPreviewForm : public ::testing::Test {
protected:
    // Each call opens a new INI-format QSettings on the same file. A settings object opened after
    // a form has closed therefore reads what that form wrote.
    QSettings Settings() {
        return QSettings(QString::fromStdString((dir.path() / "settings.ini").string()),
                         QSettings::IniFormat);
    }
    tvtest::TempDir dir;
    ScriptedPrompter prompts;
    const QDateTime now{QDate(2026, 3, 2), QTime(9, 30)};
};

TEST_F(ReportPreviewForm, PanelsShowTheHeadingsAndAnEmptyHeadingHidesItsPanel) {
    QSettings settings = Settings();
    TextReport r = Report("Payments", 6, 12);
    r.heading5 = "second line of headings";
    TReportPreviewForm form(r, settings, prompts, nullptr, now);
    EXPECT_EQ(form.windowTitle(), "Report Preview");
    EXPECT_EQ(form.NameLabel->text(), "Payments");
    EXPECT_EQ(form.Heading2Panel->text(), "Payments");
    EXPECT_EQ(form.DateLabel->text(), "02/03/2026 09:30");
    // The preview opens at 150 with zoom-in disabled, so 150 is the top. One zoom-out goes to 100,
    // and an in-then-out pair comes back to 100, so each click moves exactly one step.
    EXPECT_EQ(form.zoom(), 150);
    EXPECT_FALSE(form.ZoomInButton->isEnabled());
    form.ZoomOutButtonClick();
    EXPECT_EQ(form.zoom(), 100);
    form.ZoomInButtonClick();
    form.ZoomOutButtonClick();
    EXPECT_EQ(form.zoom(), 100);  // one step only
    EXPECT_FALSE(form.ExportButton->isVisibleTo(&form));
    EXPECT_TRUE(form.Heading4Panel->isVisibleTo(&form));
    EXPECT_TRUE(form.Heading5Panel->isVisibleTo(&form));
    EXPECT_EQ(form.PreviewGrid->count(), 5);
    EXPECT_EQ(form.FontButton->text(), "&Fonts");
    EXPECT_EQ(form.PrintSetupButton->text(), "Printer &Setup");
    // The seeds are written under the title on the first opening.
    EXPECT_EQ(settings.value("Reports/Payments/Orientation").toString(), "P");
    EXPECT_TRUE(settings.contains("Reports/Payments/DetailFont"));
    form.resize(1200, 700);
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty());
    // TV_REPORT_UI_PNG_DIR comes from the build. The screenshot is saved for inspection and is not
    // compared against anything.
    const fs::path png = TV_REPORT_UI_PNG_DIR;
    fs::create_directories(png);
    form.grab().save(QString::fromStdString((png / "report_preview.png").string()));

    // With no lines at all, both the Heading4 and Heading5 panels are expected to be hidden, even
    // though heading4 holds text. A single page carrying only the headings is still produced.
    TextReport none = Report("Payments", 2, 10);
    none.heading4 = "XXXXX";
    none.lines.clear();
    TReportPreviewForm empty(none, settings, prompts, nullptr, now);
    EXPECT_FALSE(empty.Heading4Panel->isVisibleTo(&empty));
    EXPECT_FALSE(empty.Heading5Panel->isVisibleTo(&empty));
    const auto pages = empty.pages();
    ASSERT_EQ(pages.size(), 1u);  // the headings only
    EXPECT_TRUE(pages[0].hasText("Payments"));
}

TEST_F(ReportPreviewForm, ChangedFontsAndOrientationAreKeptUnderTheTitleAndOnlyThere) {
    {
        QSettings settings = Settings();
        TReportPreviewForm form(Report("Payments", 4, 12), settings, prompts, nullptr, now);
        // The chooser stands in for the font picker and sets the point size to 9. The dialog's
        // slot 3 is the one that the reopened form reads back as the detail font.
        form.setFontChooser([](const FontSpec& current, bool) {
            FontSpec f = current;
            f.pointSize = 9;
            return std::optional<FontSpec>(f);
        });
        ScopedModalRunner runner([&](QDialog& d) {
            auto& fonts = dynamic_cast<TReportFontForm&>(d);
            fonts.changeClick(3);
            fonts.closeClick();
            return fonts.result();
        });
        // Answering No to the question still leaves the chosen font in effect on reopening, as the
        // check on the detail point size below expects.
        prompts.answer(PromptButton::No);  // "Save Changes? ": the font stays
        form.FontButtonClick();
        form.printer().setPageOrientation(QPageLayout::Landscape);
        form.done(QDialog::Accepted);
    }
    QSettings settings = Settings();
    TReportPreviewForm again(Report("Payments", 4, 12), settings, prompts, nullptr, now);
    EXPECT_EQ(again.fonts().detail.pointSize, 9);
    EXPECT_TRUE(again.landscape());
    // 842 by 595 points is A4 turned to landscape, so the stored orientation governs the first
    // page's size.
    EXPECT_EQ(again.pages().at(0).size, QSizeF(842, 595));
    TReportPreviewForm other(Report("Other report", 4, 12), settings, prompts, nullptr, now);
    EXPECT_EQ(other.fonts().detail.pointSize, DefaultReportFonts().detail.pointSize);
    EXPECT_FALSE(other.landscape());
    // Closing without the font dialog writes nothing back.
    settings.setValue("Reports/Other report/Orientation", "P");
    other.printer().setPageOrientation(QPageLayout::Landscape);
    other.done(QDialog::Accepted);
    EXPECT_EQ(settings.value("Reports/Other report/Orientation").toString(), "P");
}

// Every font chosen in the font dialog is stored as its font text and a
// later preview of the same report reads each one back as it was shown.
TEST_F(ReportPreviewForm, FontsChosenInTheDialogAreStoredAndReadBackInEverySlot) {
    ReportFonts shown;
    {
        QSettings settings = Settings();
        TReportPreviewForm form(Report("Payments", 4, 12), settings, prompts, nullptr, now);
        form.setFontChooser([](const FontSpec& current, bool) {
            FontSpec f = current;
            // Every slot's font changes in family, size, italic and underline, so each stored
            // string can be told from its default. "Courier New" is mapped to "DejaVu Sans Mono"
            // and every other family to "Arial".
            f.family = current.family == "Courier New" ? "DejaVu Sans Mono" : "Arial";
            f.pointSize = current.pointSize + 2.5;
            f.italic = !current.italic;
            f.underline = true;
            return std::optional<FontSpec>(f);
        });
        ScopedModalRunner runner([&](QDialog& d) {
            auto& dialog = dynamic_cast<TReportFontForm&>(d);
            for (int line = 0; line < 5; ++line) dialog.changeClick(line);
            dialog.closeClick();
            return dialog.result();
        });
        prompts.answer(PromptButton::Yes);  // "Save Changes? "
        form.FontButtonClick();
        shown = form.fonts();
        form.done(QDialog::Accepted);
    }
    QSettings settings = Settings();
    EXPECT_EQ(settings.value("Reports/Payments/H1Font").toString(), "Arial~12~0~B~I~U");
    EXPECT_EQ(settings.value("Reports/Payments/H2Font").toString(), "Arial~17~255~B~I~U");
    EXPECT_EQ(settings.value("Reports/Payments/H3Font").toString(), "Arial~11~0~~I~U");
    EXPECT_EQ(settings.value("Reports/Payments/DetailFont").toString(),
              "DejaVu Sans Mono~9~0~~I~U");
    EXPECT_EQ(settings.value("Reports/Payments/DateTimeFont").toString(), "Arial~11~0~B~I~U");
    TReportPreviewForm again(Report("Payments", 4, 12), settings, prompts, nullptr, now);
    EXPECT_EQ(again.fonts(), shown);
    // Across the whole test, the save question is the only message shown, and its text ends with a
    // space.
    EXPECT_EQ(prompts.shownTexts(), std::vector<std::string>{"Save Changes? "});
}

// Printing lays the pages out on the printer's paper; the question comes
// only when one column is wider than the page, and Cancel prints nothing.
TEST_F(ReportPreviewForm, PrintsOnThePrintersPaperAndAsksOnlyWhenAColumnWouldBeCut) {
    QSettings settings = Settings();
    struct Case {
        const char* name;
        int columns, width;
        QPageSize paper;
        std::optional<PromptButton> answer;  // to the truncation question
        bool printed;
        QString size;  // pdfinfo's page size
    };
    // The 30-column case is 360 characters wide, yet no single column is wider than the page, so
    // it prints without the question. The single 400-character column cannot fit on A4, so the
    // question is asked. Cancel prints nothing and leaves no file, while Ignore prints.
    const Case cases[] = {
        {"a4_bands", 30, 12, QPageSize(QPageSize::A4), std::nullopt, true, "595 x 842"},
        {"letter", 4, 12, QPageSize(QPageSize::Letter), std::nullopt, true, "612 x 792"},
        {"too_wide_cancel", 1, 400, QPageSize(QPageSize::A4), PromptButton::Cancel, false, ""},
        {"too_wide_ignore", 1, 400, QPageSize(QPageSize::A4), PromptButton::Ignore, true,
         "595 x 842"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path pdf = dir.path() / (std::string(c.name) + ".pdf");
        TReportPreviewForm form(Report("Wide", c.columns, c.width), settings, prompts, nullptr,
                                now);
        // The print setup callback replaces the printer dialog. It sends output to a PDF file on
        // the case's paper and reports success.
        form.setPrintSetup([&](QPrinter& printer, int) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf.string()));
            printer.setPageSize(c.paper);
            return true;
        });
        // The prompter is shared by every case, so only the messages added since this point are
        // counted against this case.
        const std::size_t asked = prompts.shown().size();
        if (c.answer) prompts.answer(*c.answer);
        EXPECT_EQ(form.PrintButtonClick(), c.printed);
        EXPECT_EQ(prompts.shown().size() - asked, c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(prompts.shownTexts().back(), kTruncatedQuestion);
        }
        EXPECT_EQ(fs::exists(pdf), c.printed);
        if (c.printed) {
            const tvtest::ToolResult info = tvtest::PdfInfo(pdf);
            // The size text is looked for in pdfinfo's output in points: "595 x 842" for A4 and
            // "612 x 792" for Letter.
            EXPECT_NE(info.out.find(c.size.toStdString()), std::string::npos) << info.out;
        }
    }
}

TEST_F(ReportPreviewForm, APageBreakLineStartsAPageAndTheHeadingShowsTheCurrentLinesPage) {
    QSettings settings = Settings();
    TextReport r = Report("Payments", 4, 12);
    // The rule, three lines, a break, three lines, the double rule.
    std::vector<TextReportLine> figures(r.lines.begin() + 1, r.lines.begin() + 4);
    // The copies end in ".50" rather than ".00", so a page's text shows which block it holds.
    for (TextReportLine& l : figures) l.text.replace(".00", ".50");
    r.lines.insert(r.lines.begin() + 4, TextReportLine::PageBreak());
    r.lines.insert(r.lines.end() - 1, figures.begin(), figures.end());
    TReportPreviewForm form(r, settings, prompts, nullptr, now);
    EXPECT_EQ(form.PageLabel->text(), "Page 1");
    form.PreviewGrid->setCurrentRow(3);
    EXPECT_EQ(form.PageLabel->text(), "Page 1");
    // Row 5 lies after the break row, so the heading's page label follows the current row to page
    // 2, while row 3 stays on page 1.
    form.PreviewGrid->setCurrentRow(5);
    EXPECT_EQ(form.PageLabel->text(), "Page 2");
    const auto pages = form.pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(pages[1].hasText("Page 2"));
    EXPECT_TRUE(pages[1].hasText(r.lines[5].text));
    EXPECT_FALSE(pages[0].hasText(r.lines[5].text));
    // The label keeps to the panel's right edge, inside it.
    form.resize(1200, 700);
    const QRect label = form.PageLabel->geometry();
    // The label's right edge must stay inside Heading1Panel's width, and its left edge must lie
    // past the middle of the panel.
    EXPECT_LE(label.right(), form.Heading1Panel->width() - 1);
    EXPECT_GT(label.left(), form.Heading1Panel->width() / 2);
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty());
    const fs::path png = TV_REPORT_UI_PNG_DIR;
    fs::create_directories(png);
    form.grab().save(QString::fromStdString((png / "report_preview_page_2.png").string()));
}

}  // namespace
