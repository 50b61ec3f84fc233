// The bank payment list and files on a copy of the demonstration company
// after a processed weekly run, as the form's controller drives them: which
// payments are listed and for how much, what a tick and an edit do to the
// totals, the settings check, the SEPA page's field rules, and writing the
// files (refusals, replacing a file, a failed write).  Also the first pay
// period of the demonstration company as a new user runs it, every
// employee paid by bank.  The files written are read back by the outside
// checks of bank_file_checks.h.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <pugixml.hpp>

#include "bank_file_checks.h"
#include "common/write_denied.h"
#include "output/bank/bank_payment_controller.h"
#include "output/bank/paypath_file.h"
#include "output/bank/sepa_file.h"
#include "output/report_periods.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/sheet_entry.h"
#include "platform/values/text.h"
#include "rules/iban_sepa.h"
#include "rules/revenue_name_text.h"

namespace {

namespace fs = std::filesystem;
using namespace tv;

const DateTime kOpened{Date::fromYmd(2025, 1, 3), 14 * 3600 + 32 * 60};

BankPeriodChoice Week1() {
    BankPeriodChoice c;
    c.payWeek = 1;
    c.payFortnight = 1;
    c.payMonth = 1;
    return c;
}

// Week 1 processed for the weekly employees 1 and 4, employee 1 with a
// main and a supplementary sheet; the company's standard-18 and SEPA
// details filled in as a user would.
class BankPayments : public ::testing::Test {
protected:
    BankPayments() {
        demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
        demo.addSheet(1, 1, "02", {{"Basic Pay", "1", "200"}});
        demo.addSheet(1, 4, "01", {{"Basic Pay", "1", "620"}});
        // The supplementary sheet is processed by a second run of the week.
        const PayRun week1{0, 1, 1, Date::fromYmd(2025, 1, 3)};
        EXPECT_EQ(ProcessPayPeriod(demo.db(), week1).processedCount(), 2);
        EXPECT_EQ(ProcessPayPeriod(demo.db(), week1).processedCount(), 1);
        tvtest::InAction([&] {
            auto acc = demo.db().cursor("ACCOUNT");
            acc.first();
            acc.edit();
            acc.setString("VOLNO", "VOL001");
            acc.setString("OWNERID", "123456");
            acc.setString("SEPA_OIN", "IE12ZZZ123456");
            acc.setString("SEPAFREF", "TVDEMO");
            acc.setString("PAYPTHLOC", (out_.path() / "bank").string());
            acc.post();
        });
    }

    BankPaymentController Controller(BankFileFormat format, BankPeriodChoice choice = Week1()) {
        BankPaymentController c(demo.db(), prompts, demo.folder(), format, choice,
                                [] { return kOpened; });
        c.load();
        c.details().narrative = "WAGES";
        return c;
    }

    // The week's net pay of the bank-paid employees, read from the
    // payments as processing stored them.
    Money NetPayOfWeek1() {
        Money sum;
        auto pay = demo.db().cursor("PAYMENT");
        auto emp = demo.db().cursor("EMPLOYEE");
        for (bool more = pay.first(); more; more = pay.next()) {
            if (pay.getInt("WEEKNO") != 1) continue;
            bool byBank = false;
            for (bool e = emp.first(); e; e = emp.next())
                if (emp.getInt("EMPNO") == pay.getInt("EMPNO"))
                    byBank = emp.getString("PAYMETHOD") == "D";
            if (byBank) sum += pay.getMoney("NETPAYPER");
        }
        return sum;
    }

