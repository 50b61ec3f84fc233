#include "settings/settings_controller.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/company_fixture.h"
#include "data/cert_credentials.h"
#include "data/company_options.h"
#include "data/program_switches.h"
#include "data/scrambler_keys.h"
#include "platform/prompts.h"

namespace {

using tv::PromptButton;
using tv::RateFlag;
using tv::SettingsController;
using tv::xbase::Cursor;

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        company_.addAccountRow();
        setAccount("CONAME", "Old Name Ltd");
        setAccount("EMPREGNO", "1234567T");
    }

    void setAccount(std::string_view field, std::string_view value) {
        tvtest::InAction([&] {
            Cursor account = company_.db().cursor("ACCOUNT");
            ASSERT_TRUE(account.first());
            account.edit();
            account.setString(field, value);
            account.post();
        });
    }
    std::string account(std::string_view field) {
        Cursor account = company_.db().cursor("ACCOUNT");
        return account.first() ? account.getString(field) : "?";
    }
    int count(std::string_view table) {
        Cursor c = company_.db().cursor(table);
        int n = 0;
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next()) ++n;
        return n;
    }
    std::vector<std::string> auditLines() {
        std::vector<std::string> out;
        Cursor c = company_.db().cursor("TRANSLOG");
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next())
            out.push_back(c.getString("AUDACTION") + "|" + c.getString("AUDDET1") + "|" +
                          c.getString("AUDDET2"));
        return out;
    }
    void append(std::string_view table,
                std::initializer_list<std::pair<const char*, const char*>> values) {
        tvtest::InAction([&] {
            Cursor c = company_.db().cursor(table);
            c.append();
            for (const auto& [f, v] : values) c.setString(f, v);
            c.post();
        });
    }
    SettingsController loaded(bool demo = false) {
        SettingsController s(company_.db(), company_.path() / "year", demo,
                             tvtest::Session().Switches(), tv::CurrentPrompter());
        s.load();
        return s;
    }
    // A provider "AB" with scheme "SCH1" stored on disk.
    void storeProviderAB() {
        append("PRSAPROV", {{"ID", "AB"}, {"PROVNAME", "Acme Pensions"}});
        append("PRSASCHEM", {{"PROVID", "AB"}, {"SCHEMEREF", "SCH1"}});
    }

    tvtest::CompanyFixture company_;
    tv::ScriptedPrompter prompter_;
    tv::ScopedPrompter scope_{prompter_};
};

TEST_F(Settings, SaveWritesEveryTableInOneGroupWithItsAuditLines) {
    SettingsController s = loaded();
    s.setText("CONAME", "New Name Ltd");
    s.setText("IBAN", "ie29 aibk 9311 5212 3456 78");
    s.setText("BIC", "aibkie2d");
    s.allowMidYear = true;
    prompter_.answer(PromptButton::Yes);  // "Add a new pay rate ?"
    const int row = s.addPayRate();
    ASSERT_EQ(row, 0);
    EXPECT_TRUE(s.setRateFlag(row, RateFlag::Bik, true));
    EXPECT_TRUE(s.setRateFlag(row, RateFlag::Phi, true));
    s.departments[static_cast<std::size_t>(s.addDepartment())].department = "Sales";
    const int prov = s.storeProvider(-1, {"zz1", "Zed Pensions"});
    ASSERT_GE(prov, 0);
    ASSERT_TRUE(s.addScheme("ZZ1", "pr123"));
    ASSERT_TRUE(s.save());

    EXPECT_EQ(account("CONAME"), "New Name Ltd");
    EXPECT_EQ(account("IBAN"), "IE29 AIBK 9311 5212 3456 78");
    EXPECT_EQ(account("BIC"), "AIBKIE2D");
    EXPECT_EQ(account("LRateCode"), "0001");
    EXPECT_EQ(account("ALLOW_MYS"), "T");
    EXPECT_TRUE(tvtest::Session().Switches().MidYearStartup());
    Cursor rate = company_.db().cursor("RATES1");
    ASSERT_TRUE(rate.first());
    EXPECT_EQ(rate.getString("DESC"), "New Pay Rate");
    EXPECT_EQ(rate.getString("RateCode"), "0001");
    EXPECT_TRUE(rate.getBool("BIK") && rate.getBool("PHI"));
    Cursor dept = company_.db().cursor("DEPTS");
    ASSERT_TRUE(dept.first());
    EXPECT_EQ(dept.getString("DEPARTMENT"), "Sales");
    EXPECT_EQ(dept.getInt("REF"), 1);
    Cursor scheme = company_.db().cursor("PRSASCHEM");
    ASSERT_TRUE(scheme.first());
    EXPECT_EQ(scheme.getString("PROVID") + "/" + scheme.getString("SCHEMEREF"), "ZZ1/PR123");
    EXPECT_EQ(auditLines(),
              (std::vector<std::string>{"Add|Add New Pay Rate|Rate Ref : 1",
                                        "Add|Add PRSA Provider|Provider ID : ZZ1",
                                        "Add|Add PRSA Scheme|Scheme Ref : PR123, Provider ID : ZZ1",
                                        "Edt|Company Settings|Saved"}));
    // Reloaded from the tables: the rows now have their records.
    ASSERT_EQ(s.rates.size(), 1u);
    EXPECT_NE(s.rates[0].recNo, 0u);
    EXPECT_EQ(s.providers.at(0).rec.provName, "Zed Pensions");
}

