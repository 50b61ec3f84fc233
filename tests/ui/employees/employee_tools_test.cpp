// The employee tools as a new user meets them in the demonstration
// company: employment identifiers generated for a second employment, the
// List of Employees file written (and checked by the revenue service's
// schemas), a withdrawn PPSN suffix cleaned, and a missing IBAN generated.
// Each step shows what it changed, and the audit trail has it.  Every
// tool's form is rendered to a PNG under the build folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/box_refusal.h"
#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "common/tab_round.h"
#include "common/test_support.h"
#include "common/windowed_prompter.h"
#include "company/first_start.h"
#include "data/data_root.h"
#include "data/table_names.h"
#include "employees/list_of_employees_schema.h"
#include "platform/prompts.h"
#include "platform/values/codepage.h"
#include "platform/values/text.h"
#include "settings/account_checks.h"
#include "ui/employees/employment_ids_form.h"
#include "ui/employees/iban_generation_form.h"
#include "ui/employees/list_of_employees_form.h"
#include "ui/employees/lpt_tools_form.h"
#include "ui/employees/ppsn_suffix_form.h"
#include "ui/kit/grid_keys.h"
#include "ui/kit/link_label.h"
#include "ui/kit/link_opener.h"
#include "ui/kit/modal_runner.h"
#include "ui/output/log_viewer_form.h"

namespace fs = std::filesystem;
using tv::PromptButton;

namespace {

void SavePng(QWidget& form, const char* name) {
    const fs::path dir = TV_EMPLOYEES_PNG_DIR;
    fs::create_directories(dir);
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty()) << name;
    EXPECT_TRUE(form.grab().save(QString::fromStdString((dir / name).string())));
}

QString Cell(QTableWidget* grid, int row, int column) {
    return grid->item(row, column) ? grid->item(row, column)->text() : QString();
}

QString Cell(QTableView* grid, int row, int column) {
    return grid->model()->index(row, column).data().toString();
}

int RowOf(QTableView* grid, int empNo) {
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (Cell(grid, r, 0).trimmed() == QString::number(empNo)) return r;
    return -1;
}

// The employment IDs controller's row of an employee.
int IdRowOf(tv::TGenEmpID& form, int empNo) {
    return form.controllerRow(RowOf(form.grdEmpIDs, empNo));
}

