#include "company/copy_setup.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "company/backup.h"
#include "company/pay_periods_tables.h"
#include "company/restore_journal.h"
#include "data/catalogue.h"
#include "data/company_action.h"
#include "data/null_init.h"
#include "data/table_names.h"
#include "data/table_update.h"
#include "platform/file_names.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"
#include "platform/zip_archive.h"
#include "rules/edition.h"
#include "rules/identifiers.h"
#include "rules/reference_lists.h"

namespace fs = std::filesystem;

namespace tv {

namespace {

std::string Three(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", n);
    return buf;
}

void CopyTableFiles(const fs::path& from, const fs::path& to, std::string_view table) {
    for (std::string_view ext : {".DBF", ".FPT"}) {
        const auto src = FindFileIgnoringCase(from, std::string(table) + std::string(ext));
        if (!src) {
            if (ext == ".DBF") continue;
            // A table without memo fields has no .FPT: the template's one,
            // if any, stays beside the copied table only when it has memos.
            continue;
        }
        // The file's spelling in the staging folder is the template's, so
        // that no two spellings of one table sit side by side.
        const fs::path dst = FileIgnoringCase(to, src->filename().string());
        std::error_code ec;
        fs::copy_file(*src, dst, fs::copy_options::overwrite_existing, ec);
        if (ec) throw std::runtime_error("Unable to copy " + src->string() + ": " + ec.message());
    }
    // No index is copied: the structure update writes it for the copied
    // records.
    if (const auto cdx = FindFileIgnoringCase(to, std::string(table) + ".CDX")) {
        std::error_code ec;
        fs::remove(*cdx, ec);
    }
}

bool Blank(const xbase::Cursor& c, std::string_view field) {
    return !c.hasField(field) || TrimBlanks(c.getString(field)).empty();
}

void SetZero(xbase::Cursor& c, std::string_view field) {
    if (c.hasField(field)) c.setInt(field, 0);
}

// Deletes the first (or every) row of `table` for employee `empNo`.
void DeleteRowsOf(CompanyAction& action, std::string_view table, std::int64_t empNo, bool all) {
    if (!action.db().tableExists(table)) return;
    xbase::Cursor c = action.cursor(table);
    bool ok = c.first();
    while (ok) {
        if (c.getInt(fld::EMPNO) == empNo) {
            c.deleteRecord();
            if (!all) return;
            ok = !c.eof();
            continue;
        }
        ok = c.next();
    }
}

void ResetEmployee(xbase::Cursor& emp, const CopySetupOptions& o) {
    for (std::string_view f : CumulativeFields) SetZero(emp, f);
    for (std::string_view f : {fld::LASTPROC, fld::INSWEEKS, fld::LastPSN, fld::EMERGWK})
        SetZero(emp, f);
    emp.setString(fld::EXTFMUSC, "N");
    emp.setString(fld::USC_W53, "N");
    emp.setString(fld::TAXBASIS, "E");
    emp.setString(fld::RPNNum, "");
    emp.setString(fld::NOT_FLAGS, "");
    for (std::string_view f : {fld::ATAXCREDIT, fld::ACUTOFF1, fld::LPT_AMT, fld::TRS_AMT})
        SetZero(emp, f);
    emp.clear(fld::RPN_ISSUE);
    if (o.resetRosRegistration) emp.setBool(fld::ROSReg, false);
    for (std::string_view f : {"USCRATE1", "USCRATE2", "USCRATE3", "USCRATE4", "USCRATE5",
                               "AUCUTOF1", "AUCUTOF2", "AUCUTOF3", "AUCUTOF4", "AUCUTOF5"})
        SetZero(emp, f);
    if (!o.holidays)
        for (std::string_view f : {fld::AL_Days, fld::AL_Hours, fld::BF_Days, fld::BF_Hours})
            SetZero(emp, f);
    ZeroNullFields(emp);
}

// The resets of the copy, in one action of the staged company.
void ResetStagedCompany(xbase::Database& db, const CopySetupOptions& o, std::string_view oldRegNo) {
    CompanyAction action(db);
    xbase::Cursor emp = action.cursor(tbl::Employee);
    std::vector<std::uint32_t> records;
    for (bool ok = emp.first(); ok; ok = emp.next()) records.push_back(emp.recNo());
    for (std::uint32_t rec : records) {
        if (!emp.go(rec)) continue;
        const bool drop =
            (emp.getBool(fld::CEASED) && !o.retainCeased) ||
            (Blank(emp, fld::FNAME) && Blank(emp, fld::LNAME) && Blank(emp, fld::RSINO));
        if (drop) {
            const std::int64_t no = emp.getInt(fld::EMPNO);
            emp.deleteRecord();
            DeleteRowsOf(action, tbl::Deduction, no, false);
            if (o.disciplinary) DeleteRowsOf(action, tbl::Discip, no, true);
            if (o.holidays) DeleteRowsOf(action, tbl::Hols, no, true);
            if (o.sickLeave) DeleteRowsOf(action, tbl::Leave, no, true);
            continue;
        }
        emp.edit();
        ResetEmployee(emp, o);
    }
    RaiseNextEmployeeNumber(action);

    xbase::Cursor acc = action.cursor(tbl::Account);
    if (acc.first()) {
        acc.edit();
        const Date nov1 = Date::fromYmd(2024, 11, 1);
        acc.setDate(fld::RPN_LDate, nov1);
        if (acc.hasField(fld::Sub_LDate)) acc.setDate(fld::Sub_LDate, nov1);
        acc.setString(fld::CONAME, TrimBlanks(o.companyName));
        const std::string newReg = UpperAscii(TrimBlanks(o.newRegNo));
        if (!newReg.empty() && newReg != UpperAscii(TrimBlanks(oldRegNo))) {
            acc.setString(fld::PFX_File, "");
            acc.setString(fld::EMPREGNO, newReg);
        }
        acc.setBool(fld::ALLOW_MYS, false);
        acc.setString(fld::VERSION, kDataVersion);
        ZeroNullFields(acc);
    }
    action.audit("Util", "Company Setup Copied", "New company " + o.toNumber, "G");
    action.commit();
}

std::string ReadRegNo(const fs::path& folder) {
    xbase::Database db(folder);
    if (!db.tableExists(tbl::Account)) return {};
    xbase::Cursor acc = db.cursor(tbl::Account);
    const std::string reg = acc.first() ? TrimBlanks(acc.getString(fld::EMPREGNO)) : "";
    db.closeAll();
    return reg;
}

}  // namespace

std::vector<std::string> FreeCompanyNumbers(const fs::path& yearFolder, int slotCount) {
    std::vector<std::string> out;
    for (int n = 2; n <= slotCount; ++n) {
        const std::string no = Three(n);
        const fs::path folder = yearFolder / no;
        std::error_code ec;
        if (fs::is_directory(folder, ec) && FindFileIgnoringCase(folder, "ACCOUNT.DBF")) continue;
        out.push_back(no);
    }
    return out;
}

std::vector<std::string> CopySetupTables(const CopySetupOptions& o) {
    std::vector<std::string> t = {std::string(tbl::Account), std::string(tbl::Lookup),
                                  std::string(tbl::Rates1), std::string(tbl::Depts),
                                  std::string(tbl::Deduction)};
    if (o.disciplinary) t.emplace_back(tbl::Discip);
    if (o.holidays) t.emplace_back(tbl::Hols);
    if (o.sickLeave) t.emplace_back(tbl::Leave);
    t.emplace_back(tbl::PrsaProv);
    t.emplace_back(tbl::PrsaSchem);
    t.emplace_back(tbl::Employee);
    return t;
}

std::optional<CopySetupRefusal> CheckCopySetup(const CopySetupOptions& o, std::string_view oldRegNo,
                                               const std::vector<std::string>& freeNumbers) {
    const std::string newReg = UpperAscii(TrimBlanks(o.newRegNo));
    if (!newReg.empty() && !IsValidRegNo(newReg))
        return CopySetupRefusal{
            "Invalid Employer Registered Number.\r\nFormat is 7 numbers and 1 or 2 letters.\r\n"
            "Please re-enter.",
            "Employer Registered Number Validation", true, false};
    const bool changed = !newReg.empty() && newReg != UpperAscii(TrimBlanks(oldRegNo));
    if (!changed && o.resetRosRegistration)
        return CopySetupRefusal{
            "To reset ROS Registration for employees a new Employer Registered Number\r\nmust be "
            "specified.",
            "Reset ROS Employment Registration indicator", true, true};
    if (std::find(freeNumbers.begin(), freeNumbers.end(), o.toNumber) == freeNumbers.end())
        return CopySetupRefusal{"Invalid slot selected for new company",
                                std::string(kCopySetupCaption), false, false};
    if (TrimBlanks(o.companyName).empty())
        return CopySetupRefusal{"Please enter a name for the new company.",
                                std::string(kCopySetupCaption), false, false};
    return std::nullopt;
}

void CopyCompanySetup(const fs::path& fromFolder, const fs::path& templateFolder,
                      const fs::path& yearFolder, const CopySetupOptions& o,
                      const std::function<void()>& step) {
    const fs::path target = yearFolder / o.toNumber;
    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec) throw std::runtime_error("Unable to create " + target.string() + "!");
    // What an earlier copy or restore left half-way is settled first.
    if (RestoreNeedsRecovery(target)) RecoverRestore(target);
    if (FindFileIgnoringCase(target, "ACCOUNT.DBF"))
        throw std::runtime_error("Company " + o.toNumber + " already exists.");