TEST_F(Settings, RefusedSaveWritesNothingAndKeepsWhatWasTyped) {
    struct {
        const char* label;
        const char* field;
        std::string value;
        const char* startOfMessage;
    } cases[] = {
        {"invalid IBAN", "IBAN", "IE30AIBK93115212345678", "IBAN invalid"},
        {"long backup folder", "BKUPLOC", std::string(81, 'b'),
         "File Location Path cannot exceed 80"},
        {"long ROS folder", "ROSOUTLOC", std::string(81, 'r'),
         "File Location Path cannot exceed 80"},
        {"long time-sheet folder", "TS_DLoC", std::string(90, 't'),
         "File Location Path cannot exceed 80"},
        {"long company name", "CONAME", std::string(31, 'n'),
         "Company Name cannot be longer than 30"},
        {"file reference over 21", "SEPAFREF", std::string(22, 'f'),
         "File Reference cannot be longer than 21"},
        {"bad reg no", "EMPREGNO", "12AB", "Invalid Employer Registered Number"},
        {"bad CSO phone", "CSO_Phone", "12345", "CSO Declaration Phone Number"},
        {"bad from address", "SMTP_FRM", "nobody", "From email is not a valid"},
        {"agent TAIN of the wrong shape", "AGTTAIN", "1234X", "The Agent TAIN must be five"},
    };
    for (const auto& c : cases) {
        SettingsController s = loaded();
        s.setText("CONAME", "Changed");
        if (std::string_view(c.field) == "CONAME")
            s.setText("CONAME", c.value);
        else
            s.setText(c.field, c.value);
        prompter_.answer(PromptButton::Ok);
        EXPECT_FALSE(s.save()) << c.label;
        ASSERT_FALSE(prompter_.shown().empty());
        EXPECT_EQ(prompter_.shown().back().text.rfind(c.startOfMessage, 0), 0u)
            << prompter_.shown().back().text;
        ASSERT_TRUE(s.lastProblem()) << c.label;
        EXPECT_EQ(s.lastProblem()->problem.field, c.field) << c.label;
        EXPECT_EQ(s.text(c.field), c.value) << c.label;
        EXPECT_EQ(account("CONAME"), "Old Name Ltd") << c.label;
    }
    EXPECT_TRUE(auditLines().empty());
}

TEST_F(Settings, LegacyPlainSmtpPasswordMovesScrambledOnEverySave) {
    const std::uint16_t key = tv::ScramblerKey(tv::ScrambledPassword::Smtp);
    setAccount("SMTP_PW", "plainpw");
    SettingsController s = loaded();
    EXPECT_TRUE(s.hasStoredSmtpPassword());
    EXPECT_TRUE(s.smtpPasswordEntry.empty());  // never handed to the form
    ASSERT_TRUE(s.save());
    EXPECT_EQ(account("SMTP_PW"), "");
    EXPECT_EQ(tv::UnscrambleText(account("SMTP_EPW"), key), "plainpw");

    s.smtpPasswordEntry = "n3w";
    ASSERT_TRUE(s.save());
    EXPECT_EQ(tv::UnscrambleText(account("SMTP_EPW"), key), "n3w");
    EXPECT_EQ(account("SMTP_PW"), "");
}

