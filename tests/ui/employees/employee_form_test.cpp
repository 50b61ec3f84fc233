#include "ui/employees/employee_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "common/box_caption.h"
#include "common/box_refusal.h"
#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "common/mouse_wheel.h"
#include "common/tab_round.h"
#include "common/test_support.h"
#include "common/widget_typing.h"
#include "common/windowed_prompter.h"
#include "company/first_start.h"
#include "data/catalogue.h"
#include "data/data_module.h"
#include "data/data_root.h"
#include "employees/employee_checks.h"
#include "employees/holiday_records.h"
#include "payrun/timesheet_controller.h"
#include "payrun/timesheet_store.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "rules/iban_sepa.h"
#include "rules/identifiers.h"
#include "rules/program_today.h"
#include "settings/settings_controller.h"
#include "ui/employees/bic_choice_form.h"
#include "ui/employees/cessation_tab.h"
#include "ui/employees/disciplinary_form.h"
#include "ui/employees/holiday_forms.h"
#include "ui/employees/new_employee_form.h"
#include "ui/employees/rpn_tab.h"
#include "ui/employees/search_form.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/date_box.h"
#include "ui/kit/modal_runner.h"

namespace fs = std::filesystem;

namespace {

using tv::PromptButton;
using tv::TfrmEmployee;
using tv::xbase::Cursor;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Replaces a field's text as typing would.
void Choose(QButtonGroup* group, const char* code) {
    for (QAbstractButton* b : group->buttons())
        if (b->property("code").toString() == code) b->click();
}

// Whether the whole of `w` is in view in `window` as shown: inside each of
// its ancestors, scroll areas' viewports included, so no scrolling is needed
// to reach it.
bool InView(const QWidget* w, const QWidget* window) {
    const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget* a = w->parentWidget(); a; a = a->parentWidget()) {
        if (!QRect(a->mapTo(window, QPoint(0, 0)), a->size()).contains(at)) return false;
        if (a == window) break;
    }
    return true;
}

void Save(QWidget& w, const std::string& name) {
    const fs::path dir = TV_EMPLOYEES_PNG_DIR;
    fs::create_directories(dir);
    w.show();
    QApplication::processEvents();
    const fs::path shot = dir / (name + ".png");
    EXPECT_THAT(tvtest::LayoutFaults(w), ::testing::IsEmpty()) << name;
    ASSERT_TRUE(w.grab().save(Q(shot.string()))) << shot;
}

// The demonstration company of a data root of the test's own, opened.
class EmployeeFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        homeEnv_.emplace("TALLYVANE_HOME", (home_ / "data").string());
        ASSERT_TRUE(tv::EnsureDataRoot(tv::CurrentPrompter()));
        open();
    }
    void TearDown() override { close(); }
    void open() {
        tvtest::Session().Data().SetDataPath(tv::YearFolder() / "001");
        tvtest::Session().SetDemoCompany(true);
    }
    void close() {
        tvtest::Session().SetDemoCompany(false);
        tvtest::Session().Data().CloseDatasets();
        tvtest::Session().Data().CloseFiles();
        tvtest::Session().Data().SetDataPath({});
    }
    tv::xbase::Database& db() { return tvtest::Session().Data().PayrollData(); }
    std::unique_ptr<TfrmEmployee> openForm(int empNo = 0) {
        auto form = std::make_unique<TfrmEmployee>(db(), false);
        form->FormShow(empNo);
        form->show();
        QApplication::processEvents();
        return form;
    }
    QLineEdit* edit(QWidget& w, const char* name) {
        auto* e = w.findChild<QLineEdit*>(name);
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    std::string field(std::string_view table, int empNo, std::string_view name) {
        Cursor c = db().cursor(table);
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next())
            if (c.getInt("EMPNO") == empNo) return c.getString(name);
        return "<none>";
    }
    int count(std::string_view table, int empNo) {
        Cursor c = db().cursor(table);
        int n = 0;
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next())
            if (c.getInt("EMPNO") == empNo) ++n;
        return n;
    }
    std::vector<std::string> audit() {
        std::vector<std::string> out;
        Cursor c = db().cursor("TRANSLOG");
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next())
            out.push_back(c.getString("AUDACTION") + "|" + c.getString("AUDDET1") + "|" +
                          c.getString("AUDDET2"));
        return out;
    }
    int nextEmp() {
        Cursor a = db().cursor("ACCOUNT");
        a.first();
        return static_cast<int>(a.getInt("NEXTEMP"));
    }
    std::map<std::string, std::string> files() {
        return tvtest::FilesBelow(tv::YearFolder() / "001");
    }
    // What went wrong leaving `box` of `dialog` every way with its refused
    // text (tvtest::RefusalFaults, the click on `button`), a file of the
    // company written or the dialog closed among it.
    std::vector<std::string> refusedWithoutWriting(QDialog& dialog, const tvtest::RefusedBox& box,
                                                   tv::ScriptedPrompter& prompter,
                                                   const char* button) {
        const auto before = files();
        return tvtest::RefusalFaults(
            &dialog, box, prompter, dialog.findChild<QPushButton*>(button), [&] {
                return files() == before && dialog.isVisible() ? std::string()
                                                               : std::string("written or closed");
            });
    }
    // The key press or click that leaves `box` of `form` the way named:
    // "Tab", "click" (on another box of its page), "page" (another page's
    // tab), "Save", "Previous", "Next", "close" (the window's close
    // button) or "Esc".
    std::function<void()> leaving(TfrmEmployee& form, QLineEdit* box, const std::string& way) {
        const auto click = [](QWidget* w, QPoint at = {}) {
            QTest::mouseClick(w, Qt::LeftButton, {}, at);
        };
        if (way == "Tab") return [box] { QTest::keyClick(box, Qt::Key_Tab); };
        if (way == "click") {
            for (QLineEdit* other : form.PageControl1->currentWidget()->findChildren<QLineEdit*>())
                if (other != box && other->isVisible() && other->isEnabled() &&
                    !other->isReadOnly())
                    return [=] { click(other); };
            ADD_FAILURE() << "no other box to click beside " << box->objectName().toStdString();
            return {};
        }
        if (way == "page")
            return [&form, click] {
                QTabBar* tabs = form.PageControl1->tabBar();
                click(tabs, tabs->tabRect(tabs->currentIndex() == 0 ? 1 : 0).center());
            };
        if (way == "Save") return [&form, click] { click(form.btnSave); };
        if (way == "Previous") return [&form, click] { click(form.btnPrior); };
        if (way == "Next") return [&form, click] { click(form.btnNext); };
        if (way == "close") return [&form] { form.close(); };
        if (way == "Esc")
            return [] {
                QWidget* focused = QApplication::focusWidget();
                ASSERT_NE(focused, nullptr) << "nothing has the focus to take Esc";
                QTest::keyClick(focused, Qt::Key_Escape);
            };
        ADD_FAILURE() << "no way " << way;
        return {};
    }
    // Creates an employee through the dialog as a user would.
    int addEmployee(const QString& first, const QString& last, const std::string& ppsn) {
        tv::TfrmNewEmployee dialog(db(), nextEmp(), "TV");
        dialog.show();
        tvtest::retypeText(dialog.edtFirstName, first);
        tvtest::retypeText(dialog.edtLastName, last);
        tvtest::retypeText(dialog.edtPpsn, Q(ppsn));
        dialog.edtPpsn->editingFinished();
        tvtest::retypeText(dialog.edtWorksNo, "W-" + Q(ppsn));
        tvtest::retypeText(dialog.edtAddr1, "1 Main Street");
        tvtest::retypeText(dialog.edtDob, "14/03/1990");
        dialog.cboPayPeriod->setCurrentText("Monthly");
        const int number = dialog.controller().proposedNumber();
        prompter_.answer(PromptButton::Ok).answer(PromptButton::No);
        dialog.btnCreateClick();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        return number;
    }

    tvtest::TempDir home_;
    std::optional<tvtest::ScopedEnv> homeEnv_;
    tv::ScriptedPrompter prompter_;
    tv::ScopedPrompter scope_{prompter_};
};

TEST_F(EmployeeFormTest, EveryPageAndDialogIsRenderedToPng) {
    tv::HolidayRecord h = tv::NewHoliday(1, tv::Date::fromYmd(2025, 3, 17));
    h.holType = "B";
    h.paid = "Y";
    h.days = tv::Money::fromEuros(1);
    h.hours = tv::Money::parseOrThrow("7.5");
    h.comments = "St Patrick's Day";
    tv::StoreHoliday(db(), h, "Seán");
    // With mid-year start-up allowed, so that its figures show.
    auto form = std::make_unique<TfrmEmployee>(db(), true);
    form->FormShow(1);
    form->resize(1250, 760);
    // Named by the page's object name, so a page moved among the others
    // keeps its picture's name.
    for (int i = 0; i < form->PageControl1->count(); ++i) {
        QWidget* page = form->PageControl1->widget(i);
        ASSERT_FALSE(page->objectName().isEmpty()) << form->PageControl1->tabText(i).toStdString();
        form->PageControl1->setCurrentWidget(page);
        Save(*form, "employee_page_" + page->objectName().toStdString());
    }
    EXPECT_EQ(form->grdHols->rowCount(), 1);
    EXPECT_EQ(form->grdHols->item(0, 4)->text(), "Bank Holiday");

    tv::TfrmNewEmployee add(db(), nextEmp(), "TV");
    Save(add, "new_employee");
    tv::TfrmSearchFor search(db());
    Save(search, "search_for");
    tv::TfrmSelBicAndBank bic;
    Save(bic, "select_bic");
    tv::TfrmHolDetails hol(db(), h, "Seán");
    Save(hol, "holiday_details");
    tv::TfrmLeavDetails leave(db(), tv::NewLeave(1, tv::ClockToday()), "Seán");
    Save(leave, "leave_details");
    tv::TfrmMultipleHols multi(db());
    Save(multi, "multiple_holiday_update");
    tv::Tfrm8PerCentRule eight(db(), 1, tv::Money::fromEuros(1000), "Seán");
    Save(eight, "eight_percent_rule");
    tv::DisciplinaryRecord d;
    d.empNo = 1;
    d.date = tv::Date::fromYmd(2025, 4, 2);
    d.type = "Verbal";
    d.details = "Late three times in March";
    tv::TfrmDiscipDetails discip(db(), d, "Seán");
    Save(discip, "disciplinary_details");
}

TEST_F(EmployeeFormTest, ARefusedSaveKeepsWhatWasTypedAndWritesNothing) {
    auto form = openForm(1);
    const auto before = files();
    QLineEdit* ppsn = edit(*form, "RSINO");
    tvtest::retypeText(ppsn, "1234567A");
    prompter_.answer(PromptButton::Ok);  // leaving the box checks it
    tvtest::retypeText(edit(*form, "ADDR3"), "Corcaigh");
    EXPECT_EQ(prompter_.shown().back().text,
              "1234567A is an Invalid PPS Number, please check and re-enter or leave blank");
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(form->btnSaveClick());
    EXPECT_EQ(prompter_.shown().back().text,
              "1234567A is an Invalid PPS Number, please check and re-enter or leave blank");
    EXPECT_EQ(ppsn->text(), "1234567A");
    EXPECT_EQ(edit(*form, "ADDR3")->text(), "Corcaigh");
    // "Save && Close" stays open, and so does moving on.
    prompter_.answer(PromptButton::Ok);
    form->btnSaveCloseClick();
    EXPECT_NE(form->result(), QDialog::Accepted);
    // Next says what is wrong once, as Save did, and stays.
    prompter_.answer(PromptButton::Ok);
    const std::size_t shownBeforeNext = prompter_.shown().size();
    form->btnNextClick();
    EXPECT_EQ(prompter_.shown().size(), shownBeforeNext + 1);
    EXPECT_EQ(prompter_.shown().back().text,
              "1234567A is an Invalid PPS Number, please check and re-enter or leave blank");
    EXPECT_EQ(form->controller().empNo(), 1);
    form->btnUndoClick();
    EXPECT_NE(ppsn->text(), "1234567A");
    EXPECT_EQ(files(), before);
}

// Esc and the window's close button leave the form as "Save && Close"
// does: what was typed is saved first, and a refused save keeps the form
// open with the typing in place.
TEST_F(EmployeeFormTest, EscAndWindowCloseSaveWhatWasTypedOrStayOpen) {
    const struct {
        const char* label;
        std::function<void(TfrmEmployee&)> leave;
    } ways[] = {
        {"Esc", [](TfrmEmployee& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"window close", [](TfrmEmployee& f) { f.close(); }},
    };
    int n = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.label);
        const QString town = "Town " + QString::number(++n);
        auto form = openForm(1);
        tvtest::retypeText(edit(*form, "ADDR3"), town);
        way.leave(*form);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(tv::TrimBlanks(field("EMPLOYEE", 1, "ADDR3")), town.toStdString());

        form = openForm(1);
        const auto before = files();
        tvtest::retypeText(edit(*form, "ADDR3"), "Not saved");
        tvtest::retypeText(edit(*form, "RSINO"), "1234567A");
        prompter_.answer(PromptButton::Ok).answer(PromptButton::Ok);
        way.leave(*form);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(prompter_.shown().back().text,
                  "1234567A is an Invalid PPS Number, please check and re-enter or leave blank");
        EXPECT_EQ(edit(*form, "ADDR3")->text(), "Not saved");
        EXPECT_EQ(files(), before);
        form->btnUndoClick();
    }
}

// The State Pension Contributory notice shows on the record refresh while
// the latest RPN says so and the status still takes employee PRSI.
TEST_F(EmployeeFormTest, StatePensionNoticeFollowsTheLatestRpnAndTheStatus) {
    tvtest::AddRow("RPN", {{"EMPNO", 1}, {"RPN_No", 1}, {"SPC", "N"}});
    auto form = openForm(1);
    auto* notice = form->findChild<QLabel*>("lblStatePension");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());

    tvtest::AddRow("RPN", {{"EMPNO", 1}, {"RPN_No", 2}, {"SPC", "Y"}});
    form->btnUndoClick();  // the record refresh
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(),
              "Employee is in receipt of State Pension\nContributory and should be moved to "
              "Class J or M");
    form->resize(1250, 760);
    Save(*form, "employee_state_pension_notice");

    auto* status = form->findChild<QComboBox*>("PRSI_Stat");
    for (int s = 0; s <= 6; ++s) {
        status->setCurrentIndex(s);
        status->activated(s);
        EXPECT_EQ(notice->isVisible(), s == 0 || s == 2 || s == 4) << s;
    }
}

