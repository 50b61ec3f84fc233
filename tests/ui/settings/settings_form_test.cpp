#include "ui/settings/settings_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "app/settings_services.h"
#include "common/box_caption.h"
#include "common/box_refusal.h"
#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "common/mouse_wheel.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "common/windowed_prompter.h"
#include "company/first_start.h"
#include "data/cert_credentials.h"
#include "data/data_module.h"
#include "data/data_root.h"
#include "data/scrambler_keys.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"
#include "rules/iban_sepa.h"
#include "ui/employees/bic_choice_form.h"
#include "ui/employees/iban_generation_form.h"
#include "ui/kit/link_label.h"
#include "ui/kit/link_opener.h"
#include "ui/kit/modal_runner.h"
#include "ui/payrun/timesheet_import_setup_form.h"
#include "ui/settings/demo_company_fixture.h"
#include "ui/settings/prsa_provider_forms.h"
#include "ui/settings/settings_grids.h"

namespace fs = std::filesystem;

namespace {

using tv::PromptButton;
using tv::TSettingsForm;
using tv::xbase::Cursor;

// The demonstration company of a data root of the test's own, opened.
class SettingsFormTest : public settings_tests::DemoCompanyTest {
protected:
    std::unique_ptr<TSettingsForm> openForm(tv::SettingsFormServices services = {}) {
        return showSettingsForm(std::move(services));
    }
    // The services the program wires into the form.
    static tv::SettingsFormServices programServices() {
        return tv::CompanySettingsServices(tvtest::Session(), tv::RosService{});
    }
    std::string account(std::string_view field) {
        Cursor c = db().cursor("ACCOUNT");
        return c.first() ? c.getString(field) : "?";
    }
    void setAccount(std::string_view field, std::string_view value) {
        tvtest::InAction([&] {
            Cursor c = db().cursor("ACCOUNT");
            ASSERT_TRUE(c.first());
            c.edit();
            c.setString(field, value);
            c.post();
        });
    }
    bool onFile(std::string_view table, std::string_view tag, std::string_view key) {
        Cursor c = db().cursor(table);
        c.setTag(tag);
        return c.seek(key);
    }
    int rows(std::string_view table) {
        Cursor c = db().cursor(table);
        int n = 0;
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next()) ++n;
        return n;
    }
    // Replaces a field's text as typing would.
    static void retype(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        edit->del();
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }

    tv::ScriptedPrompter prompter_;
    tv::ScopedPrompter scope_{prompter_};
};

TEST_F(SettingsFormTest, NewUserSetsUpTheDemonstrationCompanyAndFindsItAllAgain) {
    const int ratesBefore = rows("RATES1");
    const int deptsBefore = rows("DEPTS");
    auto form = openForm();
    EXPECT_FALSE(form->field("CONAME")->isEnabled());  // the demonstration company keeps its name
    EXPECT_FALSE(form->btnCheckConnectivity->isEnabled());
    EXPECT_FALSE(form->btnCheckConnectivity->toolTip().isEmpty());

    retype(form->field("ADDR1"), "Unit 4, Sráid na Trá");
    retype(form->field("CONTACTNAM"), "Seán Ó Briain");
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::PayPath));
    retype(form->field("BIC"), "aibkie2d");
    retype(form->field("IBAN"), "IE29AIBK93115212345678");
    form->chkUseSepa->setChecked(true);

    // A pay rate with its flags.
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::RatesOfPay));
    prompter_.answer(PromptButton::Yes);
    form->btnAddRate->click();
    QAbstractItemModel* rates = form->grdRates->model();
    const int row = rates->rowCount() - 1;
    ASSERT_EQ(row, ratesBefore);
    form->grdRates->closePersistentEditor(form->grdRates->currentIndex());
    ASSERT_TRUE(rates->setData(rates->index(row, tv::PayRateModel::Desc), "Health Ins"));
    // Medical insurance is locked until the row is a BIK.
    EXPECT_FALSE(rates->flags(rates->index(row, tv::PayRateModel::MedIns)) &
                 Qt::ItemIsUserCheckable);
    ASSERT_TRUE(
        rates->setData(rates->index(row, tv::PayRateModel::Bik), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(rates->flags(rates->index(row, tv::PayRateModel::MedIns)) &
                Qt::ItemIsUserCheckable);
    ASSERT_TRUE(rates->setData(rates->index(row, tv::PayRateModel::MedIns), Qt::Checked,
                               Qt::CheckStateRole));
    ASSERT_TRUE(rates->setData(rates->index(row, tv::PayRateModel::CsoType), "H"));
    EXPECT_EQ(rates->index(row, tv::PayRateModel::CsoType).data().toString(), "BIK Health Ins");

    // A department, added with the Insert key.
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::Departments));
    form->grdDepts->setFocus();
    QTest::keyClick(form->grdDepts, Qt::Key_Insert);
    QAbstractItemModel* depts = form->grdDepts->model();
    ASSERT_EQ(depts->rowCount(), deptsBefore + 1);
    ASSERT_TRUE(depts->setData(depts->index(deptsBefore, 0), "Bakehouse"));

    // A PRSA provider with a scheme, through both dialogs.
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::Prsa));
    bool dialogsSeen = false;
    QTimer::singleShot(0, [&] {
        auto* prov = qobject_cast<tv::TfrmProvDet*>(QApplication::activeModalWidget());
        ASSERT_NE(prov, nullptr);
        EXPECT_EQ(prov->windowTitle(), "Add PRSA Provider Information");
        retype(prov->edtID, "irl01");
        retype(prov->edtName, "Éire Pensions Ltd");
        retype(prov->edtPhone, "01-5550100");
        EXPECT_TRUE(prov->idLeft());
        QTimer::singleShot(0, [&] {
            auto* scheme = qobject_cast<tv::TfrmAddSchm*>(QApplication::activeModalWidget());
            ASSERT_NE(scheme, nullptr);
            retype(scheme->edtReference, "pr0001");
            scheme->btnSave->click();
        });
        prov->btnAddScheme->click();
        EXPECT_EQ(prov->lstSchemes->count(), 1);
        prov->btnSave->click();
        dialogsSeen = true;
    });
    form->btnAddProv->click();
    ASSERT_TRUE(dialogsSeen);
    EXPECT_EQ(form->lstSchemes->count(), 1);

    form->btnSave->click();
    EXPECT_EQ(form->result(), QDialog::Accepted) << testing::PrintToString(prompter_.shownTexts());
    form.reset();

    // Reopened: everything is in the tables and on the form.
    auto again = openForm();
    EXPECT_EQ(again->field("ADDR1")->text(), "Unit 4, Sráid na Trá");
    EXPECT_EQ(again->field("CONTACTNAM")->text(), "Seán Ó Briain");
    EXPECT_EQ(again->field("IBAN")->text(), "IE29AIBK93115212345678");
    EXPECT_EQ(account("BIC"), "AIBKIE2D");
    EXPECT_EQ(account("USE_SEPA"), "Y");
    EXPECT_EQ(account("EMPREGNO"), "8123456CH");  // the demonstration company's own
    EXPECT_EQ(rows("RATES1"), ratesBefore + 1);
    EXPECT_EQ(rows("DEPTS"), deptsBefore + 1);
    Cursor rate = db().cursor("RATES1");
    ASSERT_TRUE(rate.last());
    EXPECT_EQ(rate.getString("DESC"), "Health Ins");
    EXPECT_TRUE(rate.getBool("BIK"));
    EXPECT_TRUE(rate.getBool("MEDINS"));
    EXPECT_EQ(rate.getString("CSOTYPE"), "H");
    EXPECT_EQ(rate.getString("RateCode"), account("LRateCode"));
    Cursor prov = db().cursor("PRSAPROV");
    prov.setTag("Tag1");
    ASSERT_TRUE(prov.seek("IRL01"));
    EXPECT_EQ(prov.getString("PROVNAME"), "Éire Pensions Ltd");
    Cursor scheme = db().cursor("PRSASCHEM");
    scheme.setTag("Tag2");
    ASSERT_TRUE(scheme.seek("PR0001"));
    EXPECT_EQ(scheme.getString("PROVID"), "IRL01");
    // The audit trail has the pay rate's line and the save's.
    std::vector<std::string> audit;
    Cursor log = db().cursor("TRANSLOG");
    for (bool ok = log.first(); ok && !log.eof(); ok = log.next())
        audit.push_back(log.getString("AUDDET1"));
    EXPECT_NE(std::find(audit.begin(), audit.end(), "Add New Pay Rate"), audit.end());
    EXPECT_EQ(audit.back(), "Company Settings");
}