TEST_F(Settings, DeletingAPayRateIsRefusedWhileAnyTableHoldsItsCode) {
    for (const char* table : {"GROSS", "EXPBENEFIT", "EBSLines"}) {
        append("RATES1", {{"DESC", "Overtime"}, {"RateCode", "0007"}});
        append(table, {{"RateCode", "0007"}});
        SettingsController s = loaded();
        prompter_.answer(PromptButton::Ok);
        EXPECT_FALSE(s.deletePayRate(0)) << table;
        EXPECT_EQ(prompter_.shown().back().caption, "Delete Rate of Pay Item") << table;
        EXPECT_NE(prompter_.shown().back().text.find("Rate Code 0007 is in use"), std::string::npos)
            << table;
        // Clear the tables for the next case.
        tvtest::InAction([&] {
            for (const char* t : {"RATES1", table}) {
                Cursor c = company_.db().cursor(t);
                for (bool ok = c.first(); ok && !c.eof(); ok = c.next()) c.deleteRecord();
            }
        });
    }
    append("RATES1", {{"DESC", "Bonus"}, {"RateCode", "0008"}});
    SettingsController s = loaded();
    prompter_.answer(PromptButton::Yes);
    ASSERT_TRUE(s.deletePayRate(0));
    ASSERT_TRUE(s.save());
    EXPECT_EQ(count("RATES1"), 0);
    EXPECT_EQ(auditLines().front(), "Del|Delete Pay Rate|Bonus");
}

TEST_F(Settings, RateCodesRefuseAFifthDigit) {
    EXPECT_EQ(tv::NextPayRateCode(""), "0001");
    EXPECT_EQ(tv::NextPayRateCode("0099"), "0100");
    EXPECT_EQ(tv::NextPayRateCode("9998"), "9999");
    EXPECT_FALSE(tv::NextPayRateCode("9999"));
    setAccount("LRateCode", "9999");
    SettingsController s = loaded();
    prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    EXPECT_EQ(s.addPayRate(), -1);
    EXPECT_TRUE(s.rates.empty());
    EXPECT_EQ(prompter_.shown().back().caption, "Pay Rate Codes");
    EXPECT_EQ(s.lastRateCode(), "9999");
}

TEST_F(Settings, ProviderInUseIsKeptAndAnUnusedOneGoesWithItsSchemes) {
    storeProviderAB();
    append("EMPLOYEE", {{"PROVID", "AB"}});
    {
        SettingsController s = loaded();
        prompter_.answer(PromptButton::Ok);
        EXPECT_FALSE(s.deleteProvider(0));
        EXPECT_EQ(prompter_.shown().back().text,
                  "PRSA Provider AB is used by 1 employee, it cannot be deleted");
    }
    {
        tv::CompanyAction setUp(company_.db());
        Cursor emp = company_.db().cursor("EMPLOYEE");
        ASSERT_TRUE(emp.first());
        emp.deleteRecord();
        setUp.commit();
    }
    SettingsController s = loaded();
    prompter_.answer(PromptButton::Yes);
    ASSERT_TRUE(s.deleteProvider(0));
    EXPECT_TRUE(s.schemes.empty());
    // Gone at once, with no save.
    EXPECT_EQ(count("PRSAPROV"), 0);
    EXPECT_EQ(count("PRSASCHEM"), 0);
    // The freed reference can be used again.
    const int prov = s.storeProvider(-1, {"CD", "Other"});
    ASSERT_GE(prov, 0);
    EXPECT_TRUE(s.addScheme("CD", "SCH1"));
}

TEST_F(Settings, DuplicateKeysAreRefusedOnAddAndOnSave) {
    storeProviderAB();
    SettingsController s = loaded();
    prompter_.answer(PromptButton::Ok)
        .answer(PromptButton::Ok)
        .answer(PromptButton::Ok)
        .answer(PromptButton::Ok);
    EXPECT_EQ(s.storeProvider(-1, {"ab", "Again"}), -1);
    EXPECT_EQ(s.storeProvider(-1, {"  ", "Blank"}), -1);
    EXPECT_FALSE(s.addScheme("AB", "sch1"));
    EXPECT_FALSE(s.addScheme("AB", ""));
    EXPECT_EQ(prompter_.shownTexts().at(1), "PRSA Provider ID cannot be left blank !");
    // Rows that reached the working copy by another way are caught on Save.
    s.providers.push_back({0, {"AB", "Twin"}});
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(s.save());
    EXPECT_EQ(s.lastProblem()->page, tv::SettingsPage::Prsa);
    s.providers.pop_back();
    s.schemes.push_back({0, "AB", "SCH1"});
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(s.save());
    EXPECT_EQ(s.lastProblem()->problem.field, "SCHEMEREF");
    EXPECT_EQ(count("PRSASCHEM"), 1);
}