// The defaults taken from today: a holiday, a leave and a holiday for many
// employees are dated in the tax year (today in 2025, else the company's
// current period: here its first, nothing being processed), which the
// many-employee dialog says; a disciplinary record takes the clock's date;
// "Cease Employment" stores the current period as the finish date.
TEST_F(EmployeeFormTest, TodayDefaultsTakeTheirKindOfDate) {
    const struct {
        tv::Date clock;
        const char* taxYearDate;
        const char* clockDate;
        const char* note;
    } cases[] = {
        {tv::Date::fromYmd(2025, 8, 4), "04/08/2025", "04/08/2025", ""},
        {tv::Date::fromYmd(2026, 2, 10), "01/01/2025", "10/02/2026",
         "Today (10/02/2026) is outside the 2025 tax year: the company's current period, "
         "01/01/2025, was taken."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clockDate);
        tv::ScopedTodayClock clock(c.clock);
        auto form = openForm(1);
        // The date a new record's dialog opens on, and the note it shows
        // ("-" when it has none).
        const auto defaultDate = [&](void (TfrmEmployee::*add)()) {
            QString shown, note = "-";
            QTimer::singleShot(0, [&] {
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    if (auto* date = dialog->findChild<QLineEdit*>("DATE")) shown = date->text();
                    if (auto* l = dialog->findChild<QLabel*>("lblDateNote"))
                        note = l->isHidden() ? QString() : l->text().replace('\n', ' ');
                    if (c.clock.year() == 2026)
                        Save(*dialog, dialog->objectName().toStdString() + "_2026");
                    dialog->reject();
                }
            });
            ((*form).*add)();
            return std::pair(shown, note);
        };
        // A new holiday or leave record says which date it took, as the
        // many-employee dialog does; a disciplinary record is dated today.
        EXPECT_EQ(defaultDate(&TfrmEmployee::btnAddHolClick),
                  std::pair(Q(c.taxYearDate), Q(c.note)));
        EXPECT_EQ(defaultDate(&TfrmEmployee::btnAddLeaveClick),
                  std::pair(Q(c.taxYearDate), Q(c.note)));
        EXPECT_EQ(defaultDate(&TfrmEmployee::btnAddDiscipClick).first, c.clockDate);
        tv::TfrmMultipleHols multi(db());
        EXPECT_EQ(multi.edtDate->text(), c.taxYearDate);
        auto* note = multi.findChild<QLabel*>("lblDateNote");
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->isHidden() ? QString() : note->text().replace('\n', ' '), QString(c.note));
    }

    tv::ScopedTodayClock clock(tv::Date::fromYmd(2026, 2, 10));
    auto form = openForm(1);
    prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    form->cessationTab()->btnCease->click();
    EXPECT_EQ(field("EMPLOYEE", 1, "FINISHDATE"), "20250101");
}

// Boxes that cannot be typed in look it and are passed over by Tab; the
// tax basis says where it comes from.
TEST_F(EmployeeFormTest, DisplayOnlyBoxesLookReadOnlyAndTabPassesThem) {
    auto form = openForm(1);
    QLineEdit* basis = edit(*form, "TAXBASIS");
    QLineEdit* typed = edit(*form, "FNAME");
    ASSERT_TRUE(basis && typed);
    for (QLineEdit* shown : {basis, edit(*form, "EMPNO")}) {
        EXPECT_TRUE(shown->isReadOnly()) << shown->objectName().toStdString();
        EXPECT_FALSE(shown->focusPolicy() & Qt::TabFocus) << shown->objectName().toStdString();
        EXPECT_NE(shown->palette().color(QPalette::Base), typed->palette().color(QPalette::Base))
            << shown->objectName().toStdString();
    }
    EXPECT_TRUE(typed->focusPolicy() & Qt::TabFocus);
    EXPECT_NE(basis->toolTip().indexOf("RPN"), -1);
}

TEST_F(EmployeeFormTest, AutoAddHoursShowTheSameDecimalsBeforeAndAfterAReload) {
    QString before;
    {
        auto form = openForm(1);
        auto* rate = form->findChild<QComboBox*>("AUTORATE");
        ASSERT_NE(rate, nullptr);
        form->controller().employee().set("UNITS", "1");
        form->controller().employee().set("HRSFACT", "39");
        rate->setCurrentIndex(rate->findData("Basic Pay"));
        ASSERT_GE(rate->currentIndex(), 0);
        emit rate->activated(rate->currentIndex());
        before = edit(*form, "HRS1")->text();
        EXPECT_EQ(before, "39.00");
        ASSERT_TRUE(form->btnSaveClick());
    }
    auto again = openForm(1);
    EXPECT_EQ(edit(*again, "HRS1")->text(), before);
}

// A monthly employee of 169 hours made weekly of 39 with the keys: each
// row's hours follow the pay period, the hours factor and its units as
// they are chosen and typed, and the save keeps them without a word.
TEST_F(EmployeeFormTest, AutomaticHoursFollowThePayPeriodHoursFactorAndUnitsAsTheyAreTyped) {
    auto form = openForm(2);
    form->resize(1250, 760);
    ASSERT_EQ(field("EMPLOYEE", 2, "PAYPERIOD"), "M");
    QLineEdit* hours1 = edit(*form, "HRS1");
    QLineEdit* hours2 = edit(*form, "HRS2");
    EXPECT_EQ(hours1->text(), "169.00");
    // Hours line up under one another as the units beside them do.
    for (QLineEdit* box : {hours1, hours2, edit(*form, "UNITS"), edit(*form, "UNITS2")})
        EXPECT_EQ(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight)
            << box->objectName().toStdString();

    auto* period = form->findChild<QComboBox*>("PAYPERIOD");
    ASSERT_NE(period, nullptr);
    period->setFocus();
    QTest::keyClick(period, Qt::Key_W);  // Up and Down move between the boxes
    EXPECT_EQ(period->currentData().toString(), "W");
    EXPECT_EQ(hours1->text(), "169.00");  // still 1 x 169

    QLineEdit* factor = edit(*form, "HRSFACT");
    tvtest::retypeText(factor, "39");
    EXPECT_TRUE(factor->hasFocus());
    EXPECT_EQ(factor->text(), "39");     // not retyped under the fingers
    EXPECT_EQ(hours1->text(), "39.00");  // before the box is left

    auto* rate2 = form->findChild<QComboBox*>("AUTORATE2");
    ASSERT_NE(rate2, nullptr);
    rate2->setFocus();
    QTest::keyClick(rate2, Qt::Key_O);
    EXPECT_EQ(rate2->currentData().toString(), "Overtime");
    tvtest::retypeText(edit(*form, "UNITS2"), "4");
    EXPECT_EQ(hours2->text(), "156.00");
    tvtest::retypeText(edit(*form, "UNITS2"), "4.5");
    EXPECT_EQ(hours2->text(), "175.50");
    Save(*form, "employee_main_weekly_hours");

    form->btnSave->click();
    EXPECT_TRUE(prompter_.shown().empty()) << prompter_.shown().front().text;
    EXPECT_FALSE(form->controller().changed());
    EXPECT_EQ(field("EMPLOYEE", 2, "PAYPERIOD"), "W");
    EXPECT_EQ(field("EMPLOYEE", 2, "HRSFACT"), "39.00");
    EXPECT_EQ(field("EMPLOYEE", 2, "HRS1"), "39.00");
    EXPECT_EQ(field("EMPLOYEE", 2, "HRS2"), "175.50");
    EXPECT_EQ(hours1->text(), "39.00");
}

// Units x hours factor that end in half a cent of an hour: the automatic
// hours are shown as the table stores them (half away from zero), held so
// before the save, stored so, and used so by Auto Add, which adds the
// sheet or refuses it for the hours the form showed.
TEST_F(EmployeeFormTest, AutomaticHoursAreShownStoredAndAddedAsOneFigure) {
    const struct {
        const char* factor;
        const char* hours;  // 0.5 x factor as the table rounds it
        bool added;         // a week holds 168 hours
    } cases[] = {
        {"336.01", "168.01", false},
        {"335.97", "167.99", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        const std::size_t seen = prompter_.shown().size();
        {
            auto form = openForm(1);
            QApplication::setActiveWindow(form.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
            ASSERT_EQ(field("EMPLOYEE", 1, "PAYPERIOD"), "W");
            tvtest::retypeText(edit(*form, "HRSFACT"), c.factor);
            QTest::keyClick(edit(*form, "HRSFACT"), Qt::Key_Tab);
            tvtest::retypeText(edit(*form, "UNITS"), "0.5");
            QTest::keyClick(edit(*form, "UNITS"), Qt::Key_Tab);
            EXPECT_EQ(edit(*form, "HRS1")->text().toStdString(), c.hours);
            EXPECT_EQ(form->controller().employee().money("HRS1").toString(4),
                      tv::Money::parseOrThrow(c.hours).toString(4));
            form->btnSave->click();
            EXPECT_EQ(prompter_.shown().size(), seen) << prompter_.shown().back().text;
            EXPECT_EQ(field("EMPLOYEE", 1, "HRS1"), c.hours);
        }
        auto again = openForm(1);
        EXPECT_EQ(edit(*again, "HRS1")->text().toStdString(), c.hours);
        again.reset();

        tv::TimeSheetController sheets(db(), {0, 10, 3, tv::Date::fromYmd(2025, 3, 7)}, prompter_);
        sheets.loadEmployeeList();
        if (!c.added) prompter_.answer(PromptButton::Ok);
        sheets.autoAddTimeSheets();
        const std::vector<tv::PayLine> lines = tv::ReadSheetLines(db(), 1, 10, "01");
        if (c.added) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].hours, tv::Money::parseOrThrow(c.hours));
        } else {
            EXPECT_TRUE(lines.empty());
            ASSERT_EQ(prompter_.shown().size(), seen + 1);
            EXPECT_NE(prompter_.shown()[seen].text.find(std::string("has ") + c.hours + " hours"),
                      std::string::npos)
                << prompter_.shown()[seen].text;
        }
    }
}

// Text that is not an amount in any amount box of the holiday and leave
// dialogs is refused where it was typed: the message, the focus and the
// text stay, the dialog stays open and no file of the company changes.
TEST_F(EmployeeFormTest, HolidayAmountBoxesRefuseWhatIsNotAnAmount) {
    tv::HolidayRecord h = tv::NewHoliday(1, tv::Date::fromYmd(2025, 8, 4));
    h.holType = "A";
    h.paid = "Y";
    tv::LeaveRecord l = tv::NewLeave(1, tv::Date::fromYmd(2025, 9, 1));
    l.lvType = "S";
    l.paid = "N";
    struct Case {
        const char* dialog;
        const char* box;
        const char* text;
        const char* button;
    };
    const Case cases[] = {
        {"holiday", "DAYS", "1e12", "btnOk"},
        {"holiday", "edtHoursPerDay", "NaN", "btnOk"},
        {"holiday", "HOURS", "--5", "btnOk"},
        {"leave", "DAYS", "1,2,3", "btnOk"},
        {"leave", "HOURS", "inf", "btnOk"},
        {"multiple", "DAYS", "--5", "btnUpdate"},
        {"multiple", "HOURS", "1e12", "btnUpdate"},
        {"eight", "HRS_WNYP", "NaN", "btnUpdateHolidays"},
        {"eight", "OTH_HRS", "12abc", "btnUpdateHolidays"},
        {"eight", "HRS_PD", "1,2,3", "btnCalculate"},
    };
    // The 8% calculator adds the employee's HOLSUMM row when it opens; that
    // row is there before the files are compared.
    tv::OpenHolidaySummary(db(), 1, "Seán");
    const auto before = files();
    for (const Case& c : cases) {
        std::unique_ptr<QDialog> dialog;
        if (c.dialog == std::string("holiday"))
            dialog = std::make_unique<tv::TfrmHolDetails>(db(), h, "Seán");
        else if (c.dialog == std::string("leave"))
            dialog = std::make_unique<tv::TfrmLeavDetails>(db(), l, "Seán");
        else if (c.dialog == std::string("multiple"))
            dialog = std::make_unique<tv::TfrmMultipleHols>(db());
        else
            dialog =
                std::make_unique<tv::Tfrm8PerCentRule>(db(), 1, tv::Money::fromEuros(1000), "Seán");
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        QLineEdit* box = edit(*dialog, c.box);
        auto* button = dialog->findChild<QPushButton*>(c.button);
        ASSERT_TRUE(box && button) << c.dialog << " " << c.box;
        const auto eightBefore = dialog->findChild<QLineEdit*>("EIGHTPC")
                                     ? dialog->findChild<QLineEdit*>("EIGHTPC")->text()
                                     : QString();
        button->setFocus();  // the box is not where the focus is
        box->setText(c.text);
        const std::size_t seen = prompter_.shown().size();
        prompter_.answer(PromptButton::Ok);
        button->click();
        ASSERT_EQ(prompter_.shown().size(), seen + 1) << c.dialog << " " << c.box;
        EXPECT_EQ(prompter_.shown().back().text,
                  "'" + std::string(c.text) + "' is not a valid number")
            << c.dialog << " " << c.box;
        QApplication::processEvents();
        EXPECT_TRUE(box->hasFocus()) << c.dialog << " " << c.box;
        EXPECT_EQ(box->text(), c.text);
        EXPECT_NE(dialog->result(), QDialog::Accepted) << c.dialog << " " << c.box;
        if (auto* eight = dialog->findChild<QLineEdit*>("EIGHTPC")) {
            EXPECT_EQ(eight->text(), eightBefore) << "nothing calculated from " << c.text;
        }
        if (c.dialog == std::string("holiday") && c.box == std::string("DAYS")) {
            // "Hours" is not worked out from what is not an amount.
            const QString hours = edit(*dialog, "HOURS")->text();
            edit(*dialog, "edtHoursPerDay")->setText("7.5");
            edit(*dialog, "edtHoursPerDay")->editingFinished();
            EXPECT_EQ(edit(*dialog, "HOURS")->text(), hours);
            Save(*dialog, "holiday_refused_amount");
        }
        EXPECT_EQ(files(), before) << c.dialog << " " << c.box;
    }
}

TEST_F(EmployeeFormTest, BicChoiceHandsBackTheChosenBankOnlyWhenALineIsChosen) {
    tv::TfrmSelBicAndBank dialog;
    dialog.lstBanks->setCurrentRow(-1);
    dialog.btnSelectClick();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.bic(), "");
    dialog.lstBanks->setCurrentRow(0);
    dialog.btnSelectClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.bic(), std::string(tv::SepaBankList[0].bic));
    EXPECT_EQ(dialog.bankName(), std::string(tv::SepaBankList[0].name));
}

