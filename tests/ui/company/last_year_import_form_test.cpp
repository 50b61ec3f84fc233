// The forms of the import of last year's data: each is drawn without
// layout faults (PNG under the build folder), and the start-up offer
// imports the ticked companies, empties its list and can be told not to
// show itself again.
#include "ui/company/last_year_import_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include "common/backup_test_util.h"
#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "common/test_support.h"
#include "company/first_start.h"
#include "data/table_names.h"
#include "platform/app_settings.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"
#include "platform/zip_archive.h"
#include "ui/kit/modal_runner.h"
#include "ui/shell/main_form.h"

namespace fs = std::filesystem;

namespace {

// A data root with this year's folder and last year's: 2024 holds the
// demonstration company as 001 and a copy of it as 004.
struct Root {
    // Members are built in declaration order, so dir comes before the paths derived from it, and
    // prompts and scope come before the controller that is handed the prompter.
    tvtest::TempDir dir;
    fs::path year = dir / "2025";
    fs::path last = dir / "2024";
    tvtest::FakeCompany company{dir.path()};
    tv::ScriptedPrompter prompts{[](const std::string&) {}};
    tv::ScopedPrompter scope{prompts};
    // The controller gets the company, this year's folder and the prompter, and every form in
    // these tests is built from it.
    tv::LastYearImportController controller{company, year, prompts};
    Root() {
        EXPECT_TRUE(tv::EnsureYearFolder(year).ok());
        EXPECT_TRUE(tv::EnsureYearFolder(last).ok());
        {
            // The scoped block closes last year's 001 tables before its files are copied to 004,
            // so 004 carries the edited name too.
            tv::xbase::Database db(last / "001");
            auto acc = db.cursor(tv::tbl::Account);
            EXPECT_TRUE(acc.first());
            acc.edit();
            // With VERSION and CONAME set, the listings show "Rathmore Bakes 2024" for both 001
            // and 004.
            acc.setString(tv::fld::VERSION, "24.0000");
            acc.setString(tv::fld::CONAME, "Rathmore Bakes 2024");
            acc.post();
            db.closeAll();
        }
        fs::create_directories(last / "004");
        // Only regular files are copied, so any subfolder of 001 is left out of 004.
        for (const auto& e : fs::directory_iterator(last / "001"))
            if (e.is_regular_file()) fs::copy_file(e.path(), last / "004" / e.path().filename());
        fs::create_directories(last / "Backups");
        // The two archives differ only in one part of the name, so the backup form must choose the
        // one whose name sorts later, 241215.
        tv::CreateZipArchive(last / "Backups" / "TVP001_24_241201_100000.zip", last / "001",
                             tv::BackupContentNames(last / "001"));
        tv::CreateZipArchive(last / "Backups" / "TVP001_24_241215_100000.zip", last / "001",
                             tv::BackupContentNames(last / "001"));
    }
};

// Shows the form, checks it for layout faults and saves a PNG of it; the file name is added to
// each failure message to identify which form failed.
void Render(QWidget& form, const char* file) {
    form.show();
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty()) << file;
    const fs::path png = TV_COMPANY_UI_PNG_DIR;
    fs::create_directories(png);
    EXPECT_TRUE(form.grab().save(QString::fromStdString((png / file).string()))) << file;
}

TEST(LastYearImportForms, EachFormIsDrawnWithItsChoices) {
    Root r;
    tv::TfrmProcessImport options("Rathmore Bakes 2024");
    EXPECT_EQ(options.windowTitle(), "Import Data from Last Year");
    Render(options, "last_year_import_options.png");
    // Unticking holiday records leaves holidaysBalance at its default of true, so the two options
    // are read separately.
    options.edtCompany->setText("Rathmore Bakes Ltd");
    options.chkHolRecords->setChecked(false);
    const tv::LastYearImportOptions o = options.options();
    EXPECT_EQ(o.companyName, "Rathmore Bakes Ltd");
    EXPECT_TRUE(o.holidaysBalance);
    EXPECT_FALSE(o.holidayRecords);

    tv::TfrmImportLstYear thisPc(r.controller);
    ASSERT_EQ(thisPc.lstCompanies->count(), 2);
    // Each list entry is the slot number, a dash and the company name, separated by tabs.
    EXPECT_EQ(thisPc.lstCompanies->item(0)->text(), "001\t-\tRathmore Bakes 2024");
    Render(thisPc, "last_year_import_this_pc.png");

    tv::TfrmImpFrmBackup backup(r.controller);
    // The newest "TVP*.zip" of last year's backups by name.
    EXPECT_EQ(fs::path(backup.edtFile->text().toStdString()).filename(),
              "TVP001_24_241215_100000.zip");
    // The double space is part of the button's expected text.
    EXPECT_EQ(backup.btnRestore->text(), "Restore and  Import");
    Render(backup, "last_year_import_backup.png");

    tv::TfrmImortLstYrOpts offer(r.controller, r.year, 10);
    // 001 already exists in 2025, so the offer lists only 004, with the slot number in column 1.
    ASSERT_EQ(offer.grdCompanies->model()->rowCount(), 1);  // 001 exists this year
    EXPECT_EQ(offer.grdCompanies->model()->index(0, 1).data().toString(), "004");
    Render(offer, "last_year_import_offer.png");
}