TEST_F(SettingsFormTest, BadInputOnEveryPageIsRefusedKeptAndNothingPosted) {
    struct {
        const char* field;
        QString value;
        tv::SettingsPage page;
        const char* message;
    } cases[] = {
        {"CSO_CBR", "XX123", tv::SettingsPage::CompanyInformation, "CBR No. is not valid"},
        {"IBAN", "IE00AIBK93115212345678", tv::SettingsPage::PayPath,
         "IBAN invalid, please re-enter or leave blank"},
        {"TS_DLoC", QString(81, 't'), tv::SettingsPage::Preferences,
         "File Location Path cannot exceed 80 characters in length\r\n(Time Sheet Import Files "
         "Location)"},
        {"SMTP_FRM", "no-at-sign", tv::SettingsPage::EmailSettings,
         "From email is not a valid e-mail address."},
    };
    const std::string addressBefore = account("ADDR1");
    for (const auto& c : cases) {
        auto form = openForm();
        form->field("ADDR1")->setText("Changed Address");
        form->field(c.field)->setText(c.value);
        prompter_.answer(PromptButton::Ok);
        form->btnSave->click();
        EXPECT_NE(form->result(), QDialog::Accepted) << c.field;
        EXPECT_EQ(prompter_.shown().back().text, c.message) << c.field;
        EXPECT_EQ(form->TabbedNotebook1->currentIndex(), static_cast<int>(c.page)) << c.field;
        EXPECT_EQ(form->field(c.field)->text(), c.value) << c.field;
        EXPECT_EQ(account("ADDR1"), addressBefore) << c.field;
    }
    // Passwords that differ change nothing.
    {
        auto form = openForm();
        form->edtSysPassword->setText("abc");
        form->edtConfirmPassword->setText("abd");
        prompter_.answer(PromptButton::Ok);
        form->btnUpdatePassword->click();
        EXPECT_EQ(prompter_.shown().back().text, "Password NOT Changed");
        EXPECT_EQ(form->edtSysPassword->text(), "abc");
        EXPECT_EQ(account("COMP_EPW"), "");
    }
    // A rate whose code is in a time sheet stays.
    Cursor gross = db().cursor("GROSS");
    Cursor rate = db().cursor("RATES1");
    rate.setTag("Tag1");
    ASSERT_TRUE(rate.first());
    tvtest::InAction([&] {
        gross.append();
        gross.setString("RATECODE", rate.getString("RateCode"));
        gross.post();
    });
    const int ratesBefore = rows("RATES1");
    auto form = openForm();
    form->grdRates->setCurrentIndex(form->grdRates->model()->index(0, 1));
    prompter_.answer(PromptButton::Ok);
    form->btnDeleteRate->click();
    EXPECT_EQ(prompter_.shown().back().caption, "Delete Rate of Pay Item");
    EXPECT_EQ(form->grdRates->model()->rowCount(), ratesBefore);
    EXPECT_EQ(rows("RATES1"), ratesBefore);
}

// The Down arrow moves through the pay elements; past the last one it
// adds one, after the same question as "Add" (No adds nothing).
TEST_F(SettingsFormTest, DownPastTheLastPayElementAddsOne) {
    const int ratesBefore = rows("RATES1");
    ASSERT_GT(ratesBefore, 1);
    auto form = openForm();
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::RatesOfPay));
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QAbstractItemModel* model = form->grdRates->model();
    form->grdRates->setFocus();
    form->grdRates->setCurrentIndex(model->index(0, tv::PayRateModel::Desc));
    QTest::keyClick(form->grdRates, Qt::Key_Down);
    EXPECT_EQ(form->grdRates->currentIndex().row(), 1);
    EXPECT_TRUE(prompter_.shown().empty()) << "moving down asks nothing";

    form->grdRates->setCurrentIndex(model->index(ratesBefore - 1, tv::PayRateModel::Desc));
    prompter_.answer(PromptButton::No);
    QTest::keyClick(form->grdRates, Qt::Key_Down);
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown().back().text, "Add a new pay rate ?");
    EXPECT_EQ(model->rowCount(), ratesBefore);

    prompter_.answer(PromptButton::Yes);
    QTest::keyClick(form->grdRates, Qt::Key_Down);
    ASSERT_EQ(model->rowCount(), ratesBefore + 1);
    EXPECT_EQ(form->grdRates->currentIndex().row(), ratesBefore);
    EXPECT_EQ(model->index(ratesBefore, tv::PayRateModel::Desc).data().toString(), "New Pay Rate");
    form->grdRates->closePersistentEditor(form->grdRates->currentIndex());
}

// A "Rate" cell holding what is not a number, or more than its field
// holds, is not left: the message, the editor with its text and the focus
// stay, the rate keeps its value and no file changes.  A rate that fits
// is taken in its plain form.
TEST_F(SettingsFormTest, TheRateGridRefusesWhatIsNotARate) {
    const auto before = tvtest::FilesBelow(tv::YearFolder() / "001");
    auto form = openForm();
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::RatesOfPay));
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QAbstractItemModel* model = form->grdRates->model();
    const QModelIndex cell = model->index(0, tv::PayRateModel::Rate);
    const QVariant old = cell.data(Qt::EditRole);
    form->grdRates->setCurrentIndex(cell);
    form->grdRates->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    const std::pair<const char*, std::string> refused[] = {
        {"NaN", "'NaN' is not a valid number"},
        {"1e12", "'1e12' is not a valid number"},
        {"--5", "'--5' is not a valid number"},
        {"1,2,3", "'1,2,3' is not a valid number"},
        // RATE holds 12 characters with 5 places.
        {"1234567", "Rate cannot be more than 999,999.99999"},
        {"inf", "'inf' is not a valid number"},
    };
    for (const auto& [text, message] : refused) {
        editor->setText(text);
        prompter_.answer(PromptButton::Ok);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_FALSE(prompter_.shown().empty()) << text;
        EXPECT_EQ(prompter_.shown().back().text, message);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), editor) << text;
        EXPECT_EQ(editor->text(), text);
        EXPECT_EQ(cell.data(Qt::EditRole), old) << text;
        EXPECT_FALSE(model->setData(cell, text)) << text;
    }
    fs::create_directories(TV_SETTINGS_PNG_DIR);
    ASSERT_TRUE(form->grab().save(QString::fromStdString(
        (fs::path(TV_SETTINGS_PNG_DIR) / "settings_rate_refused.png").string())));
    const std::size_t shown = prompter_.shown().size();
    editor->setText("+1.50");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the cell is committed after the key
    EXPECT_EQ(prompter_.shown().size(), shown);
    // Shown as the column shows every stored rate, with all its places.
    EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), "1.50000");
    EXPECT_EQ(model->index(1, tv::PayRateModel::Rate).data().toString().section('.', 1).size(), 5)
        << "a stored rate's spelling";
    // A reference is a whole number of three digits at most: its box takes
    // no fourth digit, and none below zero.
    const QModelIndex ref = model->index(0, tv::PayRateModel::Ref);
    const QVariant oldRef = ref.data(Qt::EditRole);
    form->grdRates->setCurrentIndex(ref);
    form->grdRates->edit(ref);
    auto* refEditor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(refEditor, nullptr);
    for (const auto& [typed, message] :
         {std::pair<const char*, std::string>{"-5", "Ref cannot be less than 0"},
          {"2.5", "'2.5' is not a valid number"}}) {
        refEditor->selectAll();
        QTest::keyClicks(refEditor, typed);
        prompter_.answer(PromptButton::Ok);
        QTest::keyClick(refEditor, Qt::Key_Return);
        EXPECT_EQ(prompter_.shown().back().text, message) << typed;
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), refEditor) << typed;
        EXPECT_EQ(refEditor->text(), typed);
        EXPECT_EQ(ref.data(Qt::EditRole), oldRef) << typed;
    }
    refEditor->selectAll();
    QTest::keyClicks(refEditor, "1000");
    EXPECT_EQ(refEditor->text(), "100");
    const std::size_t refSaid = prompter_.shown().size();
    QTest::keyClick(refEditor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(prompter_.shown().size(), refSaid);
    EXPECT_EQ(ref.data(Qt::EditRole).toInt(), 100);
    for (const char* text : {"abc", "2.5", "1e3", "1000", "-5"})
        EXPECT_FALSE(model->setData(ref, text)) << text;
    EXPECT_TRUE(model->setData(ref, "12"));
    EXPECT_EQ(ref.data(Qt::EditRole).toInt(), 12);
    prompter_.answer(PromptButton::No);  // the typed rate and reference are dropped
    form->btnCancel->click();
    EXPECT_EQ(prompter_.shown().back().caption, "Settings");
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(tvtest::FilesBelow(tv::YearFolder() / "001"), before);
}