    tvtest::TempDir out_;
    tvtest::DemoPayRun demo;
    ScriptedPrompter prompts;
};

TEST_F(BankPayments, AMainAndASupplementarySheetArePaidTogetherToTheCent) {
    auto c = Controller(BankFileFormat::Paypath);
    ASSERT_EQ(c.rows().size(), 2u);
    const BankPaymentRow& sean = c.rows()[0];
    EXPECT_EQ(sean.empNo, 1);
    auto pay = demo.db().cursor("PAYMENT");
    Money seanPaid;
    int seanPayments = 0;
    for (bool more = pay.first(); more; more = pay.next())
        if (pay.getInt("EMPNO") == 1 && pay.getInt("WEEKNO") == 1) {
            seanPaid += pay.getMoney("ACTPAY");
            ++seanPayments;
        }
    EXPECT_EQ(seanPayments, 2);
    EXPECT_EQ(sean.amount, seanPaid);
    EXPECT_EQ(c.totals().total, NetPayOfWeek1());
    EXPECT_EQ(c.totals().count, 2);
    EXPECT_EQ(c.caption(), "Create Paypath file for Week No: 1 Fortnight No: 1 Month No: 1");
}

TEST_F(BankPayments, ChequePaidAndUnprocessedEmployeesAreNotListed) {
    tvtest::InAction([&] {
        auto e = demo.employee(4);
        e.edit();
        e.setString("PAYMETHOD", "C");
        e.post();
    });
    auto c = Controller(BankFileFormat::Sepa);
    ASSERT_EQ(c.rows().size(), 1u);
    EXPECT_EQ(c.rows()[0].empNo, 1);
    BankPeriodChoice week2 = Week1();
    week2.payWeek = 2;
    week2.fortnightly = week2.monthly = false;
    EXPECT_TRUE(Controller(BankFileFormat::Sepa, week2).rows().empty());
}

TEST_F(BankPayments, BothFilesPayTheWeeksNetPayAndReadBack) {
    const Money net = NetPayOfWeek1();
    {
        auto c = Controller(BankFileFormat::Paypath);
        prompts.answer(PromptButton::Ok);
        const BankFileOutcome out = c.finish();
        ASSERT_TRUE(out.written) << ::testing::PrintToString(prompts.shownTexts());
        EXPECT_EQ(out.path, out_.path() / "bank" / "Bankfl.emt");
        const tvtest::Std18File f = tvtest::ReadStd18(tvtest::ReadBytes(out.path));
        ASSERT_EQ(f.records.size(), 7u);
        EXPECT_EQ(f.records[0].label, "VOL1");
        EXPECT_EQ(f.records[3].label, "99");
        EXPECT_EQ(f.records[5].label, "17");
        EXPECT_EQ(f.records[6].label, "UTL1");
        EXPECT_EQ(f.credits, 2);
        EXPECT_EQ(f.creditCents, net.units() / Money::kCent);
        EXPECT_EQ(f.contraCents, f.creditCents);
        EXPECT_EQ(f.trailerCredit, f.creditCents);
        EXPECT_EQ(f.trailerCredits, 2);
    }
    {
        auto c = Controller(BankFileFormat::Sepa);
        prompts.answer(PromptButton::Ok);
        const BankFileOutcome out = c.finish();
        ASSERT_TRUE(out.written) << ::testing::PrintToString(prompts.shownTexts());
        EXPECT_EQ(out.path.filename(), "PAIN001_03012025_1432.xml");
        const std::string xml = tvtest::ReadBytes(out.path);
        EXPECT_NE(xml.find("<CtrlSum>" + net.toString(2) + "</CtrlSum>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<MsgId>TVDEMO-03012025-1432</MsgId>"), std::string::npos);
        tvtest::ExpectStdnumIbans(xml);
        TV_SKIP_WITHOUT_REFERENCE();
        const tvtest::ToolResult r = tvtest::ValidateSepa(out.path);
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
}

// The names the list loads for the SEPA file, in each text mode, keep
// every letter: ñ, ø, æ and ß had been dropped ("Muoz", "Sren Frch").
TEST_F(BankPayments, SepaNamesAreListedAndWrittenWithEveryLetter) {
    tvtest::InAction([&] {
        for (const auto& [empNo, name] :
             {std::pair{1, "Søren Færch"}, std::pair{4, "Muñoz Weiß"}}) {
            auto e = demo.employee(empNo);
            e.edit();
            e.setString("ACCNAME", name);
            e.post();
        }
    });
    const struct {
        const char* mode;
        const char* first;
        const char* second;
    } cases[] = {
        {"S", "Soren Faerch", "Munoz Weiss"},
        {"R", "Soren Faerch", "Munoz Weiss"},
        {"L", "Soren Faerch", "Munoz Weiß"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.mode);
        tvtest::InAction([&] {
            auto acc = demo.db().cursor("ACCOUNT");
            acc.first();
            acc.edit();
            acc.setString("SEPA_ALT", t.mode);
            acc.post();
        });
        auto c = Controller(BankFileFormat::Sepa);
        ASSERT_EQ(c.rows().size(), 2u);
        EXPECT_EQ(c.rows()[0].accountName, t.first);
        EXPECT_EQ(c.rows()[1].accountName, t.second);
        prompts.answer(PromptButton::Ok);
        const BankFileOutcome out = c.finish();
        ASSERT_TRUE(out.written) << ::testing::PrintToString(prompts.shownTexts());
        const std::string xml = tvtest::ReadBytes(out.path);
        EXPECT_NE(xml.find("<Nm>" + std::string(t.first) + "</Nm>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<Nm>" + std::string(t.second) + "</Nm>"), std::string::npos) << xml;
        fs::remove(out.path);
    }
}

TEST_F(BankPayments, TicksAndEditsAreTestedAgainAndTotalsFollowTheTickedRows) {
    auto c = Controller(BankFileFormat::Sepa);
    const Money all = c.totals().total;
    const Money first = c.rows()[0].amount;
    // An edit that blanks the IBAN takes the tick away and the amount out.
    BankPaymentRow edited = c.rows()[0];
    edited.iban = "";
    EXPECT_FALSE(c.editRow(0, edited));
    EXPECT_FALSE(c.rows()[0].process);
    EXPECT_EQ(c.totals().total, all - first);
    EXPECT_EQ(c.totals().count, 1);
    // Ticking it again is refused with the reason.
    prompts.answer(PromptButton::Ok);
    EXPECT_FALSE(c.setTick(0, true));
    EXPECT_EQ(prompts.shownTexts().back(), "IBAN Blank - cannot process this payment");
    // A BIC that does not fit the IBAN: ticked by hand, written and counted.
    edited.iban = c.rows()[1].iban;
    edited.bic = "BOFIIE2D";
    c.editRow(0, edited);
    EXPECT_TRUE(c.setTick(0, true));
    EXPECT_EQ(c.totals().total, all);
    EXPECT_EQ(c.totals().count, 2);
}

TEST_F(BankPayments, NoTickedPaymentWritesNoFile) {
    for (BankFileFormat format : {BankFileFormat::Paypath, BankFileFormat::Sepa}) {
        auto c = Controller(format);
        for (int r = 0; r < static_cast<int>(c.rows().size()); ++r) c.setTick(r, false);
        prompts.answer(PromptButton::Ok);
        EXPECT_FALSE(c.finish().written);
        EXPECT_EQ(prompts.shownTexts().back(), "No payments selected");
    }
    EXPECT_FALSE(fs::exists(out_.path() / "bank"));
}

TEST_F(BankPayments, AnEditedIbanIsCleanedAndCheckedWhenWritten) {
    auto c = Controller(BankFileFormat::Sepa);
    // An Irish IBAN with a wrong digit loses its tick as it is edited.
    BankPaymentRow edited = c.rows()[0];
    edited.iban = "ie32 aibk 9311 5241 8722 31";
    EXPECT_FALSE(c.editRow(0, edited));
    // A foreign IBAN passes the list's test unchecked; its check digits
    // are tested when the file is written.
    edited.iban = "de45 5001 0517 5407 3249 31";
    c.editRow(0, edited);
    EXPECT_TRUE(c.setTick(0, true));
    prompts.answer(PromptButton::Ok);
    EXPECT_FALSE(c.finish().written);
    EXPECT_EQ(prompts.shownTexts().back(), "Invalid IBAN (employee 1)");
    EXPECT_FALSE(fs::exists(out_.path() / "bank"));
    edited.iban = "ie32 aibk 9311 5241 8722 30";
    c.editRow(0, edited);
    EXPECT_TRUE(c.setTick(0, true));
    prompts.answer(PromptButton::Ok).answer(PromptButton::No);
    const BankFileOutcome out = c.finish();
    ASSERT_TRUE(out.written);
    EXPECT_NE(tvtest::ReadBytes(out.path).find("<IBAN>IE32AIBK93115241872230</IBAN>"),
              std::string::npos);
}

// An IBAN stored in lower case with blanks (a foreign account, as older
// data or an import left it) is an IBAN all the same: the payment is
// listed ticked and the file carries it in capitals without blanks, while
// the employee's record keeps what was stored.
TEST_F(BankPayments, ALowerCaseSpacedForeignIbanIsListedAndPaid) {
    const std::string stored = "de89 3704 0044 0532 0130 00";
    tvtest::InAction([&] {
        auto e = demo.employee(4);
        e.edit();
        e.setString("BIC", "COBADEFFXXX");
        e.setString("IBAN", stored);
        e.post();
    });
    auto c = Controller(BankFileFormat::Sepa);
    const auto row = std::find_if(c.rows().begin(), c.rows().end(),
                                  [](const BankPaymentRow& r) { return r.empNo == 4; });
    ASSERT_NE(row, c.rows().end());
    EXPECT_TRUE(row->process);
    EXPECT_EQ(c.totals().count, 2);
    EXPECT_EQ(c.totals().total, NetPayOfWeek1());
    prompts.answer(PromptButton::Ok);
    const BankFileOutcome out = c.finish();
    ASSERT_TRUE(out.written) << ::testing::PrintToString(prompts.shownTexts());
    const std::string xml = tvtest::ReadBytes(out.path);
    EXPECT_NE(xml.find("<IBAN>DE89370400440532013000</IBAN>"), std::string::npos);
    tvtest::ExpectStdnumIbans(xml);
    EXPECT_EQ(demo.employee(4).getString("IBAN"), stored);
}

// Texts of the standard-18 file in the format's character set: every
// Latin letter as its base letters in capitals (ñ, ø and ß had become
// blanks), a letter typed with a separate accent too, anything else
// outside the set one blank.
TEST(PaypathText, EveryLatinLetterBecomesItsBaseLetters) {
    const std::pair<const char*, const char*> cases[] = {
        {"Seán Ó Súilleabháin", "SEAN O SUILLEABHAIN"},
        {"Zoë Ní Bhriain", "ZOE NI BHRIAIN"},
        {"Bácús & Mac Teo.", "BACUS & MAC TEO."},
        {"O'Brien, Éamonn", "O BRIEN  EAMONN"},
        {"Weiß", "WEISS"},
        {"Núñez", "NUNEZ"},
        {"Søren Kierkegård", "SOREN KIERKEGARD"},
        {"Jérôme Lætitia Œuvray", "JEROME LAETITIA OEUVRAY"},
        {"Łukasz Đorđević Þór", "LUKASZ DORDEVIC THOR"},
        {"Zoe\u0308 e\u0301", "ZOE E"},  // accents typed after their letters
        {"Ωmega 王 €5", " MEGA    5"},   // no Latin letter: one blank each
        {"Pay/Wk-10", "PAY/WK-10"},
        {"a\tb\r\nc", "A B  C"},  // no field can break a line
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(PaypathText(in), out) << in;
}

// A name or narrative typed in a word processor: its typographic dashes
// are the format's "-", where they had become blanks; an apostrophe,
// typographic or not, is no character of the set and stays one blank.
TEST(PaypathText, TypographicDashesAreWrittenAsTheFormatsDash) {
    const std::pair<const char*, const char*> cases[] = {
        {"Dún Laoghaire–Rathdown", "DUN LAOGHAIRE-RATHDOWN"},  // en dash
        {"Ann—Marie", "ANN-MARIE"},                            // em dash
        {"Ní Bhriain‐Ó Sé", "NI BHRIAIN-O SE"},                // hyphen
        {"Co‑op", "CO-OP"},                                    // non-breaking hyphen
        {"Wk −1", "WK -1"},                                    // minus sign
        {"O’Brien ‘Seán’ O‚Neill O′Dea", "O BRIEN  SEAN  O NEILL O DEA"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(PaypathText(in), out) << in;
}

// A name pasted with a no-break space, a typographic apostrophe or a
// character never seen (a soft hyphen, a zero-width space or joiner, a
// byte order mark) is named alike by both bank files and the revenue
// service: the SEPA file in either mode writes the service's text, and the
// standard-18 file that text in its own set.  The soft hyphen had been a
// blank in the standard-18 file alone ("MAC GIOLLA" beside "MacGiolla").
TEST(PaypathText, BothBankFilesNameAnEmployeeAsTheServiceIsSentIt) {
    const struct {
        const char* stored;
        const char* service;
        const char* paypath;
    } cases[] = {
        {"Mac\u00ADGiolla", "MacGiolla", "MACGIOLLA"},
        {"Bá\u00ADcús Teo", "Bacus Teo", "BACUS TEO"},
        {"Mary\u00A0Ann", "Mary Ann", "MARY ANN"},
        {"O’Dea", "O'Dea", "O DEA"},
        {"Ní\u200BBhriain", "NiBhriain", "NIBHRIAIN"},
        {"\uFEFFSeán\u200D Ó\u2060Sé\u200E", "Sean OSe", "SEAN OSE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(RevenueNameText(c.stored), c.service);
        EXPECT_EQ(SepaFileText(c.stored, "R"), c.service);
        EXPECT_EQ(SepaFileText(c.stored, "S"), c.service);
        EXPECT_EQ(PaypathText(c.stored), c.paypath);
        EXPECT_EQ(PaypathText(c.stored), PaypathText(c.service));
    }
}

TEST_F(BankPayments, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    fs::create_directories(out_.path() / "bank");
    const fs::path target = out_.path() / "bank" / "Bankfl.emt";
    std::ofstream(target) << "yesterday's file";
    auto c = Controller(BankFileFormat::Paypath);
    prompts.answer(PromptButton::No);
    EXPECT_FALSE(c.finish().written);
    EXPECT_EQ(tvtest::ReadBytes(target), "yesterday's file");
    EXPECT_EQ(prompts.shown().back().defaultButton, PromptButton::No);
    prompts.answer(PromptButton::Yes).answer(PromptButton::Ok);
    EXPECT_TRUE(c.finish().written);
    EXPECT_EQ(tvtest::ReadBytes(target).substr(0, 4), "VOL1");
}

TEST_F(BankPayments, AFailedWriteIsReportedAndLeavesTheOldFile) {
    const fs::path folder = out_.path() / "bank";
    fs::create_directories(folder);
    std::ofstream(folder / "Bankfl.emt") << "yesterday's file";
    auto c = Controller(BankFileFormat::Paypath);
    tvtest::ScopedWriteDenied denied({folder});
    if (!denied.available()) GTEST_SKIP() << "skipped: cannot make a folder refuse writes";
    prompts.answer(PromptButton::Yes).answer(PromptButton::Ok);
    EXPECT_FALSE(c.finish().written);
    EXPECT_EQ(prompts.shown().back().icon, PromptIcon::Error);
    EXPECT_EQ(tvtest::ReadBytes(folder / "Bankfl.emt"), "yesterday's file");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// A write killed part-way leaves a hidden temporary file holding sort
// codes, accounts and amounts; the next write of a file of that kind in
// the folder removes it, and leaves every other file alone.
TEST_F(BankPayments, AKilledWritesTemporaryFileIsRemovedByTheNextWrite) {
    const fs::path folder = out_.path() / "bank";
    fs::create_directories(folder);
    const fs::path stale = folder / ".Bankfl0102.emt.a1B2c3";
    const fs::path other = folder / ".notes.txt.a1B2c3";
    std::ofstream(stale) << "VOL1 931152 41872230 00000078000";
    std::ofstream(other) << "not ours";
    auto c = Controller(BankFileFormat::Paypath);
    prompts.answer(PromptButton::Ok);
    ASSERT_TRUE(c.finish().written);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::exists(folder / "Bankfl.emt"));
}

TEST_F(BankPayments, ANewLocationIsStoredOnlyWhenConfirmed) {
    auto c = Controller(BankFileFormat::Paypath);
    c.details().paypathLocation = (out_.path() / "elsewhere").string();
    prompts.answer(PromptButton::Ok).answer(PromptButton::Yes);
    ASSERT_TRUE(c.finish().written);
    auto acc = demo.db().cursor("ACCOUNT");
    acc.first();
    EXPECT_EQ(acc.getString("PAYPTHLOC"), (out_.path() / "elsewhere").string());
}

TEST(BankRows, TickTestsAskForDigitsAndAnAmount) {
    BankPaymentRow ok;
    ok.sortCode = "931152";
    ok.accountNo = "41872230";
    ok.accountName = "A Name";
    ok.iban = "IE32AIBK93115241872230";
    ok.bic = "AIBKIE2D";
    ok.amount = Money::fromCents(1);
    struct Case {
        const char* label;
        BankFileFormat format;
        std::function<void(BankPaymentRow&)> change;
        const char* problem;  // nullptr: passes
    };
    const Case cases[] = {
        {"complete row", BankFileFormat::Paypath, [](BankPaymentRow&) {}, nullptr},
        {"blank sort code", BankFileFormat::Paypath, [](auto& r) { r.sortCode = " "; },
         "Sort Code Blank - cannot process this payment"},
        {"letters in sort code", BankFileFormat::Paypath, [](auto& r) { r.sortCode = "93A152"; },
         "Sort Code must be 6 digits - cannot process this payment"},
        {"short account", BankFileFormat::Paypath, [](auto& r) { r.accountNo = "1234567"; },
         "Account Code must be 8 digits - cannot process this payment"},
        {"blank name", BankFileFormat::Paypath, [](auto& r) { r.accountName = ""; },
         "Account Name Blank - cannot process this payment"},
        {"zero amount", BankFileFormat::Sepa, [](auto& r) { r.amount = Money{}; },
         "Amount to pay must be more than zero"},
        {"blank IBAN", BankFileFormat::Sepa, [](auto& r) { r.iban = ""; },
         "IBAN Blank - cannot process this payment"},
        {"SEPA ignores sort code", BankFileFormat::Sepa, [](auto& r) { r.sortCode = ""; }, nullptr},
    };
    for (const Case& k : cases) {
        BankPaymentRow r = ok;
        k.change(r);
        const auto problem = RowTickProblem(k.format, r);
        if (k.problem == nullptr)
            EXPECT_FALSE(problem) << k.label << ": " << problem.value_or("");
        else
            EXPECT_EQ(problem.value_or("passes"), k.problem) << k.label;
    }
    BankPaymentRow mismatch = ok;
    mismatch.bic = "BOFIIE2D";
    EXPECT_FALSE(RowTickProblem(BankFileFormat::Sepa, mismatch));
    EXPECT_FALSE(RowPassesLoadTest(BankFileFormat::Sepa, mismatch));
}

// The company's bank details edited on the SEPA page go into the company
// record with the file, and only with a file that was written.
TEST_F(BankPayments, SepaCompanyEditsAreStoredWithAWrittenFileOnly) {
    const auto stored = [&] {
        auto acc = demo.db().cursor("ACCOUNT");
        acc.first();
        return std::vector<std::string>{
            TrimBlanks(acc.getString("ACNAME")), TrimBlanks(acc.getString("BIC")),
            TrimBlanks(acc.getString("IBAN")), TrimBlanks(acc.getString("SEPA_OIN"))};
    };
    const std::vector<std::string> before = stored();
    const std::vector<std::string> edited = {"TV Bakery Payroll", "BOFIIE2D",
                                             "IE92BOFI90001710027952", "IE98ZZZ654321"};
    const auto edit = [&](BankPaymentController& c) {
        c.details().company.accountName = edited[0];
        c.details().company.bic = edited[1];
        c.details().company.iban = edited[2];
        c.details().company.sepaOin = edited[3];
    };
    {
        // Refused (no payment ticked): nothing is stored.
        auto c = Controller(BankFileFormat::Sepa);
        edit(c);
        for (int r = 0; r < static_cast<int>(c.rows().size()); ++r) c.setTick(r, false);
        prompts.answer(PromptButton::Ok);
        EXPECT_FALSE(c.finish().written);
        EXPECT_EQ(stored(), before);
    }
    auto c = Controller(BankFileFormat::Sepa);
    edit(c);
    prompts.answer(PromptButton::Ok);
    ASSERT_TRUE(c.finish().written) << ::testing::PrintToString(prompts.shownTexts());
    EXPECT_EQ(prompts.pending(), 0u) << "the location was already the company's: not asked";
    EXPECT_EQ(stored(), edited);
    auto again = Controller(BankFileFormat::Sepa);
    EXPECT_EQ(again.details().company.sepaOin, edited[3]);
    // The narrative keeps its blanks; the identifier built from it has none.
    EXPECT_EQ(c.details().narrative, "WAGES");
    again.details().narrative = " Wages week 1 ";
    prompts.answer(PromptButton::Yes).answer(PromptButton::Ok);
    ASSERT_TRUE(again.finish().written) << ::testing::PrintToString(prompts.shownTexts());
    EXPECT_EQ(again.details().narrative, "Wages week 1");
}

// The account name typed on the SEPA page is stored in the tables' letters
// after the clerk is told; one with no Latin form, or a folder with a letter
// the tables lack, is refused naming its box before any file is written.
TEST_F(BankPayments, TypedCompanyTextsAreSettledBeforeTheFileIsWritten) {
    struct Case {
        const char* accountName;
        std::string location;
        bool written;
        const char* stored;
        const char* caption;
        const char* told;
    };
    const std::string bank = (out_.path() / "bank").string();
    int n = 0;
    for (const Case& t :
         {Case{"Łukasz Wiśniewski", bank, true, "Lukasz Wisniewski",
               "Letters Changed to Fit the Tables",
               "Account Name \"Łukasz Wiśniewski\" is stored as \"Lukasz Wisniewski\"."},
          Case{"王小明", bank, false, "", "Letters That Cannot Be Stored",
               "Account Name \"王小明\" has characters that cannot be stored"},
          Case{"TV Bakery", (out_.path() / "wypłaty").string(), false, "",
               "Letters That Cannot Be Stored", "Location \""}}) {
        auto c = Controller(BankFileFormat::Sepa);
        auto acc = demo.db().cursor("ACCOUNT");
        acc.first();
        const std::string before = TrimBlanks(acc.getString("ACNAME"));
        c.details().company.accountName = t.accountName;
        c.details().company.bic = "BOFIIE2D";
        c.details().company.iban = "IE92BOFI90001710027952";
        c.details().sepaLocation = t.location;
        const std::string file = "typed" + std::to_string(++n);
        c.details().sepaFileName = file;
        prompts.answer(PromptButton::Ok);
        if (t.written) prompts.answer(PromptButton::Ok);
        const std::size_t shownBefore = prompts.shown().size();
        EXPECT_EQ(c.finish().written, t.written) << ::testing::PrintToString(prompts.shownTexts());
        ASSERT_GT(prompts.shown().size(), shownBefore);
        const Prompt& said = prompts.shown()[shownBefore];
        EXPECT_EQ(said.caption, t.caption) << said.text;
        EXPECT_NE(said.text.find(t.told), std::string::npos) << said.text;
        acc.first();
        EXPECT_EQ(TrimBlanks(acc.getString("ACNAME")), t.written ? t.stored : before);
        EXPECT_EQ(fs::exists(fs::path(t.location) / (file + ".xml")), t.written) << t.accountName;
        EXPECT_EQ(prompts.pending(), 0u) << t.accountName;
    }
}

// The first missing detail is named, and where it is typed: the box, by
// the label the form (or, for the company's codes, the settings) shows it
// under; never a page by a name the wizard does not show.
TEST(BankSettings, TheFirstMissingDetailIsNamedWithItsBox) {
    BankFileDetails good;
    good.company = {"931152",   "41872230", "Co",       "123456",
                    "CO",       "VOL001",   "AIBKIE2D", "IE32AIBK93115241872230",
                    "IE12ZZZ1", "L",        "",         ""};
    good.narrative = "WAGES";
    good.sepaFileReference = "REF";
    good.sepaFileName = "PAIN001";
    struct Case {
        const char* label;
        BankFileFormat format;
        std::function<void(BankFileDetails&)> change;
        const char* message;
        const char* box;
    };
    const Case cases[] = {
        {"complete standard 18", BankFileFormat::Paypath, [](auto&) {}, "", ""},
        {"complete SEPA", BankFileFormat::Sepa, [](auto&) {}, "", ""},
        {"no file name", BankFileFormat::Paypath, [](auto& d) { d.paypathFileName = ""; },
         "Bank File Name must be entered", "Bank File Name"},
        {"no account", BankFileFormat::Paypath, [](auto& d) { d.company.accountNo = ""; },
         "Bank Account Number must be entered", "Bank Account No"},
        {"account with letters", BankFileFormat::Paypath,
         [](auto& d) { d.company.accountNo = "4187223X"; }, "Company Bank Account Number invalid",
         "Bank Account No"},
        {"sort code of 5", BankFileFormat::Paypath, [](auto& d) { d.company.sortCode = "93115"; },
         "Company Bank Sort Code invalid", "Bank Branch Sort Code"},
        {"volume of five characters", BankFileFormat::Paypath,
         [](auto& d) { d.company.volumeSerial = "VOL01"; },
         "Volume Serial No. cannot contain spaces", "Volume Serial Number"},
        {"volume of zeros", BankFileFormat::Paypath,
         [](auto& d) { d.company.volumeSerial = "000000"; },
         "Volumne Serial No. must not be all zeros", "Volume Serial Number"},
        {"no reference", BankFileFormat::Sepa, [](auto& d) { d.sepaFileReference = ""; },
         "File Reference must be entered", "File Reference"},
        {"no narrative", BankFileFormat::Sepa, [](auto& d) { d.narrative = " "; },
         "Narrative must be entered", "Narrative"},
        {"no IBAN", BankFileFormat::Sepa, [](auto& d) { d.company.iban = ""; },
         "IBAN must be entered", "IBAN"},
        {"bad IBAN", BankFileFormat::Sepa,
         [](auto& d) { d.company.iban = "IE33AIBK93115241872230"; },
         "Invalid IBAN - please re-enter or leave blank", "IBAN"},
        {"no OIN", BankFileFormat::Sepa, [](auto& d) { d.company.sepaOin = ""; },
         "SEPA OIN must be entered", "Originator Identification Number (OIN):"},
        {"no SEPA name", BankFileFormat::Sepa, [](auto& d) { d.sepaFileName = ""; },
         "File name must be entered", "Name"},
        {"BIC of another bank", BankFileFormat::Sepa, [](auto& d) { d.company.bic = "BOFIIE2D"; },
         "BIC does not match IBAN", "BIC"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        BankFileDetails d = good;
        k.change(d);
        EXPECT_EQ(CheckBankFileSettings(k.format, d), k.message);
        const std::string warning = BankSettingsWarning(k.format, d);
        if (!*k.message) {
            EXPECT_EQ(warning, "");
            continue;
        }
        EXPECT_EQ(warning.rfind(std::string(k.message) + "\r\n\r\nIt is entered on ", 0), 0u)
            << warning;
        EXPECT_NE(warning.find(" box"), std::string::npos) << warning;
        EXPECT_NE(warning.find("\"" + std::string(k.box) + "\""), std::string::npos) << warning;
        EXPECT_EQ(warning.find("the page \""), std::string::npos) << warning;
        // The wizard's pages carry no title: the page is the one "Next"
        // shows after the payments list, never a name the clerk never sees.
        EXPECT_NE(warning.find("the page after the payments list (press \"Next\")"),
                  std::string::npos)
            << warning;
        for (const char* unseen : {"SEPA page", "Bank Details page"})
            EXPECT_EQ(warning.find(unseen), std::string::npos) << warning;
    }
}

TEST(SepaIdentifiers, StayWithin35CharactersKeepingTheStamp) {
    const DateTime opened{Date::fromYmd(2025, 1, 3), 14 * 3600 + 32 * 60};
    EXPECT_EQ(ProposedSepaFileReference("ACME LTD", opened), "ACMELTD-03012025-1432");
    // Nothing of the company's reference left: the stamp alone, no "-".
    for (const char* none : {"", "   ", "€/"})
        EXPECT_EQ(ProposedSepaFileReference(none, opened), "03012025-1432") << none;
    const std::string longRef = ProposedSepaFileReference("A VERY LONG COMPANY REFERENCE", opened);
    EXPECT_EQ(longRef.size(), 35u);
    EXPECT_EQ(longRef, "AVERYLONGCOMPANYREFER-03012025-1432");
    // A Latin letter is kept as its base letter, not dropped.
    EXPECT_EQ(ProposedSepaFileReference("Ó Súilleabháin", opened), "OSuilleabhain-03012025-1432");
    BankPaymentRow r;
    r.empNo = 12345;
    r.reference = "ABCDEFGHIJKLMNOPQR";
    const std::string id = SepaEndToEndId(r, "", "03012025-1432");
    EXPECT_EQ(id, "ABCDEFGHIJKLMNOPQ1234503012025-1432");
    r.empNo = 12;
    r.reference = "";
    EXPECT_EQ(SepaEndToEndId(r, " WAGES JAN ", "03012025-1432"), "WAGESJAN1203012025-1432");
}

TEST(SepaSchema, ASchemaInvalidFileIsCaught) {
    TV_SKIP_WITHOUT_REFERENCE();
    // A payment block without transfers, as a file of no ticked rows
    // would be: the schema wants at least one.
    BankFileDetails d;
    d.company.accountName = "Co";
    d.company.bic = "AIBKIE2D";
    d.company.iban = "IE32AIBK93115241872230";
    d.company.sepaOin = "IE12";
    d.sepaFileReference = "REF";
    d.debitDate = Date::fromYmd(2025, 1, 6);
    const std::string xml = SepaFileBytes(d, {}, DateTime{Date::fromYmd(2025, 1, 3), 0});
    tvtest::TempDir dir;
    std::ofstream(dir.path() / "empty.xml", std::ios::binary) << xml;
    EXPECT_NE(tvtest::ValidateSepa(dir.path() / "empty.xml").exitCode, 0);
}

TEST_F(BankPayments, TheDebitDateAndTheCompanyCodesAreCheckedAsOnTheSepaPage) {
    auto c = Controller(BankFileFormat::Sepa);
    using F = BankPaymentController::SepaField;
    struct Case {
        const char* label;
        bool iban;  // leaving the IBAN, else the BIC
        const char* bic;
        const char* ibanText;
        F back;
        const char* message;  // nullptr: nothing shown
    };
    const Case cases[] = {
        {"fitting codes", true, "AIBKIE2D", "IE32 AIBK 9311 5241 8722 30", F::None, nullptr},
        {"blank IBAN", true, "AIBKIE2D", "", F::None, nullptr},
        {"wrong check digit", true, "AIBKIE2D", "IE33AIBK93115241872230", F::Iban,
         "Invalid IBAN - please re-enter or leave blank"},
        {"IBAN of another bank", true, "BOFIIE2D", "IE32AIBK93115241872230", F::Bic,
         "BIC does not match IBAN"},
        {"BIC of another bank", false, "BOFIIE2D", "IE32AIBK93115241872230", F::Bic,
         "BIC does not match IBAN"},
        {"BIC without IBAN", false, "BOFIIE2D", "", F::None, nullptr},
    };
    for (const Case& k : cases) {
        const std::size_t before = prompts.shown().size();
        if (k.message) prompts.answer(PromptButton::Ok);
        const F back = k.iban ? c.leaveIban(k.bic, k.ibanText) : c.leaveBic(k.bic, k.ibanText);
        EXPECT_EQ(back, k.back) << k.label;
        if (k.message)
            EXPECT_EQ(prompts.shownTexts().back(), k.message) << k.label;
        else
            EXPECT_EQ(prompts.shown().size(), before) << k.label;
    }
    // Opened on 3 January: the 4th up to 2 February.
    EXPECT_FALSE(c.debitDateAcceptable(Date::fromYmd(2025, 1, 3)));
    EXPECT_TRUE(c.debitDateAcceptable(Date::fromYmd(2025, 1, 4)));
    EXPECT_TRUE(c.debitDateAcceptable(Date::fromYmd(2025, 2, 2)));
    EXPECT_FALSE(c.debitDateAcceptable(Date::fromYmd(2025, 2, 3)));
    // Finish without ever leaving a debit date of today writes nothing.
    c.details().debitDate = Date::fromYmd(2025, 1, 3);
    prompts.answer(PromptButton::Ok);
    EXPECT_FALSE(c.finish().written);
    EXPECT_EQ(prompts.shown().back().caption, "Payment/Execution Date");
    EXPECT_FALSE(fs::exists(out_.path() / "bank"));
}

// Amount text of the SEPA file ("654.28") in cents, read without the
// program's money type.
long long SepaCents(const std::string& text) {
    const std::size_t point = text.find('.');
    EXPECT_TRUE(point != std::string::npos && text.size() - point == 3) << text;
    return std::stoll(text.substr(0, point)) * 100 + std::stoll(text.substr(point + 1));
}

// The demonstration company's first pay period run as a new user runs it:
// the weekly, fortnightly and monthly runs of the first week entered with
// "Auto Add Time Sheets" and processed, every employee paid by bank; the
// period picked as the picker works it out of 3 January; both files
// written.  Each file pays every employee the net pay processing stored,
// and the standard-18 file is read back record by record, every byte of
// it in the format's character set.  The company's SEPA text mode and
// file reference are left blank as delivered: both files write accented
// letters ("Seán Ó Súilleabháin") as plain ones, and the SEPA file
// carries the file reference the form proposed, the stamp alone.
TEST(BankFilesOfANewUser, TheFirstPeriodOfTheDemonstrationCompanyPaysEveryNetPay) {
    ScriptedPrompter prompts;
    ScopedPrompter scope(prompts);
    tvtest::DemoPayRun demo;
    tvtest::TempDir out;
    auto& db = demo.db();
    tvtest::Session().SetRunDate(Date::fromYmd(2025, 1, 1));
    tvtest::Session().SetRunInterval(-1);
    // The employee records, as the user keeps them: paid by bank.
    std::map<int, std::pair<std::string, std::string>> accounts;  // sort code, account
    tvtest::InAction([&] {
        auto e = db.cursor("EMPLOYEE");
        for (bool more = e.first(); more; more = e.next()) {
            e.edit();
            e.setString("PAYMETHOD", "D");
            e.post();
            accounts[static_cast<int>(e.getInt("EMPNO"))] = {TrimBlanks(e.getString("SORTCODE")),
                                                             TrimBlanks(e.getString("ACCNO"))};
        }
        auto acc = db.cursor("ACCOUNT");
        acc.first();
        acc.edit();
        acc.setString("VOLNO", "VOL001");
        acc.setString("OWNERID", "123456");
        acc.setString("SEPA_OIN", "IE12ZZZ123456");
        acc.setString("PAYPTHLOC", out.path().string());
        acc.post();
        EXPECT_EQ(TrimBlanks(acc.getString("SEPA_ALT")), "");
        EXPECT_EQ(TrimBlanks(acc.getString("SEPAFREF")), "");
    });
    ASSERT_EQ(accounts.size(), 6u);
    const Date payDate = Date::fromYmd(2025, 1, 3);
    for (int interval : {0, 1, 2}) {
        SCOPED_TRACE(interval);
        const tvtest::EnteredRun run =
            tvtest::RunSettingsAsUser(tvtest::Session(), interval, payDate);
        ASSERT_EQ(tvtest::AutoAddSheets(db, run), 2) << "two employees of each interval";
        const PeriodOutcome done =
            ProcessPayPeriod(db, PayRun{run.interval, run.taxWeek, run.taxMonth, run.payDate});
        ASSERT_EQ(done.processedCount(), 2);
    }
    // What processing stored as each employee's net pay.
    std::map<int, long long> netCents;
    long long allNet = 0;
    auto pay = db.cursor("PAYMENT");
    for (bool more = pay.first(); more; more = pay.next()) {
        const long long cents = pay.getMoney("NETPAYPER").units() / Money::kCent;
        netCents[static_cast<int>(pay.getInt("EMPNO"))] += cents;
        allNet += cents;
    }
    ASSERT_EQ(netCents.size(), 6u);

    const RunDatePeriods picked = PeriodsOfRunDate(payDate, LoadCalendarWeeks(db));
    ASSERT_TRUE(picked.found);
    BankPeriodChoice choice;
    choice.payWeek = picked.week;
    choice.payFortnight = picked.fortnight;
    choice.payMonth = picked.month;
    const auto write = [&](BankFileFormat format) {
        BankPaymentController c(db, prompts, demo.folder(), format, choice, [] {
            return DateTime{Date::fromYmd(2025, 1, 3), 16 * 3600};
        });
        c.load();
        c.details().narrative = "WAGES";
        EXPECT_EQ(c.totals().count, 6);
        if (format == BankFileFormat::Sepa) {
            EXPECT_EQ(c.details().sepaFileReference, "03012025-1600");
        }
        prompts.answer(PromptButton::Ok);
        const BankFileOutcome done = c.finish();
        EXPECT_TRUE(done.written) << ::testing::PrintToString(prompts.shownTexts());
        return tvtest::ReadBytes(done.path);
    };

    const std::string std18Bytes = write(BankFileFormat::Paypath);
    EXPECT_TRUE(std::all_of(std18Bytes.begin(), std18Bytes.end(), [](char ch) {
        return static_cast<unsigned char>(ch) < 0x80;
    })) << "a byte above 0x7F in the standard-18 file";
    const tvtest::Std18File std18 = tvtest::ReadStd18(std18Bytes);
    ASSERT_EQ(std18.creditRecords.size(), 6u);
    std::map<std::string, long long> paidTo;  // sort code + account
    std::vector<std::string> std18Names;
    for (const tvtest::Std18Credit& k : std18.creditRecords) {
        std18Names.push_back(k.toName);
        paidTo[k.sortCode + k.account] += k.cents;
        EXPECT_EQ(k.fromSortCode + k.fromAccount, std18.creditRecords.front().fromSortCode +
                                                      std18.creditRecords.front().fromAccount);
        EXPECT_EQ(k.fromName, "TV DEMO BAKERY LTD");
    }
    for (const auto& [empNo, account] : accounts)
        EXPECT_EQ(paidTo[account.first + account.second], netCents[empNo]) << "employee " << empNo;
    EXPECT_EQ(std18.creditCents, allNet);
    EXPECT_EQ(std18.contraCents, allNet);
    EXPECT_EQ(std18.trailerDebit, allNet);
    EXPECT_EQ(std18.trailerCredit, allNet);
    EXPECT_EQ(std18.trailerCredits, 6);
    EXPECT_THAT(std18Names, ::testing::Contains("SEAN O SUILLEABHAI"));

    const std::string xml = write(BankFileFormat::Sepa);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    const pugi::xml_node block = doc.child("Document").child("CstmrCdtTrfInitn").child("PmtInf");
    long long sepaCents = 0;
    int transfers = 0;
    for (pugi::xml_node tx : block.children("CdtTrfTxInf")) {
        sepaCents += SepaCents(tx.child("Amt").child("InstdAmt").text().get());
        ++transfers;
    }
    EXPECT_EQ(transfers, 6);
    EXPECT_EQ(sepaCents, allNet);
    const pugi::xml_node header = doc.child("Document").child("CstmrCdtTrfInitn").child("GrpHdr");
    EXPECT_STREQ(header.child("MsgId").text().get(), "03012025-1600");
    EXPECT_STREQ(block.child("PmtInfId").text().get(), "03012025-1600");
    std::vector<std::string> names;
    for (pugi::xml_node tx : block.children("CdtTrfTxInf"))
        names.emplace_back(tx.child("Cdtr").child("Nm").text().get());
    EXPECT_THAT(names, ::testing::Contains("Sean O Suilleabhai"));
    const auto accented = std::find_if(
        xml.begin(), xml.end(), [](char ch) { return static_cast<unsigned char>(ch) > 0x7F; });
    EXPECT_TRUE(accented == xml.end())
        << "a letter outside the SEPA set: "
        << std::string(accented - std::min<std::ptrdiff_t>(accented - xml.begin(), 20), accented);
    EXPECT_EQ(SepaCents(block.child("CtrlSum").text().get()), allNet);
    tvtest::ExpectStdnumIbans(xml);
    TV_SKIP_WITHOUT_REFERENCE();
    const fs::path file = out.path() / "checked.xml";
    std::ofstream(file, std::ios::binary) << xml;
    const tvtest::ToolResult r = tvtest::ValidateSepa(file);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace
