#pragma once
// The company settings without widgets: the state and decisions behind the
// settings form TSettingsForm and the PRSA provider dialogs.
//
// The controller reads the open company's ACCOUNT record, its pay elements
// (RATES1), departments (DEPTS) and PRSA providers with their schemes
// (PRSAPROV, PRSASCHEM) into working copies.  The form edits those copies;
// what is typed reaches the tables with "Save", which runs every check
// first and then writes all five tables and the audit rows in one
// all-or-nothing write group.  Typed texts are first held to the tables'
// letters (TypedTexts: Latin forms told, texts without one refused by
// field; paths and mail addresses are never changed, only refused, and a
// refused password is never quoted).  A refused save writes nothing and
// keeps what was typed.  Closing the form without "Save" asks first when
// anything was typed that "Save" would write (closeAsked): save it, drop
// it, or go back to the form.
// What the user confirmed in a question or a dialog of its own takes
// effect on the spot, so that closing the form without "Save" never drops
// it: "Update Password", a pay element added or deleted (with the
// company's last rate code), a PRSA provider saved in its dialog together
// with the schemes added and deleted there, or deleted (with its
// schemes).  Each such change writes its audit rows in the same write
// action as its rows.
// Dropping what was typed keeps them: a pay element just added stays as
// it was added ("New Pay Rate" at 0), only the cells typed since go.
//
// Passwords: the SMTP and company passwords are kept scrambled (COMP_EPW,
// SMTP_EPW); the controller never hands a stored password to the form.
// The SMTP password entry starts empty: a typed password replaces the
// stored one, an empty entry keeps it, and "Clear" removes it with the
// next save.  Every save moves a plain password of older data (SMTP_PW)
// into SMTP_EPW and empties SMTP_PW.
//
// Messages and questions go through the prompter the controller is given,
// never while a write action is open.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/program_switches.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"
#include "settings/account_checks.h"
#include "settings/pay_rate_flags.h"

namespace tv {

// The form's pages, in order.
enum class SettingsPage {
    CompanyInformation = 0,
    RatesOfPay = 1,
    Departments = 2,
    Accounts = 3,
    Other = 4,
    PayPath = 5,
    Prsa = 6,
    Preferences = 7,
    EmailSettings = 8,
};

// One text field of ACCOUNT that the form edits: its name, the label that
// names it in messages and the page it is on.
struct AccountTextField {
    std::string_view name;
    std::string_view label;
    SettingsPage page;
    bool upperCase = false;
};
// Every edited text field, in the order of the checks.
const std::vector<AccountTextField>& SettingsAccountFields();
// The widest value a field takes (the catalogue's width; "File Reference"
// is held to 21 characters).
int SettingsFieldWidth(std::string_view field);

// The code after `lastCode` ("" -> "0001"); nothing when it would not fit
// the four-character rate code (after "9999").
std::optional<std::string> NextPayRateCode(std::string_view lastCode);

struct PayRateRow {
    std::uint32_t recNo = 0;  // 0 for a row added in this session
    int rateRef = 0;
    std::string desc;
    std::string rate = "0";  // decimal text
    std::string rateType;    // "M" / "A"
    RateFlags flags;
    RateLocks locks;
    std::string nomCode;
    std::string csoType;
    std::string expCode;
    std::string rateCode;
    bool operator==(const PayRateRow&) const = default;
};

struct DepartmentRow {
    std::uint32_t recNo = 0;
    int ref = 0;
    std::string department;
    bool operator==(const DepartmentRow&) const = default;
};

struct ProviderRecord {
    std::string id, provName, contact, adr1, adr2, adr3, adr4, phone, fax, email;
    bool operator==(const ProviderRecord&) const = default;
};

struct ProviderRow {
    std::uint32_t recNo = 0;
    ProviderRecord rec;
};

struct SchemeRow {
    std::uint32_t recNo = 0;
    std::string provId;
    std::string schemeRef;
};

// The schemes a provider's dialog has added and deleted but not yet
// saved: they reach the table with the provider, or not at all.
struct SchemeEdits {
    std::string provId;                // the provider's ID, named when a reference is refused
    std::vector<std::string> added;    // references, in capitals
    std::vector<std::string> deleted;  // references of schemes on file
    bool empty() const { return added.empty() && deleted.empty(); }
};

// What "Check Connectivity" needs from the revenue exchange.
struct ConnectionResult {
    bool ok = false;
    std::optional<DateTime> certExpiry;
};
using ConnectivityCheck = std::function<ConnectionResult(
    const std::string& regNo, const std::string& agentTain, bool saveReport)>;

// Where the form should go after a refused check.
struct SettingsProblem {
    SettingsPage page = SettingsPage::CompanyInformation;
    FieldProblem problem;
};

class SettingsController {
public:
    // `db` is the open company's database; `yearFolder` the year folder
    // whose "Backups", "ROS" and "Import" are the folders' defaults;
    // `demoCompany` whether the demonstration company is open.
    // `switches` take the saved payslip language, mid-year start-up, font
    // size and pay interval; `prompter` shows what went wrong.
    SettingsController(xbase::Database& db, std::filesystem::path yearFolder, bool demoCompany,
                       ProgramSwitches& switches, Prompter& prompter);