// A rate its cell refused is never saved past.  Each key or click that
// leaves the cell with it says so once: Tab keeps the cell; a click on
// "Save" saves nothing and gives the cell its focus back, the first click
// leaving the cell and the second finding it left unchanged; the window's
// close button keeps the form open.  Corrected, the rate is saved as typed.
TEST_F(SettingsFormTest, ARateItsCellRefusedIsNeverSavedPast) {
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    tv::ScopedPrompter scope(windowed);
    const auto before = tvtest::FilesBelow(tv::YearFolder() / "001");
    auto form = openForm();
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::RatesOfPay));
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const QModelIndex cell = form->grdRates->model()->index(0, tv::PayRateModel::Rate);
    form->grdRates->setCurrentIndex(cell);
    form->grdRates->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "1e12");
    const auto said = [&](const std::function<void()>& act) { return windowed.saidBy(act); };
    const std::vector<std::string> once{"'1e12' is not a valid number"};
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Tab", [&] { QTest::keyClick(editor, Qt::Key_Tab); }},
        {"Save", [&] { QTest::mouseClick(form->btnSave, Qt::LeftButton); }},
        {"Save again", [&] { QTest::mouseClick(form->btnSave, Qt::LeftButton); }},
        {"close", [&] { form->close(); }},
    };
    for (const auto& [way, act] : ways) {
        SCOPED_TRACE(way);
        EXPECT_EQ(said(act), once);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), editor);
        EXPECT_EQ(editor->text(), "1e12");
    }
    EXPECT_TRUE(tvtest::FilesBelow(tv::YearFolder() / "001") == before) << "a file was written";
    EXPECT_EQ(windowed.mostAtOnce(), 1);

    editor->selectAll();
    QTest::keyClicks(editor, "2.5");
    EXPECT_TRUE(said([&] { QTest::mouseClick(form->btnSave, Qt::LeftButton); }).empty());
    EXPECT_FALSE(form->isVisible());
    Cursor rate = db().cursor("RATES1");
    ASSERT_TRUE(rate.first());
    EXPECT_EQ(rate.getString("RATE"), "2.50000");
}

// A rate typed with more places than RATE holds is rounded once, from the
// text, to its five places, an exact half away from zero, whichever way
// its cell is left: "1.123456" was refused as "not a valid number".  The
// cell shows what "Save" then stores.
TEST_F(SettingsFormTest, ARateOfMorePlacesIsRoundedOnceToItsField) {
    auto form = openForm();
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::RatesOfPay));
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QAbstractItemModel* model = form->grdRates->model();
    const QModelIndex cell = model->index(0, tv::PayRateModel::Rate);
    const QModelIndex desc = model->index(0, tv::PayRateModel::Desc);
    struct Way {
        const char* name;
        const char* typed;
        const char* shown;
        std::function<void(QLineEdit*)> leave;
    };
    const Way ways[] = {
        {"Return", "1.123456", "1.12346", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Return); }},
        {"Tab", "1.123455", "1.12346", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Tab); }},
        {"Shift+Tab", "-2.0000049", "-2.00000",
         [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Backtab, Qt::ShiftModifier); }},
        {"a click on another cell", "0.999995", "1.00000",
         [&](QLineEdit*) {
             QTest::mouseClick(form->grdRates->viewport(), Qt::LeftButton, {},
                               form->grdRates->visualRect(desc).center());
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        form->grdRates->setFocus();
        form->grdRates->setCurrentIndex(cell);
        form->grdRates->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, way.typed);
        way.leave(editor);
        QApplication::processEvents();
        EXPECT_TRUE(prompter_.shown().empty());
        EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), way.shown);
    }
    // Typed and left by "Save": stored as shown.
    form->grdRates->setFocus();
    form->grdRates->setCurrentIndex(cell);
    form->grdRates->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "3.333335");
    QTest::mouseClick(form->btnSave, Qt::LeftButton);
    EXPECT_TRUE(prompter_.shown().empty());
    EXPECT_FALSE(form->isVisible());
    Cursor rate = db().cursor("RATES1");
    ASSERT_TRUE(rate.first());
    EXPECT_EQ(rate.getString("RATE"), "3.33334");
}

// A flag the rules refuse, ticked by the keyboard (Space) or a click, is
// said once, after the grid has finished with the tick and shows it
// unticked again: the warning used to come up from inside the grid's
// change of the cell, before the grid had it.
TEST_F(SettingsFormTest, AFlagTheRulesRefuseIsSaidOnceTheGridShowsItUnticked) {
    QAbstractItemModel* model = nullptr;
    std::vector<std::string> order;
    tvtest::WindowedPrompter windowed([&](const std::string&) { order.push_back("said"); });
    tv::ScopedPrompter scope(windowed);
    auto form = openForm();
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::RatesOfPay));
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    model = form->grdRates->model();
    // A taxable pay element cannot be excluded from gross pay.
    int row = -1;
    for (int r = 0; r < model->rowCount() && row < 0; ++r)
        if (model->index(r, tv::PayRateModel::Taxable).data(Qt::CheckStateRole) == Qt::Checked &&
            (model->flags(model->index(r, tv::PayRateModel::ExclGross)) & Qt::ItemIsUserCheckable))
            row = r;
    ASSERT_GE(row, 0);
    const QModelIndex flag = model->index(row, tv::PayRateModel::ExclGross);
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { order.push_back("shown"); });
    QTableView* grid = form->grdRates;
    grid->scrollTo(flag);
    // The tick box within the cell, where a click ticks it.
    QStyleOptionViewItem cellStyle;
    cellStyle.initFrom(grid->viewport());
    cellStyle.rect = grid->visualRect(flag);
    cellStyle.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box =
        grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cellStyle, grid);
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Space", [&] { QTest::keyClick(grid, Qt::Key_Space); }},
        {"a click", [&] { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center()); }},
    };
    for (const auto& [way, act] : ways) {
        SCOPED_TRACE(way);
        grid->setFocus();
        grid->setCurrentIndex(flag);
        order.clear();
        EXPECT_EQ(windowed.saidBy(act),
                  std::vector<std::string>{"Taxable pay cannot be excluded from Gross Pay"});
        EXPECT_EQ(order, (std::vector<std::string>{"shown", "said"}));
        EXPECT_EQ(flag.data(Qt::CheckStateRole), Qt::Unchecked);
    }
    EXPECT_EQ(windowed.mostAtOnce(), 1);
}