TEST_F(Settings, CheckConnectivityValidatesBeforeItSaves) {
    int calls = 0;
    const tv::ConnectivityCheck handshake = [&](const std::string& regNo, const std::string&,
                                                bool) {
        ++calls;
        EXPECT_EQ(regNo, "9001234TH");
        return tv::ConnectionResult{true, std::nullopt};
    };
    const tv::DateTime now{tv::Date::fromYmd(2025, 5, 1), 0};
    SettingsController s = loaded();
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(s.checkConnectivity(handshake, now));
    EXPECT_EQ(prompter_.shown().back().text,
              "ROS Digital Certificate must be selected to check connectivity");

    s.setText("PFX_File", "/certs/company.p12");
    s.setText("EMPREGNO", "9001234TH");
    s.setText("IBAN", "IE00BAD");
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(s.checkConnectivity(handshake, now));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(account("PFX_File"), "");
    EXPECT_EQ(account("EMPREGNO"), "1234567T");
    EXPECT_EQ(tv::ReadOptSetting(tvtest::Session().DataPath(), "PITData", "ROS"), 0);

    s.setText("IBAN", "");
    // A password remembered for the old certificate is not tried on the new.
    tv::RememberCertPassword("old-hash");
    prompter_.answer(PromptButton::Ok);
    EXPECT_TRUE(s.checkConnectivity(handshake, now));
    EXPECT_EQ(tv::CachedCertPassword(), "");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(account("PFX_File"), "/certs/company.p12");
    EXPECT_EQ(tv::ReadOptSetting(tvtest::Session().DataPath(), "PITData", "ROS"), 1);
    EXPECT_EQ(prompter_.shown().back().text, "Connection Check Successful");
}

TEST_F(Settings, DemoCompanyKeepsItsRegistrationNumberAndDefaultsFillBlanks) {
    SettingsController s = loaded(true);
    EXPECT_EQ(s.text("SMTP_PORT"), "25");
    EXPECT_EQ(s.text("VOLNO"), "000001");
    EXPECT_EQ(s.text("USE_SEPA"), "N");
    EXPECT_EQ(s.text("SEPA_ALT"), "R");
    EXPECT_EQ(s.text("BKUPLOC"), (company_.path() / "year" / "Backups").string());
    s.setText("LANGUAGE", "G");
    s.setText("EMPREGNO", "7458167N");
    ASSERT_TRUE(s.save());
    EXPECT_EQ(account("EMPREGNO"), "1234567T");
    EXPECT_EQ(account("VOLNO"), "000001");
    EXPECT_TRUE(tvtest::Session().Switches().IrishPayslips());
    s.setText("LANGUAGE", "E");
    ASSERT_TRUE(s.save());
    EXPECT_FALSE(tvtest::Session().Switches().IrishPayslips());
}

TEST_F(Settings, UpdatePasswordNeedsBothEntriesAndStoresOnlyTheScrambledForm) {
    setAccount("PASSWORD", "old");
    SettingsController s = loaded();
    prompter_.answer(PromptButton::Ok).answer(PromptButton::Ok);
    EXPECT_FALSE(s.updatePassword("abc", "abd"));
    EXPECT_EQ(prompter_.shown().back().text, "Password NOT Changed");
    EXPECT_EQ(account("PASSWORD"), "old");
    EXPECT_TRUE(s.updatePassword("abc", "abc"));
    EXPECT_EQ(prompter_.shown().back().text, "Password Changed successfully");
    EXPECT_EQ(account("PASSWORD"), "");
    EXPECT_EQ(
        tv::UnscrambleText(account("COMP_EPW"), tv::ScramblerKey(tv::ScrambledPassword::Company)),
        "abc");
    EXPECT_EQ(auditLines(), std::vector<std::string>{"Edt|Company Password Changed|"});
}