// Start settles the typed name before the import is asked for: a name with
// no Latin form keeps the form open with the box named, a Polish one is
// shown and handed on as stored; the box holds no more than CONAME.
TEST(LastYearImportForms, StartHoldsTheTypedNameToTheTablesLetters) {
    Root r;
    tv::TfrmProcessImport options("Rathmore Bakes 2024");
    EXPECT_EQ(options.edtCompany->maxLength(), 30);
    options.show();
    options.edtCompany->setText(QString::fromUtf8("王小明有限公司"));
    options.btnStart->click();
    // A name with no Latin form leaves the dialog unaccepted, and the refusal quotes the box
    // caption together with the typed text.
    EXPECT_NE(options.result(), QDialog::Accepted);
    EXPECT_EQ(r.prompts.shown().back().caption, "Letters That Cannot Be Stored");
    EXPECT_NE(r.prompts.shown().back().text.find("Import Company \"王小明有限公司\""),
              std::string::npos);
    Render(options, "last_year_import_options_refused.png");
    options.edtCompany->setText(QString::fromUtf8("Łukasz Wiśniewski"));
    options.btnStart->click();
    // The Polish name is accepted once converted: the box shows the stored form, and options()
    // hands that same form on.
    EXPECT_EQ(options.result(), QDialog::Accepted);
    EXPECT_EQ(r.prompts.shown().back().caption, "Letters Changed to Fit the Tables");
    EXPECT_EQ(options.edtCompany->text(), "Lukasz Wisniewski");
    EXPECT_EQ(options.options().companyName, "Lukasz Wisniewski");
}

TEST(LastYearImportForms, TheOfferImportsTheTickedCompaniesAndCanBeSilenced) {
    Root r;
    // Adding 006 as a copy of 004 gives the offer two rows.
    fs::create_directories(r.last / "006");
    for (const auto& e : fs::directory_iterator(r.last / "004"))
        fs::copy_file(e.path(), r.last / "006" / e.path().filename());
    tv::TfrmImortLstYrOpts offer(r.controller, r.year, 10);
    std::vector<std::string> asked;
    // Replacing askOptions avoids opening a dialog; each call records the name it was asked about
    // and returns "Imported 1", "Imported 2" and so on.
    offer.askOptions = [&](const std::string& name) {
        asked.push_back(name);
        tv::LastYearImportOptions o;
        o.companyName = "Imported " + std::to_string(asked.size());
        return std::optional<tv::LastYearImportOptions>(o);
    };
    QAbstractItemModel* list = offer.grdCompanies->model();
    ASSERT_EQ(list->rowCount(), 2);
    offer.btnUnselectAll->click();
    EXPECT_TRUE(offer.ticked().empty());
    offer.btnSelectAll->click();
    offer.show();
    QApplication::setActiveWindow(&offer);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&offer));
    offer.grdCompanies->setFocus();
    offer.grdCompanies->setCurrentIndex(list->index(1, 0));
    // Space on the focused row 1 unticks 006, so the first import handles only 004.
    QTest::keyClick(offer.grdCompanies, Qt::Key_Space);  // 006 stays
    EXPECT_EQ(list->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    offer.btnImportClick();
    EXPECT_EQ(asked.size(), 1u);
    // Either casing of the table file name is accepted.
    EXPECT_TRUE(fs::exists(r.year / "004" / "ACCOUNT.DBF") ||
                fs::exists(r.year / "004" / "Account.dbf"));
    // The imported company leaves the list, which leaves 006 alone in row 0.
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->index(0, 1).data().toString(), "006");
    // The second click asks once more and empties the list, ending with the all-imported prompt.
    offer.btnImportClick();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(r.prompts.shown().back().text, tv::kAllImportedText);

    // "Do not show this screen again" turns the offer off for good.
    tv::AppSettingsRedirect redirect(r.dir / "settings.ini");
    tv::OfferImportSetting setting;
    EXPECT_TRUE(setting("G"));
    tv::TfrmImortLstYrOpts again(r.controller, r.year, 10);
    // Without this pointer, ticking the box would have no setting to write to.
    again.offerSetting = &setting;
    again.chkDontShow->setChecked(true);
    again.btnClose->click();
    // Closing with "Do not show" ticked turns the offer setting off and stores "N" under
    // kOfferImportKey.
    EXPECT_FALSE(setting(""));
    EXPECT_EQ(tv::AppSettings(r.dir / "settings.ini").text(tv::kOfferImportKey), "N");
}