TEST_F(EmployeeFormTest, NewUserKeepsAnEmployeeInTheDemonstrationCompany) {
    // A PRSA provider and scheme are set up in the settings first.
    tv::SettingsController settings(db(), tv::YearFolder(), true, tvtest::Session().Switches(),
                                    tv::CurrentPrompter());
    settings.load();
    tv::ProviderRecord provider;
    provider.id = "IRL";
    provider.provName = "Irish Life";
    ASSERT_EQ(settings.storeProvider(-1, provider), 0);
    ASSERT_TRUE(settings.addScheme("IRL", "SCH100"));
    ASSERT_TRUE(settings.save());

    const std::string ppsn = tv::PPSNFromNumber(8765432);
    const int number = addEmployee("Siobhán", "Ní Dhuibhir", ppsn);
    EXPECT_EQ(field("EMPLOYEE", number, "LNAME"), "Ní Dhuibhir");
    EXPECT_EQ(field("EMPLOYEE", number, "TAXBASIS"), "E");
    EXPECT_EQ(nextEmp(), number + 1);

    // Bank details, a pay rate and the PRSA scheme on the employee form.
    {
        auto form = openForm(number);
        EXPECT_EQ(form->controller().empNo(), number);
        form->PageControl1->setCurrentWidget(form->page("Bank/email/payslip"));
        tvtest::retypeText(edit(*form, "BIC"), "aibkie2d");
        tvtest::retypeText(edit(*form, "IBAN"), "IE29AIBK93115212345678");
        edit(*form, "IBAN")->editingFinished();
        EXPECT_EQ(form->lblBankName->text().isEmpty(), false);
        tvtest::retypeText(form->edtPayslipPassword, "Pass1234");
        form->PageControl1->setCurrentWidget(form->page("Main"));
        form->controller().employee().set("AUTORATE", "Basic Pay");
        form->controller().employee().set("UNITS", "1");
        form->controller().employee().set("HRSFACT", "39");
        form->controller().autoItemLeft(1, true);
        form->controller().setProvider("IRL");
        form->controller().employee().set("PRSASCHEME", "SCH100");
        form->controller().employee().set("PRSACERTTP", "1");
        form->controller().deduction().setFlag("PRSA_ACTIV", true);
        form->controller().deduction().setNumber("PRSAEE", tv::Money::fromEuros(50));
        EXPECT_TRUE(form->btnSaveClick());
        EXPECT_EQ(field("EMPLOYEE", number, "IBAN"), "IE29AIBK93115212345678");
        EXPECT_EQ(field("EMPLOYEE", number, "BIC"), "AIBKIE2D");
        EXPECT_EQ(field("EMPLOYEE", number, "HRS1"), "39.00");
        EXPECT_EQ(field("EMPLOYEE", number, "PRSASCHEME"), "SCH100");
        EXPECT_EQ(field("DEDUCTION", number, "PRSA_ACTIV"), "T");
    }

    // Found by name and by PPSN.
    {
        tv::TfrmSearchFor search(db());
        search.show();
        tvtest::typeText(search.IncSearchLastName, "ní dh");
        search.btnOkClick();
        EXPECT_EQ(search.chosen(), number);
        tv::TfrmSearchFor byPpsn(db());
        byPpsn.show();
        tvtest::typeText(byPpsn.incSearchPPSN, Q(ppsn.substr(0, 5)));
        byPpsn.btnOkClick();
        EXPECT_EQ(byPpsn.chosen(), number);
    }

    // A holiday, a sick leave record and the 8% calculator.
    {
        tv::TfrmHolDetails hol(db(), tv::NewHoliday(number, tv::Date::fromYmd(2025, 8, 4)),
                               "Siobhán Ní Dhuibhir");
        Choose(hol.grpType, "A");
        Choose(hol.grpPaid, "Y");
        tvtest::retypeText(hol.edtDays, "2.5");
        tvtest::retypeText(hol.edtHoursPerDay, "7.8");
        hol.edtHoursPerDay->editingFinished();
        EXPECT_EQ(hol.edtHours->text(), "19.50");
        tvtest::retypeText(hol.edtHours, "18");  // the hours stay the clerk's to change
        hol.btnOkClick();
        EXPECT_EQ(hol.result(), QDialog::Accepted);
        tv::TfrmLeavDetails sick(db(), tv::NewLeave(number, tv::Date::fromYmd(2025, 9, 1)),
                                 "Siobhán Ní Dhuibhir");
        prompter_.answer(PromptButton::Ok);
        sick.btnOkClick();  // no type chosen yet
        EXPECT_EQ(prompter_.shown().back().text, "Leave Type must be selected");
        Choose(sick.grpType, "S");
        Choose(sick.grpPaid, "N");
        tvtest::retypeText(sick.edtDays, "1");
        tvtest::retypeText(sick.edtReason, "Flu");
        sick.btnOkClick();
        EXPECT_EQ(sick.result(), QDialog::Accepted);
        tv::Tfrm8PerCentRule eight(db(), number, tv::Money::fromEuros(1000), "Siobhán Ní Dhuibhir");
        tvtest::retypeText(eight.edtHoursPerDay, "8");
        eight.btnCalculateClick();
        EXPECT_EQ(eight.edtEightPercent->text(), "80.00");
        eight.btnUpdateClick();
        EXPECT_EQ(eight.days(), tv::Money::fromEuros(10));
        auto form = openForm(number);
        form->controller().applyEightPercent(eight.days(), eight.hours());
        EXPECT_TRUE(form->btnSaveClick());
        form->ShowEmployeeRecord();
        EXPECT_EQ(form->grdHols->rowCount(), 1);
        EXPECT_EQ(form->grdLeave->rowCount(), 1);
    }
    EXPECT_EQ(field("HOLS", number, "HOURS"), "18.00");
    EXPECT_EQ(field("LEAVE", number, "LVTYPE"), "S");
    EXPECT_EQ(field("HOLSUMM", number, "EIGHTPC"), "80.00");
    EXPECT_EQ(field("EMPLOYEE", number, "AL_Days"), "10.00");

    // A test employee is added and deleted again.
    const int test = addEmployee("Test", "Person", tv::PPSNFromNumber(1111111));
    {
        auto form = openForm(test);
        prompter_.answer(PromptButton::Yes);
        form->btnDeleteClick();
    }
    EXPECT_EQ(count("EMPLOYEE", test), 0);
    EXPECT_EQ(count("EMPHIST", test), 0);
    EXPECT_EQ(nextEmp(), test);

    const std::vector<std::string> lines = audit();
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("Add|Employee Details|Siobhán Ní Dhuibhir"));
    EXPECT_TRUE(has("Edit|Employee Details|Siobhán Ní Dhuibhir"));
    EXPECT_TRUE(has("Add|Holiday Record|Siobhán Ní Dhuibhir 04/08/2025"));
    EXPECT_TRUE(has("Add|Leave Record|Siobhán Ní Dhuibhir 01/09/2025"));
    EXPECT_TRUE(has("Edt|Holidays by 8% Rule|Siobhán Ní Dhuibhir"));
    EXPECT_TRUE(has("Del|Employee Deleted|Test Person"));

    // A second start shows the same.
    close();
    open();
    auto form = openForm(number);
    EXPECT_EQ(edit(*form, "LNAME")->text(), "Ní Dhuibhir");
    EXPECT_EQ(edit(*form, "IBAN")->text(), "IE29AIBK93115212345678");
    EXPECT_EQ(form->edtPayslipPassword->text(), "Pass1234");
    EXPECT_EQ(form->grdHols->rowCount(), 1);
    EXPECT_EQ(form->grdLeave->rowCount(), 1);
    EXPECT_FALSE(form->controller().goToEmployee(test));
}

// Up and Down between controls: where the key arrives, what it does.
struct FocusKeyCase {
    const char* from;  // object name of the focused control
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* to;  // object name of the control focused afterwards
};

// Sends `key` to the named control of `form` and names the control that
// has the focus afterwards; a combo box must keep the value it showed.
std::string FocusAfterKey(QWidget& form, const FocusKeyCase& c, bool listOpen = false) {
    auto* from = form.findChild<QWidget*>(c.from);
    if (!from) return std::string("<no ") + c.from + ">";
    from->setFocus();
    auto* combo = qobject_cast<QComboBox*>(from);
    const QString shown = combo ? combo->currentText() : QString();
    if (combo && listOpen) combo->showPopup();
    QTest::keyClick(from, c.key, c.modifiers);
    if (combo) {
        combo->hidePopup();
        if (!listOpen && combo->currentText() != shown)
            return "<" + std::string(c.from) + " changed>";
    }
    QWidget* now = form.focusWidget();
    return now ? now->objectName().toStdString() : "<none>";
}

void ActivateForKeys(QWidget& form) {
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
}

TEST_F(EmployeeFormTest, UpAndDownMoveBetweenControlsExceptOnGridsOpenListsAndAltDown) {
    auto form = openForm(1);
    ActivateForKeys(*form);
    const FocusKeyCase cases[] = {
        {"FNAME", Qt::Key_Down, Qt::NoModifier, "LNAME"},
        {"LNAME", Qt::Key_Up, Qt::NoModifier, "FNAME"},
        // A closed list moves on and keeps its value.
        {"TITLE", Qt::Key_Down, Qt::NoModifier, "FNAME"},
        {"COUNTY", Qt::Key_Up, Qt::NoModifier, "PHONE"},
        {"COUNTY", Qt::Key_Down, Qt::NoModifier, "EIRCode"},
        // Alt+Down is the list's own.
        {"COUNTY", Qt::Key_Down, Qt::AltModifier, "COUNTY"},
    };
    for (const FocusKeyCase& c : cases)
        EXPECT_EQ(FocusAfterKey(*form, c), c.to) << c.from << " key " << c.key;
    // An open list keeps its keys.
    EXPECT_EQ(FocusAfterKey(*form, {"COUNTY", Qt::Key_Down, Qt::NoModifier, ""}, true), "COUNTY");
    // Grids keep theirs.
    form->PageControl1->setCurrentWidget(form->page("Holidays"));
    EXPECT_EQ(FocusAfterKey(*form, {"grdHols", Qt::Key_Down, Qt::NoModifier, ""}), "grdHols");
    EXPECT_EQ(FocusAfterKey(*form, {"grdHols", Qt::Key_Up, Qt::NoModifier, ""}), "grdHols");
}

TEST_F(EmployeeFormTest, UpAndDownMoveBetweenTheControlsOfTheNewEmployeeDialog) {
    tv::TfrmNewEmployee dialog(db(), nextEmp(), "TV");
    ActivateForKeys(dialog);
    const FocusKeyCase cases[] = {
        {"FNAME", Qt::Key_Down, Qt::NoModifier, "LNAME"},
        {"LNAME", Qt::Key_Up, Qt::NoModifier, "FNAME"},
        {"TITLE", Qt::Key_Down, Qt::NoModifier, "FNAME"},
        {"COUNTY", Qt::Key_Up, Qt::NoModifier, "ADDR3"},
        {"COUNTY", Qt::Key_Down, Qt::AltModifier, "COUNTY"},
    };
    for (const FocusKeyCase& c : cases)
        EXPECT_EQ(FocusAfterKey(dialog, c), c.to) << c.from << " key " << c.key;
    EXPECT_EQ(FocusAfterKey(dialog, {"COUNTY", Qt::Key_Up, Qt::NoModifier, ""}, true), "COUNTY");
}

// "Create Employee Record" asked the "No PPSN" question twice per press
// (the dialog's checks, then the creation's own).  Once each press now:
// Yes goes back to the first missing box, No creates the employee.
// A date of birth or start date that is no date is said once when Create
// is pressed, and nothing is created: before, the employee was created
// with the date blank while the box still showed what was typed.
TEST_F(EmployeeFormTest, CreateSaysADateThatIsNoDateOnceAndCreatesNothing) {
    const std::string ppsn = tv::PPSNFromNumber(2345671);
    for (const char* box : {"DOB", "STARTDATE"}) {
        SCOPED_TRACE(box);
        tv::TfrmNewEmployee dialog(db(), nextEmp(), "TV");
        dialog.show();
        tvtest::retypeText(dialog.edtFirstName, "Eimear");
        tvtest::retypeText(dialog.edtLastName, "Nic Dhonncha");
        tvtest::retypeText(dialog.edtPpsn, Q(ppsn));
        dialog.edtPpsn->editingFinished();
        tvtest::retypeText(dialog.edtDob, "14/03/1990");
        auto* refused = dialog.findChild<QLineEdit*>(box);
        ASSERT_NE(refused, nullptr);
        refused->setText("31/02/1990");  // typed, and Create pressed by its key
        const auto before = files();
        const std::size_t said = prompter_.shown().size();
        prompter_.answer(PromptButton::Ok);
        dialog.btnCreateClick();
        ASSERT_EQ(prompter_.shown().size(), said + 1);
        EXPECT_EQ(prompter_.shown().back().text, "'31/02/1990' is not a valid date (DD/MM/YYYY).");
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.focusWidget(), refused);
        EXPECT_EQ(refused->text(), "31/02/1990");
        EXPECT_EQ(files(), before);
    }
}