// Closing the settings without "Save", by "Cancel" or by Esc, and
// answering No to dropping what was typed, drops it and keeps what a
// question or a dialog confirmed: a pay element added, a provider saved in
// its dialog.  The PRSA page, where everything is confirmed so, shows no
// "Cancel".
TEST_F(SettingsFormTest, ClosingWithoutSaveDropsWhatWasTypedAndKeepsWhatADialogConfirmed) {
    const std::string before = account("ADDR1");
    for (const bool byEsc : {false, true}) {
        SCOPED_TRACE(byEsc ? "Esc" : "Cancel");
        const QString id = byEsc ? "ESC01" : "CAN01";
        const int rates = rows("RATES1");
        auto form = openForm();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        retype(form->field("ADDR1"), "Somewhere else");

        form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::RatesOfPay));
        EXPECT_TRUE(form->btnCancel->isVisible());
        prompter_.answer(PromptButton::Yes);  // "Add a new pay rate ?"
        form->btnAddRate->click();
        form->grdRates->closePersistentEditor(form->grdRates->currentIndex());

        form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::Prsa));
        EXPECT_FALSE(form->btnCancel->isVisible());
        EXPECT_TRUE(form->btnSave->isVisible());
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* prov = qobject_cast<tv::TfrmProvDet*>(QApplication::activeModalWidget());
            ASSERT_NE(prov, nullptr);
            retype(prov->edtID, id);
            retype(prov->edtName, "Saved In Its Dialog");
            prov->btnSave->click();
            seen = true;
        });
        form->btnAddProv->click();
        ASSERT_TRUE(seen);

        prompter_.answer(PromptButton::No);  // drop what was typed
        if (byEsc) {
            QApplication::setActiveWindow(form.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : form.get(), Qt::Key_Escape);
        } else {
            form->TabbedNotebook1->setCurrentIndex(0);
            ASSERT_TRUE(form->btnCancel->isVisible());
            form->btnCancel->click();
        }
        EXPECT_EQ(form->result(), QDialog::Rejected);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(prompter_.shown().back().caption, "Settings");
        EXPECT_EQ(account("ADDR1"), before);
        EXPECT_EQ(rows("RATES1"), rates + 1);
        EXPECT_TRUE(onFile("PRSAPROV", "Tag1", id.toStdString()));
    }
    EXPECT_EQ(prompter_.pending(), 0u);
}

// A wheel turned over the screen font size while the clerk works in another
// box leaves the size as it was, and Save stores it unchanged.
TEST_F(SettingsFormTest, AWheelOverTheFontSizeChangesNothingSaved) {
    auto form = openForm();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QComboBox* size = form->cboFontSize;
    for (int i = 0; i < form->TabbedNotebook1->count(); ++i)
        if (form->TabbedNotebook1->widget(i)->isAncestorOf(size))
            form->TabbedNotebook1->setCurrentIndex(i);
    ASSERT_TRUE(size->isVisible());
    // A notch down would step to the next size.
    ASSERT_LT(size->currentIndex(), size->count() - 1);
    const std::string shown = size->currentText().toStdString();
    tvtest::TurnWheel(size, -1);
    EXPECT_EQ(size->currentText().toStdString(), shown);
    EXPECT_FALSE(size->hasFocus());
    form->btnSave->click();
    EXPECT_EQ(form->result(), QDialog::Accepted) << testing::PrintToString(prompter_.shownTexts());
    EXPECT_EQ(account("FntSize"), shown);
}

// The hints are long (the prefix's "?" is a paragraph): every control with
// one keeps it up for 10 seconds.
TEST_F(SettingsFormTest, EveryHintStaysUpForTenSeconds) {
    auto form = openForm(programServices());
    int hinted = 0;
    bool prefixHelp = false;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (w->toolTip().isEmpty()) continue;
        ++hinted;
        prefixHelp = prefixHelp || w->toolTip().contains("Company ID Prefix");
        EXPECT_EQ(w->toolTipDuration(), 10000)
            << w->objectName().toStdString() << ": " << w->toolTip().toStdString();
    }
    EXPECT_GE(hinted, 10);
    EXPECT_TRUE(prefixHelp);
    form->btnCancel->click();
}

TEST_F(SettingsFormTest, EveryPageRendersToPng) {
    const fs::path dir = TV_SETTINGS_PNG_DIR;
    fs::create_directories(dir);
    tv::RememberCertExpiry({tv::Date::fromYmd(2026, 3, 14), 13 * 3600 + 5 * 60 + 9});
    auto form = openForm(programServices());
    tv::ForgetCertCredentials();
    form->controller().storeProvider(
        -1, {"AB1", "Acme Pensions", "Mary Byrne", "", "", "", "", "01-5550199"});
    form->controller().addScheme("AB1", "ACME01");
    form->controller().addScheme("AB1", "ACME02");
    prompter_.answer(PromptButton::Yes);
    form->btnAddRate->click();
    form->grdRates->closePersistentEditor(form->grdRates->currentIndex());
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::Prsa));
    form->btnChangeProv->setFocus();
    for (int page = 0; page < form->TabbedNotebook1->count(); ++page) {
        form->TabbedNotebook1->setCurrentIndex(page);
        QApplication::processEvents();
        const fs::path shot = dir / ("settings_page_" + std::to_string(page) + ".png");
        EXPECT_THAT(tvtest::LayoutFaults(*form), ::testing::IsEmpty()) << shot;
        ASSERT_TRUE(form->grab().save(QString::fromStdString(shot.string()))) << shot;
        EXPECT_GT(fs::file_size(shot), 2000u) << shot;
    }
    tv::TfrmProvDet prov(form->controller(), 'A', -1, form.get());
    prov.show();
    QApplication::processEvents();
    EXPECT_THAT(tvtest::LayoutFaults(prov), ::testing::IsEmpty()) << "provider_dialog";
    ASSERT_TRUE(prov.grab().save(QString::fromStdString((dir / "provider_dialog.png").string())));
}

// The two support links beside the certificate were reached by no key: each
// is one stop of Tab and Shift+Tab, under "Save Connection Report" and
// before the employment ID prefix, Return or Space opens its page through
// the program's opener, and Esc still closes the settings.
TEST_F(SettingsFormTest, TheSupportLinksAreReachedByTabAndOpenedByReturnOrSpace) {
    tv::ScriptedPrompter quiet([](const std::string&) {});  // counted, not thrown
    tv::ScopedPrompter scope(quiet);
    std::vector<std::string> opened;
    tv::ScopedLinkOpener opener([&](const std::string& url) {
        opened.push_back(url);
        return std::string();
    });
    auto form = openForm(programServices());
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_TRUE(form->chkSaveConnReport->isEnabled());
    QWidget* prefix = form->field("COMP_ID");
    ASSERT_NE(prefix, nullptr);
    const auto focusAfter = [](QWidget* from, bool forward) {
        from->setFocus();
        QTest::keyClick(from, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
        return QApplication::focusWidget();
    };
    const std::vector<QWidget*> chain{form->chkSaveConnReport, form->lblRenewCert,
                                      form->lblROSStatus, prefix};
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        EXPECT_EQ(focusAfter(chain[i], true), chain[i + 1]) << i;
        EXPECT_EQ(focusAfter(chain[i + 1], false), chain[i]) << i;
    }
    form->chkSaveConnReport->setFocus();
    QTest::keyClick(form->chkSaveConnReport, Qt::Key_Tab);
    QApplication::processEvents();
    const fs::path dir = TV_SETTINGS_PNG_DIR;
    fs::create_directories(dir);
    ASSERT_TRUE(
        form->grab().save(QString::fromStdString((dir / "settings_link_focused.png").string())));
    for (QWidget* link :
         {static_cast<QWidget*>(form->lblRenewCert), static_cast<QWidget*>(form->lblROSStatus)}) {
        QTest::keyClick(link, Qt::Key_Return);
        QTest::keyClick(link, Qt::Key_Space);
    }
    EXPECT_EQ(opened,
              (std::vector<std::string>{
                  "https://www.tallyvane.ie/payroll-support/ros-password-update-digital-cert/",
                  "https://www.tallyvane.ie/payroll-support/ros-password-update-digital-cert/",
                  "https://www.tallyvane.ie/payroll-support/ros-status/",
                  "https://www.tallyvane.ie/payroll-support/ros-status/"}));
    QTest::keyClick(form->lblROSStatus, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(quiet.shown().empty()) << testing::PrintToString(quiet.shownTexts());
}

// A form closed while a cell of its pay-rate list is being edited: the
// window hides after the form's own parts are gone, and the cell's editor
// losing the focus then must not hand its text to the gone settings.
TEST_F(SettingsFormTest, ClosingWhileACellIsEditedLeavesTheGoneSettingsAlone) {
    const auto before = tvtest::FilesBelow(tv::YearFolder() / "001");
    auto form = openForm();
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::RatesOfPay));
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QAbstractItemModel* model = form->grdRates->model();
    QModelIndex cell;
    for (int col = 0; col < model->columnCount() && !cell.isValid(); ++col) {
        const QModelIndex at = model->index(0, col);
        if ((model->flags(at) & Qt::ItemIsEditable) &&
            !model->data(at, Qt::CheckStateRole).isValid())
            cell = at;
    }
    ASSERT_TRUE(cell.isValid());
    form->grdRates->setCurrentIndex(cell);
    form->grdRates->edit(cell);
    // Whatever editor the column has holds the focus; losing it commits.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(form->grdRates->isAncestorOf(editor)) << editor->metaObject()->className();
    form.reset();  // reads freed memory here (AddressSanitizer) without the fix
    EXPECT_TRUE(prompter_.shown().empty());
    EXPECT_EQ(tvtest::FilesBelow(tv::YearFolder() / "001"), before);
}

