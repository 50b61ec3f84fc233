#include "company/anonymise.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "company/backup.h"
#include "data/catalogue.h"
#include "data/catalogue_tables.h"
#include "data/table_names.h"
#include "platform/file_names.h"
#include "platform/values/date.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"
#include "rules/identifiers.h"

namespace fs = std::filesystem;

namespace tv {

namespace {

using Rule = AnonymisedKind;
using FieldRule = AnonymisedField;

constexpr std::string_view kAddr1 = "Address Line 1";
constexpr std::string_view kAddr2 = "Address Line 2";
constexpr std::string_view kAddr3 = "Address Line 3";
constexpr std::string_view kAddr4 = "Address Line 4";
constexpr std::string_view kBic = "IPBSIE2D";
constexpr std::string_view kSortCode = "990620";
constexpr std::string_view kAccountNo = "12345678";

constexpr FieldRule kFields[] = {
    // The company: its contacts, mail settings, passwords, address and
    // both its bank accounts (the Paypath branch and account number and
    // the SEPA account).
    {tbl::Account, fld::OWNERID, Rule::Text, "99999"},
    {tbl::Account, fld::CONTACTNAM, Rule::Text, kAnonContactName},
    {tbl::Account, fld::SHORTNAME, Rule::Text, kAnonShortName},
    {tbl::Account, fld::SMTP_USRN, Rule::Text, "user_name"},
    {tbl::Account, fld::SMTP_PW, Rule::Blank},
    {tbl::Account, fld::SMTP_EPW, Rule::Blank},
    {tbl::Account, fld::CSO_email, Rule::Text, kAnonEmail},
    {tbl::Account, fld::CSO_Phone, Rule::Text, kAnonPhone},
    {tbl::Account, fld::CSO_CBR, Rule::Text, "XYZ", false},
    {tbl::Account, fld::SMTP_FRM, Rule::Text, kAnonEmail},
    {tbl::Account, fld::PS_SUBJ, Rule::Text, "<Payslip subject>", false},
    {tbl::Account, fld::PS_BODY, Rule::Text, "<Email text>", false},
    {tbl::Account, fld::PS_BCC, Rule::Text, kAnonEmail},
    {tbl::Account, fld::SEPA_OIN, Rule::Text, kAnonEmail},
    {tbl::Account, fld::PASSWORD, Rule::Blank},
    {tbl::Account, fld::COMP_EPW, Rule::Blank},
    {tbl::Account, fld::PWREVENUE, Rule::Blank},
    {tbl::Account, fld::PHONENO, Rule::Text, kAnonPhone},
    {tbl::Account, fld::COMPEMAIL, Rule::Text, kAnonEmail},
    {tbl::Account, fld::ACNAME, Rule::Text, "Account Name"},
    {tbl::Account, fld::BANKCODE, Rule::Text, kSortCode},
    {tbl::Account, fld::ACCODE, Rule::Text, kAccountNo},
    {tbl::Account, fld::BIC, Rule::Text, kBic, false},
    {tbl::Account, fld::IBAN, Rule::Text, kAnonIban},
    {tbl::Account, fld::ADDR1, Rule::Text, kAddr1},
    {tbl::Account, fld::ADDR2, Rule::Text, kAddr2},
    {tbl::Account, fld::ADDR3, Rule::Text, kAddr3},
    {tbl::Account, fld::POSTCODE, Rule::Text, "XX2 YYY4"},

    // The employee record.
    {tbl::Employee, fld::FNAME, Rule::FirstName},
    {tbl::Employee, fld::LNAME, Rule::Surname},
    {tbl::Employee, fld::ACCNAME, Rule::Surname},
    {tbl::Employee, fld::RSINO, Rule::Ppsn},
    {tbl::Employee, fld::OLD_PPSN, Rule::Blank},
    {tbl::Employee, fld::DOB, Rule::BirthDate},
    {tbl::Employee, fld::NEXTREVIEW, Rule::ReviewDate},
    {tbl::Employee, fld::LSTINCDATE, Rule::ReviewDate},
    {tbl::Employee, fld::WORKS_NO, Rule::WorksNo},
    {tbl::Employee, fld::ADDR1, Rule::Text, kAddr1},
    {tbl::Employee, fld::ADDR2, Rule::Text, kAddr2},
    {tbl::Employee, fld::ADDR3, Rule::Text, kAddr3},
    {tbl::Employee, fld::COUNTY, Rule::Text, "Dublin", false},
    {tbl::Employee, fld::EIRCode, Rule::Text, "V94 XXXX"},
    {tbl::Employee, fld::POSTCODE, Rule::Text, "XX2 YYY4"},
    {tbl::Employee, fld::PHONE, Rule::Text, kAnonPhone},
    {tbl::Employee, fld::MOBILE, Rule::Text, kAnonPhone},
    {tbl::Employee, fld::EMAIL_GEN, Rule::Text, kAnonEmail},
    {tbl::Employee, fld::EMAIL_PS, Rule::Text, kAnonEmail},
    {tbl::Employee, fld::NEXTOFKIN, Rule::Text, kAnonKinName},
    {tbl::Employee, fld::STARTSAL, Rule::Zero},
    {tbl::Employee, fld::LSTINCAMT, Rule::Zero},
    {tbl::Employee, fld::CURSAL, Rule::Zero},
    {tbl::Employee, fld::OTHER, Rule::Blank},
    {tbl::Employee, fld::NOTES, Rule::Blank},
    {tbl::Employee, fld::PS_Note, Rule::Text, "Note on payslip"},
    {tbl::Employee, fld::PENTRNUM, Rule::Text, "PB123456", false},
    {tbl::Employee, fld::EPIN_PS, Rule::Blank},
    {tbl::Employee, fld::BANKNAME, Rule::Text, "PTSB", false},
    {tbl::Employee, fld::ACCNO, Rule::Text, kAccountNo},
    {tbl::Employee, fld::SORTCODE, Rule::Text, kSortCode},
    {tbl::Employee, fld::BANKADDR1, Rule::Text, kAddr1},
    {tbl::Employee, fld::BANKADDR2, Rule::Text, kAddr2},
    {tbl::Employee, fld::BANKADDR3, Rule::Text, kAddr3},
    {tbl::Employee, fld::BANKADDR4, Rule::Text, kAddr4},
    {tbl::Employee, fld::PPATHREF, Rule::Text, "Reference"},
    {tbl::Employee, fld::BIC, Rule::Text, kBic, false},
    {tbl::Employee, fld::IBAN, Rule::Text, kAnonIban},

    // The payslip note as each payment keeps it, and the date of birth a
    // PRSA contract was checked against.
    {tbl::Payment, fld::PS_Note, Rule::Text, "Note on payslip"},
    {tbl::PrsaInfo, fld::DOB, Rule::BirthDate},

    // Disciplinary records, holiday comments, reasons for leave.
    {tbl::Discip, fld::DETAILS, Rule::Blank},
    {tbl::Discip, fld::ISSUEDBY, Rule::Text, kAnonContactName},
    {tbl::Discip, fld::APPROVEDBY, Rule::Text, kAnonContactName},
    {tbl::Hols, fld::COMMENTS, Rule::Blank},
    {tbl::Leave, fld::REASON, Rule::Blank},

    // A PRSA provider's contacts.
    {tbl::PrsaProv, fld::ADR1, Rule::Text, kAddr1},
    {tbl::PrsaProv, fld::ADR2, Rule::Text, kAddr2},
    {tbl::PrsaProv, fld::ADR3, Rule::Text, kAddr3},
    {tbl::PrsaProv, fld::ADR4, Rule::Text, kAddr4},
    {tbl::PrsaProv, fld::POSTCODE, Rule::Text, "XX2 YYY4"},
    {tbl::PrsaProv, fld::EMAIL, Rule::Text, kAnonEmail},
    {tbl::PrsaProv, fld::CONTACT, Rule::Text, kAnonContactName},
    {tbl::PrsaProv, fld::PHONE, Rule::Text, kAnonPhone},
    {tbl::PrsaProv, fld::FAX, Rule::Text, kAnonPhone},

    // The audit trail: the employee's details as they were, and who made
    // the row on which computer.
    {tbl::TransLog, fld::FNAME, Rule::FirstName},
    {tbl::TransLog, fld::LNAME, Rule::Surname},
    {tbl::TransLog, fld::PPSNUM, Rule::Ppsn},
    {tbl::TransLog, fld::OLD_PPSN, Rule::Blank},
    {tbl::TransLog, fld::DOB, Rule::BirthDate},
    {tbl::TransLog, fld::WRKS_NUM, Rule::WorksNo},
    {tbl::TransLog, fld::WORKS_NO, Rule::WorksNo},
    {tbl::TransLog, fld::ADDR1, Rule::Text, kAddr1},
    {tbl::TransLog, fld::ADDR2, Rule::Text, kAddr2},
    {tbl::TransLog, fld::ADDR3, Rule::Text, kAddr3},
    {tbl::TransLog, fld::POSTCODE, Rule::Text, "XX2 YYY4"},
    {tbl::TransLog, fld::EMAIL_GEN, Rule::Text, kAnonEmail},
    {tbl::TransLog, fld::EMAIL_PS, Rule::Text, kAnonEmail},
    {tbl::TransLog, fld::PENTRNUM, Rule::Text, "PB123456", false},
    {tbl::TransLog, fld::BIC, Rule::Text, kBic, false},
    {tbl::TransLog, fld::IBAN, Rule::Text, kAnonIban},
    {tbl::TransLog, fld::AUDUSER, Rule::Text, "User", false},
    {tbl::TransLog, fld::AUDCOMPUT, Rule::Text, "Computer", false},
    {tbl::TransLog, fld::AUDDET2, Rule::AuditName},

    // RPNs and the requests for employees without one.
    {tbl::Rpn, fld::FNAME, Rule::FirstName},
    {tbl::Rpn, fld::LNAME, Rule::Surname},
    {tbl::Rpn, fld::PPSNUM, Rule::Ppsn},
    {tbl::Rpn, fld::OLD_PPSN, Rule::Blank},
    {tbl::NoRpn, fld::PPSNUM, Rule::Ppsn},

    // Payroll submission lines, sent and held, and expense lines.
    {tbl::PrsLines, fld::FNAME, Rule::FirstName},
    {tbl::PrsLines, fld::LNAME, Rule::Surname},
    {tbl::PrsLines, fld::PPSNUM, Rule::Ppsn},
    {tbl::PrsLines, fld::WORKS_NO, Rule::WorksNo},
    {tbl::PrsLines, fld::DOB, Rule::BirthDate},
    {tbl::PrsLines, fld::ADDR1, Rule::Text, kAddr1},
    {tbl::PrsLines, fld::ADDR2, Rule::Text, kAddr2},
    {tbl::PrsLines, fld::ADDR3, Rule::Text, kAddr3},
    {tbl::PrsLines, fld::COUNTY, Rule::Text, "Dublin", false},
    {tbl::PrsLines, fld::EIRCode, Rule::Text, "V94 XXXX"},
    {tbl::PrsLines, fld::PENTRNUM, Rule::Text, "PB123456", false},
    {tbl::PrsLHold, fld::FNAME, Rule::FirstName},
    {tbl::PrsLHold, fld::LNAME, Rule::Surname},
    {tbl::PrsLHold, fld::PPSNUM, Rule::Ppsn},
    {tbl::PrsLHold, fld::WORKS_NO, Rule::WorksNo},
    {tbl::PrsLHold, fld::DOB, Rule::BirthDate},
    {tbl::PrsLHold, fld::ADDR1, Rule::Text, kAddr1},
    {tbl::PrsLHold, fld::ADDR2, Rule::Text, kAddr2},
    {tbl::PrsLHold, fld::ADDR3, Rule::Text, kAddr3},
    {tbl::PrsLHold, fld::COUNTY, Rule::Text, "Dublin", false},
    {tbl::PrsLHold, fld::EIRCode, Rule::Text, "V94 XXXX"},
    {tbl::PrsLHold, fld::PENTRNUM, Rule::Text, "PB123456", false},
    {tbl::EbsLines, fld::FNAME, Rule::FirstName},
    {tbl::EbsLines, fld::LNAME, Rule::Surname},
    {tbl::EbsLines, fld::PPSNUM, Rule::Ppsn},
    {tbl::EbsLines, fld::WORKS_NO, Rule::WorksNo},
    {tbl::EbsLines, fld::DOB, Rule::BirthDate},
    {tbl::EbsLines, fld::ADDR1, Rule::Text, kAddr1},
    {tbl::EbsLines, fld::ADDR2, Rule::Text, kAddr2},
    {tbl::EbsLines, fld::ADDR3, Rule::Text, kAddr3},
    {tbl::EbsLines, fld::COUNTY, Rule::Text, "Dublin", false},
    {tbl::EbsLines, fld::EIRCode, Rule::Text, "V94 XXXX"},
};

// The bank branch directory is the program's own reference data.
bool HoldsPersonalData(std::string_view table) {
    return !SameNameIgnoringCase(table, tbl::Banks);
}

// The rule of each field of a table, by field position (nullptr: free
// text or no text at all).
std::vector<const FieldRule*> RulesOf(std::string_view table,
                                      const std::vector<xbase::FieldInfo>& fields) {
    std::vector<const FieldRule*> rules(fields.size(), nullptr);
    for (std::size_t i = 0; i < fields.size(); ++i)
        for (const FieldRule& r : kFields)
            if (SameNameIgnoringCase(r.table, table) &&
                SameNameIgnoringCase(StoredFieldName(r.field), fields[i].name)) {
                rules[i] = &r;
                break;
            }
    return rules;
}

std::string Suffix(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%07d", n);
    return buf;
}

// An employee number as text, however the table stores it.
std::string EmployeeKey(const xbase::Cursor& c) {
    if (!c.hasField(fld::EMPNO)) return {};
    std::string v = TrimBlanks(c.getString(fld::EMPNO));
    const auto nz = v.find_first_not_of('0');
    if (nz == std::string::npos) return v.empty() ? v : "0";
    return v.substr(nz);
}

struct Person {
    std::string suffix;
    std::string firstName;
    std::string surname;
};

// Everything learnt in the first pass.
class Anonymiser {
public:
    explicit Anonymiser(const AnonymiseSeeds& seeds)
        : nextSuffix_(seeds.nameSuffix), nextPpsn_(seeds.ppsnNumber) {}