class DemoCompanyTools : public ::testing::Test {
protected:
    void SetUp() override {
        homeEnv_.emplace("TALLYVANE_HOME", (home_ / "data").string());
        ASSERT_TRUE(tv::EnsureDataRoot(tv::CurrentPrompter()));
        tvtest::Session().Data().SetDataPath(tv::YearFolder() / "001");
    }
    void TearDown() override {
        tvtest::Session().Data().CloseDatasets();
        tvtest::Session().Data().CloseFiles();
        tvtest::Session().Data().SetDataPath({});
    }
    tv::xbase::Database& db() { return tvtest::Session().Data().PayrollData(); }
    std::string stored(int empNo, std::string_view field) {
        auto c = db().cursor(tv::tbl::Employee);
        for (bool ok = c.first(); ok; ok = c.next())
            if (c.getInt(tv::fld::EMPNO) == empNo) return tv::TrimBlanks(c.getString(field));
        return "<none>";
    }
    std::vector<std::string> audit() {
        std::vector<std::string> lines;
        auto log = db().cursor(tv::tbl::TransLog);
        for (bool ok = log.first(); ok; ok = log.next())
            lines.push_back(tv::TrimBlanks(log.getString(tv::fld::AUDDET1)) + "|" +
                            std::to_string(log.getInt(tv::fld::EMPNO)));
        return lines;
    }
    bool audited(const std::string& line) {
        const auto lines = audit();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    void setEmployee(int empNo, std::string_view field, std::string_view value) {
        tvtest::InAction([&] {
            auto c = db().cursor(tv::tbl::Employee);
            for (bool ok = c.first(); ok; ok = c.next())
                if (c.getInt(tv::fld::EMPNO) == empNo) {
                    c.edit();
                    c.setString(field, value);
                    c.post();
                }
        });
    }

    tvtest::TempDir home_;
    std::optional<tvtest::ScopedEnv> homeEnv_;
    // Messages are recorded; questions and the file chooser get queued answers.
    tv::ScriptedPrompter prompter_{[](const std::string&) {}};
    tv::ScopedPrompter scope_{prompter_};
};

TEST_F(DemoCompanyTools, NewUserRunsEachToolAndSeesWhatChanged) {
    // A second employment of employee 1 was added without an ID, employee
    // 3 came with an old X suffix, and employee 2's BIC and IBAN were
    // cleared, leaving the sort code and account number.
    const std::string ppsn1 = stored(1, tv::fld::RSINO);
    tvtest::AddRow(tv::tbl::Employee, {{"EMPNO", 7},
                                       {"RSINO", ppsn1.c_str()},
                                       {"FNAME", "Seán"},
                                       {"LNAME", "Ó Súilleabháin"},
                                       {"EXL_ORD", "N"},
                                       {"STARTDATE", tv::Date::fromYmd(2025, 2, 3)}});
    const std::string ppsn3 = stored(3, tv::fld::RSINO);
    ASSERT_EQ(ppsn3.size(), 8u);
    setEmployee(3, tv::fld::RSINO, ppsn3 + "X");
    setEmployee(2, tv::fld::BIC, "");
    setEmployee(2, tv::fld::IBAN, "");

    // 1. Employment IDs: the new employment gets the next free ID.
    {
        tv::TGenEmpID form(db(), tv::YearFolder() / "001", prompter_);
        form.resize(900, 560);
        form.show();
        QApplication::processEvents();
        SavePng(form, "employment_ids.png");
        // "Generation of Employment IDs Complete", then "Update Employee Records?"
        prompter_.answer(PromptButton::Ok).answer(PromptButton::Yes);
        form.btnGenerate->click();
        const int row = RowOf(form.grdEmpIDs, 7);
        ASSERT_GE(row, 0);
        EXPECT_EQ(Cell(form.grdEmpIDs, row, 4), "TV02");
        EXPECT_EQ(Cell(form.grdEmpIDs, row, 5), "TV02");  // written
        EXPECT_EQ(prompter_.shown().back().text, "Employee records updated: 1");
        EXPECT_EQ(stored(7, tv::fld::EMPL_ID), "TV02");
        EXPECT_TRUE(audited("Employment ID TV02|7"));
        SavePng(form, "employment_ids_generated.png");
        form.accept();
    }
    {
        tv::TGenEmpID form(db(), tv::YearFolder() / "001", prompter_);
        tv::TedtOneEmpID one(form.controller(), IdRowOf(form, 7), prompter_);
        one.show();
        QApplication::processEvents();
        SavePng(one, "employment_id_one.png");
    }

    // 2. The List of Employees: the missing phone number is typed, the
    // file written to the Output folder and the IDs locked.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        tv::TfrmEmployeesList form(db(), prompter_);
        form.show();
        QApplication::processEvents();
        EXPECT_EQ(form.controller().folder(), tv::YearFolder() / "Output");
        form.edtPhone->setText("045-876543");
        form.checkCompanyDetails();
        EXPECT_EQ(prompter_.shown().back().text, "Company data updated");
        const fs::path file = tv::YearFolder() / "Output" / "EmployeeList.xml";
        prompter_.answerPath(file);
        form.btnCreateXml->click();
        ASSERT_TRUE(fs::exists(file));
        EXPECT_EQ(prompter_.shown().back().text.rfind("Successfully Created : ", 0), 0u);
        EXPECT_TRUE(form.btnUpdateEmployees->isEnabled());
        const std::string xml = tvtest::ReadBytes(file);
        EXPECT_NE(xml.find("startDate=\"03/02/2025\""), std::string::npos);  // not 03.02.2025
        form.btnUpdateEmployees->click();
        EXPECT_EQ(prompter_.shown().back().text.rfind("Employee Records Updated: ", 0), 0u);
        EXPECT_FALSE(form.btnUpdateEmployees->isEnabled());
        EXPECT_TRUE(audited("Employment ID locked|7"));
        SavePng(form, "list_of_employees.png");
        form.accept();
        if (fs::is_directory(tvtest::referenceDir())) {
            const auto verdict = tvtest::ValidateListOfEmployees(file);
            EXPECT_TRUE(verdict.valid) << verdict.output;
        } else {
            std::cerr << "schema check of the List of Employees skipped: the outside reference "
                      << tvtest::referenceDir() << " is not beside the project\n";
        }
    }
    // Nothing process-wide was changed on the way.
    EXPECT_EQ(QLocale().name(), QLocale(QLocale::German, QLocale::Germany).name());
    QLocale::setDefault(before);