// "Certificate Expiry" shows what the session knows of the certificate as
// soon as the form opens; when nothing is known yet the tooltip says when
// it will be.
TEST_F(SettingsFormTest, CertificateExpiryIsFilledWhenTheFormOpens) {
    tv::ForgetCertCredentials();
    {
        auto form = openForm();
        EXPECT_EQ(form->lblCertExpiry->text(), "");
        EXPECT_FALSE(form->lblCertExpiry->toolTip().isEmpty());
    }
    tv::RememberCertExpiry({tv::Date::fromYmd(2026, 3, 14), 13 * 3600 + 5 * 60 + 9});
    auto form = openForm();
    tv::ForgetCertCredentials();
    EXPECT_EQ(form->lblCertExpiry->text(), "14/03/2026 13:05:09");
    EXPECT_TRUE(form->lblCertExpiry->toolTip().isEmpty());
}

// The BIC button opens the program's BIC choice: the chosen BIC goes into
// "BIC", the bank's name beside it, and the BIC's check against the IBAN
// runs as on leaving the entry.  "&Cancel" changes nothing.  Without the
// service the button, "View" and "Generate" are disabled and say why.
TEST_F(SettingsFormTest, TheBicChoiceFillsBicAndBankAndChecksItAgainstTheIban) {
    {
        auto bare = openForm();
        for (QPushButton* b :
             {bare->btnSelectBic, bare->btnGenerateIbans, bare->btnViewSepaLetters}) {
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
            EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
        }
    }
    auto form = openForm(programServices());
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::PayPath));
    form->field("IBAN")->setText("IE29AIBK93115212345678");
    form->controller().setText("IBAN", "IE29AIBK93115212345678");
    // Picks the line of `bic` in the dialog, or cancels it when empty.
    const auto choose = [&](const std::string& bic) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = dynamic_cast<tv::TfrmSelBicAndBank*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            seen = true;
            if (bic.empty()) {
                dlg->btnCancel->click();
                return;
            }
            for (int i = 0; i < dlg->lstBanks->count(); ++i)
                if (dlg->lstBanks->item(i)->text().startsWith(QString::fromStdString(bic + " ")))
                    dlg->lstBanks->setCurrentRow(i);
            dlg->btnSelect->click();
        });
        form->btnSelectBic->click();
        EXPECT_TRUE(seen) << bic;
    };
    choose("AIBKIE2D");
    EXPECT_EQ(form->field("BIC")->text(), "AIBKIE2D");
    EXPECT_EQ(form->lblBankName->text().toStdString(), tv::BankNameForBIC("AIBKIE2D"));
    EXPECT_FALSE(form->lblBankName->text().isEmpty());
    EXPECT_TRUE(prompter_.shown().empty()) << testing::PrintToString(prompter_.shownTexts());

    prompter_.answer(PromptButton::Ok);
    choose("BOFIIE2D");
    EXPECT_EQ(form->field("BIC")->text(), "BOFIIE2D");
    EXPECT_EQ(form->lblBankName->text().toStdString(), tv::BankNameForBIC("BOFIIE2D"));
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown().back().text, "BIC does not match IBAN");

    choose("");
    EXPECT_EQ(form->field("BIC")->text(), "BOFIIE2D");
    EXPECT_EQ(prompter_.shown().size(), 1u);
}

// "Generate BIC && IBAN Codes" runs the IBAN generation; the BIC and IBAN
// it stores for the company show on the form at once, and the save keeps
// them with everything else typed.
TEST_F(SettingsFormTest, GenerateBicAndIbanShowsTheStoredCodes) {
    setAccount("BANKCODE", "931152");
    setAccount("ACCODE", "12345678");
    setAccount("BIC", "");
    setAccount("IBAN", "");
    auto form = openForm(programServices());
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::PayPath));
    form->field("ADDR1")->setText("Typed Street");
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = dynamic_cast<tv::TfrmUpdIBAN*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        seen = true;
        prompter_.answer(PromptButton::Ok);  // "Update Complete"
        dlg->btnUpdate->click();
        dlg->btnClose->click();
    });
    form->btnGenerateIbans->click();
    ASSERT_TRUE(seen);
    EXPECT_EQ(account("BIC"), "AIBKIE2D");
    EXPECT_EQ(account("IBAN").size(), 22u);
    EXPECT_EQ(form->field("BIC")->text().toStdString(), "AIBKIE2D");
    EXPECT_EQ(form->field("IBAN")->text().toStdString(), account("IBAN"));
    EXPECT_EQ(form->lblBankName->text().toStdString(), tv::BankNameForBIC("AIBKIE2D"));
    EXPECT_EQ(form->field("ADDR1")->text(), "Typed Street");
    form->btnSave->click();
    ASSERT_EQ(form->result(), QDialog::Accepted) << testing::PrintToString(prompter_.shownTexts());
    EXPECT_EQ(account("BIC"), "AIBKIE2D");
    EXPECT_EQ(account("IBAN").substr(4), "AIBK93115212345678");
    EXPECT_EQ(account("ADDR1"), "Typed Street");
}

// "View" beside the SEPA letters shows the table of the letters that are
// replaced.
TEST_F(SettingsFormTest, ViewShowsTheSepaLetters) {
    auto form = openForm(programServices());
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::PayPath));
    QString title;
    QString text;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        title = dlg->windowTitle();
        if (auto* memo = dlg->findChild<QPlainTextEdit*>()) text = memo->toPlainText();
        dlg->reject();
    });
    form->btnViewSepaLetters->click();
    EXPECT_EQ(title, "Alternative Character Set for SEPA");
    EXPECT_TRUE(text.contains(QString::fromUtf8("á"))) << text.toStdString();
}

// "Setup Time Sheet Import" on the rates page opens the import's column
// set-up of the open company; without the service it is disabled and says
// why.
TEST_F(SettingsFormTest, SetupTimeSheetImportOpensTheColumnSetUp) {
    {
        auto bare = openForm();
        auto* button = bare->findChild<QPushButton*>("btnSetupTimeSheetImport");
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isEnabled());
        EXPECT_FALSE(button->toolTip().isEmpty());
    }
    auto form = openForm(programServices());
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::RatesOfPay));
    auto* button = form->findChild<QPushButton*>("btnSetupTimeSheetImport");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    bool opened = false;
    // A company without a set-up is first asked how it will import: from
    // another system's file, which leads to the column set-up.
    tv::ScopedModalRunner runner([&](QDialog& dlg) {
        if (auto* options = qobject_cast<tv::TfrmTSOptions*>(&dlg)) {
            options->rbTimeRecording->setChecked(true);
            return int(QDialog::Accepted);
        }
        opened = opened || qobject_cast<tv::TfrmImpTSMap*>(&dlg) != nullptr;
        return int(QDialog::Rejected);
    });
    prompter_.answer(PromptButton::Ok);  // "You must be familiar with the layout ..."
    button->click();
    EXPECT_TRUE(opened) << testing::PrintToString(prompter_.shownTexts());
}

