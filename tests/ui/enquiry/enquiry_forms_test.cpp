// The enquiry forms over the demonstration company with weeks 1 and 2
// processed: every book opens and is rendered to PNG, the range dialog
// starts from the column's own bounds and tick, the column dialog sets
// visibility, and the payments book prints through the preview.

#include "ui/enquiry/enquiry_forms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "common/quiet_settings.h"
#include "output/page_fit.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "rules/program_today.h"
#include "ui/enquiry/enquiry_commands.h"
#include "ui/kit/date_box.h"
#include "ui/kit/modal_runner.h"
#include "ui/report/report_font_form.h"
#include "ui/report/report_preview_form.h"

namespace {

namespace fs = std::filesystem;
using namespace tv;

// Screenshots from Render go to the directory named by the TV_ENQUIRY_UI_PNG_DIR macro.
const fs::path kPng = TV_ENQUIRY_UI_PNG_DIR;

// Shows the widget and lets pending events run so its layout settles before it is checked and
// grabbed. Both checks are EXPECTs, so a layout fault or a failed save is reported under `name`
// and the test goes on. create_directories does nothing when the directory already exists, so each
// call may make it.
void Render(QWidget& w, const std::string& name) {
    fs::create_directories(kPng);
    w.show();
    QApplication::processEvents();
    EXPECT_THAT(tvtest::LayoutFaults(w), ::testing::IsEmpty()) << name;
    EXPECT_TRUE(w.grab().save(QString::fromStdString((kPng / (name + ".png")).string())));
}

// Finds a column by name, ignoring case. With no match it records a non-fatal failure and returns
// 0, so the test goes on against the first column rather than an index out of range.
int Col(const EnquiryLayout& l, std::string_view name) {
    for (int i = 0; i < l.size(); ++i)
        if (SameNameIgnoringCase(l.at(i).name, name)) return i;
    ADD_FAILURE() << "no column " << name;
    return 0;
}

class EnquiryForms : public ::testing::Test {
protected:
    // Processes weeks 1 and 2, each with two sheets, so the payments book holds four payments. The
    // pay date is 3/1/2025 plus 7 × (week − 1): 03/01/2025 for week 1 and 10/01/2025 for week 2.
    // The date-range cases below count their rows from these dates. Each run must process exactly
    // 2, or setup stops.
    void SetUp() override {
        for (int week = 1; week <= 2; ++week) {
            demo.addSheet(week, 1, "01", {{"Basic Pay", "1", "780"}});
            demo.addSheet(week, 4, "01", {{"Basic Pay", "1", "620"}});
            ASSERT_EQ(ProcessPayPeriod(
                          demo.db(),
                          PayRun{0, week, 1, Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1))})
                          .processedCount(),
                      2);
        }
    }
    tvtest::DemoPayRun demo;
    ScriptedPrompter prompts;
    ScopedPrompter scoped{prompts};
    // Fixes today at 20/01/2025; the export footer checked later carries this date.
    ScopedTodayClock clock{Date::fromYmd(2025, 1, 20)};
    // Temporary directory holding saved layouts, the exported CSV and, in the print test,
    // settings.
    tvtest::TempDir layouts;
};

TEST_F(EnquiryForms, EveryBookOpensWithItsCaptionAndOnlyPaymentsPrint) {
    // Book 6 is the only one whose Print button is expected to be visible. The grid's column count
    // must match the layout's column count for every book.
    for (int book : {1, 2, 3, 4, 5, 6, 7, 9}) {
        TEnquiryForm form(demo.db(), "Demo", layouts.path());
        form.openBook(book);
        EXPECT_EQ(form.HeadingText->text().toStdString(), EnquiryBookOf(book, false).caption);
        EXPECT_EQ(form.PrintButton->isVisibleTo(&form), book == 6) << book;
        EXPECT_EQ(form.EnqGrid->model()->columnCount(), form.view().layout().size());
        EXPECT_EQ(form.StatusBar->text(), "Current Sort : <Natural Order>");
        Render(form, "book_" + std::to_string(book));
    }
    // Command names map to book numbers, and an unknown name maps to 0.
    EXPECT_EQ(EnquiryBookOfCommand("mnuPaymentEnquiryClick"), 6);
    EXPECT_EQ(EnquiryBookOfCommand("ExpenseBenefitSubmissionEnquiry1Click"), 9);
    EXPECT_EQ(EnquiryBookOfCommand("PayDetails1Click"), 4);
    EXPECT_EQ(EnquiryBookOfCommand("NoSuchCommand"), 0);
}