    // 3. The PPSN suffix: X becomes W, shown in the list and audited.
    {
        tv::TfrmChkPPSN_suffix form(db(), prompter_);
        form.show();
        QApplication::processEvents();
        ASSERT_EQ(form.grdPPSN->rowCount(), 1);
        EXPECT_EQ(form.lblSuffixCount->text(), "PPSNs with suffix: 1");
        form.btnRemove->click();
        EXPECT_EQ(Cell(form.grdPPSN, 0, 3).toStdString(), ppsn3 + "W");
        EXPECT_EQ(form.grdPPSN->item(0, 5)->checkState(), Qt::Checked);
        EXPECT_EQ(form.lblChanged->text(), "PPSNs Changed: 1");
        EXPECT_EQ(stored(3, tv::fld::RSINO), ppsn3 + "W");
        EXPECT_TRUE(audited("PPSN " + ppsn3 + "X changed to " + ppsn3 + "W|3"));
        SavePng(form, "ppsn_suffix.png");
        form.accept();
    }

    // 4. IBAN generation: employee 2 gets the BIC of its sort code's bank
    // and an IBAN an outside checker accepts.
    {
        // "Report" goes to the program's log viewer, as the program wires it.
        tv::TfrmUpdIBAN form(
            db(), "Tallyvane Demo Bakery Ltd", prompter_,
            [] {
                return tv::DateTime{tv::Date::fromYmd(2025, 5, 9), 10 * 3600};
            },
            nullptr,
            [](const fs::path& folder, tv::Date day, QWidget* parent) {
                tv::ShowLogViewer("I", folder, day, parent);
            });
        form.show();
        QApplication::processEvents();
        form.btnUpdate->click();
        EXPECT_EQ(form.lblUpdated->text(), "Updated: 1");
        const std::string iban = stored(2, tv::fld::IBAN);
        EXPECT_NE(form.memChanges->toPlainText().toStdString().find("IBAN " + iban),
                  std::string::npos);
        auto banks = db().cursor(tv::tbl::Banks);
        std::string bankBic;
        for (bool ok = banks.first(); ok; ok = banks.next())
            if (tv::TrimBlanks(banks.getString(tv::fld::NSC)) == stored(2, tv::fld::SORTCODE))
                bankBic = tv::TrimBlanks(banks.getString(tv::fld::BIC));
        EXPECT_EQ(stored(2, tv::fld::BIC), bankBic.substr(0, 8));
        QProcess p;
        p.start("/usr/bin/python3", {"-c",
                                     "import sys\nfrom stdnum import iban\nsys.exit(0 if "
                                     "iban.is_valid(sys.argv[1]) else 1)",
                                     QString::fromStdString(iban)});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << iban;
        EXPECT_TRUE(audited("BIC " + bankBic.substr(0, 8) + " generated|2"));
        SavePng(form, "iban_generation.png");
        // "Report" opens the program's log viewer on the day's log.
        int viewers = 0;
        {
            tv::ScopedModalRunner runner([&](QDialog& d) {
                auto* log = dynamic_cast<tv::TfrmViewSMTPLog*>(&d);
                if (!log) return int(QDialog::Rejected);
                ++viewers;
                EXPECT_EQ(log->windowTitle(), "IBAN Generation Log");
                EXPECT_NE(log->memLog->toPlainText().indexOf("Bank Account IBANs Updated: 1"), -1);
                // Written in the tables' code page, read back whole.
                EXPECT_NE(log->memLog->toPlainText().indexOf("Ó Súilleabháin, Seán"), -1);
                EXPECT_EQ(log->edtLogFile->text().toStdString(),
                          form.controller().logPath().string());
                log->show();
                SavePng(*log, "iban_log.png");
                return int(QDialog::Accepted);
            });
            form.btnReport->click();
        }
        EXPECT_EQ(viewers, 1);
    }
}