// "Clear" beside the SMTP password removes the stored secret, in either of
// its stored forms, with the next save; a password typed afterwards wins;
// without "Clear" an empty entry keeps what is stored.
TEST_F(Settings, ClearingTheSmtpPasswordRemovesTheStoredSecretOnSave) {
    const std::uint16_t key = tv::ScramblerKey(tv::ScrambledPassword::Smtp);
    struct {
        const char* label;
        const char* plain;
        const char* scrambled;
        bool clear;
        const char* typed;
        const char* stored;  // unscrambled SMTP_EPW after the save
    } cases[] = {
        {"kept without Clear", "", "s3cret", false, "", "s3cret"},
        {"scrambled cleared", "", "s3cret", true, "", ""},
        {"legacy plain cleared", "plainpw", "", true, "", ""},
        {"typed after Clear", "", "s3cret", true, "n3w", "n3w"},
    };
    for (const auto& c : cases) {
        setAccount("SMTP_PW", c.plain);
        setAccount("SMTP_EPW", *c.scrambled ? tv::ScrambleText(c.scrambled, key) : "");
        SettingsController s = loaded();
        ASSERT_TRUE(s.hasStoredSmtpPassword()) << c.label;
        if (c.clear) s.clearSmtpPassword();
        EXPECT_EQ(s.hasStoredSmtpPassword(), !c.clear) << c.label;
        s.smtpPasswordEntry = c.typed;
        ASSERT_TRUE(s.save()) << c.label;
        EXPECT_EQ(account("SMTP_PW"), "") << c.label;
        const std::string stored = account("SMTP_EPW");
        EXPECT_EQ(stored.empty() ? "" : tv::UnscrambleText(stored, key), c.stored) << c.label;
        EXPECT_EQ(s.hasStoredSmtpPassword(), *c.stored != '\0') << c.label;
    }
}

// What the provider dialog saves is on file at once, a provider with or
// without schemes and a change to it: dropping the working copy (the
// settings form's "Cancel") keeps it.  Only what was typed and not saved
// in the dialog is dropped.
TEST_F(Settings, WhatTheProviderDialogSavesIsStoredAtOnceAndSurvivesCancel) {
    {
        SettingsController s = loaded();
        const int row = s.storeProvider(-1, {"ir01", "Eire Pensions"});
        ASSERT_GE(row, 0);
        ASSERT_GE(s.storeProvider(-1, {"NOSC", "No Schemes Yet"}), 0);
        EXPECT_EQ(count("PRSAPROV"), 2);
        ASSERT_TRUE(s.addScheme("IR01", "pr0001"));
        s.providers[static_cast<std::size_t>(row)].rec.provName = "Typed, Not Saved";
    }  // dropped without a save
    SettingsController s = loaded();
    ASSERT_EQ(s.providers.size(), 2u);
    EXPECT_EQ(s.providers[0].rec.id, "IR01");
    EXPECT_EQ(s.providers[0].rec.provName, "Eire Pensions");
    EXPECT_EQ(s.providers[1].rec.id, "NOSC");
    EXPECT_EQ(s.schemesOf("IR01"), std::vector<std::string>{"PR0001"});

    // A second scheme, and the provider changed in its dialog: one
    // provider row, both schemes, with no save of the form.
    ASSERT_TRUE(s.addScheme("IR01", "PR0002"));
    ASSERT_EQ(s.storeProvider(0, {"IR01", "Eire Pensions DAC", "Mary Byrne"}), 0);
    EXPECT_EQ(count("PRSAPROV"), 2);
    EXPECT_EQ(count("PRSASCHEM"), 2);
    EXPECT_EQ(loaded().providers[0].rec.contact, "Mary Byrne");

    // Deleting a scheme in the provider dialog takes it off file at once.
    s.deleteScheme("IR01", "PR0001");
    EXPECT_EQ(count("PRSASCHEM"), 1);
    const SettingsController again = loaded();
    EXPECT_EQ(again.schemesOf("IR01"), std::vector<std::string>{"PR0002"});
    EXPECT_EQ(again.providers[0].rec.provName, "Eire Pensions DAC");
}

// A provider deleted on the page is off file at once with its schemes, so
// its ID and scheme references are free again before any save.
TEST_F(Settings, AProviderDeletedIsOffFileAtOnceAndItsKeysAreFreeAgain) {
    storeProviderAB();
    SettingsController s = loaded();
    prompter_.answer(PromptButton::Yes);
    ASSERT_TRUE(s.deleteProvider(0));
    ASSERT_GE(s.storeProvider(-1, {"CD", "Other"}), 0);
    EXPECT_TRUE(s.addScheme("CD", "SCH1"));
    ASSERT_GE(s.storeProvider(-1, {"AB", "Acme Again"}), 0);
    EXPECT_TRUE(s.addScheme("AB", "SCH9"));
    EXPECT_EQ(count("PRSAPROV"), 2);
    EXPECT_EQ(count("PRSASCHEM"), 2);
    EXPECT_EQ(loaded().schemesOf("CD"), std::vector<std::string>{"SCH1"});
}