    // Reads the five tables (FormShow).  Throws xbase::XbaseError when a
    // table cannot be read and std::runtime_error when ACCOUNT has no row.
    void load();

    bool demoCompany() const { return demo_; }

    // ---- ACCOUNT ------------------------------------------------------------
    std::string text(std::string_view field) const;
    // Stores the typed text (upper case for the upper-case fields).
    void setText(std::string_view field, std::string_view value);
    bool allowMidYear = false;       // ALLOW_MYS
    bool keepPdfs = false;           // KEEPPDFS
    bool sendWithoutReview = false;  // SND_NORV
    int payInterval = 1;             // PAYINTER 1-3
    int fontSize = 8;                // FntSize 8-10
    // "Save Connection Report": the connection check keeps a log of its
    // traffic, which holds personal data; off unless the user asks.
    bool saveConnectionReport = false;
    // The SMTP password typed in this session; empty keeps the stored one.
    std::string smtpPasswordEntry;
    // "Clear": the stored SMTP password (scrambled or plain) goes with the
    // next save, unless a new one is typed before it.
    void clearSmtpPassword();
    bool smtpPasswordCleared() const { return smtpCleared_; }
    // Whether a stored SMTP password is kept by the next save.
    bool hasStoredSmtpPassword() const;
    bool hasStoredCompanyPassword() const;

    // The bank's name beside "BIC".
    std::string bankName() const;
    // Re-reads BIC and IBAN of the stored record after the IBAN generation
    // has filled them in; everything else typed stays.
    void reloadBankCodes();

    // Leaving a control: the field's own check; a refusal is shown and
    // false returned.  Leaving "Employer Registered Number" with a test
    // number writes the test-environment flags.
    bool leaveField(std::string_view field);

    // "Update Password": both entries must agree; then COMP_EPW takes the
    // scrambled password and PASSWORD is emptied, at once, with an audit
    // row.  True when changed.
    bool updatePassword(std::string_view password, std::string_view confirm);

    // Every check of every page, in page order; the first refusal.
    std::optional<SettingsProblem> validate() const;
    // "Save": validates (showing the first refusal and returning false,
    // nothing written), then writes everything in one write group and sets
    // the session values (payslip language, mid-year start-up, font size,
    // pay interval).  Reloads the working copies afterwards.
    bool save();
    // Whether anything was typed since the tables were read that "Save"
    // would write: the company's texts and choices, a pay element's
    // cells, a department, a new SMTP password or its removal.  What took
    // effect on the spot (a pay element added, a provider) is not typed.
    bool changed() const;
    // Closing the form without "Save": when something was typed, asks
    // whether to save it (Save), drop it (Close) or go back (Stay).
    enum class CloseAnswer { Close, Save, Stay };
    CloseAnswer closeAsked();
    // The last refusal of save(), checkConnectivity() or storeProvider(),
    // for the form's focus.
    const std::optional<SettingsProblem>& lastProblem() const { return lastProblem_; }

    // "Check Connectivity": needs a certificate; validates and saves first
    // when the certificate or registration number changed; then the
    // handshake and the report.  True when the check succeeded.
    bool checkConnectivity(const ConnectivityCheck& handshake, const DateTime& now);