// "Clear" beside the SMTP password removes the stored password with the
// save; the password itself is never shown.
TEST_F(SettingsFormTest, TheStoredSmtpPasswordCanBeCleared) {
    const std::uint16_t key = tv::ScramblerKey(tv::ScrambledPassword::Smtp);
    setAccount("SMTP_EPW", tv::ScrambleText("s3cret", key));
    {
        auto form = openForm();
        EXPECT_TRUE(form->btnClearSmtpPassword->isEnabled());
        form->btnCancel->click();
    }
    auto form = openForm();
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::EmailSettings));
    EXPECT_EQ(form->edtSmtpPassword->text(), "");
    EXPECT_FALSE(form->edtSmtpPassword->placeholderText().contains("s3cret"));
    form->btnClearSmtpPassword->click();
    EXPECT_FALSE(form->btnClearSmtpPassword->isEnabled());
    EXPECT_EQ(tv::UnscrambleText(account("SMTP_EPW"), key), "s3cret");  // until the save
    form->btnSave->click();
    ASSERT_EQ(form->result(), QDialog::Accepted) << testing::PrintToString(prompter_.shownTexts());
    EXPECT_EQ(account("SMTP_EPW"), "");
    EXPECT_EQ(account("SMTP_PW"), "");
    auto again = openForm();
    EXPECT_FALSE(again->btnClearSmtpPassword->isEnabled());
}

// A provider saved in its dialog is on file at once, with the schemes
// added there: cancelling the settings form afterwards keeps it, whether
// it has a scheme or not.
TEST_F(SettingsFormTest, CancelKeepsEveryProviderSavedInItsDialog) {
    const int providers = rows("PRSAPROV");
    auto form = openForm();
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::Prsa));
    const auto addProvider = [&](const QString& id, const QString& scheme) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* prov = qobject_cast<tv::TfrmProvDet*>(QApplication::activeModalWidget());
            ASSERT_NE(prov, nullptr);
            retype(prov->edtID, id);
            retype(prov->edtName, "Provider " + id);
            EXPECT_TRUE(prov->idLeft());
            if (!scheme.isEmpty()) {
                QTimer::singleShot(0, [&] {
                    auto* dlg = qobject_cast<tv::TfrmAddSchm*>(QApplication::activeModalWidget());
                    ASSERT_NE(dlg, nullptr);
                    retype(dlg->edtReference, scheme);
                    dlg->btnSave->click();
                });
                prov->btnAddScheme->click();
            }
            prov->btnSave->click();
            seen = true;
        });
        form->btnAddProv->click();
        EXPECT_TRUE(seen) << id.toStdString();
    };
    addProvider("IRL01", "PR0001");
    addProvider("NOSCH", "");
    EXPECT_EQ(form->grdProviders->model()->rowCount(), providers + 2);
    form->TabbedNotebook1->setCurrentIndex(0);
    form->btnCancel->click();
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(rows("PRSAPROV"), providers + 2);
    EXPECT_TRUE(onFile("PRSAPROV", "Tag1", "IRL01"));
    EXPECT_TRUE(onFile("PRSAPROV", "Tag1", "NOSCH"));
    EXPECT_TRUE(onFile("PRSASCHEM", "Tag2", "PR0001"));
}

// Every box of the settings that takes typed text, and every box of the
// PRSA provider dialog, is named, when its text cannot be stored, by the
// caption the form shows for it (a line of an address by its line), never
// by its table field, and no two boxes of a form share a name.
TEST_F(SettingsFormTest, ARefusedTextNamesItsBoxByTheCaptionTheFormShows) {
    const QString unwritable = QString::fromUtf8("中");
    std::map<std::string, std::string> names;  // message name -> box
    // Types the text into the box, saves, and checks the refusal.
    const auto refused = [&](QLineEdit* box, const std::function<void()>& save) {
        const std::string name = box->objectName().toStdString();
        SCOPED_TRACE(name);
        const QString before = box->text();
        retype(box, unwritable);
        if (box->text() != unwritable) {  // a box of digits takes no letters
            box->setText(before);
            return;
        }
        prompter_.answer(PromptButton::Ok);
        save();
        const tv::Prompt& shown = prompter_.shown().back();
        EXPECT_EQ(shown.caption, "Letters That Cannot Be Stored");
        const std::string said = shown.text.substr(0, shown.text.find(" \""));
        EXPECT_TRUE(tvtest::NamesBox(QString::fromStdString(said), box))
            << said << " for " << tvtest::BoxCaption(box).join('|').toStdString();
        EXPECT_TRUE(names.emplace(said, name).second)
            << said << " names " << name << " and " << names[said];
        box->setText(before);
    };

    auto form = openForm();
    int boxes = 0;
    for (const tv::AccountTextField& f : tv::SettingsAccountFields())
        if (QLineEdit* box = form->field(f.name); box && box->isEnabled() && !box->isReadOnly()) {
            refused(box, [&] { form->btnSave->click(); });
            EXPECT_NE(form->result(), QDialog::Accepted);
            ++boxes;
        }
    refused(form->edtSmtpPassword, [&] { form->btnSave->click(); });
    EXPECT_GE(boxes, 30);
    EXPECT_EQ(names.count("Address line 3"), 1u);

    names.clear();
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::Prsa));
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* prov = qobject_cast<tv::TfrmProvDet*>(QApplication::activeModalWidget());
        ASSERT_NE(prov, nullptr);
        retype(prov->edtID, "IRL09");
        EXPECT_TRUE(prov->idLeft());
        for (QLineEdit* box : prov->findChildren<QLineEdit*>())
            if (box != prov->edtID) refused(box, [&] { prov->btnSave->click(); });
        EXPECT_EQ(names.size(), 9u);
        EXPECT_EQ(names.count("Contact"), 1u);
        EXPECT_EQ(names.count("Company Name"), 1u);
        prov->btnCancel->click();
        seen = true;
    });
    form->btnAddProv->click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(prompter_.pending(), 0u);
    form->btnCancel->click();
}

// A provider whose texts cannot be stored is refused naming each box at
// fault, and the focus goes to the first of them, not to the box typed
// last; once mended, "Save" stores it.
TEST_F(SettingsFormTest, ARefusedProviderNamesEachBoxAndTakesTheFocusToTheFirst) {
    auto form = openForm();
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::Prsa));
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* prov = qobject_cast<tv::TfrmProvDet*>(QApplication::activeModalWidget());
        ASSERT_NE(prov, nullptr);
        QApplication::setActiveWindow(prov);
        ASSERT_TRUE(QTest::qWaitForWindowActive(prov));
        for (QLineEdit* box : {prov->edtID, prov->edtName, prov->edtContact, prov->edtPhone}) {
            box->setFocus();
            retype(box, box == prov->edtID      ? "IRL09"
                        : box == prov->edtPhone ? "01-5550199"
                                                : QString::fromUtf8("王"));
        }
        prompter_.answer(PromptButton::Ok);
        prov->btnSave->click();
        const tv::Prompt& shown = prompter_.shown().back();
        EXPECT_EQ(shown.caption, "Letters That Cannot Be Stored");
        for (const char* named : {"Company Name \"王\"", "Contact \"王\""})
            EXPECT_NE(shown.text.find(named), std::string::npos) << shown.text;
        EXPECT_TRUE(prov->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), prov->edtName);
        EXPECT_FALSE(onFile("PRSAPROV", "Tag1", "IRL09"));
        retype(prov->edtName, "Irish Life");
        retype(prov->edtContact, "Seán Ó Briain");
        prov->btnSave->click();
        seen = true;
    });
    form->btnAddProv->click();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(onFile("PRSAPROV", "Tag1", "IRL09"));
    EXPECT_EQ(prompter_.pending(), 0u);
    form->btnSave->click();
}