// A pay element added after its question is on file at once with the
// company's last rate code and its audit row, and one deleted after its
// question is gone at once with its own: neither waits for "Save", so
// closing the form without it keeps what was confirmed.  Typed changes to
// the row wait for the save.
TEST_F(Settings, APayRateAddedOrDeletedIsOnFileAtOnceWithItsAuditRow) {
    {
        SettingsController s = loaded();
        prompter_.answer(PromptButton::Yes);
        ASSERT_EQ(s.addPayRate(), 0);
        s.rates[0].desc = "Typed Only";
    }  // dropped without a save
    EXPECT_EQ(account("LRateCode"), "0001");
    EXPECT_EQ(auditLines(), std::vector<std::string>{"Add|Add New Pay Rate|Rate Ref : 1"});
    SettingsController s = loaded();
    ASSERT_EQ(s.rates.size(), 1u);
    EXPECT_EQ(s.rates[0].desc, "New Pay Rate");
    EXPECT_EQ(s.rates[0].rateCode, "0001");
    // The next one follows on, and a save rewrites both rows in place.
    prompter_.answer(PromptButton::Yes);
    ASSERT_EQ(s.addPayRate(), 1);
    EXPECT_EQ(s.rates[1].rateRef, 2);
    EXPECT_EQ(s.rates[1].rateCode, "0002");
    ASSERT_TRUE(s.save());
    EXPECT_EQ(count("RATES1"), 2);

    prompter_.answer(PromptButton::Yes);
    ASSERT_TRUE(s.deletePayRate(0));
    EXPECT_EQ(count("RATES1"), 1);
    EXPECT_EQ(loaded().rates.at(0).rateCode, "0002");
    EXPECT_EQ(auditLines().back(), "Del|Delete Pay Rate|New Pay Rate");
    // A question answered No changes nothing.
    prompter_.answer(PromptButton::No).answer(PromptButton::No);
    EXPECT_EQ(s.addPayRate(), -1);
    EXPECT_FALSE(s.deletePayRate(0));
    EXPECT_EQ(count("RATES1"), 1);
    EXPECT_EQ(account("LRateCode"), "0002");
}