// The dialog shows what the column holds: no bound stays empty (it is not
// shown as 0 or as a made-up limit) and the tick is the column's own.
TEST_F(EnquiryForms, RangeDialogStartsFromTheColumnAndZeroIsABound) {
    // preset takes the column title, lower and upper bounds, the zero tick and the column kind. An
    // empty bound stays empty in its box.
    TEnquiryRangeForm range;
    range.preset("Net Pay", "", "", false, 'N');
    EXPECT_EQ(range.FromEdit->text(), "");
    EXPECT_EQ(range.ToEdit->text(), "");
    EXPECT_FALSE(range.ZeroCheckBox->isChecked());
    EXPECT_TRUE(range.ZeroCheckBox->isEnabled());
    range.preset("Net Pay", "0", "500.00", true, 'N');
    EXPECT_EQ(range.FromEdit->text(), "0");
    EXPECT_TRUE(range.ZeroCheckBox->isChecked());
    Render(range, "range_dialog");
    // For a 'D' column the zero box is disabled and left unticked even though the tick passed is
    // true.
    range.preset("Pay Date", "", "", true, 'D');
    EXPECT_FALSE(range.ZeroCheckBox->isEnabled());
    EXPECT_FALSE(range.ZeroCheckBox->isChecked());

    TEnquiryForm form(demo.db(), "Demo", layouts.path());
    form.openBook(6);
    const int net = Col(form.view().layout(), "NETPAYPER");
    form.focusColumn(net);
    // Two Oks are queued. The first answers the refusal of "abc" inside the dialog. The second is
    // left for the refusal at the EMPNAME column further down.
    prompts.answer(PromptButton::Ok).answer(PromptButton::Ok);
    {
        // While the runner lives, the dialog RangeButtonClick opens is driven by this lambda, and
        // its return value stands as the dialog's result.
        ScopedModalRunner runner([](QDialog& d) {
            auto& r = dynamic_cast<TEnquiryRangeForm&>(d);
            EXPECT_FALSE(r.ZeroCheckBox->isChecked());
            // OK with "abc" must leave the dialog unaccepted. "0" is then accepted as a real lower
            // bound.
            r.FromEdit->setText("abc");  // refused, the dialog stays
            r.findChild<QPushButton*>("OKBtn")->click();
            EXPECT_NE(r.result(), QDialog::Accepted);
            r.FromEdit->setText("0");
            r.findChild<QPushButton*>("OKBtn")->click();
            return r.result();
        });
        form.RangeButtonClick();
    }
    EXPECT_EQ(prompts.shownTexts().size(), 1u);
    // The zero bound is stored with two places, and all four payments have a net pay of at least
    // 0, so none is dropped.
    EXPECT_EQ(form.view().layout().at(net).lower, "0.00");
    EXPECT_EQ(form.view().rowCount(), 4u);
    form.focusColumn(Col(form.view().layout(), "EMPNAME"));
    // No runner is active here, so a dialog opening would not be handled; the text name column
    // must be refused with a message alone.
    form.RangeButtonClick();  // refused before any dialog
    EXPECT_EQ(prompts.shownTexts().back(), "Cannot set a range on this column");
}