// Esc, the window's close button and "Cancel" after typing ask before
// dropping it: Cancel goes back to the form with everything typed, No
// drops it, Yes saves it as "Save" does.  A save refused there keeps the
// form open with the focus in the refused box.
TEST_F(SettingsFormTest, ClosingAfterTypingAsksFirstAndEachAnswerDoesWhatItSays) {
    const std::string postcode = account("POSTCODE");
    const struct {
        const char* label;
        std::function<void(TSettingsForm&)> close;
    } ways[] = {
        {"Esc",
         [](TSettingsForm& f) {
             QWidget* focused = QApplication::focusWidget();
             QTest::keyClick(focused ? focused : &f, Qt::Key_Escape);
         }},
        {"window close", [](TSettingsForm& f) { f.close(); }},
        {"Cancel", [](TSettingsForm& f) { f.btnCancel->click(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.label);
        auto form = openForm();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->field("POSTCODE")->setFocus();
        retype(form->field("POSTCODE"), "T12 X1Y2");
        const std::size_t asked = prompter_.shown().size();

        prompter_.answer(PromptButton::Cancel);
        way.close(*form);
        ASSERT_EQ(prompter_.shown().size(), asked + 1);
        const tv::Prompt& question = prompter_.shown().back();
        EXPECT_EQ(question.caption, "Settings");
        EXPECT_EQ(question.text.rfind("Save the changes made to the settings?", 0), 0u);
        EXPECT_EQ(question.buttons, (std::vector<PromptButton>{PromptButton::Yes, PromptButton::No,
                                                               PromptButton::Cancel}));
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->field("POSTCODE")->text(), "T12 X1Y2");
        EXPECT_EQ(account("POSTCODE"), postcode);

        prompter_.answer(PromptButton::No);
        way.close(*form);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), QDialog::Rejected);
        EXPECT_EQ(account("POSTCODE"), postcode);
    }

    // Yes with a text the save refuses: the form stays on the refused box.
    auto form = openForm();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    retype(form->field("POSTCODE"), "T12 X1Y2");
    form->field("IBAN")->setText("IE00AIBK93115212345678");
    prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    form->close();
    EXPECT_EQ(prompter_.shown().back().text, "IBAN invalid, please re-enter or leave blank");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->TabbedNotebook1->currentIndex(), static_cast<int>(tv::SettingsPage::PayPath));
    EXPECT_EQ(QApplication::focusWidget(), form->field("IBAN"));
    EXPECT_EQ(account("POSTCODE"), postcode);
    // Mended, Yes saves and closes.
    form->field("IBAN")->clear();
    prompter_.answer(PromptButton::Yes);
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(account("POSTCODE"), "T12 X1Y2");
    EXPECT_EQ(prompter_.pending(), 0u);
}

// A pay element added after its question is stored at once as "New Pay
// Rate"; a name typed for it afterwards is typed text like any other:
// Esc asks, Yes stores the name, No keeps the element as it was added.
// Closing the window while the name is still in its cell asks the same.
TEST_F(SettingsFormTest, ANameTypedForANewPayElementIsAskedAboutOnEsc) {
    for (const auto& [answer, closeWhileTyping] :
         {std::pair(PromptButton::Yes, false), std::pair(PromptButton::No, false),
          std::pair(PromptButton::Yes, true)}) {
        SCOPED_TRACE(std::string(tv::PromptButtonName(answer)) +
                     (closeWhileTyping ? ", window closed in the cell" : ", Enter then Esc"));
        const int rates = rows("RATES1");
        auto form = openForm();
        form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::RatesOfPay));
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        prompter_.answer(PromptButton::Yes);  // "Add a new pay rate ?"
        form->btnAddRate->click();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, "Night Shift");
        prompter_.answer(answer);
        if (closeWhileTyping) {
            form->close();
        } else {
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        EXPECT_EQ(prompter_.shown().back().caption, "Settings");
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(rows("RATES1"), rates + 1);
        Cursor rate = db().cursor("RATES1");
        ASSERT_TRUE(rate.last());
        EXPECT_EQ(rate.getString("DESC"),
                  answer == PromptButton::Yes ? "Night Shift" : "New Pay Rate");
    }
    EXPECT_EQ(prompter_.pending(), 0u);
}

// Nothing typed, nothing asked: Esc closes the form at once, also after
// a pay element was added and a provider saved in their own dialogs.
TEST_F(SettingsFormTest, EscWithNothingTypedClosesWithoutAQuestion) {
    tv::ScriptedPrompter quiet([](const std::string&) {});  // counted, not thrown
    tv::ScopedPrompter scope(quiet);
    for (const bool confirmedFirst : {false, true}) {
        SCOPED_TRACE(confirmedFirst ? "after a dialog stored" : "as shown");
        auto form = openForm();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        if (confirmedFirst) {
            form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::RatesOfPay));
            quiet.answer(PromptButton::Yes);  // "Add a new pay rate ?"
            form->btnAddRate->click();
            form->grdRates->closePersistentEditor(form->grdRates->currentIndex());
            form->controller().storeProvider(-1, {"ESC02", "Stored At Once"});
        }
        const std::size_t shown = quiet.shown().size();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(quiet.shown().size(), shown) << testing::PrintToString(quiet.shownTexts());
        EXPECT_TRUE(quiet.failures().empty());
        EXPECT_FALSE(form->isVisible());
    }
}

// A provider saved in its dialog writes its audit row with it, as a pay
// element added does.
TEST_F(SettingsFormTest, AProviderSavedInItsDialogWritesItsAuditRow) {
    auto form = openForm();
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::Prsa));
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* prov = qobject_cast<tv::TfrmProvDet*>(QApplication::activeModalWidget());
        ASSERT_NE(prov, nullptr);
        retype(prov->edtID, "aud01");
        retype(prov->edtName, "Audited Pensions");
        prov->btnSave->click();
        seen = true;
    });
    form->btnAddProv->click();
    ASSERT_TRUE(seen);
    Cursor log = db().cursor("TRANSLOG");
    ASSERT_TRUE(log.last());
    EXPECT_EQ(log.getString("AUDACTION") + "|" + log.getString("AUDDET1") + "|" +
                  log.getString("AUDDET2") + "|" + log.getString("AUDTYPE"),
              "Add|Add PRSA Provider|Provider ID : AUD01|G");
    form->btnSave->click();
}

// A box whose text is refused when it is left says so once, whether it is
// left by Tab or by Enter (which this form takes on to the next control),
// and gets the focus back with the refused text; a box that turns what is
// typed into capitals is checked as any other.
TEST_F(SettingsFormTest, ARefusedBoxSaysSoOnceAndKeepsTheFocus) {
    const struct {
        const char* field;
        tv::SettingsPage page;
        const char* typed;
        const char* message;
    } boxes[] = {
        {"SMTP_FRM", tv::SettingsPage::EmailSettings, "no-at-sign",
         "From email is not a valid e-mail address."},
        {"IBAN", tv::SettingsPage::PayPath, "ie00aibk93115212345678",
         "IBAN invalid, please re-enter or leave blank"},
    };
    for (const auto& b : boxes)
        for (const auto& [key, label] :
             {std::pair(Qt::Key_Tab, "Tab"), std::pair(Qt::Key_Return, "Return")}) {
            SCOPED_TRACE(std::string(b.field) + " " + label);
            tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
            tv::ScopedPrompter scope(windowed);
            auto form = openForm();
            form->TabbedNotebook1->setCurrentIndex(static_cast<int>(b.page));
            QApplication::setActiveWindow(form.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
            QLineEdit* box = form->field(b.field);
            box->setFocus();
            retype(box, b.typed);
            const QString kept = box->text();
            windowed.answer(PromptButton::Ok);
            QTest::keyClick(box, key);
            QApplication::processEvents();
            EXPECT_EQ(windowed.shownTexts(), std::vector<std::string>{b.message});
            EXPECT_TRUE(windowed.failures().empty());
            EXPECT_EQ(QApplication::focusWidget(), box);
            EXPECT_EQ(box->text(), kept);
            windowed.answer(PromptButton::No);  // drop what was typed
            form->close();
            EXPECT_FALSE(form->isVisible());
        }
}

// A box refused when it is left says so once also when it is left by a
// click on "Save", and that click saves nothing; so does the PRSA
// provider's ID, refused when it is already on file, by a click on its
// dialog's "Save".
TEST_F(SettingsFormTest, ARefusedBoxLeftByAClickOnSaveSaysSoOnceAndSavesNothing) {
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    tv::ScopedPrompter scope(windowed);
    auto form = openForm();
    tv::ProviderRecord irl;
    irl.id = "IRL01";
    irl.provName = "Eire Pensions";
    ASSERT_GE(form->controller().storeProvider(-1, irl), 0);
    const auto before = tvtest::FilesBelow(tv::YearFolder() / "001");
    const auto unsaved = [&](QWidget& dialog) {
        return [&] {
            return tvtest::FilesBelow(tv::YearFolder() / "001") == before && dialog.isVisible()
                       ? std::string()
                       : std::string("saved or closed");
        };
    };
    const struct {
        tv::SettingsPage page;
        tvtest::RefusedBox box;
    } boxes[] = {
        {tv::SettingsPage::EmailSettings,
         {"SMTP_FRM", "no-at-sign", "From email is not a valid e-mail address."}},
        {tv::SettingsPage::PayPath,
         {"IBAN", "IE00AIBK93115212345678", "IBAN invalid, please re-enter or leave blank"}},
    };
    for (const auto& b : boxes) {
        form->TabbedNotebook1->setCurrentIndex(static_cast<int>(b.page));
        EXPECT_THAT(
            tvtest::RefusalFaults(form.get(), b.box, windowed, form->btnSave, unsaved(*form)),
            ::testing::IsEmpty());
        form->field(b.box.name)->clear();
    }
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::Prsa));
    tv::TfrmProvDet prov(form->controller(), 'A', -1, form.get());
    prov.show();
    EXPECT_THAT(tvtest::RefusalFaults(
                    &prov,
                    {"edtID", "IRL01",
                     "This ID is already in use ...\r\n\r\n*IRL01\r\n*Eire Pensions\r\n\r\nPlease "
                     "try another !",
                     false},
                    windowed, prov.btnSave, unsaved(prov)),
                ::testing::IsEmpty());
    EXPECT_EQ(windowed.mostAtOnce(), 1);
    prov.hide();
    windowed.answer(PromptButton::No);  // drop what was typed
    form->close();
}