// An employment ID refused when its box is left is said once, whether the
// box is left by Return, Enter, Tab or a click on "Save", and the dialog
// hands nothing back.
TEST_F(DemoCompanyTools, ARefusedEmploymentIdIsSaidOnceWhicheverWayItIsLeft) {
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    tv::ScopedPrompter scope(windowed);
    tv::TGenEmpID form(db(), tv::YearFolder() / "001", windowed);
    const int row = IdRowOf(form, 1);
    ASSERT_GE(row, 0);
    tv::TedtOneEmpID one(form.controller(), row, windowed);
    one.show();
    EXPECT_THAT(
        tvtest::RefusalFaults(&one, {"edtChangeTo", "TV/01", std::string(tv::kEmpIdPrefixMessage)},
                              windowed, one.btnSave,
                              [&] {
                                  return one.isVisible() && one.newId().empty()
                                             ? std::string()
                                             : std::string("an ID was handed back");
                              }),
        ::testing::IsEmpty());
    EXPECT_EQ(windowed.mostAtOnce(), 1);
    one.hide();
}

TEST_F(DemoCompanyTools, OneIdDialogRefusesATakenIdAndHandsBackANewOne) {
    tvtest::AddRow(tv::tbl::Employee, {{"EMPNO", 7}, {"RSINO", stored(1, tv::fld::RSINO).c_str()}});
    tv::TGenEmpID form(db(), tv::YearFolder() / "001", prompter_);
    const int row = IdRowOf(form, 7);
    ASSERT_GE(row, 0);
    {
        tv::TedtOneEmpID one(form.controller(), row, prompter_);
        one.edtChangeTo->setText("tv01");  // employee 1's, same person
        one.edtChangeTo->setModified(true);
        prompter_.answer(PromptButton::Ok);
        EXPECT_FALSE(one.checkChangeTo());
        EXPECT_EQ(prompter_.shown().back().text,
                  "Employment ID TV01 already in use with this PPSN");
        EXPECT_EQ(prompter_.shown().back().caption, "Invalid Employment ID");
        EXPECT_TRUE(one.edtChangeTo->text().isEmpty());
        one.edtChangeTo->setText("TV05");
        one.btnSaveClick();
        EXPECT_EQ(one.newId(), "TV05");
        form.controller().applyEdit(row, one.newId());
    }
    EXPECT_TRUE(form.controller().rows()[static_cast<std::size_t>(row)].updated);
    EXPECT_EQ(form.controller().changedCount(), 1);
    prompter_.answer(PromptButton::Yes);  // "Close without updating Employee records?"
    form.reject();
    EXPECT_EQ(prompter_.shown().back().text, "Close without updating Employee records?");
    EXPECT_EQ(stored(7, tv::fld::EMPL_ID), "");
}