// Dates go into date boxes and numbers into number boxes: each refuses
// what is no value of its kind, with a message, and the dialog stays; what
// it takes filters the book.
TEST_F(EnquiryForms, RangeDialogTakesDatesAndNumbersInTypedBoxes) {
    TEnquiryForm form(demo.db(), "Demo", layouts.path());
    form.openBook(6);
    const EnquiryLayout& layout = form.view().layout();
    struct Case {
        const char* column;
        const char* badFrom;  // refused with the message below
        const char* message;
        const char* from;
        const char* to;
        const char* lower;  // stored
        const char* upper;
        std::size_t rows;  // payments left
    };
    // Each case types a bad From first, then a good range. For PAYDATE, From 04/01/2025 drops the
    // two week-1 payments dated 03/01 and keeps the two dated 10/01. WEEKNO 2 to 2 keeps the two
    // week-2 payments. A null message means the text of the refusal is not checked.
    const Case cases[] = {
        {"PAYDATE", "31/02/2025", nullptr, "4/1/25", "", "04/01/2025", "", 2},
        {"NETPAYPER", "12abc", "'12abc' is not a valid number", "-5", "1000", "-5.00", "1000.00",
         4},
        // Rounded once to cents: not up to 1000.01 by way of 1000.005.
        {"NETPAYPER", "12abc", "'12abc' is not a valid number", "-5", "1000.004999", "-5.00",
         "1000.00", 4},
        {"WEEKNO", "1.5", "'1.5' is not a valid number", "2", "2", "2", "2", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const int col = Col(layout, c.column);
        // The range is cleared first, since each case's row count is counted against the whole
        // book.
        form.ClearButtonClick();
        form.focusColumn(col);
        // Taken before the dialog so that exactly one message, for the bad From, can be required
        // whatever each case says.
        const std::size_t shown = prompts.shown().size();
        prompts.answer(PromptButton::Ok);
        ScopedModalRunner runner([&](QDialog& d) {
            auto& r = dynamic_cast<TEnquiryRangeForm&>(d);
            // Only PAYDATE is a date column. It must show the date boxes and hide the line edits,
            // and other columns the reverse.
            const bool dates = std::string(c.column) == "PAYDATE";
            EXPECT_EQ(r.FromDate->isVisibleTo(&r), dates);
            EXPECT_EQ(r.FromEdit->isVisibleTo(&r), !dates);
            // Writes the text into whichever box the column's kind shows: the DateBox for dates,
            // the line edit otherwise.
            auto type = [&](QWidget* edit, QWidget* date, const char* text) {
                if (dates)
                    static_cast<DateBox*>(date)->setText(QString::fromUtf8(text));
                else
                    static_cast<QLineEdit*>(edit)->setText(QString::fromUtf8(text));
            };
            type(r.FromEdit, r.FromDate, c.badFrom);
            r.okClick();
            EXPECT_NE(r.result(), QDialog::Accepted);
            type(r.FromEdit, r.FromDate, c.from);
            type(r.ToEdit, r.ToDate, c.to);
            r.okClick();
            return r.result();
        });
        form.RangeButtonClick();
        ASSERT_EQ(prompts.shown().size(), shown + 1) << "one message for the bad bound";
        if (c.message) {
            EXPECT_EQ(prompts.shownTexts().back(), c.message);
        }
        // `layout` refers to the form's own layout, so these reads see the bounds the accepted
        // dialog stored.
        EXPECT_EQ(layout.at(col).lower, c.lower);
        EXPECT_EQ(layout.at(col).upper, c.upper);
        EXPECT_EQ(form.view().rowCount(), c.rows);
    }
    // A date bound shows in the date box next time.
    TEnquiryRangeForm range;
    // A stored date bound comes back in the date box. The empty upper bound gives an invalid QDate
    // rather than some default day.
    range.preset("Pay Date", "04/01/2025", "", false, 'D');
    EXPECT_EQ(range.FromDate->date(), QDate(2025, 1, 4));
    EXPECT_FALSE(range.ToDate->date().isValid());
    Render(range, "range_dialog_dates");
}

// The employee enquiry sorted by last name and ranged from "a" to a small
// "ó" typed as it is: every O is kept, accented or small, in the order of
// the employee search, and only "Zhang" is left out.
TEST_F(EnquiryForms, LastNamesSortAndRangeWithAccentedAndSmallLetters) {
    // Zhang should sort after the small "ó" bound and so be left out. "ó Dónaill" starts with the
    // same small accented letter that is typed as the bound.
    tvtest::AddRow("EMPLOYEE", {{"EMPNO", 7}, {"FNAME", "Aoife"}, {"LNAME", "Zhang"}});
    tvtest::AddRow("EMPLOYEE", {{"EMPNO", 8}, {"FNAME", "Aoife"}, {"LNAME", "ó Dónaill"}});
    TEnquiryForm form(demo.db(), "Demo", layouts.path());
    form.openBook(5);
    const int last = Col(form.view().layout(), "LNAME");
    form.focusColumn(last);
    // Sorting by last name is what puts the rows in the order checked below.
    form.Addtosort1Click();
    EXPECT_EQ(form.StatusBar->text(), "Current Sort : Last Name");
    {
        ScopedModalRunner runner([](QDialog& d) {
            auto& r = dynamic_cast<TEnquiryRangeForm&>(d);
            // The box holds no more than the bound keeps.
            EXPECT_EQ(r.FromEdit->maxLength(), 25);
            EXPECT_EQ(r.ToEdit->maxLength(), 25);
            QTest::keyClicks(r.FromEdit, "a");
            // Each UTF-16 unit of "ó" is sent as a key event carrying its text, so the box
            // receives the character itself with no key code.
            for (const QChar ch : QStringLiteral("ó"))
                QTest::sendKeyEvent(QTest::Click, r.ToEdit, Qt::Key_unknown, QString(ch),
                                    Qt::NoModifier);
            r.okClick();
            return r.result();
        });
        form.RangeButtonClick();
    }
    // The upper bound is kept as typed, small and accented, not changed to a capital.
    EXPECT_EQ(form.view().layout().at(last).upper, "ó");
    std::vector<std::string> shown;
    const QAbstractItemModel* grid = form.EnqGrid->model();
    for (int r = 0; r < grid->rowCount(); ++r)
        shown.push_back(grid->index(r, last).data().toString().toStdString());
    // Accented and small O names sit among the plain ones in the employee search's order; only
    // Zhang falls outside "a" to "ó".
    EXPECT_EQ(shown, std::vector<std::string>({"Doyle", "Kelly", "Murphy", "Ní Bhriain",
                                               "ó Dónaill", "Ó Súilleabháin", "O'Brien"}));
    Render(form, "book_5_last_names_a_to_o");
}

// Enter and Down move to the next box, Up to the one before; Alt with Down
// is the box's own; on OK Enter confirms.
TEST_F(EnquiryForms, RangeDialogMovesByEnterAndTheArrows) {
    // The same key walk is run for a number column and a date column.
    for (const char type : {'N', 'D'}) {
        SCOPED_TRACE(type);
        TEnquiryRangeForm range;
        range.preset("Column", "", "", true, type);
        range.show();
        QApplication::setActiveWindow(&range);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&range));
        QWidget* from = type == 'D' ? static_cast<QWidget*>(range.FromDate) : range.FromEdit;
        QWidget* to = type == 'D' ? static_cast<QWidget*>(range.ToDate) : range.ToEdit;
        struct Step {
            QWidget* at;
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            QWidget* then;
        };
        // A date column has no zero suppression: after "To" comes OK.
        auto* ok = range.findChild<QPushButton*>("OKBtn");
        // Return and Down go forward and Up goes back. Keypad Enter from To reaches the zero box
        // for numbers, but OK for dates, which have no zero box. Alt+Down is left to the box and
        // must keep the focus where it is.
        std::vector<Step> steps = {
            {from, Qt::Key_Return, Qt::NoModifier, to},
            {to, Qt::Key_Up, Qt::NoModifier, from},
            {from, Qt::Key_Down, Qt::NoModifier, to},
            {to, Qt::Key_Enter, Qt::KeypadModifier,
             type == 'D' ? static_cast<QWidget*>(ok) : range.ZeroCheckBox},
            {from, Qt::Key_Down, Qt::AltModifier, from},
        };
        // The step back up from the zero box exists only where that box is in the walk.
        if (type != 'D') steps.push_back({range.ZeroCheckBox, Qt::Key_Up, Qt::NoModifier, to});
        for (const Step& s : steps) {
            s.at->setFocus();
            QTest::keyClick(s.at, s.key, s.mods);
            QApplication::processEvents();
            // Closes a popup a key may have opened, such as a date box's calendar after Alt+Down,
            // so it does not hold the focus into the next step.
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            EXPECT_EQ(range.focusWidget(), s.then)
                << s.at->objectName().toStdString() << " key " << s.key << " -> "
                << (range.focusWidget() ? range.focusWidget()->objectName().toStdString() : "");
        }
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Return);
        EXPECT_EQ(range.result(), QDialog::Accepted);
    }
}