// Whatever a dialog or a question of the settings stores at once writes
// its audit row with it: a provider added or changed in its dialog, a
// scheme added or deleted there, a provider deleted, as a pay element
// added or deleted does.  A refused provider writes neither.
TEST_F(Settings, EveryChangeStoredAtOnceWritesItsAuditRow) {
    SettingsController s = loaded();
    const struct {
        const char* what;
        std::function<void()> act;
        const char* row;  // "" for none
    } steps[] = {
        {"provider added",
         [&] {
             ASSERT_EQ(s.storeProvider(-1, {"ir01", "Eire Pensions"}), 0);
         },
         "Add|Add PRSA Provider|Provider ID : IR01"},
        {"provider changed",
         [&] {
             ASSERT_EQ(s.storeProvider(0, {"IR01", "Eire Pensions DAC"}), 0);
         },
         "Edt|Change PRSA Provider|Provider ID : IR01"},
        {"provider ID in use",
         [&] {
             prompter_.answer(PromptButton::Ok);
             ASSERT_EQ(s.storeProvider(-1, {"IR01", "Again"}), -1);
         },
         ""},
        {"scheme added", [&] { ASSERT_TRUE(s.addScheme("IR01", "pr0001")); },
         "Add|Add PRSA Scheme|Scheme Ref : PR0001, Provider ID : IR01"},
        {"scheme deleted", [&] { s.deleteScheme("IR01", "PR0001"); },
         "Del|Delete PRSA Scheme|Scheme Ref : PR0001, Provider ID : IR01"},
        {"provider deleted",
         [&] {
             prompter_.answer(PromptButton::Yes);
             ASSERT_TRUE(s.deleteProvider(0));
         },
         "Del|Delete PRSA Provider|Provider ID : IR01"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const std::vector<std::string> before = auditLines();
        step.act();
        std::vector<std::string> expected = before;
        if (*step.row) expected.push_back(step.row);
        EXPECT_EQ(auditLines(), expected);
    }
    EXPECT_EQ(count("PRSAPROV"), 0);
    EXPECT_EQ(prompter_.pending(), 0u);
}

// Closing without "Save" asks only when something typed would be written:
// not for a form left as it was shown, nor for what a question or dialog
// stored at once; it does for a text, a choice, a pay element's cell, a
// department, a new SMTP password or its removal.  A text kept in upper
// case counts as typed only when its letters change.
TEST_F(Settings, OnlyWhatWasTypedMakesTheFormAskBeforeClosing) {
    setAccount("BIC", "aibkie2d");
    {
        SettingsController s = loaded();
        EXPECT_FALSE(s.changed());
        s.setText("BIC", "AIBKIE2D");  // the form shows it in capitals
        EXPECT_FALSE(s.changed());
        prompter_.answer(PromptButton::Yes);
        ASSERT_EQ(s.addPayRate(), 0);
        ASSERT_GE(s.storeProvider(-1, {"AB", "Acme"}), 0);
        ASSERT_TRUE(s.addScheme("AB", "SCH1"));
        EXPECT_FALSE(s.changed());
        EXPECT_EQ(s.closeAsked(), SettingsController::CloseAnswer::Close);
        prompter_.answer(PromptButton::Yes);
        ASSERT_TRUE(s.deletePayRate(0));
        EXPECT_FALSE(s.changed());
        EXPECT_TRUE(prompter_.shownTexts().back().starts_with("Delete Rate of Pay Item"));
    }
    const struct {
        const char* what;
        std::function<void(SettingsController&)> type;
    } typed[] = {
        {"post code", [](SettingsController& s) { s.setText("POSTCODE", "T12 AB34"); }},
        {"pay interval", [](SettingsController& s) { s.payInterval = 3; }},
        {"keep pdfs", [](SettingsController& s) { s.keepPdfs = !s.keepPdfs; }},
        {"rate name",
         [&](SettingsController& s) {
             prompter_.answer(PromptButton::Yes);
             ASSERT_GE(s.addPayRate(), 0);
             s.rates.back().desc = "Night Shift";
         }},
        {"department", [](SettingsController& s) { s.addDepartment(); }},
        {"SMTP password", [](SettingsController& s) { s.smtpPasswordEntry = "secret1"; }},
        {"SMTP password cleared", [](SettingsController& s) { s.clearSmtpPassword(); }},
    };
    for (const auto& t : typed) {
        SCOPED_TRACE(t.what);
        SettingsController s = loaded();
        t.type(s);
        EXPECT_TRUE(s.changed());
        const std::size_t asked = prompter_.shown().size();
        prompter_.answer(PromptButton::Yes).answer(PromptButton::No).answer(PromptButton::Cancel);
        EXPECT_EQ(s.closeAsked(), SettingsController::CloseAnswer::Save);
        EXPECT_EQ(s.closeAsked(), SettingsController::CloseAnswer::Close);
        EXPECT_EQ(s.closeAsked(), SettingsController::CloseAnswer::Stay);
        ASSERT_EQ(prompter_.shown().size(), asked + 3);
        EXPECT_EQ(prompter_.shown().back().caption, "Settings");
        EXPECT_EQ(prompter_.shown().back().escapeButton(), PromptButton::Cancel);
    }
}

// After the IBAN generation has filled in the stored BIC and IBAN, the
// form takes them over and keeps everything else typed; the save then
// keeps the generated codes.
TEST_F(Settings, GeneratedBankCodesAreTakenOverWithoutLosingWhatWasTyped) {
    SettingsController s = loaded();
    s.setText("ADDR1", "Typed Street");
    setAccount("BIC", "AIBKIE2D");
    setAccount("IBAN", "IE29AIBK93115212345678");
    EXPECT_EQ(s.text("BIC"), "");
    s.reloadBankCodes();
    EXPECT_EQ(s.text("BIC"), "AIBKIE2D");
    EXPECT_EQ(s.text("IBAN"), "IE29AIBK93115212345678");
    EXPECT_EQ(s.text("ADDR1"), "Typed Street");
    EXPECT_FALSE(s.bankName().empty());
    ASSERT_TRUE(s.save());
    EXPECT_EQ(account("BIC"), "AIBKIE2D");
    EXPECT_EQ(account("IBAN"), "IE29AIBK93115212345678");
    EXPECT_EQ(account("ADDR1"), "Typed Street");
}

// Texts typed into the settings follow the tables' letters: close Latin
// letters are written so after the clerk is told; a text without a written
// form, and a path or password the code page cannot hold (changing a
// letter would name another folder or another password), refuse the save
// naming the field and its page, with nothing written.
TEST_F(Settings, TypedTextsAreStoredInTheTablesLettersOrRefusedByField) {
    {
        SettingsController s = loaded();
        s.setText("CONAME", "Łódź Śnieżka Ltd");
        s.departments[static_cast<std::size_t>(s.addDepartment())].department = "Księgowość";
        prompter_.answer(PromptButton::Ok);
        ASSERT_TRUE(s.save());
        const tv::Prompt& told = prompter_.shown().back();
        EXPECT_EQ(told.caption, "Letters Changed to Fit the Tables");
        EXPECT_NE(told.text.find("Company Name \"Łódź Śnieżka Ltd\" is stored as "
                                 "\"Lódz Sniezka Ltd\"."),
                  std::string::npos)
            << told.text;
        EXPECT_NE(told.text.find("Department \"Księgowość\" is stored as \"Ksiegowosc\"."),
                  std::string::npos)
            << told.text;
        EXPECT_EQ(account("CONAME"), "Lódz Sniezka Ltd");
        Cursor dept = company_.db().cursor("DEPTS");
        ASSERT_TRUE(dept.first());
        EXPECT_EQ(dept.getString("DEPARTMENT"), "Ksiegowosc");
    }
    const struct {
        const char* field;
        const char* typed;
        tv::SettingsPage page;
    } refused[] = {
        {"CONTACTNAM", "Ἀλέξανδρος", tv::SettingsPage::CompanyInformation},
        {"BKUPLOC", "/home/łukasz/kopie", tv::SettingsPage::Preferences},
        {"SMTP_PW", "hasło", tv::SettingsPage::EmailSettings},
        {"DEPARTMENT", "Sales 📈", tv::SettingsPage::Departments},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.field);
        SettingsController s = loaded();
        s.setText("CONAME", "Changed");
        if (std::string_view(c.field) == "SMTP_PW")
            s.smtpPasswordEntry = c.typed;
        else if (std::string_view(c.field) == "DEPARTMENT")
            s.departments[static_cast<std::size_t>(s.addDepartment())].department = c.typed;
        else
            s.setText(c.field, c.typed);
        prompter_.answer(PromptButton::Ok);
        EXPECT_FALSE(s.save());
        EXPECT_EQ(prompter_.shown().back().caption, "Letters That Cannot Be Stored");
        if (std::string_view(c.field) == "SMTP_PW") {  // a password is never shown
            EXPECT_EQ(prompter_.shown().back().text.rfind("Password has characters that", 0), 0u)
                << prompter_.shown().back().text;
            EXPECT_EQ(prompter_.shown().back().text.find("ł"), std::string::npos);
        }
        ASSERT_TRUE(s.lastProblem());
        EXPECT_EQ(s.lastProblem()->problem.field, c.field);
        EXPECT_EQ(s.lastProblem()->page, c.page);
        EXPECT_EQ(account("CONAME"), "Lódz Sniezka Ltd");
    }
    // A PRSA provider typed in its dialog is held to the same rule, and a
    // company password with a letter the code page lacks is refused.
    SettingsController s = loaded();
    const std::string storedPassword = account("COMP_EPW");
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(s.updatePassword("hasło1", "hasło1"));
    EXPECT_EQ(prompter_.shown().back().caption, "Letters That Cannot Be Stored");
    EXPECT_EQ(prompter_.shown().back().text.rfind("System Password has characters that", 0), 0u)
        << prompter_.shown().back().text;
    EXPECT_EQ(prompter_.shown().back().text.find("ł"), std::string::npos);
    EXPECT_EQ(account("COMP_EPW"), storedPassword);
    prompter_.answer(PromptButton::Ok);
    const int row = s.storeProvider(-1, {"PL1", "Życie Emerytalne"});
    ASSERT_GE(row, 0);
    EXPECT_EQ(s.providers.at(static_cast<std::size_t>(row)).rec.provName, "Zycie Emerytalne");
    prompter_.answer(PromptButton::Ok);
    EXPECT_EQ(s.storeProvider(-1, {"PL2", "年金"}), -1);
    EXPECT_EQ(prompter_.shown().back().caption, "Letters That Cannot Be Stored");
}

}  // namespace