// The employment IDs list orders as the employee search does: it opens in
// employee-number order under a bold "Emp No"; a click on "Last Name"
// orders it by last name in the one order of surnames (accented and small
// letters among their base capitals) under a bold "Last Name", a second
// click the other way round; a double-click then opens the employee of
// the row clicked.
TEST_F(DemoCompanyTools, ATitleClickSortsTheEmploymentIdsAndBoldsThatTitle) {
    int empNo = 7;
    for (const char* name : {"Zhang", "de Búrca", "ó Dónaill"})
        tvtest::AddRow(tv::tbl::Employee,
                       {{"EMPNO", empNo++}, {"FNAME", "Aoife"}, {"LNAME", name}});
    tv::TGenEmpID form(db(), tv::YearFolder() / "001", prompter_);
    form.resize(900, 560);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTableView* grid = form.grdEmpIDs;
    QHeaderView* header = grid->horizontalHeader();
    auto column = [&](const QString& title) {
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == title) return c;
        ADD_FAILURE() << "no column " << title.toStdString();
        return 0;
    };
    const int number = column("Emp\nNo"), last = column("Last Name");
    auto bold = [&](int c) {
        const QVariant font = grid->model()->headerData(c, Qt::Horizontal, Qt::FontRole);
        return font.isValid() && font.value<QFont>().bold();
    };
    auto clickTitle = [&](int c) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2,
                                 header->height() / 2));
    };
    auto columnTexts = [&](int c) {
        std::vector<std::string> texts;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            texts.push_back(Cell(grid, r, c).toStdString());
        return texts;
    };
    EXPECT_EQ(columnTexts(number),
              std::vector<std::string>({"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_TRUE(bold(number));
    EXPECT_FALSE(bold(last));

    const std::vector<std::string> ascending = {"de Búrca",       "Doyle",      "Kelly",
                                                "Murphy",         "Ní Bhriain", "ó Dónaill",
                                                "Ó Súilleabháin", "O'Brien",    "Zhang"};
    clickTitle(last);
    ASSERT_EQ(columnTexts(last), ascending);
    EXPECT_TRUE(bold(last));
    EXPECT_FALSE(bold(number));
    SavePng(form, "employment_ids_by_last_name.png");
    clickTitle(last);
    const std::vector<std::string> descending(ascending.rbegin(), ascending.rend());
    ASSERT_EQ(columnTexts(last), descending);

    // Row 1 is now O'Brien, employee 5, whose ID is changed to TV07: the
    // new ID shows in that row and in no other.
    QStringList opened;
    {
        tv::ScopedModalRunner runner([&](QDialog& d) {
            for (const QLineEdit* box : d.findChildren<QLineEdit*>()) opened << box->text();
            auto& one = dynamic_cast<tv::TedtOneEmpID&>(d);
            one.edtChangeTo->setText("TV07");
            one.btnSaveClick();
            return one.result();
        });
        const QRect cell = grid->visualRect(grid->model()->index(1, last));
        // A double-click is a press on the cell followed by the double-click.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    ASSERT_GE(opened.size(), 2);
    EXPECT_EQ(opened[0], "5");
    EXPECT_EQ(opened[1], "Declan O'Brien");
    EXPECT_EQ(columnTexts(last), descending);  // the order stays after the dialog
    EXPECT_EQ(
        columnTexts(column("New\nEmployment ID")),
        std::vector<std::string>({"", "TV07", "TV01", "", "TV01", "TV01", "TV01", "TV01", ""}));
    EXPECT_EQ(grid->model()->index(1, column("Updated")).data(Qt::CheckStateRole).toInt(),
              int(Qt::Checked));
    EXPECT_EQ(form.controller().changedCount(), 1);
}

TEST_F(DemoCompanyTools, DeductionRepairFormsRender) {
    tvtest::AddRow(tv::tbl::PayDed, {{"EMPNO", 1}, {"WEEKNO", 2}, {"TYPE", "T"}, {"PayNdx", "01"}});
    tvtest::AddRow(tv::tbl::PayDed, {{"EMPNO", 1}, {"WEEKNO", 2}, {"TYPE", "T"}, {"PayNdx", "02"}});
    tv::TfrmLPTNomUpd lpt(db(), prompter_);
    lpt.show();
    QApplication::processEvents();
    SavePng(lpt, "lpt_nominal.png");

    tv::DeductionDuplicatesController controller(db(), prompter_);
    ASSERT_TRUE(controller.check());
    tv::TfrmDedDupChk form(controller);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.lstDuplicates->count(), 2);
    SavePng(form, "deduction_duplicates.png");
    form.btnFix->click();
    EXPECT_EQ(prompter_.shown().back().text.rfind("Duplicate Records deleted: 1", 0), 0u);
    EXPECT_TRUE(audited("Deduction Analysis Records|0"));
}

}  // namespace

namespace {

// The company details typed on the List of Employees: a Polish contact
// name is stored in its Latin form after the clerk is told and shown as
// stored; one with no Latin form is refused naming its box, the box is
// marked and nothing is written.
TEST_F(DemoCompanyTools, ListOfEmployeesStoresTypedDetailsInLettersTheTablesHold) {
    const auto account = [&](std::string_view field) {
        auto acc = db().cursor(tv::tbl::Account);
        return acc.first() ? tv::TrimBlanks(acc.getString(field)) : std::string("<none>");
    };
    struct Case {
        const char* typed;
        const char* stored;
        const char* caption;
        const char* told;
    };
    tv::TfrmEmployeesList form(db(), prompter_);
    form.show();
    form.edtPhone->setText("045-876543");
    const std::string before = account(tv::fld::CONTACTNAM);
    for (const Case& c :
         {Case{"王小明", nullptr, "Letters That Cannot Be Stored",
               "Contact Name \"王小明\" has characters that cannot be stored"},
          Case{"Łukasz Wiśniewski", "Lukasz Wisniewski", "Letters Changed to Fit the Tables",
               "Contact Name \"Łukasz Wiśniewski\" is stored as \"Lukasz Wisniewski\"."}}) {
        form.edtContact->setText(QString::fromUtf8(c.typed));
        const std::size_t shown = prompter_.shown().size();
        EXPECT_EQ(form.checkCompanyDetails(), c.stored != nullptr) << c.typed;
        ASSERT_GT(prompter_.shown().size(), shown) << c.typed;
        const tv::Prompt& said = prompter_.shown()[shown];
        EXPECT_EQ(said.caption, c.caption) << said.text;
        EXPECT_NE(said.text.find(c.told), std::string::npos) << said.text;
        EXPECT_EQ(account(tv::fld::CONTACTNAM), c.stored ? c.stored : before) << c.typed;
        EXPECT_EQ(account(tv::fld::PHONENO), c.stored ? "045-876543" : "") << c.typed;
        EXPECT_EQ(form.edtContact->text().toStdString(), c.stored ? c.stored : c.typed);
        EXPECT_EQ(form.edtContact->styleSheet().contains("#ff8080"), c.stored == nullptr);
        if (!c.stored) SavePng(form, "list_of_employees_refused.png");
    }
    EXPECT_EQ(prompter_.shown().back().text, "Company data updated");
    form.reject();
}

// A company detail refused for its letters is said once for each key or
// click that leaves its box, "Create XML File" included: the click creates
// nothing and the box keeps the focus.  Left by Tab first, a click on
// "Create XML File" says it once more, not twice, and creates nothing.
TEST_F(DemoCompanyTools, ACompanyDetailRefusedForItsLettersIsSaidOnceAndCreatesNothing) {
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    tv::ScopedPrompter scope(windowed);
    tv::TfrmEmployeesList form(db(), windowed);
    form.show();
    form.edtPhone->setText("045-876543");
    const QString typed = QString::fromUtf8("王小明");
    std::string text = typed.toStdString();
    tv::TypedTexts letters;
    letters.add(tv::fld::CONTACTNAM, text, 20, "Contact Name");
    const std::string message = letters.refusal();
    const auto created = [&] {
        return windowed.pending() == 0 && !form.controller().fileWritten()
                   ? std::string()
                   : std::string("a file was asked for or written");
    };
    EXPECT_THAT(tvtest::RefusalFaults(&form, {"edtContact", typed, message}, windowed,
                                      form.btnCreateXml, created),
                ::testing::IsEmpty());
    // Left by Tab, then "Create XML File".
    const std::size_t from = windowed.shown().size();
    QTest::keyClick(form.edtContact, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), form.edtContact);
    QTest::mouseClick(form.btnCreateXml, Qt::LeftButton);
    QApplication::processEvents();
    std::vector<std::string> said;
    for (std::size_t i = from; i < windowed.shown().size(); ++i)
        said.push_back(windowed.shown()[i].text);
    EXPECT_EQ(said, std::vector<std::string>{message});
    EXPECT_EQ(QApplication::focusWidget(), form.edtContact);
    EXPECT_EQ(created(), "");
    EXPECT_EQ(windowed.mostAtOnce(), 1);
    form.reject();
}

// The links of the tools were reached by no key (labels that opened them
// on a click only): each is one stop of Tab and Shift+Tab where it stands
// on the form, Return and Space open its page through the program's
// opener, and Esc still leaves the form.
// Generate BIC and IBAN opens with the keyboard on "Update", the button
// drawn as the default: Return at opening runs the update (it opened a
// browser once, when the link at the top had the focus), and Tab from
// there still walks every control, the link too, in the order they are
// read, coming round to the top after "Close".
TEST_F(DemoCompanyTools, GenerateIbansOpensOnUpdateAndIsWalkedByTabAsItIsRead) {
    std::vector<std::string> opened;
    tv::ScopedLinkOpener opener([&](const std::string& url) {
        opened.push_back(url);
        return std::string();
    });
    tv::TfrmUpdIBAN form(db(), "Tallyvane Demo Bakery Ltd", prompter_, {}, nullptr,
                         [](const fs::path&, tv::Date, QWidget*) {});
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QWidget* start = QApplication::focusWidget();
    ASSERT_EQ(start, form.btnUpdate);
    EXPECT_TRUE(form.btnUpdate->isDefault());
    SavePng(form, "iban_generation_opened.png");
    std::vector<QWidget*> round = tvtest::TabRound(start, true);
    round.insert(round.begin(), start);
    EXPECT_EQ(tvtest::FocusNames(round),
              (std::vector<std::string>{"btnUpdate", "btnReport", "btnClose", "lblIbanLookup",
                                        "memChanges"}));
    EXPECT_THAT(tvtest::VisualOrderFaults(&form, start), ::testing::IsEmpty());
    EXPECT_THAT(tvtest::TabRoundFaults(start), ::testing::IsEmpty());
    ASSERT_EQ(QApplication::focusWidget(), form.btnUpdate);
    prompter_.answer(tv::PromptButton::Ok);  // "Update Complete"
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(form.controller().updateRun());
    EXPECT_TRUE(opened.empty()) << opened.front();
    EXPECT_THAT(prompter_.shownTexts().back(), ::testing::EndsWith("Update Complete"));
    EXPECT_TRUE(form.isVisible());
    form.accept();
}

TEST_F(DemoCompanyTools, EachLinkIsReachedByTabAndOpenedByReturnOrSpace) {
    tv::GridKeys gridKeys;  // as the program has for its lifetime
    std::vector<std::string> opened;
    tv::ScopedLinkOpener opener([&](const std::string& url) {
        opened.push_back(url);
        return std::string();
    });
    const auto opensBy = [&](QWidget* link) {
        opened.clear();
        QTest::keyClick(link, Qt::Key_Return);
        QTest::keyClick(link, Qt::Key_Space);
        return opened;
    };
    const auto activate = [](QWidget& form) {
        form.show();
        QApplication::setActiveWindow(&form);
        return QTest::qWaitForWindowActive(&form);
    };
    {
        tv::TfrmUpdIBAN form(db(), "Tallyvane Demo Bakery Ltd", prompter_);
        ASSERT_TRUE(activate(form));
        EXPECT_THAT(tvtest::TabRoundFaults(form.btnUpdate), ::testing::IsEmpty());
        EXPECT_THAT(tvtest::VisualOrderFaults(&form, form.btnUpdate), ::testing::IsEmpty());
        const std::vector<QWidget*> round = tvtest::TabRound(form.btnUpdate, true);
        EXPECT_EQ(std::count(round.begin(), round.end(), form.lblIbanLookup), 1)
            << ::testing::PrintToString(tvtest::FocusNames(round));
        form.memChanges->setFocus();
        QTest::keyClick(form.memChanges, Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), form.lblIbanLookup);
        QApplication::processEvents();
        SavePng(form, "iban_generation_link_focused.png");
        EXPECT_EQ(opensBy(form.lblIbanLookup),
                  std::vector<std::string>(2, "https://www.bpfi.ie/customer-hub/iban-and-bic/"));
        QTest::keyClick(form.lblIbanLookup, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(form.controller().updateRun());
    }
    {
        tv::TfrmEmployeesList form(db(), prompter_);
        ASSERT_TRUE(activate(form));
        // Below the company's details, above the list of employees.
        form.edtAddr3->setFocus();
        QTest::keyClick(form.edtAddr3, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), form.lblGuidelines);
        QTest::keyClick(form.lblGuidelines, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), form.grdEmployees);
        // The grid's cells can be edited: Ctrl+Shift+Tab leaves it.
        QTest::keyClick(form.grdEmployees, Qt::Key_Backtab,
                        Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), form.lblGuidelines);
        QTest::keyClick(form.lblGuidelines, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), form.edtAddr3);
        QTest::keyClick(form.edtAddr3, Qt::Key_Tab);
        QApplication::processEvents();
        SavePng(form, "list_of_employees_link_focused.png");
        const std::vector<std::string> pages = opensBy(form.lblGuidelines);
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(pages[0], pages[1]);
        EXPECT_TRUE(pages[0].starts_with("https://www.revenue.ie/")) << pages[0];
        EXPECT_TRUE(pages[0].ends_with("list-of-employees-guidelines-for-employers.pdf"))
            << pages[0];
        QTest::keyClick(form.lblGuidelines, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_TRUE(prompter_.shown().empty());
}