// A click on a title of the offer ordered by plain text, and always the
// same way: the list orders as every list of the program does, an accented
// or small first letter among its base letters, the other way round on
// the next click, the ordering title bold; a tick stays with its company.
TEST(LastYearImportForms, TheOfferOrdersByAClickedTitleAsEveryListDoes) {
    Root r;
    const std::pair<const char*, const char*> companies[] = {
        {"006", "Zeal Foods"}, {"007", "Ó Briain Teo"}, {"008", "obair Ltd"}, {"009", "Nolan"}};
    // Each extra company is a copy of 004 with only CONAME changed, which gives names starting
    // with a capital, an accented capital and a small letter.
    for (const auto& [no, name] : companies) {
        fs::create_directories(r.last / no);
        for (const auto& e : fs::directory_iterator(r.last / "004"))
            fs::copy_file(e.path(), r.last / no / e.path().filename());
        tv::xbase::Database db(r.last / no);
        auto acc = db.cursor(tv::tbl::Account);
        ASSERT_TRUE(acc.first());
        acc.edit();
        acc.setString(tv::fld::CONAME, name);
        acc.post();
        db.closeAll();
    }
    tv::TfrmImortLstYrOpts offer(r.controller, r.year, 10);
    offer.show();
    QApplication::setActiveWindow(&offer);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&offer));
    QTableView* grid = offer.grdCompanies;
    QAbstractItemModel* list = grid->model();
    const auto column = [&](int c) {
        std::vector<std::string> out;
        for (int row = 0; row < list->rowCount(); ++row)
            out.push_back(list->index(row, c).data().toString().toStdString());
        return out;
    };
    const auto click = [&](int c) {
        QHeaderView* header = grid->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2,
                                 header->height() / 2));
    };
    const auto bold = [&](int c) {
        return list->headerData(c, Qt::Horizontal, Qt::FontRole).value<QFont>().bold();
    };
    using Names = std::vector<std::string>;
    // The grid opens ordered by slot number, with the number column's title bold.
    EXPECT_EQ(column(1), (Names{"004", "006", "007", "008", "009"}));
    EXPECT_TRUE(bold(1));
    click(2);
    // "Ó Briain Teo" and "obair Ltd" both sort under O, after "Nolan" and before "Rathmore", and
    // the accented capital comes first.
    EXPECT_EQ(column(2),
              (Names{"Nolan", "Ó Briain Teo", "obair Ltd", "Rathmore Bakes 2024", "Zeal Foods"}));
    EXPECT_TRUE(bold(2));
    EXPECT_FALSE(bold(1));
    // A second click on the same title reverses the order, and the title stays bold.
    click(2);
    EXPECT_EQ(column(2),
              (Names{"Zeal Foods", "Rathmore Bakes 2024", "obair Ltd", "Ó Briain Teo", "Nolan"}));
    EXPECT_TRUE(bold(2));

    // Untick "obair Ltd" with Space, then order by the ticks.
    grid->setFocus();
    // In the reversed order, row 2 is "obair Ltd".
    grid->setCurrentIndex(list->index(2, 0));
    QTest::keyClick(grid, Qt::Key_Space);
    // Ordering by the tick column puts the only unticked company first.
    click(0);
    EXPECT_TRUE(bold(0));
    EXPECT_EQ(column(2).front(), "obair Ltd");
    EXPECT_EQ(list->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    std::vector<std::string> ticked;
    for (const tv::LastYearCompany& c : offer.ticked()) ticked.push_back(c.number);
    // ticked() lists slot numbers in ascending order even while the grid is ordered by ticks.
    EXPECT_EQ(ticked, (Names{"004", "006", "007", "009"}));
    Render(offer, "last_year_import_offer_sorted.png");
}

TEST(LastYearImportCommands, AreWiredAndRefuseACompanyWithEmployees) {
    tvtest::CompanyFixture company;
    company.addAccountRow();
    tvtest::AddRow("EMPLOYEE", {{"EMPNO", 1}, {"FNAME", "Aoife"}});
    tv::ScriptedPrompter prompts{[](const std::string&) {}};
    tv::ScopedPrompter scope{prompts};
    int dialogs = 0;
    // Any dialog opened is counted and rejected, so the final check shows that the guard stops
    // both commands before a dialog opens.
    tv::ScopedModalRunner noDialogs{[&](QDialog& d) {
        ++dialogs;
        d.reject();
        return d.result();
    }};
    tv::TMainForm25 form{tvtest::Session()};
    tv::RegisterLastYearImportCommands(form, tvtest::Session());
    // The company menus are shown first, since the check that follows requires the commands to be
    // enabled.
    form.ShowCompanyMenus();
    for (const char* handler :
         {"ImportLstYearClick", "ImportFromBackupFile1Click", "mnuBatchImportLastYearClick"})
        EXPECT_TRUE(form.hasCommandHandler(handler)) << handler;
    for (const char* handler : {"ImportLstYearClick", "ImportFromBackupFile1Click"}) {
        ASSERT_NE(form.command(handler), nullptr) << handler;
        EXPECT_TRUE(form.command(handler)->isEnabled()) << handler;
        const std::size_t before = prompts.shown().size();
        form.command(handler)->trigger();
        // Each command raises exactly one prompt, the import guard, because the company already
        // has an EMPLOYEE row.
        ASSERT_EQ(prompts.shown().size(), before + 1) << handler;
        EXPECT_EQ(prompts.shown().back().text, tv::kImportGuardText) << handler;
    }
    EXPECT_EQ(dialogs, 0);
}

}  // namespace