    const fs::path staging = CreateStagingFolder(target / "Temp", kRestoreStagingPrefix);
    struct Cleanup {
        fs::path p;
        ~Cleanup() {
            std::error_code e;
            fs::remove_all(p, e);
        }
    } cleanup{staging};

    const auto stage = [&] {
        if (step) step();
    };
    // The template's tables, then the copied files over them.
    stage();
    for (const std::string& name : CatalogueFilesPresent(templateFolder)) {
        fs::copy_file(templateFolder / name, staging / name, fs::copy_options::overwrite_existing,
                      ec);
        if (ec)
            throw std::runtime_error("Unable to copy " + (templateFolder / name).string() + ": " +
                                     ec.message());
    }
    stage();
    for (const std::string& table : CopySetupTables(o)) CopyTableFiles(fromFolder, staging, table);
    stage();

    {
        xbase::Database db(staging);
        TableUpdateProgress quiet;
        for (const CatalogueTable& t : CompanyCatalogue())
            if (!TableStructureUpdate(db, t, quiet))
                throw std::runtime_error("The table " + std::string(t.name) +
                                         " of the copy could not be brought up to date.");
        db.closeAll();
        stage();
        xbase::EngineSettings settings;
        settings.writesNeedGroup = true;
        xbase::Database company(staging, settings);
        ResetStagedCompany(company, o, ReadRegNo(fromFolder));
        company.closeAll();
    }

    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(staging)) {
        if (!e.is_regular_file()) continue;
        const std::string n = e.path().filename().string();
        if (IsPlainTableFileName(n)) names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    MoveRestoredFilesIntoPlace(target, staging, names, {}, "Copy of " + fromFolder.string(),
                               TrimBlanks(o.companyName), {}, step);
}

}  // namespace tv
