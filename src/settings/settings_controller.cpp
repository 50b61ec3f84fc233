#include "settings/settings_controller.h"

#include <algorithm>
#include <stdexcept>

#include "company/rate_code_tables.h"
#include "data/catalogue.h"
#include "data/cert_credentials.h"
#include "data/company_action.h"
#include "data/program_switches.h"
#include "data/scrambler_keys.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/prompts.h"
#include "platform/typed_texts.h"
#include "platform/values/text.h"
#include "rules/iban_sepa.h"
#include "rules/identifiers.h"
#include "rules/rate_codes.h"
#include "settings/reference_use.h"

namespace tv {

namespace {

using P = SettingsPage;

constexpr int kSepaFileRefWidth = 21;
constexpr int kSmtpPasswordWidth = 30;     // SMTP_EPW holds 40 scrambled characters
constexpr int kCompanyPasswordWidth = 10;  // COMP_EPW holds 20 scrambled characters

const std::vector<AccountTextField> kFields = {
    {fld::CONAME, "Company Name", P::CompanyInformation},
    {fld::ADDR1, "Address line 1", P::CompanyInformation},
    {fld::ADDR2, "Address line 2", P::CompanyInformation},
    {fld::ADDR3, "Address line 3", P::CompanyInformation},
    {fld::POSTCODE, "Post Code", P::CompanyInformation},
    {fld::CONTACTNAM, "Contact Name", P::CompanyInformation},
    {fld::PHONENO, "Telephone No", P::CompanyInformation},
    {fld::COMPEMAIL, "Email address", P::CompanyInformation},
    {fld::EMPREGNO, "Employer Registered Number", P::CompanyInformation, true},
    {fld::AGTTAIN, "Agent TAIN", P::CompanyInformation, true},
    {fld::PFX_File, "ROS Certificate File", P::CompanyInformation},
    {fld::COMP_ID, "Employment ID Prefix", P::CompanyInformation},
    {fld::CSO_CBR, "Enterprise No / CBR", P::CompanyInformation, true},
    {fld::CSO_Phone, "Telephone no. for person signing CSO Declaration", P::CompanyInformation},
    {fld::CSO_email, "CSO Email address", P::CompanyInformation},
    {fld::BANKAC, "Bank account No", P::Accounts},
    {fld::PAYEAC, "PAYE Account No", P::Accounts},
    {fld::PRSIAC, "PRSI Account No", P::Accounts},
    {fld::WAGESAC, "Wages Account No", P::Accounts},
    {fld::BANKCODE, "Bank Branch Sort Code", P::PayPath},
    {fld::ACCODE, "Bank Account No", P::PayPath},
    {fld::VOLNO, "Volume Serial No.", P::PayPath},
    {fld::OWNERID, "Owner Identifier", P::PayPath},
    {fld::PAYPTHLOC, "Default Paypath File Location", P::PayPath},
    {fld::SEPA_OIN, "SEPA OIN", P::PayPath},
    {fld::BIC, "BIC", P::PayPath, true},
    {fld::IBAN, "IBAN", P::PayPath, true},
    {fld::SEPAFREF, "File Reference", P::PayPath},
    {fld::SEPA_ALT, "Treatment of non-standard letters in Bank Account Name", P::PayPath},
    {fld::ACNAME, "Bank Account name", P::PayPath},
    {fld::USE_SEPA, "Use SEPA", P::PayPath},
    {fld::BKUPLOC, "Default Backup Location", P::Preferences},
    {fld::LANGUAGE, "Payslip Language", P::Preferences},
    {fld::ROSOUTLOC, "ROS Files Save Location", P::Preferences},
    {fld::TS_DLoC, "Time Sheet Import Files Location", P::Preferences},
    {fld::SMTP_SRVR, "Outgoing mail server (SMTP)", P::EmailSettings},
    {fld::SMTP_USRN, "User Name", P::EmailSettings},
    {fld::SMTP_PORT, "Port", P::EmailSettings},
    {fld::SMTP_FRM, "From email", P::EmailSettings},
    {fld::PS_BODY, "Body", P::EmailSettings},
    {fld::PS_BCC, "BCC emails to", P::EmailSettings},
    {fld::EMAILOPT, "eMail Method", P::EmailSettings},
    {fld::PAYS_OPT, "Payslip option", P::EmailSettings},
};

const AccountTextField* FindField(std::string_view name) {
    for (const AccountTextField& f : kFields)
        if (f.name == name) return &f;
    return nullptr;
}

bool IsFolderField(std::string_view name) {
    return name == fld::BKUPLOC || name == fld::ROSOUTLOC || name == fld::TS_DLoC ||
           name == fld::PAYPTHLOC;
}

std::string Upper(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The characters a text field holds; 0 for a memo.
std::size_t TypedTextWidth(std::string_view table, std::string_view field) {
    for (const CatalogueField& f : FindCatalogueTable(table)->fields)
        if (Upper(f.name) == Upper(field))
            return f.type == 'M'
                       ? 0
                       : static_cast<std::size_t>(table == tbl::Account ? SettingsFieldWidth(field)
                                                                        : f.length);
    throw std::invalid_argument("no field " + std::string(field) + " in " + std::string(table));
}

// Paths and mail addresses name something outside the tables: a letter in
// them is never changed to another.
bool ExactTextField(std::string_view field) {
    if (IsFolderField(field)) return true;
    for (std::string_view f : {fld::PFX_File, fld::COMPEMAIL, fld::CSO_email, fld::SMTP_SRVR,
                               fld::SMTP_USRN, fld::SMTP_FRM, fld::PS_BCC})
        if (f == field) return true;
    return false;
}

// The checks of one field beyond its width, in the order the form runs
// them on leaving the control.
std::optional<FieldProblem> FieldRuleProblem(std::string_view field, const AccountTextField& def,
                                             std::string_view value) {
    if (IsFolderField(field)) return CheckFolderLength(field, def.label, value);
    if (field == fld::PFX_File) return CheckCertPathLength(value);
    if (auto p = CheckFieldWidth(field, def.label, value, SettingsFieldWidth(field))) return p;
    if (field == fld::EMPREGNO) return CheckEmpRegNo(value);
    if (field == fld::COMP_ID) return CheckEmpIdPrefix(value);
    if (field == fld::AGTTAIN) return CheckAgentTain(value);
    if (field == fld::CSO_CBR) return CheckCbrNumber(value);
    if (field == fld::CSO_Phone) return CheckCsoPhone(value);
    if (field == fld::SMTP_FRM || field == fld::PS_BCC)
        return CheckEmailAddress(field, def.label, value);
    if (field == fld::IBAN) return CheckIban(value);
    return std::nullopt;
}

void Show(Prompter& prompter, const FieldProblem& p) {
    prompter.message(p.text, p.caption, p.icon, {PromptButton::Ok}, PromptButton::Ok);
}

std::string Trimmed(const xbase::Cursor& c, std::string_view field) {
    return TrimBlanks(c.getString(field));
}

PayRateRow ReadRate(const xbase::Cursor& c) {
    PayRateRow r;
    r.recNo = c.recNo();
    r.rateRef = static_cast<int>(c.getInt(fld::RATEREF));
    r.desc = Trimmed(c, fld::DESC);
    r.rate = Trimmed(c, fld::RATE);
    r.rateType = Trimmed(c, fld::RATETYPE);
    r.flags = {c.getBool(fld::TAXABLE), c.getBool(fld::PRSIEx),  c.getBool(fld::IncLevEx),
               c.getBool(fld::BIK),     c.getBool(fld::MEDINS),  c.getBool(fld::PHI),
               c.getBool(fld::SBR_BIK), c.getBool(fld::LumpSum), c.getBool(fld::ExFmGP)};
    r.locks = RateLocksForRow(r.flags);
    r.nomCode = Trimmed(c, fld::NOMCODE);
    r.csoType = Trimmed(c, fld::CSOTYPE);
    r.expCode = Trimmed(c, fld::ExpCode);
    r.rateCode = Trimmed(c, fld::RateCode);
    return r;
}

void WriteRate(xbase::Cursor& c, const PayRateRow& r) {
    c.setInt(fld::RATEREF, r.rateRef);
    c.setString(fld::DESC, r.desc);
    c.setDecimal(fld::RATE, r.rate.empty() ? std::string("0") : r.rate);
    c.setString(fld::RATETYPE, r.rateType);
    c.setBool(fld::TAXABLE, r.flags.taxable);
    c.setBool(fld::PRSIEx, r.flags.prsiExempt);
    c.setBool(fld::IncLevEx, r.flags.uscExempt);
    c.setBool(fld::BIK, r.flags.bik);
    c.setBool(fld::MEDINS, r.flags.medIns);
    c.setBool(fld::PHI, r.flags.phi);
    c.setBool(fld::SBR_BIK, r.flags.shares);
    c.setBool(fld::LumpSum, r.flags.lumpSum);
    c.setBool(fld::ExFmGP, r.flags.exclFromGross);
    c.setString(fld::NOMCODE, r.nomCode);
    c.setString(fld::CSOTYPE, r.csoType);
    c.setString(fld::ExpCode, r.flags.exclFromGross ? r.expCode : std::string());
    c.setString(fld::RateCode, r.rateCode);
}

constexpr std::string_view kProviderFields[] = {fld::ID,   fld::PROVNAME, fld::CONTACT, fld::ADR1,
                                                fld::ADR2, fld::ADR3,     fld::ADR4,    fld::PHONE,
                                                fld::FAX,  fld::EMAIL};
// The captions of the provider dialog's boxes, in the same order.
constexpr std::string_view kProviderLabels[] = {
    "Provider ID",    "Company Name",   "Contact",
    "Address line 1", "Address line 2", "Address line 3",
    "Address line 4", "Phone",          "Fax",
    "email"};
static_assert(std::size(kProviderLabels) == std::size(kProviderFields));

std::string* ProviderField(ProviderRecord& r, std::size_t i) {
    std::string* fields[] = {&r.id,   &r.provName, &r.contact, &r.adr1, &r.adr2,
                             &r.adr3, &r.adr4,     &r.phone,   &r.fax,  &r.email};
    return fields[i];
}

// The second detail of a scheme's audit row.
std::string SchemeAuditText(std::string_view provId, std::string_view ref) {
    return "Scheme Ref : " + std::string(ref) + ", Provider ID : " + std::string(provId);
}

// Writes what a provider's dialog added and deleted of the schemes of
// `provId` (`schemes` the working copy), with an audit row each; the rows
// appended, for the working copy once the action is committed.
std::vector<SchemeRow> WriteSchemeEdits(CompanyAction& action,
                                        const std::vector<SchemeRow>& schemes,
                                        std::string_view provId, const SchemeEdits& edits) {
    xbase::Cursor c = action.cursor(tbl::PrsaSchem);
    for (const std::string& ref : edits.deleted) {
        const auto it = std::find_if(schemes.begin(), schemes.end(), [&](const SchemeRow& s) {
            return s.provId == provId && s.schemeRef == ref;
        });
        if (it == schemes.end()) continue;
        if (it->recNo != 0 && c.go(it->recNo)) c.deleteRecord();
        action.audit("Del", "Delete PRSA Scheme", SchemeAuditText(provId, ref), "G");
    }
    std::vector<SchemeRow> appended;
    for (const std::string& ref : edits.added) {
        c.append();
        c.setString(fld::PROVID, provId);
        c.setString(fld::SCHEMEREF, ref);
        c.post();
        appended.push_back({c.recNo(), std::string(provId), ref});
        action.audit("Add", "Add PRSA Scheme", SchemeAuditText(provId, ref), "G");
    }
    return appended;
}

// The working copy after WriteSchemeEdits was committed.
void KeepSchemeEdits(std::vector<SchemeRow>& schemes, std::string_view provId,
                     const SchemeEdits& edits, std::vector<SchemeRow> appended) {
    std::erase_if(schemes, [&](const SchemeRow& s) {
        return s.provId == provId && std::find(edits.deleted.begin(), edits.deleted.end(),
                                               s.schemeRef) != edits.deleted.end();
    });
    for (SchemeRow& row : appended) schemes.push_back(std::move(row));
}

// Writes the rows of `table`: deleted record numbers go, rows with a
// record number are rewritten, the others appended.
template <typename Row, typename Writer>
void SyncRows(CompanyAction& action, std::string_view table,
              const std::vector<std::uint32_t>& deleted, const std::vector<Row>& rows,
              Writer write) {
    xbase::Cursor c = action.cursor(table);
    for (std::uint32_t recNo : deleted) {
        if (c.go(recNo)) c.deleteRecord();
    }
    for (const Row& row : rows) {
        if (row.recNo != 0) {
            if (!c.go(row.recNo)) throw std::runtime_error(std::string(table) + " record has gone");
            c.edit();
        } else {
            c.append();
        }
        write(c, row);
        c.post();
    }
}

}  // namespace

const std::vector<AccountTextField>& SettingsAccountFields() {
    return kFields;
}

int SettingsFieldWidth(std::string_view field) {
    if (field == fld::SEPAFREF) return kSepaFileRefWidth;
    const CatalogueTable* account = FindCatalogueTable(tbl::Account);
    for (const CatalogueField& f : account->fields)
        if (Upper(f.name) == Upper(field)) return f.length;
    throw std::invalid_argument("no ACCOUNT field " + std::string(field));
}

std::optional<std::string> NextPayRateCode(std::string_view lastCode) {
    std::string code = RateCodeAfter(lastCode);
    if (static_cast<int>(code.size()) > kRateCodeLength) return std::nullopt;
    return code;
}

SettingsController::SettingsController(xbase::Database& db, std::filesystem::path yearFolder,
                                       bool demoCompany, ProgramSwitches& switches,
                                       Prompter& prompter)
    : db_(db),
      prompter_(prompter),
      yearFolder_(std::move(yearFolder)),
      demo_(demoCompany),
      switches_(switches) {}

void SettingsController::load() {
    xbase::Cursor account = db_.cursor(tbl::Account);
    if (!account.first() || account.eof())
        throw std::runtime_error("The company has no ACCOUNT record.");
    text_.clear();
    for (const AccountTextField& f : kFields)
        text_[std::string(f.name)] = account.getString(f.name);
    text_[std::string(fld::PFX_File)] = RemoveQuotes(text_[std::string(fld::PFX_File)]);
    storedText_ = text_;

    // The defaults the form shows (and a save stores) for blank fields.
    const auto folderDefault = [&](std::string_view field, std::string_view sub) {
        if (IsBlankText(text_[std::string(field)]))
            text_[std::string(field)] = (yearFolder_ / sub).string();
    };
    folderDefault(fld::BKUPLOC, "Backups");
    folderDefault(fld::ROSOUTLOC, "ROS");
    folderDefault(fld::TS_DLoC, "Import");
    if (IsBlankText(text_[std::string(fld::SMTP_PORT)])) text_[std::string(fld::SMTP_PORT)] = "25";
    if (IsBlankText(text_[std::string(fld::EMAILOPT)])) text_[std::string(fld::EMAILOPT)] = "C";
    if (IsBlankText(text_[std::string(fld::LANGUAGE)]))
        text_[std::string(fld::LANGUAGE)] = switches_.IrishPayslips() ? "G" : "E";
    if (IsBlankText(text_[std::string(fld::PAYS_OPT)])) text_[std::string(fld::PAYS_OPT)] = "1";
    if (IsBlankText(text_[std::string(fld::VOLNO)])) text_[std::string(fld::VOLNO)] = "000001";
    if (text_[std::string(fld::USE_SEPA)] != "Y") text_[std::string(fld::USE_SEPA)] = "N";
    if (text_[std::string(fld::SEPA_ALT)] != "S" && text_[std::string(fld::SEPA_ALT)] != "L")
        text_[std::string(fld::SEPA_ALT)] = "R";

    allowMidYear = account.getBool(fld::ALLOW_MYS);
    keepPdfs = account.getBool(fld::KEEPPDFS);
    sendWithoutReview = account.getBool(fld::SND_NORV);
    const auto inter = account.getInt(fld::PAYINTER);
    payInterval = inter >= 1 && inter <= 3 ? static_cast<int>(inter) : 1;
    const auto font = account.getInt(fld::FntSize);
    fontSize = font == 9 || font == 10 ? static_cast<int>(font) : 8;
    storedSmtpPlain_ = account.getString(fld::SMTP_PW);
    storedSmtpScrambled_ = account.getString(fld::SMTP_EPW);
    storedCompanyPlain_ = account.getString(fld::PASSWORD);
    storedCompanyScrambled_ = account.getString(fld::COMP_EPW);
    smtpPasswordEntry.clear();
    smtpCleared_ = false;
    lastRateCode_ = Trimmed(account, fld::LRateCode);

    rates.clear();
    xbase::Cursor rate = db_.cursor(tbl::Rates1);
    rate.setTag(tag::RatesByRef);
    for (bool ok = rate.first(); ok && !rate.eof(); ok = rate.next())
        rates.push_back(ReadRate(rate));
    nextRateRef_ = rates.empty() ? 1 : rates.back().rateRef + 1;

    departments.clear();
    xbase::Cursor dept = db_.cursor(tbl::Depts);
    dept.setTag(tag::DeptsByRef);
    for (bool ok = dept.first(); ok && !dept.eof(); ok = dept.next())
        departments.push_back({dept.recNo(), static_cast<int>(dept.getInt(fld::REF)),
                               Trimmed(dept, fld::DEPARTMENT)});

    providers.clear();
    xbase::Cursor prov = db_.cursor(tbl::PrsaProv);
    prov.setTag(tag::PrsaProvById);
    for (bool ok = prov.first(); ok && !prov.eof(); ok = prov.next()) {
        ProviderRow row{prov.recNo(), {}};
        for (std::size_t i = 0; i < std::size(kProviderFields); ++i)
            *ProviderField(row.rec, i) = Trimmed(prov, kProviderFields[i]);
        providers.push_back(std::move(row));
    }
    schemes.clear();
    xbase::Cursor scheme = db_.cursor(tbl::PrsaSchem);
    scheme.setTag(tag::PrsaSchemByProvider);
    for (bool ok = scheme.first(); ok && !scheme.eof(); ok = scheme.next())
        schemes.push_back(
            {scheme.recNo(), Trimmed(scheme, fld::PROVID), Trimmed(scheme, fld::SCHEMEREF)});

    shown_ = {text_,       allowMidYear, keepPdfs, sendWithoutReview,
              payInterval, fontSize,     rates,    departments};
    lastProblem_.reset();
}

std::string SettingsController::text(std::string_view field) const {
    const auto it = text_.find(field);
    return it == text_.end() ? std::string() : it->second;
}

void SettingsController::setText(std::string_view field, std::string_view value) {
    const AccountTextField* def = FindField(field);
    if (!def) throw std::invalid_argument("not a settings field: " + std::string(field));
    std::string v = def->upperCase ? Upper(value) : std::string(value);
    if (field == fld::PFX_File) v = RemoveQuotes(v);
    text_[std::string(field)] = std::move(v);
}

void SettingsController::clearSmtpPassword() {
    smtpCleared_ = true;
    smtpPasswordEntry.clear();
}

bool SettingsController::hasStoredSmtpPassword() const {
    return !smtpCleared_ && (!IsBlankText(storedSmtpScrambled_) || !IsBlankText(storedSmtpPlain_));
}

bool SettingsController::hasStoredCompanyPassword() const {
    return !IsBlankText(storedCompanyScrambled_) || !IsBlankText(storedCompanyPlain_);
}

std::string SettingsController::bankName() const {
    return BankNameForBIC(TrimBlanks(text(fld::BIC)));
}

void SettingsController::reloadBankCodes() {
    xbase::Cursor account = db_.cursor(tbl::Account);
    if (!account.first() || account.eof()) return;
    for (std::string_view field : {fld::BIC, fld::IBAN}) {
        const std::string stored = account.getString(field);
        text_[std::string(field)] = stored;
        storedText_[std::string(field)] = stored;
        shown_.text[std::string(field)] = stored;
    }
}

bool SettingsController::changed() const {
    if (smtpCleared_ || !smtpPasswordEntry.empty()) return true;
    if (allowMidYear != shown_.allowMidYear || keepPdfs != shown_.keepPdfs ||
        sendWithoutReview != shown_.sendWithoutReview || payInterval != shown_.payInterval ||
        fontSize != shown_.fontSize || rates != shown_.rates || departments != shown_.departments)
        return true;
    // A text counts as typed as the form keeps it (upper case where the
    // field is); letters a save would settle were typed all the same.
    const auto kept = [](const AccountTextField& f, const std::string& value) {
        return f.upperCase ? Upper(value) : value;
    };
    for (const AccountTextField& f : kFields) {
        const auto was = shown_.text.find(f.name);
        const std::string before = was == shown_.text.end() ? std::string() : was->second;
        if (kept(f, text(f.name)) != kept(f, before)) return true;
    }
    return false;
}

SettingsController::CloseAnswer SettingsController::closeAsked() {
    if (!changed()) return CloseAnswer::Close;
    switch (prompter_.yesNoCancel(
        "Save the changes made to the settings?\r\n\r\nYes saves them, No drops them, Cancel "
        "goes back to the settings.",
        "Settings", PromptButton::Yes)) {
        case PromptButton::Yes:
            return CloseAnswer::Save;
        case PromptButton::No:
            return CloseAnswer::Close;
        default:
            return CloseAnswer::Stay;
    }
}

bool SettingsController::leaveField(std::string_view field) {
    const AccountTextField* def = FindField(field);
    if (!def) return true;
    const std::string value = text(field);
    if (field == fld::EMPREGNO && IsHRegNo(TrimBlanks(value))) {
        SetTestEnvironmentFlags(db_.folder(), TrimBlanks(value));
        return true;
    }
    std::optional<FieldProblem> problem = FieldRuleProblem(field, *def, value);
    if (!problem && (field == fld::BIC || field == fld::IBAN))
        problem = CheckBicMatchesIban(text(fld::BIC), text(fld::IBAN));
    if (!problem) return true;
    Show(prompter_, *problem);
    return false;
}

std::optional<SettingsProblem> SettingsController::validate() const {
    for (const AccountTextField& f : kFields)
        if (auto p = FieldRuleProblem(f.name, f, text(f.name))) return SettingsProblem{f.page, *p};
    if (auto p = CheckBicMatchesIban(text(fld::BIC), text(fld::IBAN)))
        return SettingsProblem{P::PayPath, *p};
    if (auto p = CheckFieldWidth(fld::SMTP_PW, "Password", smtpPasswordEntry, kSmtpPasswordWidth))
        return SettingsProblem{P::EmailSettings, *p};
    for (const PayRateRow& r : rates) {
        if (auto p = CheckFieldWidth(fld::DESC, "Description", r.desc, 15))
            return SettingsProblem{P::RatesOfPay, *p};
        if (auto p = CheckFieldWidth(fld::NOMCODE, "Nominal", r.nomCode, 5))
            return SettingsProblem{P::RatesOfPay, *p};
    }
    for (const DepartmentRow& d : departments)
        if (auto p = CheckFieldWidth(fld::DEPARTMENT, "Department", d.department, 15))
            return SettingsProblem{P::Departments, *p};
    // The provider and scheme keys, checked again as a whole: a row typed
    // in two dialogs must not slip past the checks of each.
    for (std::size_t i = 0; i < providers.size(); ++i) {
        const std::string& id = providers[i].rec.id;
        const bool blank = IsBlankText(id);
        const bool dup = std::any_of(providers.begin() + static_cast<long>(i) + 1, providers.end(),
                                     [&](const ProviderRow& o) { return o.rec.id == id; });
        if (blank || dup)
            return SettingsProblem{P::Prsa,
                                   {std::string(fld::ID),
                                    blank ? "PRSA Provider ID cannot be left blank !"
                                          : "This ID is already in use ...\r\n\r\n*" + id +
                                                "\r\n\r\nPlease try another !",
                                    "", PromptIcon::Error}};
    }
    for (std::size_t i = 0; i < schemes.size(); ++i) {
        const bool dup =
            std::any_of(schemes.begin() + static_cast<long>(i) + 1, schemes.end(),
                        [&](const SchemeRow& o) { return o.schemeRef == schemes[i].schemeRef; });
        if (dup)
            return SettingsProblem{P::Prsa,
                                   {std::string(fld::SCHEMEREF),
                                    "This Scheme Reference is already in use ...\r\n\r\n*" +
                                        schemes[i].schemeRef + "\r\n\r\nPlease try another !",
                                    "", PromptIcon::Error}};
    }
    return std::nullopt;
}

bool SettingsController::settleTypedTexts() {
    TypedTexts typed;
    std::map<std::string, SettingsPage, std::less<>> pages;
    const auto add = [&](std::string_view table, std::string_view field, std::string& text,
                         std::string_view label, SettingsPage page) {
        pages.emplace(field, page);
        if (ExactTextField(field))
            typed.addExact(field, text, label);
        else
            typed.add(field, text, TypedTextWidth(table, field), label);
    };
    for (const AccountTextField& f : kFields) {
        auto it = text_.find(f.name);
        if (it != text_.end() && it->second != storedText_[std::string(f.name)])
            add(tbl::Account, f.name, it->second, f.label, f.page);
    }
    pages.emplace(fld::SMTP_PW, P::EmailSettings);
    typed.addSecret(fld::SMTP_PW, smtpPasswordEntry, "Password");
    for (PayRateRow& r : rates) {
        add(tbl::Rates1, fld::DESC, r.desc, "Description", P::RatesOfPay);
        add(tbl::Rates1, fld::NOMCODE, r.nomCode, "Nominal", P::RatesOfPay);
    }
    for (DepartmentRow& d : departments)
        add(tbl::Depts, fld::DEPARTMENT, d.department, "Department", P::Departments);
    if (auto field = SettleTypedTexts(typed, prompter_)) {
        lastProblem_ = SettingsProblem{
            pages.at(*field),
            {*field, typed.refusal(), std::string(kUnwritableTextCaption), PromptIcon::Warning}};
        return false;
    }
    return true;
}

bool SettingsController::settleProvider(ProviderRecord& rec) {
    TypedTexts typed;
    for (std::size_t i = 0; i < std::size(kProviderFields); ++i) {
        if (kProviderFields[i] == fld::EMAIL)
            typed.addExact(kProviderFields[i], *ProviderField(rec, i), kProviderLabels[i]);
        else
            typed.add(kProviderFields[i], *ProviderField(rec, i),
                      TypedTextWidth(tbl::PrsaProv, kProviderFields[i]), kProviderLabels[i]);
    }
    if (auto field = SettleTypedTexts(typed, prompter_)) {
        lastProblem_ = SettingsProblem{
            P::Prsa,
            {*field, typed.refusal(), std::string(kUnwritableTextCaption), PromptIcon::Warning}};
        return false;
    }
    return true;
}

void SettingsController::applyAccount(xbase::Cursor& account) const {
    for (const AccountTextField& f : kFields) {
        std::string value = text(f.name);
        if (f.name == fld::EMPREGNO || f.name == fld::COMP_ID) value = TrimBlanks(value);
        account.setString(f.name, value);
    }
    // The demonstration company's number cannot be changed.
    if (demo_)
        account.setString(fld::EMPREGNO, TrimBlanks(storedText_.at(std::string(fld::EMPREGNO))));
    account.setBool(fld::ALLOW_MYS, allowMidYear);
    account.setBool(fld::KEEPPDFS, keepPdfs);
    account.setBool(fld::SND_NORV, sendWithoutReview);
    account.setInt(fld::PAYINTER, payInterval);
    account.setInt(fld::FntSize, fontSize);
    account.setString(fld::LRateCode, lastRateCode_);
    // The SMTP password is only ever stored scrambled: a typed one replaces
    // the stored one, and a plain one of older data moves across.
    const std::uint16_t key = ScramblerKey(ScrambledPassword::Smtp);
    std::string password = smtpPasswordEntry;
    if (password.empty() && !smtpCleared_)
        password = IsBlankText(storedSmtpScrambled_) ? TrimBlanks(storedSmtpPlain_)
                                                     : UnscrambleText(storedSmtpScrambled_, key);
    account.setString(fld::SMTP_EPW,
                      password.empty() ? std::string() : ScrambleText(password, key));
    account.setString(fld::SMTP_PW, "");
}

void SettingsController::writeAll() {
    CompanyAction action(db_);
    xbase::Cursor account = action.cursor(tbl::Account);
    account.first();
    account.edit();
    applyAccount(account);
    account.post();

    SyncRows(action, tbl::Rates1, {}, rates, WriteRate);
    SyncRows(action, tbl::Depts, {}, departments, [](xbase::Cursor& c, const DepartmentRow& d) {
        c.setInt(fld::REF, d.ref);
        c.setString(fld::DEPARTMENT, d.department);
    });
    SyncRows(action, tbl::PrsaProv, {}, providers, [](xbase::Cursor& c, const ProviderRow& p) {
        ProviderRecord rec = p.rec;
        for (std::size_t i = 0; i < std::size(kProviderFields); ++i)
            c.setString(kProviderFields[i], *ProviderField(rec, i));
    });
    SyncRows(action, tbl::PrsaSchem, {}, schemes, [](xbase::Cursor& c, const SchemeRow& s) {
        c.setString(fld::PROVID, s.provId);
        c.setString(fld::SCHEMEREF, s.schemeRef);
    });

    action.audit("Edt", "Company Settings", "Saved", "G");
    action.commit();
}

bool SettingsController::save() {
    if (!settleTypedTexts()) return false;
    lastProblem_ = validate();
    if (lastProblem_) {
        Show(prompter_, lastProblem_->problem);
        return false;
    }
    const std::string storedRegNo = TrimBlanks(storedText_[std::string(fld::EMPREGNO)]);
    const std::string regNo = demo_ ? storedRegNo : TrimBlanks(text(fld::EMPREGNO));
    const bool regNoChanged = regNo != storedRegNo;
    const bool certChanged = text(fld::PFX_File) != storedText_[std::string(fld::PFX_File)];
    writeAll();
    // A password remembered for the old certificate file must not be tried
    // on the new one.
    if (certChanged) ForgetCertCredentials();
    // The tables are saved; a failure of the options file must not be
    // reported as a failed save.
    try {
        if (regNoChanged) SetTestEnvironmentFlags(db_.folder(), regNo);
    } catch (const std::exception& e) {
        prompter_.warning(std::string("The test environment options could not be written.\r\n") +
                          e.what());
    }
    switches_.SetIrishPayslips(text(fld::LANGUAGE) == "G");
    switches_.SetMidYearStartup(allowMidYear);
    if (fontSize != 0) switches_.SetFormFontSize(fontSize);
    if (payInterval != 0) switches_.SetDefaultPayInterval(payInterval);
    load();
    return true;
}

bool SettingsController::updatePassword(std::string_view password, std::string_view confirm) {
    if (password != confirm) {
        prompter_.warning("Password NOT Changed");
        return false;
    }
    {
        // Scrambled before it is stored: a letter changed would be another password.
        TypedTexts typed;
        typed.addSecret(fld::COMP_EPW, std::string(password), "System Password");
        if (SettleTypedTexts(typed, prompter_)) return false;
    }
    if (auto p =
            CheckFieldWidth(fld::COMP_EPW, "System Password", password, kCompanyPasswordWidth)) {
        Show(prompter_, *p);
        return false;
    }
    CompanyAction action(db_);
    xbase::Cursor account = action.cursor(tbl::Account);
    account.first();
    account.edit();
    const std::string scrambled =
        password.empty() ? std::string()
                         : ScrambleText(password, ScramblerKey(ScrambledPassword::Company));
    account.setString(fld::COMP_EPW, scrambled);
    account.setString(fld::PASSWORD, "");
    account.post();
    action.audit("Edt", "Company Password Changed", "", "G");
    action.commit();
    storedCompanyScrambled_ = scrambled;
    storedCompanyPlain_.clear();
    prompter_.information("Password Changed successfully");
    return true;
}

bool SettingsController::checkConnectivity(const ConnectivityCheck& handshake,
                                           const DateTime& now) {
    lastProblem_.reset();
    if (IsBlankText(text(fld::PFX_File))) {
        prompter_.information("ROS Digital Certificate must be selected to check connectivity",
                              "ROS Digital Certificate");
        return false;
    }
    const bool changed =
        text(fld::PFX_File) != storedText_[std::string(fld::PFX_File)] ||
        TrimBlanks(text(fld::EMPREGNO)) != TrimBlanks(storedText_[std::string(fld::EMPREGNO)]);
    if (changed) {
        if (!save()) return false;
        SetTestEnvironmentFlags(db_.folder(), TrimBlanks(text(fld::EMPREGNO)));
    }
    const ConnectionResult result =
        handshake(TrimBlanks(text(fld::EMPREGNO)), text(fld::AGTTAIN), saveConnectionReport);
    if (!result.ok) return false;
    const ConnectionReport report = ConnectionSuccessReport(now, result.certExpiry);
    prompter_.message(report.text, kConnectionCheckCaption, report.icon, {PromptButton::Ok},
                      PromptButton::Ok);
    return true;
}

// ---- Pay elements ------------------------------------------------------------------

int SettingsController::addPayRate() {
    if (!prompter_.confirm("Add a new pay rate ?", "", true)) return -1;
    const std::optional<std::string> code = NextPayRateCode(lastRateCode_);
    if (!code) {
        prompter_.error(kRateCodesUsedUpMessage, kRateCodesCaption);
        return -1;
    }
    PayRateRow row;
    row.rateRef = nextRateRef_;
    row.desc = "New Pay Rate";
    row.rateCode = *code;
    row.locks = RateLocksForRow(row.flags);
    // The confirmed row is on file at once, with the company's last rate
    // code, so that closing the form without "Save" keeps it.
    CompanyAction action(db_);
    xbase::Cursor rate = action.cursor(tbl::Rates1);
    rate.append();
    WriteRate(rate, row);
    rate.post();
    row.recNo = rate.recNo();
    xbase::Cursor account = action.cursor(tbl::Account);
    if (!account.first() || account.eof())
        throw std::runtime_error("The company has no ACCOUNT record.");
    account.edit();
    account.setString(fld::LRateCode, *code);
    account.post();
    action.audit("Add", "Add New Pay Rate", "Rate Ref : " + std::to_string(row.rateRef), "G");
    action.commit();
    ++nextRateRef_;
    rates.push_back(row);
    shown_.rates.push_back(row);
    lastRateCode_ = *code;
    return static_cast<int>(rates.size()) - 1;
}

bool SettingsController::deletePayRate(int row) {
    if (row < 0 || row >= static_cast<int>(rates.size())) return false;
    const PayRateRow r = rates[static_cast<std::size_t>(row)];
    if (auto inUse = RateCodeInUseMessage(db_, r.rateCode)) {
        prompter_.warning(*inUse, kDeleteRateCaption);
        return false;
    }
    if (!prompter_.confirm("Delete Rate of Pay Item " + r.desc + " ?", "", true)) return false;
    // The confirmed deletion takes effect at once, as the addition does.
    CompanyAction action(db_);
    xbase::Cursor c = action.cursor(tbl::Rates1);
    if (r.recNo != 0 && c.go(r.recNo)) c.deleteRecord();
    action.audit("Del", "Delete Pay Rate ", r.desc, "G");
    action.commit();
    rates.erase(rates.begin() + row);
    std::erase_if(shown_.rates, [&](const PayRateRow& s) { return s.recNo == r.recNo; });
    return true;
}

bool SettingsController::setRateFlag(int row, RateFlag flag, bool value) {
    std::string warning;
    const bool changed = setRateFlag(row, flag, value, warning);
    sayRateFlagWarning(warning);
    return changed;
}

void SettingsController::sayRateFlagWarning(const std::string& warning) const {
    if (!warning.empty())
        prompter_.message(warning, "", PromptIcon::Warning, {PromptButton::Ok}, PromptButton::Ok);
}

bool SettingsController::setRateFlag(int row, RateFlag flag, bool value, std::string& warning) {
    PayRateRow& r = rates.at(static_cast<std::size_t>(row));
    if (r.locks.locked(flag) || r.flags[flag] == value) return false;
    RateFlags wanted = r.flags;
    wanted[flag] = value;
    const RateFlagOutcome out = ApplyRateFlagChange(wanted, flag, r.locks);
    warning = out.message;
    const bool changed = !(out.flags == r.flags);
    r.flags = out.flags;
    r.locks = out.locks;
    if (!r.flags.exclFromGross) r.expCode.clear();
    return changed;
}

// ---- Departments -----------------------------------------------------------------------

int SettingsController::addDepartment() {
    int ref = 0;
    for (const DepartmentRow& d : departments) ref = std::max(ref, d.ref);
    departments.push_back({0, ref + 1, {}});
    return static_cast<int>(departments.size()) - 1;
}

// ---- PRSA -----------------------------------------------------------------------------

std::vector<std::string> SettingsController::schemesOf(std::string_view provId) const {
    return schemesOf(provId, {});
}

std::vector<std::string> SettingsController::schemesOf(std::string_view provId,
                                                       const SchemeEdits& pending) const {
    std::vector<std::string> refs;
    for (const SchemeRow& s : schemes)
        if (s.provId == provId && std::find(pending.deleted.begin(), pending.deleted.end(),
                                            s.schemeRef) == pending.deleted.end())
            refs.push_back(s.schemeRef);
    refs.insert(refs.end(), pending.added.begin(), pending.added.end());
    return refs;
}

int SettingsController::providerIndex(std::string_view provId) const {
    for (std::size_t i = 0; i < providers.size(); ++i)
        if (providers[i].rec.id == provId) return static_cast<int>(i);
    return -1;
}

bool SettingsController::providerIdFree(std::string_view id) const {
    const std::string wanted = Upper(TrimBlanks(id));
    if (wanted.empty()) {
        prompter_.error("PRSA Provider ID cannot be left blank !");
        return false;
    }
    const int at = providerIndex(wanted);
    if (at < 0) return true;
    prompter_.information("This ID is already in use ...\r\n\r\n*" + wanted + "\r\n*" +
                          providers[static_cast<std::size_t>(at)].rec.provName +
                          "\r\n\r\nPlease try another !");
    return false;
}

bool SettingsController::schemeRefFree(std::string_view ref, const SchemeEdits& pending) const {
    const std::string wanted = Upper(TrimBlanks(ref));
    if (wanted.empty()) {
        prompter_.error("PRSA Scheme ID cannot be left blank !");
        return false;
    }
    const auto inUse = [&](std::string_view provId) {
        prompter_.information("This Scheme Reference is already in use ...\r\n\r\n*" + wanted +
                              "\r\n*Provider ID: " + std::string(provId) +
                              "\r\n\r\nPlease try another !");
        return false;
    };
    // A scheme the dialog deleted is free again; one it added is taken.
    const bool deleted =
        std::find(pending.deleted.begin(), pending.deleted.end(), wanted) != pending.deleted.end();
    for (const SchemeRow& s : schemes)
        if (s.schemeRef == wanted && !deleted) return inUse(s.provId);
    if (std::find(pending.added.begin(), pending.added.end(), wanted) != pending.added.end())
        return inUse(pending.provId);
    return true;
}

std::optional<std::string> SettingsController::newSchemeRef(std::string_view typedRef,
                                                            const SchemeEdits& pending) const {
    std::string ref(typedRef);
    TypedTexts typed;
    typed.add(fld::SCHEMEREF, ref, TypedTextWidth(tbl::PrsaSchem, fld::SCHEMEREF),
              "Scheme Reference");
    if (SettleTypedTexts(typed, prompter_)) return std::nullopt;
    if (!schemeRefFree(ref, pending)) return std::nullopt;
    return Upper(TrimBlanks(ref));
}

int SettingsController::storeProvider(int row, const ProviderRecord& rec,
                                      const SchemeEdits& schemeEdits) {
    lastProblem_.reset();
    ProviderRecord clean = rec;
    if (!settleProvider(clean)) return -1;
    clean.id = Upper(TrimBlanks(clean.id));
    if (row < 0 && !providerIdFree(clean.id)) {
        lastProblem_ = SettingsProblem{P::Prsa, {std::string(fld::ID), "", "", PromptIcon::Error}};
        return -1;
    }
    ProviderRow stored =
        row < 0 ? ProviderRow{0, clean} : providers.at(static_cast<std::size_t>(row));
    if (row >= 0) {
        clean.id = stored.rec.id;  // the key of a stored provider stays
        stored.rec = clean;
    }
    // The provider and the schemes of its dialog go together, or none of
    // them: a dialog cancelled, or a write that fails, leaves no provider
    // without its schemes nor schemes without their provider.  Closing the
    // settings form without "Save" keeps them.
    CompanyAction action(db_);
    xbase::Cursor c = action.cursor(tbl::PrsaProv);
    if (stored.recNo != 0) {
        if (!c.go(stored.recNo)) throw std::runtime_error("PRSAPROV record has gone");
        c.edit();
    } else {
        c.append();
    }
    for (std::size_t i = 0; i < std::size(kProviderFields); ++i)
        c.setString(kProviderFields[i], *ProviderField(clean, i));
    c.post();
    stored.recNo = c.recNo();
    action.audit(row < 0 ? "Add" : "Edt", row < 0 ? "Add PRSA Provider" : "Change PRSA Provider",
                 "Provider ID : " + clean.id, "G");
    std::vector<SchemeRow> appended = WriteSchemeEdits(action, schemes, clean.id, schemeEdits);
    action.commit();
    KeepSchemeEdits(schemes, clean.id, schemeEdits, std::move(appended));
    if (row >= 0) {
        providers[static_cast<std::size_t>(row)] = stored;
        return row;
    }
    providers.push_back(std::move(stored));
    return static_cast<int>(providers.size()) - 1;
}

bool SettingsController::addScheme(std::string_view provId, std::string_view typedRef) {
    const int row = providerIndex(provId);
    if (row < 0) return false;
    const std::optional<std::string> ref = newSchemeRef(typedRef);
    if (!ref) return false;
    // A provider reaches the working copy only by being stored.
    if (providers[static_cast<std::size_t>(row)].recNo == 0)
        throw std::logic_error("PRSA provider " + std::string(provId) + " is not on file");
    const SchemeEdits edits{std::string(provId), {*ref}, {}};
    CompanyAction action(db_);
    std::vector<SchemeRow> appended = WriteSchemeEdits(action, schemes, provId, edits);
    action.commit();
    KeepSchemeEdits(schemes, provId, edits, std::move(appended));
    return true;
}

void SettingsController::deleteScheme(std::string_view provId, std::string_view ref) {
    const SchemeEdits edits{std::string(provId), {}, {std::string(ref)}};
    if (schemesOf(provId, edits).size() == schemesOf(provId).size()) return;  // none such
    CompanyAction action(db_);
    WriteSchemeEdits(action, schemes, provId, edits);
    action.commit();
    KeepSchemeEdits(schemes, provId, edits, {});
}

bool SettingsController::deleteProvider(int row) {
    if (row < 0 || row >= static_cast<int>(providers.size())) return false;
    const ProviderRow p = providers[static_cast<std::size_t>(row)];
    if (auto inUse = ProviderInUseMessage(db_, p.rec.id)) {
        prompter_.warning(*inUse, kDeleteProviderCaption);
        return false;
    }
    if (!prompter_.confirm("Delete " + p.rec.provName + "?", "", false)) return false;
    // The provider goes at once with its schemes, which no other provider
    // can take over.
    CompanyAction action(db_);
    xbase::Cursor prov = action.cursor(tbl::PrsaProv);
    if (p.recNo != 0 && prov.go(p.recNo)) prov.deleteRecord();
    xbase::Cursor scheme = action.cursor(tbl::PrsaSchem);
    for (const SchemeRow& s : schemes)
        if (s.provId == p.rec.id && s.recNo != 0 && scheme.go(s.recNo)) scheme.deleteRecord();
    action.audit("Del", "Delete PRSA Provider", "Provider ID : " + p.rec.id, "G");
    action.commit();
    std::erase_if(schemes, [&](const SchemeRow& s) { return s.provId == p.rec.id; });
    providers.erase(providers.begin() + row);
    return true;
}

}  // namespace tv