TEST_F(EnquiryForms, ColumnDialogHidesAndShowsAndLayoutsSaveAndLoad) {
    TEnquiryForm form(demo.db(), "Demo", layouts.path());
    form.openBook(6);
    {
        ScopedModalRunner runner([](QDialog& d) {
            auto& c = dynamic_cast<TEnqColSelectForm&>(d);
            Render(c, "column_dialog");
            // Hide All and then ticking items 0 and 10 leaves only those two columns shown, which
            // the CSV heading below relies on.
            c.findChild<QPushButton*>("HideAllBtn")->click();
            c.ColList->item(0)->setCheckState(Qt::Checked);
            c.ColList->item(10)->setCheckState(Qt::Checked);
            return int(QDialog::Accepted);
        });
        form.HideButtonClick();
    }
    EXPECT_FALSE(form.EnqGrid->isColumnHidden(0));
    EXPECT_TRUE(form.EnqGrid->isColumnHidden(1));
    EXPECT_FALSE(form.EnqGrid->isColumnHidden(10));
    // Sorting by the shown column 10 gives the "Net Pay" sort, which must survive the save and
    // load.
    form.focusColumn(10);
    form.Addtosort1Click();
    EXPECT_EQ(form.StatusBar->text(), "Current Sort : Net Pay");

    // The queued path answers the save dialog. The report name is taken as the file name without
    // its extension.
    prompts.answerPath(layouts.path() / "mine.BE");
    form.SaveButtonClick();
    ASSERT_TRUE(fs::exists(layouts.path() / "mine.BE"));
    EXPECT_EQ(form.RptName, "mine");

    // A fresh form loading the file must get back both the hidden column and the sort.
    TEnquiryForm again(demo.db(), "Demo", layouts.path());
    again.openBook(6);
    prompts.answerPath(layouts.path() / "mine.BE");
    again.LoadButtonClick();
    EXPECT_TRUE(again.EnqGrid->isColumnHidden(1));
    EXPECT_EQ(again.StatusBar->text(), "Current Sort : Net Pay");
    EXPECT_EQ(again.RptName, "mine");

    // Export asks first, then writes what the grid shows.
    {
        ScopedModalRunner chooser([](QDialog& d) {
            EXPECT_EQ(d.objectName(), "TExportFormatForm");
            return int(QDialog::Accepted);
        });
        // Yes answers "Export this selection ?" and the path answers the file prompt that follows,
        // in that order.
        prompts.answer(PromptButton::Yes).answerPath(layouts.path() / "shown.csv");
        again.ExportEnqGrid();
    }
    const std::string csv = tvtest::ReadBytes(layouts.path() / "shown.csv");
    // Only the shown columns are written, so the heading starts "Emp No.,Net Pay" and the hidden
    // First Name is absent.
    EXPECT_NE(csv.find("Emp No.,Net Pay"), std::string::npos) << csv;
    EXPECT_EQ(csv.find("First Name"), std::string::npos);
    EXPECT_NE(csv.find("Exported from Tallyvane Payroll 2025 - 20/01/2025"), std::string::npos);
    const auto texts = prompts.shownTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Export this selection ?"), texts.end());
}

