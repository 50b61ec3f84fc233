#pragma once
// A data root with companies built to order, for the tests of opening,
// creating, deleting and closing companies.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "common/quiet_settings.h"
#include "common/test_support.h"
#include "company/company_open.h"
#include "data/catalogue_tables.h"
#include "data/company_lock.h"
#include "data/company_options.h"
#include "data/data_module.h"
#include "data/data_path.h"
#include "data/data_root.h"
#include "data/null_init.h"
#include "data/program_switches.h"
#include "data/scrambler_keys.h"
#include "data/table_update.h"
#include "platform/app_settings.h"
#include "platform/file_names.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"
#include "rules/edition.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using tvtest::LockIsFree;

struct CompanySetup {
    std::string version = "25.0000";
    int calendarYear = 2025;
    std::string name = "Murphy Bakery";
    std::string regNo = "1234567T";
    std::string password;       // stored scrambled in COMP_EPW
    std::string plainPassword;  // stored in PASSWORD (older data)
    bool allTables = true;      // false: only ACCOUNT, TAXCAL and TRANSLOG
};

// A company folder written through the table engine.
[[maybe_unused]] void BuildCompany(const fs::path& folder, const CompanySetup& setup) {
    fs::create_directories(folder);
    xbase::Database db(folder, DataModuleEngineSettings());
    for (const CatalogueTable& table : CompanyCatalogue()) {
        const std::string name(table.name);
        if (!setup.allTables && name != "ACCOUNT" && name != "TAXCAL" && name != "TRANSLOG")
            continue;
        CreateCatalogueTable(db, table, false);
    }
    CompanyAction action(db);
    auto account = action.cursor("ACCOUNT");
    account.append();
    account.setString("VERSION", setup.version);
    account.setString("CONAME", setup.name);
    account.setString("EMPREGNO", setup.regNo);
    if (!setup.password.empty())
        account.setString("COMP_EPW",
                          ScrambleText(setup.password, ScramblerKey(ScrambledPassword::Company)));
    account.setString("PASSWORD", setup.plainPassword);
    account.post();
    auto taxCal = db.cursor("TAXCAL");
    for (int week = 1; week <= 2; ++week) {
        taxCal.append();
        taxCal.setInt("WEEKNO", week);
        taxCal.setInt("MONTHNO", 1);
        taxCal.setDate("DATE_START",
                       Date::fromYmd(setup.calendarYear, 1, 1).addDays(7 * (week - 1)));
        taxCal.post();
    }
    action.commit();
    db.closeAll();
}

template <typename Fn>
void EditTable(const fs::path& folder, std::string_view table, Fn fn) {
    xbase::Database db(folder, DataModuleEngineSettings());
    {
        CompanyAction action(db);
        auto c = action.cursor(table);
        fn(c);
        action.commit();
    }
    db.closeAll();
}

[[maybe_unused]] std::string AccountField(const fs::path& folder, std::string_view field) {
    std::string value;
    EditTable(folder, "ACCOUNT", [&](xbase::Cursor& c) {
        if (c.first()) value = c.getString(field);
    });
    return value;
}

// The audit trail as "action|detail 1|detail 2" lines.
[[maybe_unused]] std::vector<std::string> AuditLines(const fs::path& folder) {
    std::vector<std::string> lines;
    EditTable(folder, "TRANSLOG", [&](xbase::Cursor& c) {
        for (bool ok = c.first(); ok; ok = c.next())
            lines.push_back(c.getString("AudAction") + "|" + c.getString("AudDet1") + "|" +
                            c.getString("AudDet2"));
    });
    return lines;
}

// The catalogue's fields of a table less `dropped`: the table as an earlier
// build wrote it.
[[maybe_unused]] std::vector<xbase::FieldDef> FieldsWithout(
    std::string_view table, std::initializer_list<std::string_view> dropped) {
    std::vector<xbase::FieldDef> fields = CatalogueFieldDefs(*FindCatalogueTable(table));
    std::erase_if(fields, [&](const xbase::FieldDef& f) {
        return std::find(dropped.begin(), dropped.end(), f.name) != dropped.end();
    });
    return fields;
}