TEST_F(EmployeeFormTest, CreateAsksTheNoPpsnQuestionOncePerPress) {
    tv::TfrmNewEmployee dialog(db(), nextEmp(), "TV");
    ActivateForKeys(dialog);
    tvtest::retypeText(dialog.edtFirstName, "Niamh");
    tvtest::retypeText(dialog.edtLastName, "Dunne");
    const auto asked = [this] {
        int n = 0;
        for (const tv::Prompt& p : prompter_.shown()) n += p.text == tv::kNoPpsnQuestion;
        return n;
    };
    prompter_.answer(PromptButton::Yes);  // add the data now
    dialog.btnCreate->setFocus();
    QTest::keyClick(dialog.btnCreate, Qt::Key_Space);
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(QApplication::focusWidget(), dialog.edtWorksNo);
    EXPECT_EQ(dialog.controller().createdCount(), 0);
    EXPECT_TRUE(dialog.isVisible());

    const int number = dialog.controller().proposedNumber();
    // Without the data; "Employee record created"; no other employee.
    prompter_.answer(PromptButton::No).answer(PromptButton::Ok).answer(PromptButton::No);
    dialog.btnCreate->setFocus();
    QTest::keyClick(dialog.btnCreate, Qt::Key_Space);
    EXPECT_EQ(asked(), 2);
    EXPECT_EQ(dialog.controller().createdCount(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(count("EMPLOYEE", number), 1);
    EXPECT_EQ(tv::TrimBlanks(field("EMPLOYEE", number, "LNAME")), "Dunne");
    EXPECT_EQ(prompter_.pending(), 0u);
}

// The employer's nominal codes of the deduction lines, which the pay run
// copies to the payment: typed on the Deductions page, cut at the field's
// five characters, stored by the record's save and shown again.
TEST_F(EmployeeFormTest, EmployerNominalCodesAreTypedSavedAndShownAgain) {
    const std::pair<const char*, const char*> codes[] = {{"NOMER1", "E1001"},
                                                         {"NOMER2", "E2002"},
                                                         {"NOMER3", "E3003"},
                                                         {"NOMPENER", "PEN01"},
                                                         {"NOMPRSAER", "PRS01"}};
    {
        auto form = openForm(1);
        auto* page = form->findChild<QWidget*>("tabDeductions");
        ASSERT_NE(page, nullptr);
        form->PageControl1->setCurrentWidget(page);
        for (const auto& [name, code] : codes) {
            QLineEdit* box = page->findChild<QLineEdit*>(name);
            ASSERT_NE(box, nullptr) << name;
            EXPECT_FALSE(box->isReadOnly()) << name;
            tvtest::retypeText(box, QString(code) + "9");  // one character too many
            EXPECT_EQ(box->text(), code) << name;
        }
        Save(*form, "employee_deductions_nominals");
        ASSERT_TRUE(form->btnSaveClick());
    }
    for (const auto& [name, code] : codes) EXPECT_EQ(field("DEDUCTION", 1, name), code) << name;

    auto again = openForm(1);
    for (const auto& [name, code] : codes) EXPECT_EQ(edit(*again, name)->text(), code) << name;
}

// The RPN page follows "Main"; every page has an object name of its own
// and is found by it or by its caption, wherever it stands.
TEST_F(EmployeeFormTest, TheRpnPageIsSecondAndEveryPageIsFoundByName) {
    auto form = openForm(1);
    const std::pair<const char*, const char*> pages[] = {{"Main", "tabMain"},
                                                         {"RPN", "RpnTab"},
                                                         {"PAYE / PRSI History", "tabHistory"},
                                                         {"Deductions", "tabDeductions"},
                                                         {"PRSA Setup", "tabPrsa"},
                                                         {"Holidays", "tabHolidays"},
                                                         {"Other Leave", "tabLeave"},
                                                         {"Notes", "tabNotes"},
                                                         {"Bank/email/payslip", "tabBank"},
                                                         {"Tax card", "tabTaxCard"},
                                                         {"Disciplinary", "tabDisciplinary"},
                                                         {"Personal", "tabPersonal"},
                                                         {"Cessation", "tabCessation"}};
    QTabWidget* control = form->PageControl1;
    ASSERT_EQ(control->count(), static_cast<int>(std::size(pages)));
    for (int i = 0; i < control->count(); ++i) {
        const auto& [caption, name] = pages[i];
        EXPECT_EQ(control->tabText(i), caption) << i;
        EXPECT_EQ(control->widget(i)->objectName(), name) << i;
        EXPECT_EQ(form->page(caption), control->widget(i)) << caption;
        EXPECT_EQ(form->findChild<QWidget*>(name), control->widget(i)) << name;
    }
    auto* rpn = form->findChild<tv::RpnTab*>();
    ASSERT_NE(rpn, nullptr);
    EXPECT_EQ(control->indexOf(rpn), 1);
    // At its default size the form fits the small screen with the RPN page's
    // buttons in view.
    form->setRpnLookup([](int) { return 255; });  // not asked here; shows "Lookup RPN "
    control->setCurrentWidget(rpn);
    const fs::path dir = TV_EMPLOYEES_PNG_DIR;
    fs::create_directories(dir);
    EXPECT_THAT(tvtest::LayoutFaults(*form), ::testing::IsEmpty());
    EXPECT_LE(form->width(), tvtest::kSmallScreen.width());
    EXPECT_LE(form->height(), tvtest::kSmallScreen.height());
    // ... and its actions in view without scrolling.
    QApplication::processEvents();
    for (QPushButton* b : {rpn->btnLookupRPN, rpn->btnUpdateFromRPN}) {
        EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
        EXPECT_TRUE(InView(b, form.get())) << b->text().toStdString();
    }
    ASSERT_TRUE(form->grab().save(Q((dir / "employee_rpn_default_size.png").string())));
}

// The 8% calculator adds the employee's HOLSUMM row as it opens: "Close"
// keeps that row (with zero values), though not what was typed since.
TEST_F(EmployeeFormTest, TheEightPercentCalculatorsCloseKeepsTheNewSummaryRow) {
    ASSERT_EQ(count("HOLSUMM", 2), 0);
    {
        tv::Tfrm8PerCentRule eight(db(), 2, tv::Money::fromEuros(1000), "Seán");
        eight.show();
        tvtest::retypeText(eight.edtHoursPerDay, "8");
        eight.btnCalculateClick();
        EXPECT_EQ(eight.edtEightPercent->text(), "80.00");
        auto* close = eight.findChild<QPushButton*>("btnClose");
        ASSERT_NE(close, nullptr);
        close->click();
        EXPECT_EQ(eight.result(), QDialog::Rejected);
    }
    ASSERT_EQ(count("HOLSUMM", 2), 1);
    EXPECT_EQ(field("HOLSUMM", 2, "EIGHTPC"), "0.00");
    EXPECT_EQ(field("HOLSUMM", 2, "HRS_PD"), "0.00");
    // Opened again, the row is reused, not doubled.
    {
        tv::Tfrm8PerCentRule eight(db(), 2, tv::Money::fromEuros(1000), "Seán");
        tvtest::retypeText(eight.edtHoursPerDay, "7.5");
        eight.btnCalculateClick();
        eight.btnUpdateClick();
    }
    EXPECT_EQ(count("HOLSUMM", 2), 1);
    EXPECT_EQ(field("HOLSUMM", 2, "HRS_PD"), "7.50");
}

// Each search box completes what was typed with the value of the row it
// found, the completion selected so that typing on replaces it; a deleting
// key does not complete again.
TEST(EmployeeSearchForm, EachSearchBoxCompletesTheTypedText) {
    tvtest::CompanyFixture company;
    tvtest::AddRow("EMPLOYEE",
                   {{"EMPNO", 7}, {"FNAME", "Aoife"}, {"LNAME", "BYRNE"}, {"RSINO", "1234567T"}});
    tvtest::AddRow("EMPLOYEE",
                   {{"EMPNO", 8}, {"FNAME", "Brian"}, {"LNAME", "Cole"}, {"RSINO", "7654321W"}});
    tv::TfrmSearchFor search(company.db());
    search.show();
    QApplication::setActiveWindow(&search);
    struct Case {
        QLineEdit* box;
        const char* typed;
        const char* shown;
        const char* selected;
        int row;  // in last-name order: BYRNE, Cole
    };
    const Case cases[] = {
        {search.IncSearchLastName, "by", "BYRNE", "RNE", 0},
        {search.IncSearchLastName, "C", "Cole", "ole", 1},
        {search.IncSrchFirstName, "ao", "Aoife", "ife", 0},
        {search.incSearchPPSN, "765", "7654321W", "4321W", 1},
        {search.incSearchPPSN, "1234567t", "1234567T", "", 0},
    };
    for (const Case& c : cases) {
        c.box->clear();
        c.box->setFocus();
        tvtest::typeText(c.box, c.typed);
        EXPECT_EQ(c.box->text(), c.shown) << c.typed;
        EXPECT_EQ(c.box->selectedText(), c.selected) << c.typed;
        EXPECT_EQ(search.currentRow(), c.row) << c.typed;
    }
    // Typing on replaces the completion; Backspace takes it away and leaves
    // what was typed; a text no name begins with stays as typed.
    QLineEdit* last = search.IncSearchLastName;
    last->clear();
    last->setFocus();
    tvtest::typeText(last, "b");
    EXPECT_EQ(last->text(), "BYRNE");
    tvtest::typeText(last, "yr");
    EXPECT_EQ(last->text(), "BYRNE");
    EXPECT_EQ(last->selectedText(), "NE");
    QTest::keyClick(last, Qt::Key_Backspace);
    EXPECT_EQ(last->text(), "BYR");
    QTest::keyClick(last, Qt::Key_Backspace);
    EXPECT_EQ(last->text(), "BY");
    EXPECT_EQ(search.currentRow(), 0);
    tvtest::typeText(last, "x");
    EXPECT_EQ(last->text(), "BYx");
    EXPECT_EQ(search.currentRow(), 0);
    search.IncSrchFirstName->setFocus();
    const fs::path dir = TV_EMPLOYEES_PNG_DIR;
    fs::create_directories(dir);
    search.IncSearchLastName->setFocus();
    search.IncSearchLastName->clear();
    tvtest::typeText(search.IncSearchLastName, "co");
    EXPECT_THAT(tvtest::LayoutFaults(search), ::testing::IsEmpty());
    ASSERT_TRUE(search.grab().save(Q((dir / "search_for_completed.png").string())));
    search.btnOkClick();
    EXPECT_EQ(search.chosen(), 8);
}

TEST(EmployeeSearchForm, OkOnAnEmptyListHandsNoEmployeeBack) {
    tvtest::CompanyFixture company;
    tv::TfrmSearchFor search(company.db());
    search.btnOkClick();
    EXPECT_FALSE(search.chosen());
    EXPECT_NE(search.result(), QDialog::Accepted);
}

}  // namespace

namespace {

// The "Main" page shows the RPN's issue date and the employment's status
// at the revenue service, as the "Cessation" page has it.
TEST_F(EmployeeFormTest, MainPageShowsTheRpnIssueDateAndTheRosStatus) {
    tvtest::AddRow("RPN", {{"EMPNO", 1},
                           {"RPN_No", 1},
                           {"RPN_NUM", "1"},
                           {"RPN_ISSUE", tv::Date::fromYmd(2025, 3, 14)}});
    auto form = openForm(1);
    QLineEdit* issued = edit(*form, "RPN_ISSUE");
    QLineEdit* status = edit(*form, "edtMainRosStatus");
    auto* ceasedPage = form->cessationTab()->findChild<QLineEdit*>("edtRosStatus");
    ASSERT_TRUE(issued && status && ceasedPage);
    EXPECT_TRUE(issued->isReadOnly());
    EXPECT_TRUE(status->isReadOnly());
    EXPECT_TRUE(form->page("Main")->isAncestorOf(issued));
    EXPECT_TRUE(form->page("Main")->isAncestorOf(status));
    EXPECT_EQ(status->text(), ceasedPage->text());
    EXPECT_FALSE(status->text().isEmpty());

    prompter_.answer(PromptButton::Ok);
    form->findChild<QPushButton*>("btnUpdateFromRPN")->click();
    EXPECT_EQ(issued->text(), "14/03/2025");

    // The revenue service has the employment as ceased.
    tvtest::AddRow("RPN", {{"EMPNO", 1},
                           {"RPN_No", 2},
                           {"RPN_NUM", "2"},
                           {"CessDate", tv::Date::fromYmd(2025, 5, 31)}});
    form->btnUndoClick();  // the record refresh
    EXPECT_EQ(status->text(), "Ceased");
    EXPECT_EQ(ceasedPage->text(), "Ceased");
    Save(*form, "employee_main_rpn_issue_ros_status");
}

// The Main page is the one that scrolls: a wheel turned while the pointer
// is over one of its drop-downs or date boxes moves the page and leaves the
// value alone, so "Next" saves nothing the clerk did not choose.
TEST_F(EmployeeFormTest, AWheelOverTheMainPageScrollsItAndChangesNoValue) {
    auto form = openForm(1);
    auto* area = qobject_cast<QScrollArea*>(form->page("Main"));
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the Main page fits; nothing shows the scrolling";
    const char* stored[] = {"PAYMETHOD", "PAYPERIOD", "PRSI_Stat", "DOB"};
    std::map<std::string, std::string> before;
    for (const char* name : stored) before[name] = field("EMPLOYEE", 1, name);

    // What each box shows: a drop-down its choice, the date box its date.
    const auto shown = [](QWidget* box) {
        if (auto* combo = qobject_cast<QComboBox*>(box)) return combo->currentText().toStdString();
        return qobject_cast<tv::DateBox*>(box)->date().toString(Qt::ISODate).toStdString();
    };
    const std::vector<std::string> audited = audit();
    // Down the page, then up it, each time on to the next employee and back.
    for (const int notches : {-1, 1}) {
        SCOPED_TRACE(notches);
        for (const char* name : stored) {
            SCOPED_TRACE(name);
            QWidget* box = area->widget()->findChild<QWidget*>(name);
            ASSERT_NE(box, nullptr);
            const std::string was = shown(box);
            ASSERT_FALSE(was.empty());
            // The box in the middle of the page's view, as far as it goes.
            const int top = box->mapTo(area->widget(), QPoint(0, 0)).y();
            bar->setValue(top + box->height() / 2 - area->viewport()->height() / 2);
            const int at = bar->value();
            tvtest::TurnWheel(box, notches);
            EXPECT_EQ(shown(box), was);
            EXPECT_FALSE(box->hasFocus());
            if (notches < 0 && at < bar->maximum()) {
                EXPECT_GT(bar->value(), at);
            }
            if (notches > 0 && at > 0) {
                EXPECT_LT(bar->value(), at);
            }
        }
        EXPECT_FALSE(form->controller().changed());
        form->btnNext->click();
        EXPECT_EQ(form->controller().empNo(), 2);
        for (const char* name : stored) EXPECT_EQ(field("EMPLOYEE", 1, name), before[name]) << name;
        EXPECT_EQ(audit(), audited);
        form->btnPrior->click();
        ASSERT_EQ(form->controller().empNo(), 1);
    }
}

// "Go To Employee Number" says "not found" only for a number that is not an
// employee; a record that cannot be left keeps the form where it is, with
// the one message that says what is wrong with it.
TEST_F(EmployeeFormTest, GoToSaysWhyItStayed) {
    auto form = openForm(1);
    const int other = 4;
    ASSERT_TRUE(form->controller().hasEmployee(other));

    form->edtGoTo->setValue(999);
    prompter_.answer(PromptButton::Ok);
    form->goToTypedNumber();
    EXPECT_EQ(prompter_.shown().back().text, "Employee Number 999 not found");
    EXPECT_EQ(form->controller().empNo(), 1);
    EXPECT_EQ(form->edtGoTo->value(), 1);

    tvtest::retypeText(edit(*form, "RSINO"), "1234567A");
    prompter_.answer(PromptButton::Ok);  // leaving the box checks it
    tvtest::retypeText(edit(*form, "ADDR3"), "Corcaigh");
    const std::size_t before = prompter_.shown().size();
    form->edtGoTo->setValue(other);
    prompter_.answer(PromptButton::Ok);
    form->goToTypedNumber();
    std::vector<std::string> told;
    for (std::size_t i = before; i < prompter_.shown().size(); ++i)
        told.push_back(prompter_.shown()[i].text);
    EXPECT_THAT(told, ::testing::ElementsAre(
                          "1234567A is an Invalid PPS Number, please check and re-enter or "
                          "leave blank"));
    EXPECT_EQ(form->controller().empNo(), 1);
    EXPECT_EQ(form->edtGoTo->value(), 1);
    EXPECT_EQ(edit(*form, "ADDR3")->text(), "Corcaigh");

    // Mended, the same number is reached.
    tvtest::retypeText(edit(*form, "RSINO"), "");
    form->edtGoTo->setValue(other);
    form->goToTypedNumber();
    EXPECT_EQ(form->controller().empNo(), other);
    EXPECT_EQ(field("EMPLOYEE", 1, "ADDR3").substr(0, 8), "Corcaigh");
}

// Each report of "Reports" saves what was typed first, so that it shows
// it; a record that cannot be saved shows no report.
TEST_F(EmployeeFormTest, EveryReportSavesWhatWasTypedFirst) {
    const char* entries[] = {"mnuCurrentList", "mnuDetailedReport", "mnuCeasedList",
                             "mnuMissingPps"};
    auto form = openForm(1);
    int shown = 0;
    tv::ScopedModalRunner runner([&shown](QDialog&) {
        ++shown;
        return int(QDialog::Rejected);
    });
    for (const char* name : entries) {
        SCOPED_TRACE(name);
        auto* entry = form->btnReports->menu()->findChild<QAction*>(name);
        ASSERT_NE(entry, nullptr);
        const std::string typed = std::string("Typed for ") + name;
        tvtest::retypeText(edit(*form, "ADDR3"), Q(typed.substr(0, 30)));
        tv::ScriptedPrompter local;  // a report with nothing to list says so
        local.answer(PromptButton::Ok).answer(PromptButton::Ok);
        tv::ScopedPrompter scope(local);
        entry->trigger();
        EXPECT_EQ(tv::TrimBlanks(field("EMPLOYEE", 1, "ADDR3")), typed.substr(0, 30));
        EXPECT_FALSE(form->controller().changed());
    }
    EXPECT_GE(shown, 2);  // the current lists at least were previewed

    // A refused save: nothing is stored and no report is shown.
    tvtest::retypeText(edit(*form, "RSINO"), "1234567A");
    prompter_.answer(PromptButton::Ok);
    tvtest::retypeText(edit(*form, "ADDR3"), "Not kept");
    const int before = shown;
    prompter_.answer(PromptButton::Ok);
    form->btnReports->menu()->findChild<QAction*>("mnuCurrentList")->trigger();
    EXPECT_EQ(shown, before);
    EXPECT_NE(tv::TrimBlanks(field("EMPLOYEE", 1, "ADDR3")), "Not kept");
}

// A BIC that names a bank fills a blank "Bank Name"; a name typed stays,
// and an unknown BIC leaves it blank.
TEST_F(EmployeeFormTest, BankNameComesFromTheBicWhenLeftBlank) {
    const struct {
        const char* typedName;
        const char* bic;
        const char* stored;
    } cases[] = {
        {"", "AIBKIE2D", "AIB Bank"},
        {"Credit Union Ennis", "BOFIIE2D", "Credit Union Ennis"},
        {"", "ZZZZIE2D", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bic);
        const std::string ppsn = tv::PPSNFromNumber(2345670 + n++);
        const int number = addEmployee("Ciara", "Nolan", ppsn);
        auto form = openForm(number);
        ASSERT_EQ(form->controller().empNo(), number);
        form->PageControl1->setCurrentWidget(form->page("Bank/email/payslip"));
        EXPECT_EQ(edit(*form, "BANKNAME")->text(), "");
        if (*c.typedName) tvtest::retypeText(edit(*form, "BANKNAME"), c.typedName);
        tvtest::retypeText(edit(*form, "BIC"), c.bic);
        edit(*form, "IBAN")->setFocus();  // leaves the BIC box
        QApplication::processEvents();
        EXPECT_EQ(edit(*form, "BANKNAME")->text(), c.stored);
        ASSERT_TRUE(form->btnSaveClick());
        EXPECT_EQ(tv::TrimBlanks(field("EMPLOYEE", number, "BANKNAME")), c.stored);
        if (n == 1) {
            Save(*form, "employee_bank_name_from_bic");
        }
    }
}

// A box takes no more characters than its field stores, so that what the
// clerk sees is what is saved (a pension description was cut on saving).
TEST_F(EmployeeFormTest, WhatABoxShowsIsWhatIsSaved) {
    const struct {
        const char* table;
        const char* field;
        const char* typed;
        const char* kept;
    } cases[] = {
        {"DEDUCTION", "PENDESC", "Company Pension Scheme", "Company Pens"},
        {"EMPLOYEE", "BANKNAME", "Bank of Ireland Corporate Banking Dublin",
         "Bank of Ireland Corporate Bank"},
        {"EMPLOYEE", "ADDR3", "Baile Átha Cliath", "Baile Átha Cliath"},
    };
    auto form = openForm(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        QWidget* box = form->findChild<QWidget*>(c.field);
        ASSERT_NE(box, nullptr);
        auto* combo = qobject_cast<QComboBox*>(box);
        QLineEdit* line = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(box);
        ASSERT_NE(line, nullptr);
        tvtest::retypeText(line, c.typed);
        EXPECT_EQ(line->text(), QString::fromUtf8(c.kept));
    }
    ASSERT_TRUE(form->btnSaveClick());
    form = openForm(1);
    for (const auto& c : cases) {
        EXPECT_EQ(tv::TrimBlanks(field(c.table, 1, c.field)), c.kept) << c.field;
        QWidget* box = form->findChild<QWidget*>(c.field);
        auto* combo = qobject_cast<QComboBox*>(box);
        const QString shown = combo ? combo->currentText() : qobject_cast<QLineEdit*>(box)->text();
        EXPECT_EQ(shown.trimmed(), QString::fromUtf8(c.kept)) << c.field;
    }
}

// The company's form font size reaches the form, the tax card one point
// smaller, and the pages still lay out.
TEST_F(EmployeeFormTest, TheCompanysFormFontSizeIsApplied) {
    auto form = openForm(1);
    form->setFormFontSize(10);
    EXPECT_EQ(edit(*form, "FNAME")->font().pointSize(), 10);
    EXPECT_EQ(form->PageControl1->font().pointSize(), 10);
    EXPECT_EQ(form->grdTaxCard->font().pointSize(), 9);
    Save(*form, "employee_main_font_10");
    form->setFormFontSize(0);  // none set: the program's own stays
    EXPECT_EQ(edit(*form, "FNAME")->font().pointSize(), 10);
}

// A new user types a Polish name into "Add New Employee" and then a
// changed one on the employee form: each is stored in the letters the
// tables hold after the clerk is told what it becomes, never with "?"; a
// name with no Latin form is refused naming its box and nothing changes.
TEST_F(EmployeeFormTest, TypedNamesAreStoredInLettersTheTablesHoldAfterTheClerkIsTold) {
    const std::string ppsn = tv::PPSNFromNumber(7654321);
    tv::TfrmNewEmployee dialog(db(), nextEmp(), "TV");
    dialog.show();
    tvtest::retypeText(dialog.edtFirstName, "Łukasz");
    tvtest::retypeText(dialog.edtLastName, "Wiśniewski");
    tvtest::retypeText(dialog.edtPpsn, Q(ppsn));
    dialog.edtPpsn->editingFinished();
    tvtest::retypeText(dialog.edtAddr1, "ul. Żółta 5");
    tvtest::retypeText(dialog.edtDob, "14/03/1990");
    const int number = dialog.controller().proposedNumber();
    const std::size_t before = prompter_.shown().size();
    prompter_.answer(PromptButton::Ok).answer(PromptButton::Ok).answer(PromptButton::No);
    dialog.btnCreateClick();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_GE(prompter_.shown().size(), before + 2);
    const tv::Prompt& told = prompter_.shown()[before];
    EXPECT_EQ(told.caption, "Letters Changed to Fit the Tables");
    for (const char* line : {"First Name \"Łukasz\" is stored as \"Lukasz\".",
                             "Last Name \"Wiśniewski\" is stored as \"Wisniewski\".",
                             "\"ul. Żółta 5\" is stored as \"ul. Zólta 5\"."})
        EXPECT_NE(told.text.find(line), std::string::npos) << told.text;
    EXPECT_EQ(prompter_.shown()[before + 1].text, "Employee record created for Lukasz Wisniewski");
    EXPECT_EQ(tv::TrimBlanks(field("EMPLOYEE", number, "FNAME")), "Lukasz");
    EXPECT_EQ(tv::TrimBlanks(field("EMPLOYEE", number, "LNAME")), "Wisniewski");
    EXPECT_EQ(tv::TrimBlanks(field("EMPLOYEE", number, "ADDR1")), "ul. Zólta 5");

    auto form = openForm(number);
    tvtest::retypeText(edit(*form, "LNAME"), "Wiśniewska-Łęcka");
    prompter_.answer(PromptButton::Ok);
    ASSERT_TRUE(form->btnSaveClick());
    EXPECT_EQ(prompter_.shown().back().caption, "Letters Changed to Fit the Tables");
    EXPECT_EQ(tv::TrimBlanks(field("EMPLOYEE", number, "LNAME")), "Wisniewska-Lecka");
    EXPECT_EQ(edit(*form, "LNAME")->text(), "Wisniewska-Lecka");
    EXPECT_FALSE(form->controller().changed());

    // No Latin form: refused naming the box, nothing written, text kept.
    tvtest::retypeText(edit(*form, "FNAME"), "王小明");
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(form->btnSaveClick());
    EXPECT_EQ(prompter_.shown().back().caption, "Letters That Cannot Be Stored");
    EXPECT_NE(prompter_.shown().back().text.find("First Name \"王小明\""), std::string::npos)
        << prompter_.shown().back().text;
    EXPECT_EQ(tv::TrimBlanks(field("EMPLOYEE", number, "FNAME")), "Lukasz");
    EXPECT_EQ(edit(*form, "FNAME")->text(), "王小明");
    form->btnUndoClick();
    EXPECT_EQ(edit(*form, "FNAME")->text(), "Lukasz");

    // The dialogs of the form's pages keep the same rule.
    tv::TfrmHolDetails hol(db(), tv::NewHoliday(number, tv::Date::fromYmd(2025, 12, 24)),
                           "Lukasz Wisniewski");
    Choose(hol.grpType, "A");
    Choose(hol.grpPaid, "Y");
    tvtest::retypeText(hol.edtDays, "1");
    tvtest::retypeText(hol.edtComment, "Wigilia 聖誕");
    prompter_.answer(PromptButton::Ok);
    hol.btnOkClick();
    EXPECT_NE(hol.result(), QDialog::Accepted);
    EXPECT_EQ(prompter_.shown().back().caption, "Letters That Cannot Be Stored");
    EXPECT_EQ(count("HOLS", number), 0);
    tvtest::retypeText(hol.edtComment, "Boże Narodzenie");
    prompter_.answer(PromptButton::Ok);
    hol.btnOkClick();
    EXPECT_EQ(hol.result(), QDialog::Accepted);
    EXPECT_EQ(tv::TrimBlanks(field("HOLS", number, "COMMENTS")), "Boze Narodzenie");
    tv::DisciplinaryRecord d;
    d.empNo = number;
    tv::TfrmDiscipDetails discip(db(), d, "Lukasz Wisniewski");
    tvtest::retypeText(discip.edtDate, "02/04/2025");
    tvtest::retypeText(discip.edtIssued, "Paweł Kowalczyk");
    prompter_.answer(PromptButton::Ok);
    discip.btnOkClick();
    EXPECT_EQ(discip.result(), QDialog::Accepted);
    EXPECT_EQ(tv::TrimBlanks(field("DISCIP", number, "ISSUEDBY")), "Pawel Kowalczyk");
}

// A first name typed with a character nobody sees (a zero-width space
// pasted from a web page, a joiner, a direction mark, a byte order mark)
// is refused once whichever way the record is left, by the tool bar's
// buttons, Esc or the window's close: the message names the character by
// its code and shows where it stands, where it quoted the character itself
// and the clerk read "" with nothing to remove.  The box keeps the text,
// the form stays on the employee and nothing is written.
TEST_F(EmployeeFormTest, AnInvisibleCharacterTypedIntoANameIsNamedByItsCode) {
    auto form = openForm(1);
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const auto before = files();
    const auto refusal = [](const char* code) {
        return std::string("First Name \"Mary[") + code +
               "]Ann\" has characters that cannot be stored in the company's tables: an "
               "invisible character (" +
               code + ").\r\nPlease type it with other characters.";
    };
    const auto click = [](const char* button) {
        return [button](TfrmEmployee& f) {
            QTest::mouseClick(f.findChild<QPushButton*>(button), Qt::LeftButton);
        };
    };
    const struct {
        const char* way;
        const char* typed;
        const char* code;
        std::function<void(TfrmEmployee&)> leave;
    } cases[] = {
        {"Save", "\u200B", "U+200B", click("btnSave")},
        {"Save && Close", "\u200B", "U+200B", click("btnSaveClose")},
        {"Next", "\u200B", "U+200B", click("btnNext")},
        {"Last", "\u200B", "U+200B", click("btnLast")},
        {"Esc", "\u200B", "U+200B", [](TfrmEmployee& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"window close", "\u200B", "U+200B", [](TfrmEmployee& f) { f.close(); }},
        {"Save", "\u200C", "U+200C", click("btnSave")},
        {"Save", "\u200D", "U+200D", click("btnSave")},
        {"Save", "\u2060", "U+2060", click("btnSave")},
        {"Save", "\u200E", "U+200E", click("btnSave")},
        {"Save", "\u202E", "U+202E", click("btnSave")},
        {"Save", "\uFEFF", "U+FEFF", click("btnSave")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.way) + " " + c.code);
        // Decoded whole: a byte order mark decoded alone would be skipped.
        const QString typed = QString::fromStdString("Mary" + std::string(c.typed) + "Ann");
        ASSERT_EQ(typed.size(), 8);
        tvtest::retypeText(edit(*form, "FNAME"), typed);  // key by key, as a clerk types
        ASSERT_EQ(edit(*form, "FNAME")->text(), typed);
        const std::size_t shown = prompter_.shown().size();
        prompter_.answer(PromptButton::Ok);
        c.leave(*form);
        QApplication::processEvents();
        ASSERT_EQ(prompter_.shown().size(), shown + 1);
        EXPECT_EQ(prompter_.shown().back().caption, "Letters That Cannot Be Stored");
        EXPECT_EQ(prompter_.shown().back().text, refusal(c.code));
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->controller().empNo(), 1);
        EXPECT_EQ(edit(*form, "FNAME")->text(), typed);
        EXPECT_EQ(files(), before);
    }
    form->btnUndoClick();
    EXPECT_EQ(prompter_.pending(), 0u);
}

// Every box of the employee form that takes typed text is named, when its
// text cannot be stored, by the caption the form shows for it (a line of
// an address by its line, a box of the Deductions grid by its line and
// column), never by its table field, and no two boxes share a name.
TEST_F(EmployeeFormTest, ARefusedTextNamesItsBoxByTheCaptionTheFormShows) {
    // A character or memo field of the employee's tables.
    const auto isField = [](const QString& name) {
        for (const char* table : {"EMPLOYEE", "DEDUCTION", "EMPHIST"})
            for (const tv::CatalogueField& f : tv::FindCatalogueTable(table)->fields)
                if ((f.type == 'C' || f.type == 'M') &&
                    name.compare(
                        QString::fromUtf8(f.name.data(), static_cast<qsizetype>(f.name.size())),
                        Qt::CaseInsensitive) == 0)
                    return true;
        return false;
    };
    // The typing box of each bound control that takes free text.
    std::vector<std::pair<QWidget*, QLineEdit*>> boxes;
    // Opened for a mid-year start, so that its figures' boxes take text too.
    TfrmEmployee form(db(), true);
    form.FormShow(1);
    form.show();
    QApplication::processEvents();
    for (QLineEdit* e : form.findChildren<QLineEdit*>())
        if (isField(e->objectName()) && !e->isReadOnly() && e->isEnabled())
            boxes.emplace_back(e, e);
    for (QComboBox* c : form.findChildren<QComboBox*>())
        if (isField(c->objectName()) && c->isEditable() && c->isEnabled())
            boxes.emplace_back(c, c->lineEdit());
    std::set<std::string> covered;
    std::map<std::string, std::string> names;  // message name -> field
    for (auto [box, typing] : boxes) {
        const std::string field = box->objectName().toStdString();
        SCOPED_TRACE(field);
        typing->selectAll();
        typing->del();
        QTest::sendKeyEvent(QTest::Click, typing, Qt::Key_unknown, QString::fromUtf8("中"),
                            Qt::NoModifier);
        prompter_.answer(PromptButton::Ok);
        EXPECT_FALSE(form.btnSaveClick());
        const tv::Prompt& shown = prompter_.shown().back();
        EXPECT_EQ(shown.caption, "Letters That Cannot Be Stored");
        const std::string name = shown.text.substr(0, shown.text.find(" \""));
        EXPECT_TRUE(tvtest::NamesBox(Q(name), box))
            << name << " for " << tvtest::BoxCaption(box).join('|').toStdString();
        EXPECT_TRUE(names.emplace(name, field).second)
            << name << " names " << field << " and " << names[name];
        covered.insert(field);
        form.btnUndoClick();
    }
    EXPECT_EQ(prompter_.pending(), 0u);
    // The boxes the clerk met with table names, among the rest.
    for (const char* field : {"BANKADDR1", "BANKADDR4", "ADDR3", "PENTRNUM", "DED1DESC", "NOMER2",
                              "NOMPRSAER", "NOM_LPT", "PRSICLASS3", "EPIN_PS"})
        EXPECT_EQ(covered.count(field), 1u) << field;
}

// The form's main menu "Reports" holds the same report entries as the
// "Reports" button.
TEST_F(EmployeeFormTest, TheMainMenuHoldsTheReportEntries) {
    auto form = openForm(1);
    auto* menus = form->findChild<QMenuBar*>();
    ASSERT_NE(menus, nullptr);
    QMenu* reports = nullptr;
    for (QAction* a : menus->actions())
        if (a->text() == "&Reports") reports = a->menu();
    ASSERT_NE(reports, nullptr);
    QStringList entries;
    for (QAction* a : reports->actions()) entries << a->text();
    EXPECT_EQ(entries, QStringList({"Current Employee List", "Detailed Current Employee Report",
                                    "Ceased Employee Report", "PPS Nos. Missing or Duplicate",
                                    "Create ROS &List of Employees File"}));
    EXPECT_EQ(reports->actions(), form->btnReports->menu()->actions());
    // An entry of the main menu saves what was typed, as the button's do.
    tvtest::retypeText(edit(*form, "ADDR3"), "Typed for the menu");
    int shown = 0;
    tv::ScopedModalRunner runner([&shown](QDialog&) {
        ++shown;
        return int(QDialog::Rejected);
    });
    reports->actions().front()->trigger();
    EXPECT_EQ(tv::TrimBlanks(field("EMPLOYEE", 1, "ADDR3")), "Typed for the menu");
    EXPECT_EQ(shown, 1);
}

// At its default size on the small screen, every button of every page is
// in view without scrolling ("Edit Notes" and "Print Payslips" among them).
TEST_F(EmployeeFormTest, EveryButtonOfEveryPageIsInViewAtTheDefaultSize) {
    auto form = openForm(1);
    form->setRpnLookup([](int) { return 255; });
    form->setPrintPayslips([](int, const std::string&) {});
    ASSERT_LE(form->width(), tvtest::kSmallScreen.width());
    ASSERT_LE(form->height(), tvtest::kSmallScreen.height());
    const fs::path dir = TV_EMPLOYEES_PNG_DIR;
    fs::create_directories(dir);
    int buttons = 0;
    for (int i = 0; i < form->PageControl1->count(); ++i) {
        QWidget* page = form->PageControl1->widget(i);
        form->PageControl1->setCurrentWidget(page);
        QApplication::processEvents();
        const std::string name = page->objectName().toStdString();
        for (QPushButton* b : page->findChildren<QPushButton*>()) {
            if (!b->isVisible()) continue;
            ++buttons;
            EXPECT_TRUE(InView(b, form.get())) << name << ": " << b->text().toStdString();
        }
        ASSERT_TRUE(
            form->grab().save(Q((dir / ("employee_default_size_" + name + ".png")).string())));
    }
    EXPECT_GE(buttons, 20);
}

// A refused save puts the focus in the box its message names, on that
// box's page, not in the box typed last; two boxes refused at once are
// each named, and the focus goes to the first.
TEST_F(EmployeeFormTest, ARefusedSaveNamesEachRefusedBoxAndFocusesTheFirst) {
    const int number = addEmployee("Aoife", "Byrne", tv::PPSNFromNumber(2345678));
    auto form = openForm(number);
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const struct {
        const char* label;
        std::vector<const char*> refused;  // boxes given "王", in page order
        std::vector<const char*> named;    // what the message names
    } cases[] = {
        {"two boxes of one page", {"FNAME", "LNAME"}, {"First Name \"王\"", "Last Name \"王\""}},
        {"a box of another page", {"ACCNAME"}, {"Account Name \"王\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const char* name : c.refused) {
            QLineEdit* box = edit(*form, name);
            form->PageControl1->setCurrentWidget(form->PageControl1->widget(0));
            tv::ShowPagesHolding(box);
            tvtest::retypeText(box, QString::fromUtf8("王"));
        }
        // The clerk types on in a box of the Main page, then saves.
        form->PageControl1->setCurrentIndex(0);
        tvtest::retypeText(edit(*form, "ADDR3"), "Typed last");
        prompter_.answer(PromptButton::Ok);
        EXPECT_FALSE(form->btnSaveClick());
        const tv::Prompt& shown = prompter_.shown().back();
        EXPECT_EQ(shown.caption, "Letters That Cannot Be Stored");
        for (const char* name : c.named)
            EXPECT_NE(shown.text.find(name), std::string::npos) << shown.text;
        QWidget* first = edit(*form, c.refused.front());
        EXPECT_EQ(QApplication::focusWidget(), first);
        EXPECT_TRUE(form->PageControl1->currentWidget()->isAncestorOf(first));
        EXPECT_EQ(tv::TrimBlanks(field("EMPLOYEE", number, "ADDR3")), "");
        form->btnUndoClick();
    }
    EXPECT_EQ(prompter_.pending(), 0u);
}

// A payslip password the tables cannot hold, refused as Esc saves the
// record: the refusal comes alone (the box's own length check waits
// until the box is really left, not merely covered by the message) and
// never shows the password; the focus comes back to the box.
// Every box of the employee form and the new-employee dialog bound to a
// character field takes no more characters than the field holds (the
// Eircode box its eight with a blank, which is dropped when stored); the
// payslip password box no more than the longest
// password whose scrambled form fits EPIN_PS.  Ten characters typed into
// it leave nine, and Save keeps those nine without a word.
TEST_F(EmployeeFormTest, ATextBoxTakesNoMoreThanItsFieldHolds) {
    const auto width = [](const QString& name) -> int {
        for (const char* table : {"EMPLOYEE", "DEDUCTION", "EMPHIST"})
            for (const tv::CatalogueField& f : tv::FindCatalogueTable(table)->fields)
                if (f.type == 'C' &&
                    name.compare(
                        QString::fromUtf8(f.name.data(), static_cast<qsizetype>(f.name.size())),
                        Qt::CaseInsensitive) == 0)
                    return f.length;
        return 0;
    };
    // The boxes of a dialog bound to character fields; how many.
    const auto expectFieldWidths = [&](QWidget& dialog) {
        int checked = 0;
        for (QLineEdit* e : dialog.findChildren<QLineEdit*>()) {
            const QString name = e->objectName().isEmpty() && e->parentWidget()
                                     ? e->parentWidget()->objectName()
                                     : e->objectName();
            const int holds = width(name);
            if (holds == 0 || e->isReadOnly() || name == "EPIN_PS") continue;
            ++checked;
            EXPECT_EQ(e->maxLength(), name == "EIRCode" ? holds + 1 : holds)
                << dialog.objectName().toStdString() << " " << name.toStdString();
        }
        return checked;
    };
    tv::TfrmNewEmployee added(db(), nextEmp(), "TV");
    EXPECT_GE(expectFieldWidths(added), 10);
    TfrmEmployee form(db(), true);
    form.FormShow(1);
    form.show();
    QApplication::processEvents();
    EXPECT_GT(expectFieldWidths(form), 40);
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QLineEdit* eircode = edit(form, "EIRCode");
    tvtest::retypeText(eircode, "d02 x285");
    EXPECT_EQ(eircode->text().toStdString(), "D02 X285");

    const std::string nine = "abcdefghi";
    EXPECT_LE(tv::StoredPayslipPassword(nine).size(), 12u);
    EXPECT_GT(tv::StoredPayslipPassword(nine + "j").size(), 12u);
    EXPECT_EQ(form.edtPayslipPassword->maxLength(), static_cast<int>(nine.size()));
    form.PageControl1->setCurrentWidget(form.page("Bank/email/payslip"));
    form.edtPayslipPassword->setFocus();
    tvtest::typeText(form.edtPayslipPassword, "abcdefghij");
    EXPECT_EQ(form.edtPayslipPassword->text().toStdString(), nine);
    QTest::mouseClick(form.btnSave, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(prompter_.shown().empty()) << prompter_.shown().front().text;
    EXPECT_EQ(form.edtPayslipPassword->text().toStdString(), nine);
    EXPECT_EQ(tv::ReadPayslipPassword(field("EMPLOYEE", 1, "EPIN_PS")), nine);
    EXPECT_EQ(field("EMPLOYEE", 1, "EIRCode"), "D02X285");
    EXPECT_EQ(eircode->text().toStdString(), "D02X285");
}

TEST_F(EmployeeFormTest, APasswordRefusalComesAloneAndNeverShowsThePassword) {
    const int number = addEmployee("Aoife", "Byrne", tv::PPSNFromNumber(3456789));
    // A message nobody expected is counted, not thrown.
    tvtest::WindowedPrompter windowed([](const std::string&) {});
    tv::ScopedPrompter scope(windowed);
    auto form = openForm(number);
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->PageControl1->setCurrentWidget(form->page("Bank/email/payslip"));
    form->edtPayslipPassword->setFocus();
    tvtest::typeText(form->edtPayslipPassword, QString::fromUtf8("東京"));
    const std::size_t before = windowed.shown().size();
    windowed.answer(PromptButton::Ok);
    // Esc saves before the form closes; the focus is still in the box.
    QTest::keyClick(form->edtPayslipPassword, Qt::Key_Escape);
    std::string said;
    for (const std::string& text : windowed.shownTexts()) said += text + " | ";
    ASSERT_EQ(windowed.shown().size(), before + 1) << said;
    const tv::Prompt& refusal = windowed.shown().back();
    EXPECT_EQ(refusal.caption, "Letters That Cannot Be Stored");
    EXPECT_NE(refusal.text.find("Payslip password"), std::string::npos) << refusal.text;
    for (const char* secret : {"東", "京"})
        EXPECT_EQ(refusal.text.find(secret), std::string::npos) << refusal.text;
    EXPECT_EQ(windowed.mostAtOnce(), 1);
    EXPECT_TRUE(windowed.failures().empty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form->edtPayslipPassword);
    EXPECT_EQ(tv::TrimBlanks(field("EMPLOYEE", number, "EPIN_PS")), "");
    form->btnUndoClick();
}

// The notes page shows the notes read-only and says so; a key typed there
// says where the notes are changed and changes nothing.  In the notes
// dialog and in a disciplinary record's details, where a tab character has
// no use, Tab leaves the box for the next control.
TEST_F(EmployeeFormTest, ReadOnlyNotesSayHowTheyAreChangedAndTabLeavesTheMemoBoxes) {
    auto form = openForm(1);
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->PageControl1->setCurrentWidget(form->page("Notes"));
    QApplication::processEvents();
    auto* notes = form->findChild<QPlainTextEdit*>("NOTES");
    ASSERT_NE(notes, nullptr);
    auto* said = form->findChild<QLabel*>("lblNotesReadOnly");
    ASSERT_NE(said, nullptr);
    EXPECT_TRUE(said->isVisible());
    EXPECT_TRUE(said->text().contains("\"Edit Notes\"")) << said->text().toStdString();
    const QString before = notes->toPlainText();
    notes->setFocus();
    tvtest::typeText(notes, "x");
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), said->text());
    EXPECT_EQ(notes->toPlainText(), before);
    EXPECT_FALSE(form->controller().changed());

    // "Edit Notes": typed, Tab to the buttons, OK.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* memo = dialog->findChild<QPlainTextEdit*>("memNotes");
        ASSERT_NE(memo, nullptr);
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        tvtest::typeText(memo, "Keys returned");
        QTest::keyClick(memo, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), memo);
        EXPECT_FALSE(memo->toPlainText().contains('\t'));
        seen = true;
        static_cast<QDialog*>(dialog)->accept();
    });
    form->findChild<QPushButton*>("btnEditNotes")->click();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(notes->toPlainText().endsWith("Keys returned"));
    ASSERT_TRUE(form->btnSaveClick());
    EXPECT_TRUE(tv::TrimBlanks(field("EMPLOYEE", 1, "NOTES")).ends_with("Keys returned"));

    tv::DisciplinaryRecord d;
    d.empNo = 1;
    tv::TfrmDiscipDetails discip(db(), d, "Seán");
    discip.show();
    QApplication::setActiveWindow(&discip);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&discip));
    discip.memDetails->setFocus();
    tvtest::typeText(discip.memDetails, "Late");
    QTest::keyClick(discip.memDetails, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), discip.memDetails);
    EXPECT_EQ(discip.memDetails->toPlainText(), "Late");
}