// The provider dialog is all or nothing.  Return in a box pressed the
// schemes' "&Add", which stored the half-typed provider before asking for
// a scheme, so "Cancel" (or Esc) then left it on file: Return now moves to
// the next control and presses nothing, and a provider added with a
// scheme and then cancelled leaves neither; "Save" stores both together.
TEST_F(SettingsFormTest, AnAddedProviderAndItsSchemesAreStoredBySaveOrNotAtAll) {
    auto form = openForm();
    form->TabbedNotebook1->setCurrentIndex(static_cast<int>(tv::SettingsPage::Prsa));
    const int providers = rows("PRSAPROV");
    const int schemes = rows("PRSASCHEM");
    const int audits = rows("TRANSLOG");
    enum class End { Cancel, Esc, Save };
    for (const End end : {End::Cancel, End::Esc, End::Save}) {
        SCOPED_TRACE(static_cast<int>(end));
        tv::TfrmProvDet prov(form->controller(), 'A', -1, form.get());
        prov.show();
        QApplication::setActiveWindow(&prov);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&prov));
        ASSERT_EQ(QApplication::focusWidget(), prov.edtID);
        // A scheme dialog that Return opens is closed, and seen.
        bool schemeAsked = false;
        const auto pressReturn = [&](QWidget* box) {
            QTimer::singleShot(0, [&] {
                if (auto* d = qobject_cast<tv::TfrmAddSchm*>(QApplication::activeModalWidget())) {
                    schemeAsked = true;
                    d->reject();
                }
            });
            QTest::keyClick(box, Qt::Key_Return);
            QApplication::processEvents();
        };
        QTest::keyClicks(prov.edtID, "new01");
        pressReturn(prov.edtID);
        EXPECT_EQ(QApplication::focusWidget(), prov.edtName);
        QTest::keyClicks(prov.edtName, "New Pensions");
        pressReturn(prov.edtName);
        EXPECT_EQ(QApplication::focusWidget(), prov.edtContact);
        prov.edtEmail->setFocus();
        pressReturn(prov.edtEmail);
        EXPECT_FALSE(schemeAsked);
        EXPECT_TRUE(prov.isVisible());
        EXPECT_EQ(rows("PRSAPROV"), providers);

        // Two schemes by their button; the second reference is the first
        // again, refused as taken though not yet on file.
        const auto addScheme = [&](const char* ref, bool taken) {
            QTimer::singleShot(0, [&, ref, taken] {
                auto* d = qobject_cast<tv::TfrmAddSchm*>(QApplication::activeModalWidget());
                ASSERT_NE(d, nullptr);
                QTest::keyClicks(d->edtReference, ref);
                if (taken) prompter_.answer(PromptButton::Ok);
                QTest::mouseClick(d->btnSave, Qt::LeftButton);
                if (taken) {
                    EXPECT_TRUE(d->isVisible());
                    EXPECT_EQ(prompter_.shown().back().text,
                              "This Scheme Reference is already in use ...\r\n\r\n*SCH01\r\n"
                              "*Provider ID: NEW01\r\n\r\nPlease try another !");
                    d->reject();
                }
            });
            QTest::mouseClick(prov.btnAddScheme, Qt::LeftButton);
        };
        addScheme("sch01", false);
        addScheme("sch01", true);
        EXPECT_EQ(prov.lstSchemes->count(), 1);
        EXPECT_TRUE(prov.edtID->isReadOnly());
        EXPECT_EQ(rows("PRSAPROV"), providers);
        EXPECT_EQ(rows("PRSASCHEM"), schemes);

        if (end == End::Cancel) QTest::mouseClick(prov.btnCancel, Qt::LeftButton);
        if (end == End::Esc) {
            QApplication::setActiveWindow(&prov);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&prov));
            QTest::keyClick(prov.focusWidget() ? prov.focusWidget() : &prov, Qt::Key_Escape);
        }
        if (end == End::Save) QTest::mouseClick(prov.btnSave, Qt::LeftButton);
        EXPECT_FALSE(prov.isVisible());
        const bool saved = end == End::Save;
        EXPECT_EQ(onFile("PRSAPROV", "Tag1", "NEW01"), saved);
        EXPECT_EQ(onFile("PRSASCHEM", "Tag2", "SCH01"), saved);
        EXPECT_EQ(rows("PRSAPROV"), providers + saved);
        EXPECT_EQ(rows("PRSASCHEM"), schemes + saved);
        EXPECT_EQ(rows("TRANSLOG"), audits + 2 * saved);  // the provider's row and the scheme's
        EXPECT_EQ(form->controller().schemesOf("NEW01"),
                  saved ? std::vector<std::string>{"SCH01"} : std::vector<std::string>{});
    }
    EXPECT_EQ(prompter_.pending(), 0u);
    form->btnSave->click();
}

// Changing a provider holds its schemes added and deleted until "Save" as
// well: "Cancel" leaves the ones on file as they were, and a reference
// deleted in the dialog may be added again in it.
TEST_F(SettingsFormTest, SchemesChangedInAProviderDialogAreKeptOnlyBySave) {
    auto form = openForm();
    ASSERT_EQ(form->controller().storeProvider(-1, {"AB1", "Acme Pensions"}), 0);
    ASSERT_TRUE(form->controller().addScheme("AB1", "ACME01"));
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "cancelled");
        tv::TfrmProvDet prov(form->controller(), 'C', 0, form.get());
        prov.show();
        QApplication::setActiveWindow(&prov);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&prov));
        ASSERT_EQ(prov.lstSchemes->count(), 1);
        QTest::mouseClick(prov.btnDelScheme, Qt::LeftButton);
        EXPECT_EQ(prov.lstSchemes->count(), 0);
        for (const char* ref : {"acme02", "acme01"}) {
            QTimer::singleShot(0, [&, ref] {
                auto* d = qobject_cast<tv::TfrmAddSchm*>(QApplication::activeModalWidget());
                ASSERT_NE(d, nullptr);
                QTest::keyClicks(d->edtReference, ref);
                QTest::mouseClick(d->btnSave, Qt::LeftButton);
            });
            QTest::mouseClick(prov.btnAddScheme, Qt::LeftButton);
        }
        EXPECT_EQ(prov.lstSchemes->count(), 2);
        EXPECT_FALSE(onFile("PRSASCHEM", "Tag2", "ACME02"));
        QTest::mouseClick(save ? prov.btnSave : prov.btnCancel, Qt::LeftButton);
        EXPECT_TRUE(onFile("PRSASCHEM", "Tag2", "ACME01"));
        EXPECT_EQ(onFile("PRSASCHEM", "Tag2", "ACME02"), save);
        EXPECT_EQ(rows("PRSASCHEM"), save ? 2 : 1);
    }
    auto again = openForm();
    EXPECT_EQ(again->controller().schemesOf("AB1"), (std::vector<std::string>{"ACME02", "ACME01"}));
    EXPECT_EQ(prompter_.pending(), 0u);
    form->btnSave->click();
}

}  // namespace