// As a new user would: the payments book with every column printed with
// sub-totals, the Report Preview opened from it, the detail font changed,
// and the changed font there again at the next opening of the same title.
TEST_F(EnquiryForms, PaymentsPrintEveryColumnThroughTheReportPreviewWhichRemembersItsFonts) {
    // Settings live under the temporary directory, where the preview's remembered fonts are kept
    // between the two prints.
    tvtest::QuietSettings settings(layouts.path() / "settings");
    TEnquiryForm form(demo.db(), "Demo", layouts.path());
    form.openBook(6);
    EnquiryLayout& layout = form.view().layout();
    // Every column is made visible so the print needs more than one page band.
    for (int i = 0; i < layout.size(); ++i) layout.setVisible(i, true);
    form.view().refresh();
    // Sorting by employee number gives the employee sub-total chosen at TotalCombo index 1, hence
    // "Subtotal for 1 ".
    form.focusColumn(Col(layout, "EMPNO"));
    form.Addtosort1Click();
    std::vector<double> detailSizes;  // the detail font each preview opened with
    QString pages;
    int bands = 0;
    // One runner serves every dialog in both prints: the print form opens the preview, and a font
    // form is handled if one opens. The preview is the only other kind expected.
    ScopedModalRunner runner([&](QDialog& d) {
        if (auto* p = dynamic_cast<TEnquiryPrintForm*>(&d)) {
            EXPECT_EQ(p->EditRptTitle->text(), "Enquiry - Payments");
            EXPECT_EQ(p->TotalCombo->itemText(0), " <No Sub-Total> ");
            p->TotalCombo->setCurrentIndex(1);
            Render(*p, "print_dialog");
            p->DisplayButtonClick();
            return p->result();
        }
        if (auto* fonts = dynamic_cast<TReportFontForm*>(&d)) {
            fonts->changeClick(3);
            fonts->closeClick();
            return fonts->result();
        }
        auto& preview = dynamic_cast<TReportPreviewForm&>(d);
        detailSizes.push_back(preview.fonts().detail.pointSize);
        EXPECT_EQ(preview.windowTitle(), "Report Preview");
        EXPECT_EQ(preview.Heading1Panel->text(), "Demo");
        EXPECT_EQ(preview.NameLabel->text(), "Enquiry - Payments");
        EXPECT_TRUE(preview.ExportButton->isVisibleTo(&preview));
        EXPECT_EQ(preview.zoom(), 150);
        const std::vector<RecordedPage> printed = preview.pages();
        for (const RecordedPage& page : printed) pages += page.allText();
        EXPECT_THAT(tvtest::PageFitFaults(printed), ::testing::IsEmpty());
        // Only the first preview is changed. It saves a screenshot, has the chooser set the detail
        // font to 9, answers Yes to saving, and expects the zoom back at 100.
        if (detailSizes.size() == 1) {
            fs::create_directories(kPng);
            preview.resize(1200, 760);
            preview.grab().save(QString::fromStdString((kPng / "report_preview.png").string()));
            preview.setFontChooser([](const FontSpec& current, bool fixedPitch) {
                EXPECT_TRUE(fixedPitch);
                FontSpec f = current;
                f.pointSize = 9;
                return std::optional<FontSpec>(f);
            });
            prompts.answer(PromptButton::Yes);  // "Save Changes? "
            preview.FontButtonClick();
            EXPECT_EQ(preview.zoom(), 100);
            bands = int(printed.size());
        }
        preview.CloseButton->click();
        return preview.result();
    });
    // The second print must open with the detail size saved by the first, which is checked at 519.
    form.PrintButtonClick();
    form.PrintButtonClick();
    ASSERT_EQ(detailSizes.size(), 2u);
    EXPECT_EQ(detailSizes[0], DefaultReportFonts().detail.pointSize);
    EXPECT_EQ(detailSizes[1], 9);  // remembered under the report's title
    EXPECT_GT(bands, 1);           // every column, in page bands
    EXPECT_TRUE(pages.contains("Subtotal for 1 ")) << pages.toStdString();
    EXPECT_TRUE(pages.contains("Grand Totals"));
    for (const char* heading : {"USC", "LPT", "Gross Pay", "Net Pay"})
        EXPECT_TRUE(pages.contains(heading)) << heading;
}

TEST_F(EnquiryForms, PrintingNothingSaysSoAndShowsNoPreview) {
    TEnquiryForm form(demo.db(), "Demo", layouts.path());
    form.openBook(6);
    ASSERT_FALSE(
        form.view().layout().setRange(Col(form.view().layout(), "WEEKNO"), "40", "", false));
    form.view().refresh();
    ASSERT_EQ(form.view().rowCount(), 0u);
    prompts.answer(PromptButton::Ok);
    int previews = 0;
    // Any dialog other than the print form counts as a preview, so a preview for nothing fails the
    // count.
    ScopedModalRunner runner([&](QDialog& d) {
        if (auto* p = dynamic_cast<TEnquiryPrintForm*>(&d)) {
            p->DisplayButtonClick();
            return p->result();
        }
        ++previews;
        return int(QDialog::Accepted);
    });
    form.PrintButtonClick();
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(prompts.shownTexts().back(), "Nothing found to report !");
}

}  // namespace