// An Eircode its field cannot hold even without its blank, typed and
// saved without the box being left: the save says so once, naming the
// box, keeps it as typed and stores nothing; put right, it is stored
// without its blank.
TEST_F(EmployeeFormTest, AnEircodeTooLongIsRefusedBySaveAndNeverCut) {
    const int number = addEmployee("Aoife", "Byrne", tv::PPSNFromNumber(3456789));
    const std::string before = field("EMPLOYEE", number, "EIRCode");
    auto form = openForm(number);
    ActivateForKeys(*form);
    QLineEdit* eircode = edit(*form, "EIRCode");
    tv::ShowPagesHolding(eircode);
    tvtest::retypeText(eircode, "a65f4e2x");
    EXPECT_EQ(eircode->text(), "A65F4E2X");
    const std::size_t seen = prompter_.shown().size();
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(form->btnSaveClick());
    ASSERT_EQ(prompter_.shown().size(), seen + 1);
    EXPECT_EQ(prompter_.shown().back().text,
              "Eircode \"A65F4E2X\" is longer than the 7 characters it is stored in, blanks "
              "not counted");
    EXPECT_EQ(eircode->text(), "A65F4E2X");
    EXPECT_EQ(field("EMPLOYEE", number, "EIRCode"), before);
    Save(*form, "employee_refused_eircode");
    tvtest::retypeText(eircode, "a65 f4e2");
    EXPECT_TRUE(form->btnSaveClick());
    EXPECT_EQ(prompter_.shown().size(), seen + 1);
    EXPECT_EQ(field("EMPLOYEE", number, "EIRCode"), "A65F4E2");
}