// A company of the previous build: its payments without the settings they
// were processed under, its audit trail without the copy of a payment's
// rows (a memo field) and so without a memo file.
[[maybe_unused]] void MakePreviousBuild(const fs::path& folder) {
    BuildCompany(folder, {.version = "25.0000", .name = "Previous Build Bakery"});
    EditTable(folder, "EMPLOYEE", [](xbase::Cursor& c) {
        for (int no = 1; no <= 3; ++no) {
            c.append();
            c.setInt("EMPNO", no);
            c.setString("LNAME", "Employee " + std::to_string(no));
            c.post();
        }
    });
    xbase::Database db(folder, DataModuleEngineSettings());
    db.dropTable("PAYMENT");
    db.createTable("PAYMENT", FieldsWithout("PAYMENT", {"EXL_ORD", "CONTRACT"}),
                   CatalogueTagDefs(*FindCatalogueTable("PAYMENT")));
    db.dropTable("TRANSLOG");
    db.createTable("TRANSLOG", FieldsWithout("TRANSLOG", {"PAYROWS"}));
    {
        CompanyAction action(db);
        auto payment = action.cursor("PAYMENT");
        payment.append();
        payment.setInt("EMPNO", 1);
        payment.setInt("WEEKNO", 2);
        payment.setMoney("GROSS_PAY", Money::fromEuros(780));
        payment.post();
        action.audit("Gen", "Week 2 processed", "", "P");
        action.commit();
    }
    db.closeAll();
    // Opened by that build, its blank numbers and flags were given their
    // values, as every opening's data check does.
    tvtest::Session().SetDataPath(folder);
    InitializeNullsAllTables(tvtest::Session().Data());
    CloseCompanyFiles(tvtest::Session());
}

[[maybe_unused]] std::vector<std::string> PaymentRows(const fs::path& folder) {
    std::vector<std::string> rows;
    EditTable(folder, "PAYMENT", [&](xbase::Cursor& c) {
        for (bool ok = c.first(); ok; ok = c.next())
            rows.push_back(c.getString("EMPNO") + "|" + c.getString("WEEKNO") + "|" +
                           c.getMoney("GROSS_PAY").toString());
    });
    return rows;
}

[[maybe_unused]] bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

class CompanyOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        homeEnv_.emplace("TALLYVANE_HOME", (home_ / "data").string());
        fontSize_ = tvtest::Session().Switches().FormFontSize();
        BuildCompany(TemplateCompanyFolder(), {.name = "Template Company"});
        EditTable(TemplateCompanyFolder(), "BANKS", [](xbase::Cursor& c) {
            c.append();
            c.setString("NSC", "900017");
            c.setString("BIC", "BOFIIE2D");
            c.post();
        });
    }
    void TearDown() override {
        EndSession();
        tvtest::Session().SetDemoCompany(false);
        tv::ProgramSwitches& switches = tvtest::Session().Switches();
        switches.SetIrishPayslips(false);
        switches.SetMidYearStartup(false);
        if (fontSize_ > 0) switches.SetFormFontSize(fontSize_);
        homeEnv_.reset();
    }

    // Nothing of the company stays open, so its files can be read.
    static void EndSession() {
        CloseCompanyFiles(tvtest::Session());
        tvtest::Session().ReleaseLock();
    }

    CompanyOpenHooks hooks() {
        CompanyOpenHooks h = CompanyOpenHooks();
        h.silentBackup = [](std::string_view no) {  // the real silent backup
            return SilentCompanyBackup(tvtest::Session(), no, tv::CurrentPrompter());
        };
        h.askPassword = [this](int kind, std::string_view no, std::string_view stored) {
            passwordAsks.push_back(std::to_string(kind) + " " + std::string(no) + " " +
                                   std::string(stored));
            return passwordAccepted;
        };
        h.confirmDelete = [this](std::string_view name) {
            deleteConfirmations.push_back(std::string(name));
            return deleteConfirmed;
        };
        return h;
    }

    tvtest::TempDir home_;
    tvtest::QuietSettings settings_{home_.path()};
    ScriptedPrompter script_;
    ScopedPrompter installed_{script_};
    bool passwordAccepted = true;
    bool deleteConfirmed = true;
    std::vector<std::string> passwordAsks;
    std::vector<std::string> deleteConfirmations;

private:
    std::optional<tvtest::ScopedEnv> homeEnv_;
    int fontSize_ = 0;
};

}  // namespace
}  // namespace tv