    const Person& person(const std::string& key) {
        auto it = people_.find(key);
        if (it != people_.end()) return it->second;
        Person p;
        p.suffix = Suffix(nextSuffix_++);
        p.firstName = std::string(kAnonFirstName) + p.suffix;
        p.surname = std::string(kAnonSurname) + p.suffix;
        return people_.emplace(key, std::move(p)).first->second;
    }
    std::string ppsn(std::string_view former) {
        if (TrimBlanks(former).empty()) return {};
        const std::string known = ppsns_.find(former);
        if (!known.empty()) return known;
        return ppsns_.map(former, nextPpsn_++);
    }
    void noteFormer(std::string value) {
        value = TrimBlanks(value);
        // Shorter values (an initial, a works number of two digits) would
        // take ordinary words and numbers out of every text.
        if (value.size() >= 4) formers_.push_back(UpperAscii(value));
    }
    void sortFormers() {
        // Longest first, so that a full name goes before the part of it.
        std::sort(formers_.begin(), formers_.end(),
                  [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        formers_.erase(std::unique(formers_.begin(), formers_.end()), formers_.end());
    }
    // `text` without any personal value met (compared without regard to
    // case).
    std::string scrub(std::string text) const {
        for (const std::string& f : formers_) {
            std::string upper = UpperAscii(text);
            std::size_t at = 0;
            while ((at = upper.find(f, at)) != std::string::npos) {
                text.replace(at, f.size(), kAnonRemovedText);
                upper.replace(at, f.size(), kAnonRemovedText);
                at += kAnonRemovedText.size();
            }
        }
        return text;
    }
    std::size_t people() const { return people_.size(); }

private:
    int nextSuffix_;
    std::int64_t nextPpsn_;
    std::unordered_map<std::string, Person> people_;
    AnonymousPpsnMap ppsns_;
    std::vector<std::string> formers_;
};

// The person a row belongs to: by employee number, else by the name it
// holds.
std::string PersonKey(const xbase::Cursor& c) {
    const std::string emp = EmployeeKey(c);
    if (!emp.empty()) return "E" + emp;
    std::string key = "N";
    if (c.hasField(fld::LNAME)) key += TrimBlanks(c.getString(fld::LNAME));
    key += '|';
    if (c.hasField(fld::FNAME)) key += TrimBlanks(c.getString(fld::FNAME));
    return key;
}

bool RowHasPerson(const xbase::Cursor& c) {
    for (std::string_view f : {fld::FNAME, fld::LNAME, fld::RSINO, fld::PPSNUM})
        if (c.hasField(f) && !c.isBlank(f)) return true;
    return !EmployeeKey(c).empty();
}

Date MovedBirthDate(Date dob) {
    const Date moved = Date::fromYmd(dob.year(), 7, 1);
    return moved == dob ? Date::fromYmd(dob.year(), 7, 2) : moved;
}

// Pass one: placeholders for every person in employee-number order (the
// employee file first, then anyone else the tables name) and the former
// values to look for in free text.
void LearnPeople(xbase::Database& src, Anonymiser& anon,
                 const std::function<void(std::string_view)>& status) {
    if (src.tableExists(tbl::Employee)) {
        xbase::Cursor emp = src.cursor(tbl::Employee);
        emp.setShowDeleted(true);
        std::vector<std::pair<std::int64_t, std::uint32_t>> order;
        for (bool ok = emp.first(); ok; ok = emp.next())
            order.emplace_back(emp.getInt(fld::EMPNO), emp.recNo());
        std::stable_sort(order.begin(), order.end());
        for (const auto& [no, rec] : order) {
            emp.go(rec);
            if (status)
                status("Anonymizing " + TrimBlanks(emp.getString(fld::LNAME)) + " " +
                       TrimBlanks(emp.getString(fld::FNAME)));
            anon.person(PersonKey(emp));
            anon.ppsn(emp.getString(fld::RSINO));
        }
    }
    for (const CatalogueTable& t : CompanyCatalogue()) {
        if (!src.tableExists(t.name) || !HoldsPersonalData(t.name)) continue;
        xbase::Cursor c = src.cursor(t.name);
        c.setShowDeleted(true);
        const auto& fields = c.table().fields();
        const std::vector<const FieldRule*> rules = RulesOf(t.name, fields);
        for (bool ok = c.first(); ok; ok = c.next()) {
            if (RowHasPerson(c)) anon.person(PersonKey(c));
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const xbase::FieldInfo& f = fields[i];
                const FieldRule* r = rules[i];
                if (!r || !r->searched || c.isBlank(f.name)) continue;
                if (r->kind == Rule::Ppsn) anon.ppsn(c.getString(f.name));
                if (r->kind == Rule::BirthDate) {
                    anon.noteFormer(c.getString(f.name));  // CCYYMMDD
                    anon.noteFormer(c.getDate(f.name).toDmy());
                    continue;
                }
                if (r->kind == Rule::Zero || r->kind == Rule::ReviewDate) continue;
                anon.noteFormer(c.getString(f.name));
            }
        }
        src.closeTable(t.name);
    }
    anon.sortFormers();
}

void SetText(xbase::Cursor& c, const xbase::FieldInfo& f, std::string_view text) {
    if (f.type == 'M')
        c.setMemo(f.name, text);
    else
        c.setString(f.name, text);
}

// One record of the copy, already holding the source record's values.
void AnonymiseRecord(std::string_view table, xbase::Cursor& c,
                     const std::vector<const FieldRule*>& rules, Anonymiser& anon) {
    // The branch directory's BIC, e-mail and postcode are a bank's, not a
    // person's: it is copied as it is.
    if (!HoldsPersonalData(table)) return;
    const bool person = RowHasPerson(c);
    const Person* who = person ? &anon.person(PersonKey(c)) : nullptr;
    const bool employeeAudit =
        c.hasField(fld::AUDTYPE) &&
        std::string_view("E~P").find(TrimBlanks(c.getString(fld::AUDTYPE))) != std::string::npos &&
        !TrimBlanks(c.getString(fld::AUDTYPE)).empty();
    const auto& fields = c.table().fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const xbase::FieldInfo& f = fields[i];
        const FieldRule* r = rules[i];
        const bool blank = c.isBlank(f.name);
        if (!r) {
            // Free text: whatever personal value it holds goes.
            if ((f.type == 'C' || f.type == 'M') && !blank) {
                const std::string was = c.getString(f.name);
                const std::string now = anon.scrub(was);
                if (now != was) SetText(c, f, now);
            }
            continue;
        }
        switch (r->kind) {
            case Rule::Zero:
                c.setInt(f.name, 0);
                break;
            case Rule::Blank:
                if (!blank) c.clear(f.name);
                break;
            case Rule::Text:
                if (!blank) SetText(c, f, r->text);
                break;
            case Rule::FirstName:
                if (!blank) SetText(c, f, who ? who->firstName : std::string(kAnonFirstName));
                break;
            case Rule::Surname:
                if (!blank) SetText(c, f, who ? who->surname : std::string(kAnonSurname));
                break;
            case Rule::Ppsn:
                if (!blank) SetText(c, f, anon.ppsn(c.getString(f.name)));
                break;
            case Rule::BirthDate:
                if (!blank) c.setDate(f.name, MovedBirthDate(c.getDate(f.name)));
                break;
            case Rule::ReviewDate:
                if (!blank) c.setDate(f.name, Date::fromYmd(2025, 1, 1));
                break;
            case Rule::WorksNo:
                if (!blank) SetText(c, f, who ? who->suffix : std::string("0"));
                break;
            case Rule::AuditName:
                if (blank) break;
                if (employeeAudit && who)
                    SetText(c, f, who->firstName + " " + who->surname);
                else
                    SetText(c, f, anon.scrub(c.getString(f.name)));
                break;
        }
    }
    if (SameNameIgnoringCase(table, tbl::Account)) {
        const std::string name = TrimBlanks(c.getString(fld::CONAME));
        if (!name.starts_with("ANON ")) c.setString(fld::CONAME, "ANON " + name);
        c.setString(fld::ANONDATA, "Y");
    }
}

// Writes one table of the copy afresh.
void CopyTable(xbase::Database& src, xbase::Database& dst, const CatalogueTable& t,
               Anonymiser& anon) {
    const std::vector<xbase::FieldDef> fields = src.readStructure(t.name);
    xbase::CreateOptions opts;
    opts.mode = xbase::OpenMode::Exclusive;
    dst.createTable(t.name, fields, {}, opts);
    xbase::Cursor out = dst.cursor(t.name);
    out.setShowDeleted(true);
    // The copy has no requests outstanding for employees without an RPN.
    if (!SameNameIgnoringCase(t.name, tbl::NoRpn)) {
        xbase::Cursor in = src.cursor(t.name);
        in.setShowDeleted(true);
        const auto& srcFields = in.table().fields();
        const std::vector<const FieldRule*> rules = RulesOf(t.name, out.table().fields());
        for (bool ok = in.first(); ok; ok = in.next()) {
            out.append();
            for (const xbase::FieldInfo& f : srcFields) out.copyField(f.name, in, f.name);
            AnonymiseRecord(t.name, out, rules, anon);
            out.post();
            if (in.deleted()) out.deleteRecord();
        }
        src.closeTable(t.name);
    }
    const std::vector<xbase::TagDef> tags = CatalogueTagDefs(t);
    if (!tags.empty()) out.table().reindex(tags);
    dst.closeTable(t.name);
}

void RemoveQuietly(const fs::path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
}

fs::path StagingOf(const fs::path& work, std::string_view what) {
    return work.parent_path() / (work.filename().string() + "." + std::string(what));
}

}  // namespace

std::span<const AnonymisedField> AnonymisedFields() {
    return kFields;
}

AnonymiseSeeds AnonymiseSeeds::Random() {
    std::random_device rd;
    std::mt19937 gen(rd());
    return {std::uniform_int_distribution<int>(0, 99)(gen),
            std::uniform_int_distribution<int>(0, 999)(gen)};
}

std::string AnonymousPpsnMap::map(std::string_view formerPpsn, std::int64_t counter) {
    const std::string key = TrimBlanks(formerPpsn);
    if (key.empty()) return {};
    auto it = map_.find(key);
    if (it != map_.end()) return it->second;
    return map_.emplace(key, PPSNFromNumber(counter)).first->second;
}

std::string AnonymousPpsnMap::find(std::string_view formerPpsn) const {
    auto it = map_.find(TrimBlanks(formerPpsn));
    return it == map_.end() ? std::string() : it->second;
}

fs::path AnonymisedCopyFolder(const fs::path& yearFolder, std::string_view companyNo) {
    return yearFolder / ("AON" + std::string(companyNo));
}

AnonymiseResult WriteAnonymisedCopy(const fs::path& source, const fs::path& target,
                                    const AnonymiseSeeds& seeds,
                                    const std::function<void(std::string_view)>& status) {
    std::error_code ec;
    if (fs::exists(target, ec))
        throw std::runtime_error("The folder " + target.string() + " already exists.");
    fs::create_directories(target, ec);
    if (ec)
        throw std::runtime_error("The folder " + target.string() +
                                 " cannot be made: " + ec.message());
    try {
        AnonymiseResult result;
        xbase::Database src(source);
        xbase::Database dst(target);
        Anonymiser anon(seeds);
        LearnPeople(src, anon, status);
        if (status) status("Anonymizing Company Data");
        for (const CatalogueTable& t : CompanyCatalogue()) {
            if (!src.tableExists(t.name)) continue;
            CopyTable(src, dst, t, anon);
            ++result.tables;
        }
        src.closeAll();
        dst.closeAll();
        result.employees = static_cast<int>(anon.people());
        return result;
    } catch (...) {
        RemoveQuietly(target);
        throw;
    }
}

fs::path PrepareAnonymisedCopy(const fs::path& companyFolder, const fs::path& yearFolder,
                               std::string_view companyNo, const AnonymiseSeeds& seeds,
                               const std::function<void(std::string_view)>& status) {
    const fs::path work = AnonymisedCopyFolder(yearFolder, companyNo);
    RemoveAnonymisedCopy(yearFolder, companyNo);
    const fs::path raw = StagingOf(work, "source");
    const fs::path part = StagingOf(work, "part");
    try {
        std::error_code ec;
        fs::create_directories(raw, ec);
        if (ec) throw std::runtime_error("The folder " + raw.string() + " cannot be made.");
        // Only the catalogue's files, read once; the company's own are never
        // opened by the table engine here.
        for (const std::string& name : CatalogueFilesPresent(companyFolder)) {
            fs::copy_file(companyFolder / name, raw / name, fs::copy_options::overwrite_existing,
                          ec);
            if (ec)
                throw std::runtime_error("The file " + (companyFolder / name).string() +
                                         " cannot be copied: " + ec.message());
        }
        WriteAnonymisedCopy(raw, part, seeds, status);
        RemoveQuietly(raw);
        fs::rename(part, work, ec);
        if (ec)
            throw std::runtime_error("The anonymised copy cannot be put in place: " + ec.message());
        return work;
    } catch (...) {
        RemoveAnonymisedCopy(yearFolder, companyNo);
        throw;
    }
}

void RemoveAnonymisedCopy(const fs::path& yearFolder, std::string_view companyNo) {
    const fs::path work = AnonymisedCopyFolder(yearFolder, companyNo);
    RemoveQuietly(StagingOf(work, "source"));
    RemoveQuietly(StagingOf(work, "part"));
    RemoveQuietly(work);
}

}  // namespace tv