// The details of a disciplinary record hold 250 letters of the tables'
// code page, one byte each there: 130 accented letters (260 bytes of
// UTF-8) are taken and kept whole, 251 letters refused with the text kept.
TEST_F(EmployeeFormTest, DisciplinaryDetailsCountLettersNotBytes) {
    const int number = addEmployee("Aoife", "Byrne", tv::PPSNFromNumber(3456789));
    const struct {
        QString typed;
        bool taken;
    } cases[] = {{QString(130, QChar(0xE1)), true},  // á
                 {QString(250, QChar(0xD3)), true},  // Ó
                 {QString(251, QChar('a')), false},
                 {QString(251, QChar(0xE9)), false}};  // é
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.size());
        const int stored = count("DISCIP", number);
        tv::DisciplinaryRecord d;
        d.empNo = number;
        tv::TfrmDiscipDetails discip(db(), d, "Aoife Byrne");
        ActivateForKeys(discip);
        tvtest::retypeText(discip.edtDate, "02/04/2025");
        discip.memDetails->setFocus();
        tvtest::typeText(discip.memDetails, c.typed);
        const std::size_t seen = prompter_.shown().size();
        if (!c.taken) prompter_.answer(PromptButton::Ok);
        QTest::mouseClick(discip.findChild<QPushButton*>("btnOk"), Qt::LeftButton);
        QApplication::processEvents();
        if (c.taken) {
            EXPECT_EQ(prompter_.shown().size(), seen);
            EXPECT_EQ(discip.result(), QDialog::Accepted);
            ASSERT_EQ(count("DISCIP", number), stored + 1);
            std::string details;  // of the record just added, the last
            Cursor rows = db().cursor("DISCIP");
            for (bool ok = rows.first(); ok && !rows.eof(); ok = rows.next())
                if (rows.getInt("EMPNO") == number) details = rows.getString("DETAILS");
            EXPECT_EQ(Q(tv::TrimBlanks(details)), c.typed);
        } else {
            ASSERT_EQ(prompter_.shown().size(), seen + 1);
            EXPECT_EQ(prompter_.shown().back().text,
                      "The details cannot be longer than 250 characters");
            EXPECT_NE(discip.result(), QDialog::Accepted);
            EXPECT_EQ(count("DISCIP", number), stored);
            EXPECT_EQ(discip.memDetails->toPlainText(), c.typed);
        }
    }
}

// A payslip password too short is refused once per leaving of its box,
// whether the box is left by Tab or by Enter (which this form takes to the
// next control): one message, and the focus back in the box.
TEST_F(EmployeeFormTest, AShortPayslipPasswordIsRefusedOnceAndKeepsTheFocus) {
    const int number = addEmployee("Aoife", "Byrne", tv::PPSNFromNumber(3456789));
    for (const auto& [key, label] :
         {std::pair(Qt::Key_Tab, "Tab"), std::pair(Qt::Key_Return, "Return"),
          std::pair(Qt::Key_Enter, "Enter")}) {
        SCOPED_TRACE(label);
        // A message nobody expected is counted, not thrown.
        tvtest::WindowedPrompter windowed([](const std::string&) {});
        tv::ScopedPrompter scope(windowed);
        auto form = openForm(number);
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->PageControl1->setCurrentWidget(form->page("Bank/email/payslip"));
        form->edtPayslipPassword->setFocus();
        tvtest::typeText(form->edtPayslipPassword, "ab");
        windowed.answer(PromptButton::Ok);
        QTest::keyClick(form->edtPayslipPassword, key);
        QApplication::processEvents();
        EXPECT_EQ(windowed.shownTexts(),
                  std::vector<std::string>{"Email password must be at least 4 characters"});
        EXPECT_TRUE(windowed.failures().empty());
        EXPECT_EQ(QApplication::focusWidget(), form->edtPayslipPassword);
        EXPECT_EQ(form->edtPayslipPassword->text(), "ab");
        form->btnUndoClick();
    }
}

// A box of the employee forms whose text is refused when it is left says
// so once, whether it is left by Return, Enter (both go on to the next
// control here), Tab or a click on the form's save button: the focus back
// in the box with the text as typed, and nothing written.
TEST_F(EmployeeFormTest, ARefusedBoxIsSaidOnceWhicheverWayItIsLeft) {
    const int number = addEmployee("Aoife", "Byrne", tv::PPSNFromNumber(3456789));
    // The 8% calculator adds the employee's HOLSUMM row when it opens; that
    // row is there before the files are compared.
    tv::OpenHolidaySummary(db(), 1, "Seán");
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    tv::ScopedPrompter scope(windowed);
    tv::HolidayRecord holiday = tv::NewHoliday(1, tv::Date::fromYmd(2025, 8, 4));
    holiday.holType = "A";
    holiday.paid = "Y";
    struct Case {
        const char* dialog;
        tvtest::RefusedBox box;
        const char* button;
    };
    // An Eircode of eight characters without a blank: its field holds
    // seven, and it used to be stored cut without a word.
    const std::string eircode =
        "Eircode \"A65F4E2X\" is longer than the 7 characters it is stored in, blanks not counted";
    const Case cases[] = {
        {"employee", {"EPIN_PS", "ab", "Email password must be at least 4 characters"}, "btnSave"},
        {"employee", {"EIRCode", "A65F4E2X", eircode}, "btnSave"},
        {"new", {"EIRCode", "A65F4E2X", eircode}, "btnCreate"},
        {"employee", {"STARTSAL", "1e12", "'1e12' is not a valid number"}, "btnSave"},
        {"employee",
         {"NEXTREVIEW", "31/02/2026", "'31/02/2026' is not a valid date (DD/MM/YYYY)"},
         "btnSave"},
        {"new",
         {"RSINO", "1234567X",
          "1234567X is an Invalid PPS Number, please check and re-enter or leave blank"},
         "btnCreate"},
        {"holiday", {"DAYS", "1e12", "'1e12' is not a valid number"}, "btnOk"},
        {"eight", {"HRS_PD", "1,2,3", "'1,2,3' is not a valid number"}, "btnUpdateHolidays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.box.name);
        std::unique_ptr<QDialog> dialog;
        TfrmEmployee* employee = nullptr;
        if (c.dialog == std::string("employee")) {
            auto form = openForm(number);
            employee = form.get();
            // The page the box is on.
            QWidget* box = form->findChild<QLineEdit*>(c.box.name);
            ASSERT_NE(box, nullptr);
            tv::ShowPagesHolding(box);
            dialog = std::move(form);
        } else if (c.dialog == std::string("new")) {
            dialog = std::make_unique<tv::TfrmNewEmployee>(db(), nextEmp(), "TV");
        } else if (c.dialog == std::string("holiday")) {
            dialog = std::make_unique<tv::TfrmHolDetails>(db(), holiday, "Seán");
        } else {
            dialog =
                std::make_unique<tv::Tfrm8PerCentRule>(db(), 1, tv::Money::fromEuros(1000), "Seán");
        }
        ActivateForKeys(*dialog);
        EXPECT_THAT(refusedWithoutWriting(*dialog, c.box, windowed, c.button),
                    ::testing::IsEmpty());
        if (employee) employee->btnUndoClick();
    }
    EXPECT_EQ(windowed.mostAtOnce(), 1);
}

// A number its field cannot hold, typed or worked out from what was typed,
// is refused as its box is left, once whichever way (Return, Enter, Tab, a
// click on the button that saves), in the clerk's words: the message names
// the box as the form captions it and the largest value it takes.  The
// text stays, the focus comes back and nothing is written.
// A number typed key by key shows, once its box is left, what its field
// keeps: rounded once, from what was typed, to the field's places (never a
// cent high by a rounding to four places first).  Saved by the form's or
// the dialog's own button, the record holds what the box showed.
TEST_F(EmployeeFormTest, WhatANumberBoxShowsOnceLeftIsWhatIsSaved) {
    const int number = addEmployee("Aoife", "Byrne", tv::PPSNFromNumber(3456789));
    tv::OpenHolidaySummary(db(), number, "Aoife Byrne");
    const auto on = [](int month, int day) { return tv::Date::fromYmd(2025, month, day); };
    struct Case {
        const char* dialog;
        const char* box;
        const char* typed;
        const char* shown;  // once left, and as stored
        const char* table;
        tv::Date on;  // the record's date; blank for one record per employee
    };
    const Case cases[] = {
        {"employee", "AL_Days", "12.344999", "12.34", "EMPLOYEE", {}},
        {"employee", "AL_Hours", "0.004999", "0.00", "EMPLOYEE", {}},
        {"employee", "BF_Hours", "-2.005", "-2.01", "EMPLOYEE", {}},
        {"holiday", "DAYS", "1.234", "1.23", "HOLS", on(8, 4)},
        {"holiday", "HOURS", "7.005", "7.01", "HOLS", on(8, 5)},
        {"leave", "DAYS", "0.125", "0.13", "LEAVE", on(9, 1)},
        {"multiple", "DAYS", "2.344999", "2.34", "HOLS", on(10, 6)},
        {"eight", "HRS_WNYP", "10.005", "10.01", "HOLSUMM", {}},
    };
    const auto stored = [&](const Case& c) {
        Cursor row = db().cursor(c.table);
        for (bool ok = row.first(); ok && !row.eof(); ok = row.next())
            if (row.getInt("EMPNO") == number && (c.on.isBlank() || row.getDate("DATE") == c.on))
                return row.getString(c.box);
        return std::string("<none>");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.box + " " + c.typed);
        std::unique_ptr<QDialog> dialog;
        std::function<void()> save;
        if (c.dialog == std::string("employee")) {
            auto form = openForm(number);
            TfrmEmployee* f = form.get();
            save = [f] { QTest::mouseClick(f->btnSave, Qt::LeftButton); };
            dialog = std::move(form);
        } else if (c.dialog == std::string("holiday")) {
            auto hol = std::make_unique<tv::TfrmHolDetails>(db(), tv::NewHoliday(number, c.on),
                                                            "Aoife Byrne");
            Choose(hol->grpType, "A");
            Choose(hol->grpPaid, "N");
            dialog = std::move(hol);
            save = [&] {
                QTest::mouseClick(dialog->findChild<QPushButton*>("btnOk"), Qt::LeftButton);
            };
        } else if (c.dialog == std::string("leave")) {
            auto sick = std::make_unique<tv::TfrmLeavDetails>(db(), tv::NewLeave(number, c.on),
                                                              "Aoife Byrne");
            Choose(sick->grpType, "S");
            Choose(sick->grpPaid, "N");
            dialog = std::move(sick);
            save = [&] {
                QTest::mouseClick(dialog->findChild<QPushButton*>("btnOk"), Qt::LeftButton);
            };
        } else if (c.dialog == std::string("multiple")) {
            auto many = std::make_unique<tv::TfrmMultipleHols>(db());
            tvtest::retypeText(many->edtDate, Q(c.on.toDmy()));
            Choose(many->grpType, "A");
            Choose(many->grpPaid, "N");
            many->findChild<QPushButton*>("btnSelectAll")->click();
            dialog = std::move(many);
            save = [&] {
                prompter_.answer(PromptButton::Ok);  // "Employee Records updated : n"
                QTest::mouseClick(dialog->findChild<QPushButton*>("btnUpdate"), Qt::LeftButton);
            };
        } else {
            dialog = std::make_unique<tv::Tfrm8PerCentRule>(
                db(), number, tv::Money::fromEuros(1000), "Aoife Byrne");
            save = [&] {
                QTest::mouseClick(dialog->findChild<QPushButton*>("btnUpdateHolidays"),
                                  Qt::LeftButton);
            };
        }
        ActivateForKeys(*dialog);
        QLineEdit* box = edit(*dialog, c.box);
        ASSERT_NE(box, nullptr);
        tv::ShowPagesHolding(box);
        tvtest::retypeText(box, c.typed);
        const std::size_t said = prompter_.shown().size();
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(box->text(), c.shown);
        save();
        for (std::size_t i = said; i < prompter_.shown().size(); ++i)
            EXPECT_EQ(prompter_.shown()[i].text.rfind("Employee Records updated", 0), 0u)
                << prompter_.shown()[i].text;
        EXPECT_EQ(stored(c), c.shown);
    }
}

TEST_F(EmployeeFormTest, ANumberItsFieldCannotHoldIsRefusedOnceNamingTheBox) {
    const int number = addEmployee("Aoife", "Byrne", tv::PPSNFromNumber(3456789));
    tv::OpenHolidaySummary(db(), 1, "Seán");
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    tv::ScopedPrompter scope(windowed);
    tv::HolidayRecord holiday = tv::NewHoliday(1, tv::Date::fromYmd(2025, 8, 4));
    holiday.holType = "A";
    holiday.paid = "Y";
    tv::LeaveRecord leave = tv::NewLeave(1, tv::Date::fromYmd(2025, 9, 1));
    leave.lvType = "S";
    leave.paid = "N";
    struct Case {
        const char* dialog;
        tvtest::RefusedBox box;
        const char* button;
        // Typed first, and left: what the refused value is worked out with.
        std::vector<std::pair<const char*, const char*>> before = {};
        int empNo = 0;  // the employee shown: 0 for the one just added
    };
    const Case cases[] = {
        {"employee", {"HRSFACT", "1000", "Hours Factor cannot be more than 999.99"}, "btnSave"},
        // The hours the basic rate is for mean nothing below zero.
        {"employee", {"HRSFACT", "-100", "Hours Factor cannot be less than 0"}, "btnSave"},
        {"employee",
         {"BASICPAY", "1,000,000,000", "Basic rate cannot be more than 999,999,999.99"},
         "btnSave"},
        {"employee",
         {"HEALTHINS", "10000000", "Medical Ins. Amount cannot be more than 9,999,999.99"},
         "btnSave"},
        {"employee",
         {"AL_Days", "99.995", "Annual Leave Days cannot be more than 99.99"},
         "btnSave"},
        // An entitlement, days or hours of a holiday mean nothing below zero.
        {"employee", {"AL_Days", "-5", "Annual Leave Days cannot be less than 0"}, "btnSave"},
        {"employee", {"AL_Hours", "-0.01", "Annual Leave Hours cannot be less than 0"}, "btnSave"},
        // More digits than any amount has is too large, said as any other.
        {"employee",
         {"BASICPAY", "123456789012345", "Basic rate cannot be more than 999,999,999.99"},
         "btnSave"},
        {"holiday", {"DAYS", "-5", "Days cannot be less than 0"}, "btnOk"},
        {"leave", {"HOURS", "-1", "Hours cannot be less than 0"}, "btnOk"},
        {"multiple", {"DAYS", "-5", "Days cannot be less than 0"}, "btnUpdate"},
        {"eight",
         {"HRS_WNYP", "-10", "Hours worked not yet paid cannot be less than 0"},
         "btnUpdateHolidays"},
        {"employee",
         {"UNITS", "3",
          "Hours line 1 would be 1,008.03 (Units x Hours Factor), but cannot be more than 999.99"},
         "btnSave",
         {{"HRSFACT", "336.01"}},
         1},  // paid by a multiplier rate
        {"holiday", {"DAYS", "100", "Days cannot be more than 99.99"}, "btnOk"},
        {"holiday", {"edtHoursPerDay", "100", "Hours per day cannot be more than 99.99"}, "btnOk"},
        {"leave", {"HOURS", "1000", "Hours cannot be more than 999.99"}, "btnOk"},
        {"leave",
         {"edtHoursPerDay", "24",
          "Hours would be 2,376.00 (Days x Hours per day), but cannot be more than 999.99"},
         "btnOk",
         {{"DAYS", "99"}}},
        {"multiple", {"DAYS", "1,234.50", "Days cannot be more than 99.99"}, "btnUpdate"},
        {"multiple",
         {"edtHoursPerDay", "24",
          "Hours would be 2,376.00 (Days x Hours per day), but cannot be more than 999.99"},
         "btnUpdate",
         {{"DAYS", "99"}}},
        {"eight",
         {"HRS_WNYP", "10000", "Hours worked not yet paid cannot be more than 9,999.99"},
         "btnUpdateHolidays"},
        {"eight",
         {"HRS_PD", "0.5",
          "Number of days holiday would be 160.00 (8% of hours / Number of hours per day), but "
          "cannot be more than 99.99"},
         "btnUpdateHolidays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.box.name + " " + c.box.typed.toStdString());
        std::unique_ptr<QDialog> dialog;
        TfrmEmployee* employee = nullptr;
        if (c.dialog == std::string("employee")) {
            auto form = openForm(c.empNo ? c.empNo : number);
            employee = form.get();
            QWidget* box = form->findChild<QLineEdit*>(c.box.name);
            ASSERT_NE(box, nullptr);
            tv::ShowPagesHolding(box);
            dialog = std::move(form);
        } else if (c.dialog == std::string("holiday")) {
            dialog = std::make_unique<tv::TfrmHolDetails>(db(), holiday, "Seán");
        } else if (c.dialog == std::string("leave")) {
            dialog = std::make_unique<tv::TfrmLeavDetails>(db(), leave, "Seán");
        } else if (c.dialog == std::string("multiple")) {
            dialog = std::make_unique<tv::TfrmMultipleHols>(db());
        } else {
            auto eight =
                std::make_unique<tv::Tfrm8PerCentRule>(db(), 1, tv::Money::fromEuros(1000), "Seán");
            eight->btnCalculateClick();  // 8% of 1,000 hours: 80
            dialog = std::move(eight);
        }
        ActivateForKeys(*dialog);
        for (const auto& [name, text] : c.before) {
            QLineEdit* box = edit(*dialog, name);
            tvtest::retypeText(box, text);
            QTest::keyClick(box, Qt::Key_Tab);
        }
        const std::size_t seen = windowed.shown().size();
        EXPECT_THAT(refusedWithoutWriting(*dialog, c.box, windowed, c.button),
                    ::testing::IsEmpty());
        ASSERT_GT(windowed.shown().size(), seen);
        EXPECT_TRUE(tvtest::NamesBox(Q(windowed.shown().back().text),
                                     dialog->findChild<QLineEdit*>(c.box.name)))
            << tvtest::BoxCaption(dialog->findChild<QLineEdit*>(c.box.name))
                   .join('|')
                   .toStdString();
        if (c.dialog == std::string("multiple") && c.before.empty())
            Save(*dialog, "multiple_holiday_refused_days");
        if (c.dialog == std::string("employee") && c.box.name == std::string("UNITS"))
            Save(*dialog, "employee_refused_units");
        if (employee) employee->btnUndoClick();
    }

    // Hours worked out too many, the units box left twice (the second time
    // without a word, its text unchanged): Save says it once, saves
    // nothing and gives the units box the focus.
    auto form = openForm(1);
    ActivateForKeys(*form);
    const auto before = files();
    tvtest::retypeText(edit(*form, "HRSFACT"), "336.01");
    QTest::keyClick(edit(*form, "HRSFACT"), Qt::Key_Tab);
    QLineEdit* units = edit(*form, "UNITS");
    tvtest::retypeText(units, "3");
    const std::string tooMany =
        "Hours line 1 would be 1,008.03 (Units x Hours Factor), but cannot be more than 999.99";
    EXPECT_EQ(windowed.saidBy([&] { QTest::keyClick(units, Qt::Key_Tab); }),
              std::vector<std::string>{tooMany});
    EXPECT_TRUE(windowed.saidBy([&] { QTest::keyClick(units, Qt::Key_Tab); }).empty());
    EXPECT_EQ(windowed.saidBy([&] { QTest::mouseClick(form->btnSave, Qt::LeftButton); }),
              std::vector<std::string>{tooMany});
    EXPECT_EQ(QApplication::focusWidget(), units);
    EXPECT_TRUE(files() == before) << "a file was written";
    form->btnUndoClick();
    form.reset();

    // The 8% of 200,000 hours worked is more than the summary holds:
    // "Calculate" says so and keeps the 8% it showed.
    tv::Tfrm8PerCentRule eight(db(), 1, tv::Money::fromEuros(200000), "Seán");
    ActivateForKeys(eight);
    const QString shown = eight.edtEightPercent->text();
    EXPECT_EQ(windowed.saidBy([&] {
        QTest::mouseClick(eight.findChild<QPushButton*>("btnCalculate"), Qt::LeftButton);
    }),
              std::vector<std::string>{"8% of hours would be 16,000.00 (8% of the Total "
                                       "applicable hours), but cannot be more than 9,999.99"});
    EXPECT_EQ(eight.edtEightPercent->text(), shown);
    EXPECT_EQ(windowed.mostAtOnce(), 1);
}

// A number or date box whose text no field can hold ("0.001e12", "12a",
// "31/02/2026") is never saved past unseen.  Tab says so once and keeps the
// box; a second Tab leaves it without a word (its text has not changed);
// then whatever saves the record (Save, Previous, Next, another page, the
// window's close button, Esc) says so once, naming the box by its text,
// saves nothing and gives the box the focus with the text as typed (Next
// adds no "Not ok to move from current record" of its own).  A page left while
// the box is still being typed in says it once, as the box is left, and
// comes back to it.
TEST_F(EmployeeFormTest, TextANumberOrDateBoxCannotHoldIsNeverSavedPastUnseen) {
    const int number = addEmployee("Aoife", "Byrne", tv::PPSNFromNumber(3456789));
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    tv::ScopedPrompter scope(windowed);
    struct Case {
        const char* box;
        const char* typed;
        const char* way;
        bool tabbedAway;  // left by Tab twice first
        std::string message;
    };
    const Case cases[] = {
        {"STARTSAL", "0.001e12", "Save", true, "'0.001e12' is not a valid number"},
        {"HEALTHINS", "12a", "Previous", true, "'12a' is not a valid number"},
        {"CURSAL", "1,2,3", "Next", true, "'1,2,3' is not a valid number"},
        {"AL_Days", "7..5", "page", true, "'7..5' is not a valid number"},
        {"STARTSAL", "12a", "page", false, "'12a' is not a valid number"},
        {"NEXTREVIEW", "31/02/2026", "close", true,
         "'31/02/2026' is not a valid date (DD/MM/YYYY)"},
        {"DOB", "3/13/1990", "Esc", true, "'3/13/1990' is not a valid date (DD/MM/YYYY)"},
        {"HRSFACT", "1000", "Save", true, "Hours Factor cannot be more than 999.99"},
        {"AL_Days", "100", "page", false, "Annual Leave Days cannot be more than 99.99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " left by " + c.way);
        auto form = openForm(number);
        auto* box = form->findChild<QLineEdit*>(c.box);
        ASSERT_NE(box, nullptr);
        tv::ShowPagesHolding(box);
        ActivateForKeys(*form);
        const auto before = files();
        const auto said = [&](const std::function<void()>& act) { return windowed.saidBy(act); };
        box->setFocus();
        box->selectAll();
        tvtest::typeText(box, c.typed);
        if (c.tabbedAway) {
            EXPECT_EQ(said([&] { QTest::keyClick(box, Qt::Key_Tab); }),
                      std::vector<std::string>{c.message});
            EXPECT_EQ(QApplication::focusWidget(), box);
            EXPECT_TRUE(said([&] { QTest::keyClick(box, Qt::Key_Tab); }).empty());
            EXPECT_NE(QApplication::focusWidget(), box);
        }
        std::vector<std::string> expected{c.message};
        const std::function<void()> act = leaving(*form, box, c.way);
        ASSERT_TRUE(act);
        EXPECT_EQ(said(act), expected);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->controller().empNo(), number);
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->text(), c.typed);
        EXPECT_TRUE(files() == before) << "a file was written";
        form->btnUndoClick();
    }
    EXPECT_EQ(windowed.mostAtOnce(), 1);
}

// An amount paid, deducted or contributed each period means nothing below
// zero: a negative deduction would be paid out, a negative contribution
// taken from the employee; nor do the hours the basic rate is for.  Typed with real keys, it is
// refused however the box is left (Tab, a click on another box, another page, Save, the window's
// close button, Esc, the next employee): one message naming the box, the box keeps the focus and
// what was typed, and no file is written.  A valid amount then goes through as it is shown.
TEST_F(EmployeeFormTest, AnAmountPaidDeductedOrContributedEachPeriodIsRefusedBelowZero) {
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    tv::ScopedPrompter scope(windowed);
    const struct {
        const char* box;
        const char* table;
        std::string message;
    } cases[] = {
        {"BASICPAY", "EMPLOYEE", "Basic rate"},
        // The hours the basic rate is for: below zero every automatic basic
        // pay line carried hours below zero into the sheets and reports.
        {"HRSFACT", "EMPLOYEE", "Hours Factor"},
        {"HEALTHINS", "DEDUCTION", "Medical Ins. Amount"},
        {"HLTHERCONT", "DEDUCTION", "Medical Ins. Employer Contribution"},
        {"DEDUCT1", "DEDUCTION", "Other 1 Amount"},
        {"D1ERCONT", "DEDUCTION", "Other 1 Employer Contribution"},
        {"DEDUCT2", "DEDUCTION", "Other 2 Amount"},
        {"D2ERCONT", "DEDUCTION", "Other 2 Employer Contribution"},
        {"DEDUCT3", "DEDUCTION", "Other 3 Amount"},
        {"D3ERCONT", "DEDUCTION", "Other 3 Employer Contribution"},
        {"PENSION", "DEDUCTION", "Pension Amount"},
        {"ERPENCONT", "DEDUCTION", "Pension Employer Contribution"},
        {"RAC_AMT", "DEDUCTION", "RAC Amount"},
        {"PRD_AMT", "DEDUCTION", "ASC Amount"},
        {"ANNSALARY", "EMPLOYEE", "Total expected salary for the current year"},
        {"RAC_OTH", "EMPLOYEE",
         "Tax Exempt RAC Contribution per pay period not deducted from payroll"},
        {"PRSAEE", "DEDUCTION", "Employee contribution"},
        {"PRSAER", "DEDUCTION", "Employer contribution"},
    };
    const char* ways[] = {"Tab", "click", "page", "Save", "close", "Esc", "Next"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        const std::string message = c.message + " cannot be less than 0";
        auto form = openForm(1);
        auto* box = form->findChild<QLineEdit*>(c.box);
        ASSERT_NE(box, nullptr);
        tv::ShowPagesHolding(box);
        ActivateForKeys(*form);
        const std::string stored = field(c.table, 1, c.box);
        const auto before = files();
        for (const std::string way : ways) {
            SCOPED_TRACE("left by " + way);
            tvtest::retypeText(box, "-5");
            const std::function<void()> act = leaving(*form, box, way);
            ASSERT_TRUE(act);
            const std::vector<std::string> said = windowed.saidBy(act);
            EXPECT_EQ(said, std::vector<std::string>{message});
            if (!said.empty()) {
                EXPECT_TRUE(tvtest::NamesBox(Q(said.front()), box))
                    << tvtest::BoxCaption(box).join('|').toStdString();
            }
            ASSERT_TRUE(form->isVisible()) << "the form was closed";
            EXPECT_EQ(form->controller().empNo(), 1);
            EXPECT_EQ(QApplication::focusWidget(), box);
            EXPECT_EQ(box->text(), "-5");
            EXPECT_TRUE(files() == before) << "a file was written";
            if (c.box == std::string("PRSAER") && way == "Tab")
                Save(*form, "employee_prsa_refused_below_zero");
            if (c.box == std::string("HRSFACT") && way == "Tab")
                Save(*form, "employee_hours_factor_refused_below_zero");
            form->btnUndoClick();
        }
        EXPECT_EQ(field(c.table, 1, c.box), stored);
        // Nothing below zero once stored ("-0.001" is kept as 0.00), and a
        // valid amount, go through.
        for (const auto& [typed, kept] : {std::pair{"-0.001", "0.00"}, {"12.345", "12.35"}}) {
            tvtest::retypeText(box, typed);
            EXPECT_TRUE(windowed.saidBy([&] { QTest::keyClick(box, Qt::Key_Tab); }).empty());
            EXPECT_EQ(box->text(), kept);
            EXPECT_TRUE(
                windowed.saidBy([&] { QTest::mouseClick(form->btnSave, Qt::LeftButton); }).empty());
            EXPECT_EQ(field(c.table, 1, c.box), kept);
        }
    }
    EXPECT_EQ(windowed.mostAtOnce(), 1);
}

// A number is stored as its box shows it once left: thousands commas
// dropped and rounded to the field's cents as the table rounds them; a
// number or date still being typed when the window is closed is stored as
// it reads.
TEST_F(EmployeeFormTest, ANumberOrDateIsSavedAsItsBoxShowsIt) {
    const int number = addEmployee("Aoife", "Byrne", tv::PPSNFromNumber(3456789));
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    tv::ScopedPrompter scope(windowed);
    const struct {
        const char* box;
        const char* typed;
        const char* shown;   // once the box is left
        const char* stored;  // the field as the table holds it
        bool closedInTheBox;
    } cases[] = {
        {"STARTSAL", "1,234.565", "1234.57", "1234.57", false},
        {"CURSAL", "2.345", "2.35", "2.35", false},
        {"HEALTHINS", "0.125", "0.13", "0.13", false},
        // An adjustment may be a cut: half a cent rounded away from zero.
        {"LSTINCAMT", "-0.125", "-0.13", "-0.13", false},
        {"LSTINCAMT", "1,000", "", "1000.00", true},
        {"NEXTREVIEW", "3/1/27", "", "20270103", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        auto form = openForm(number);
        auto* box = form->findChild<QLineEdit*>(c.box);
        ASSERT_NE(box, nullptr);
        tv::ShowPagesHolding(box);
        ActivateForKeys(*form);
        box->setFocus();
        box->selectAll();
        tvtest::typeText(box, c.typed);
        const std::string table = c.box == std::string("HEALTHINS") ? "DEDUCTION" : "EMPLOYEE";
        if (c.closedInTheBox) {
            form->close();
            EXPECT_FALSE(form->isVisible());
        } else {
            QTest::mouseClick(form->btnSave, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(box->text(), c.shown);
        }
        EXPECT_EQ(field(table, number, c.box), c.stored);
    }
    EXPECT_TRUE(windowed.shownTexts().empty()) << windowed.shownTexts().front();
}

// Tab goes through the controls of a page in the order they are seen:
// down the page, and along a line from left to right.  A framed group is
// read to its end before the next: the groups take their turns by where
// their first control is seen (the Deductions page's pension tracing
// number, at the top of its group, before the property tax's nominal code
// at the foot of the group beside it).  A control whose middle is lower than
// another's by more than a few pixels counts as below it.
TEST_F(EmployeeFormTest, TabFollowsWhatIsSeenOnThePages) {
    auto form = openForm(1);
    form->resize(1250, 760);
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (int index = 0; index < form->PageControl1->count(); ++index) {
        QWidget* page = form->PageControl1->widget(index);
        // The main page is read column by column, each a block of its own.
        if (page->objectName() == "tabMain") continue;
        SCOPED_TRACE(page->objectName().toStdString());
        form->PageControl1->setCurrentWidget(page);
        QApplication::processEvents();
        const auto at = [page](const QWidget* w) {
            return QRect(w->mapTo(page, QPoint(0, 0)), w->size());
        };
        // Whether `a` is seen before `b`.
        const auto seenBefore = [&](const QWidget* a, const QWidget* b) {
            const int down = at(b).center().y() - at(a).center().y();
            return down > 6 || (std::abs(down) <= 6 && at(b).x() > at(a).x());
        };
        // The framed group a control is read with; the control itself
        // when it stands in none.
        const auto groupOf = [page](QWidget* w) -> const QWidget* {
            for (QWidget* p = w->parentWidget(); p && p != page; p = p->parentWidget())
                if (qobject_cast<QGroupBox*>(p)) return p;
            return w;
        };
        std::vector<QWidget*> controls;
        for (QWidget* w : page->findChildren<QWidget*>())
            if (w->window() == form.get() && w->isVisible() && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
                controls.push_back(w);
        ASSERT_FALSE(controls.empty());
        QWidget* first =
            *std::min_element(controls.begin(), controls.end(),
                              [&](QWidget* a, QWidget* b) { return seenBefore(a, b); });
        std::vector<QWidget*> round{first};
        for (QWidget* w : tvtest::TabRound(first, true))
            if (page->isAncestorOf(w)) round.push_back(w);
        const auto names = [](const std::vector<QWidget*>& ws) {
            const std::vector<std::string> n = tvtest::FocusNames(ws);
            return std::multiset<std::string>(n.begin(), n.end());
        };
        EXPECT_EQ(names(round), names(controls)) << "each control once";
        std::map<const QWidget*, QWidget*> groupsFirst{{groupOf(first), first}};
        for (std::size_t i = 1; i < round.size(); ++i) {
            QWidget* before = round[i - 1];
            QWidget* next = round[i];
            const QWidget* group = groupOf(next);
            const bool sameGroup = group == groupOf(before);
            const bool inTurn = sameGroup ? seenBefore(before, next)
                                          : !groupsFirst.count(group) &&
                                                seenBefore(groupsFirst.at(groupOf(before)), next);
            EXPECT_TRUE(inTurn) << "Tab goes from " << before->objectName().toStdString() << " to "
                                << next->objectName().toStdString();
            groupsFirst.emplace(group, next);
        }
    }
    form->btnUndoClick();
}

}  // namespace