// An exclusion date typed into the list's grid is read as a date ("6.1.25"
// as 06/01/2025); text that is no date is said once, naming what was
// typed, whether the cell is left by Return, keypad Enter, Tab or a click
// elsewhere, and the cell keeps its editor, the text and the focus while
// the row keeps the date it had.  Esc then puts the date back.
TEST_F(DemoCompanyTools, AnExclusionDateThatIsNoDateIsSaidOnceAndTheCellKeepsItsDate) {
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    tv::ScopedPrompter scope(windowed);
    tv::TfrmEmployeesList form(db(), windowed);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_GT(form.grdEmployees->rowCount(), 0);
    const auto typeInto = [&](int column, const char* text) {
        form.grdEmployees->setCurrentCell(0, column);
        form.grdEmployees->setFocus();
        QTest::keyClick(form.grdEmployees, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        EXPECT_NE(editor, nullptr);
        if (!editor) return std::vector<std::string>{"no cell editor"};
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromUtf8(text));
        return windowed.saidBy([&] { QTest::keyClick(editor, Qt::Key_Return); });
    };
    EXPECT_TRUE(typeInto(8, "6.1.25").empty());
    EXPECT_EQ(form.grdEmployees->item(0, 8)->text(), "06/01/2025");
    EXPECT_EQ(form.controller().rows().at(0).exclusionStart, tv::Date::fromYmd(2025, 1, 6));
    for (const char* typed : {"31/02/2025", "soon"}) {
        form.grdEmployees->setCurrentCell(0, 8);
        form.grdEmployees->setFocus();
        QTest::keyClick(form.grdEmployees, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        const std::pair<const char*, std::function<void()>> ways[] = {
            {"Return", [&] { QTest::keyClick(editor, Qt::Key_Return); }},
            {"keypad Enter", [&] { QTest::keyClick(editor, Qt::Key_Enter, Qt::KeypadModifier); }},
            {"Tab", [&] { QTest::keyClick(editor, Qt::Key_Tab); }},
            {"a click on Create XML File",
             [&] { QTest::mouseClick(form.btnCreateXml, Qt::LeftButton); }},
        };
        for (const auto& [way, act] : ways) {
            SCOPED_TRACE(std::string(typed) + " left by " + way);
            editor->selectAll();
            QTest::keyClicks(editor, QString::fromUtf8(typed));
            EXPECT_EQ(windowed.saidBy(act),
                      std::vector<std::string>{"'" + std::string(typed) +
                                               "' is not a valid date (DD/MM/YYYY)"});
            ASSERT_EQ(QApplication::focusWidget(), editor);
            EXPECT_EQ(editor->text(), QString::fromUtf8(typed));
            EXPECT_EQ(form.controller().rows().at(0).exclusionStart, tv::Date::fromYmd(2025, 1, 6));
        }
        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_EQ(form.grdEmployees->item(0, 8)->text(), "06/01/2025");
        EXPECT_EQ(form.controller().rows().at(0).exclusionStart, tv::Date::fromYmd(2025, 1, 6));
    }
    EXPECT_EQ(windowed.mostAtOnce(), 1);
    form.reject();
}

}  // namespace