    // ---- Pay elements ----------------------------------------------------------
    std::vector<PayRateRow> rates;
    // "Add": asks first, then stores the new row at once; index of the
    // new row, or -1.
    int addPayRate();
    // "Delete": refuses a code in use, asks first, then deletes the row at
    // once; true when deleted.
    bool deletePayRate(int row);
    // A flag ticked or unticked in the grid; a locked cell refuses the
    // change.  Shows the rule's warning; returns whether the stored value
    // changed.
    bool setRateFlag(int row, RateFlag flag, bool value);
    // The same without a word: the rule's warning (empty for none) is handed
    // back in `warning`, for the grid to show once it has finished with the
    // tick (sayRateFlagWarning).
    bool setRateFlag(int row, RateFlag flag, bool value, std::string& warning);
    void sayRateFlagWarning(const std::string& warning) const;
    std::string lastRateCode() const { return lastRateCode_; }

    // ---- Departments -------------------------------------------------------------
    std::vector<DepartmentRow> departments;
    int addDepartment();

    // ---- PRSA providers and schemes -------------------------------------------------
    std::vector<ProviderRow> providers;
    std::vector<SchemeRow> schemes;
    std::vector<std::string> schemesOf(std::string_view provId) const;
    int providerIndex(std::string_view provId) const;
    // Whether an ID is free for a new provider (tells the user why not).
    bool providerIdFree(std::string_view id) const;
    // The schemes of a provider as its dialog shows them: those on file
    // less `pending.deleted`, then `pending.added`.
    std::vector<std::string> schemesOf(std::string_view provId, const SchemeEdits& pending) const;
    // Whether a reference is free over all providers, counting a dialog's
    // unsaved `pending` schemes (tells why not).
    bool schemeRefFree(std::string_view ref, const SchemeEdits& pending = {}) const;
    // A reference typed for a new scheme, held to the table's letters and
    // in capitals, when it is free (schemeRefFree); nullopt when refused
    // (the user has been told why).
    std::optional<std::string> newSchemeRef(std::string_view typed,
                                            const SchemeEdits& pending = {}) const;
    // Stores a provider from its dialog, with the schemes added and
    // deleted there, in one write action: `row` -1 adds one (the ID must
    // be free).  Index of the row, or -1 when refused, with nothing
    // written (said, and the refused box kept in lastProblem()).
    int storeProvider(int row, const ProviderRecord& rec, const SchemeEdits& schemeEdits = {});
    // Adds a scheme to a stored provider at once; false when refused (the
    // user has been told why).
    bool addScheme(std::string_view provId, std::string_view ref);
    // Removes a scheme of a provider from the table at once.
    void deleteScheme(std::string_view provId, std::string_view ref);
    // "&Delete": refuses while an employee uses the provider, asks, then
    // removes the provider together with its schemes at once.
    bool deleteProvider(int row);

private:
    // The typed texts of a save or of a provider's dialog held to the
    // tables' letters (TypedTexts); false when one is refused (said, and
    // kept in lastProblem()).
    bool settleTypedTexts();
    bool settleProvider(ProviderRecord& rec);
    void writeAll();
    void applyAccount(xbase::Cursor& account) const;

    xbase::Database& db_;
    Prompter& prompter_;
    std::filesystem::path yearFolder_;
    bool demo_;
    ProgramSwitches& switches_;
    std::map<std::string, std::string, std::less<>> text_;
    std::map<std::string, std::string, std::less<>> storedText_;
    std::string storedSmtpPlain_;
    std::string storedSmtpScrambled_;
    std::string storedCompanyScrambled_;
    std::string storedCompanyPlain_;
    bool smtpCleared_ = false;
    std::string lastRateCode_;
    int nextRateRef_ = 1;
    std::optional<SettingsProblem> lastProblem_;
    // What the form showed when the tables were read, and what took effect
    // on the spot since: changed() compares the working copies with it.
    struct Shown {
        std::map<std::string, std::string, std::less<>> text;
        bool allowMidYear = false, keepPdfs = false, sendWithoutReview = false;
        int payInterval = 1, fontSize = 8;
        std::vector<PayRateRow> rates;
        std::vector<DepartmentRow> departments;
    };
    Shown shown_;
};

}  // namespace tv
