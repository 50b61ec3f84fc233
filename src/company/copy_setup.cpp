/*
 * Builds a new company of the year from an existing one. CheckCopySetup and SettleCopySetupName
 * vet the user's choices against the slots FreeCompanyNumbers offers, and CopyCompanySetup does
 * the work in a staging folder in a fixed order: it copies the template's catalogue files, then
 * the chosen source tables over them, then runs the structure update. ResetStagedCompany then
 * drops some employees with their rows, resets the kept ones and rewrites the company record, all
 * in one CompanyAction committed at the end. Only after that are the staged tables moved into the
 * target slot and the converted values told.
 */
#include "company/copy_setup.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "company/backup.h"
#include "company/company_open.h"
#include "company/company_staging.h"
#include "company/pay_periods_tables.h"
#include "company/restore_journal.h"
#include "data/catalogue.h"
#include "data/company_action.h"
#include "data/null_init.h"
#include "data/table_names.h"
#include "data/table_update.h"
#include "platform/file_names.h"
#include "platform/typed_texts.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"
#include "platform/zip_archive.h"
#include "rules/edition.h"
#include "rules/identifiers.h"
#include "rules/reference_lists.h"

namespace fs = std::filesystem;

namespace tv {

namespace {

// Expects `emp` already in edit mode on a kept employee. Cumulative, RPN and USC fields are zeroed
// only where the table has them, so an older structure still resets. The employee ends on basis
// "E" with no RPN number or notification flags. Holiday balances are cleared only when holidays
// are not copied, so copied HOLS rows keep their matching balances.
void ResetEmployee(xbase::Cursor& emp, const CopySetupOptions& o) {
    for (std::string_view f : CumulativeFields) ZeroFieldIfPresent(emp, f);
    for (std::string_view f : {fld::LASTPROC, fld::INSWEEKS, fld::LastPSN, fld::EMERGWK})
        ZeroFieldIfPresent(emp, f);
    emp.setString(fld::EXTFMUSC, "N");
    emp.setString(fld::USC_W53, "N");
    emp.setString(fld::TAXBASIS, "E");
    emp.setString(fld::RPNNum, "");
    emp.setString(fld::NOT_FLAGS, "");
    for (std::string_view f : {fld::ATAXCREDIT, fld::ACUTOFF1, fld::LPT_AMT, fld::TRS_AMT})
        ZeroFieldIfPresent(emp, f);
    emp.clear(fld::RPN_ISSUE);
    // CheckCopySetup refuses this option unless the registration number really changes, so the
    // flag is only ever cleared for a copy under a new number.
    if (o.resetRosRegistration) emp.setBool(fld::ROSReg, false);
    for (std::string_view f : kRpnUscFields) ZeroFieldIfPresent(emp, f);
    if (!o.holidays)
        for (std::string_view f : {fld::AL_Days, fld::AL_Hours, fld::BF_Days, fld::BF_Hours})
            ZeroFieldIfPresent(emp, f);
    ZeroNullFields(emp);
}

// The resets of the copy, in one action of the staged company.
void ResetStagedCompany(xbase::Database& db, const CopySetupOptions& o, std::string_view oldRegNo) {
    CompanyAction action(db);
    xbase::Cursor emp = action.cursor(tbl::Employee);
    // Record numbers are gathered first and then visited with go(), so deleting the current record
    // cannot disturb the walk; a number go() can no longer reach is skipped.
    std::vector<std::uint32_t> records;
    for (bool ok = emp.first(); ok; ok = emp.next()) records.push_back(emp.recNo());
    for (std::uint32_t rec : records) {
        if (!emp.go(rec)) continue;
        // For example, a ceased employee is dropped while retainCeased is false, even with a full
        // name. A record whose first name, last name and RSINO are all blank is dropped whatever
        // its other fields hold.
        const bool drop = (emp.getBool(fld::CEASED) && !o.retainCeased) ||
                          (FieldIsBlank(emp, fld::FNAME) && FieldIsBlank(emp, fld::LNAME) &&
                           FieldIsBlank(emp, fld::RSINO));
        if (drop) {
            // The number is read before deleteRecord so the dependent rows can still be found by
            // it. Deduction rows always go; discipline, holiday and leave rows are touched only
            // when those tables were copied from the source.
            const std::int64_t no = emp.getInt(fld::EMPNO);
            emp.deleteRecord();
            DeleteEmployeeRows(action, tbl::Deduction, no, false);
            if (o.disciplinary) DeleteEmployeeRows(action, tbl::Discip, no, true);
            if (o.holidays) DeleteEmployeeRows(action, tbl::Hols, no, true);
            if (o.sickLeave) DeleteEmployeeRows(action, tbl::Leave, no, true);
            continue;
        }
        emp.edit();
        ResetEmployee(emp, o);
    }
    RaiseNextEmployeeNumber(action);

    xbase::Cursor acc = action.cursor(tbl::Account);
    // Only the first ACCOUNT record is rewritten; an empty ACCOUNT table leaves the copy without
    // these changes. Sub_LDate is written only where the structure has that field.
    if (acc.first()) {
        acc.edit();
        const Date nov1 = Date::fromYmd(2024, 11, 1);
        acc.setDate(fld::RPN_LDate, nov1);
        if (acc.hasField(fld::Sub_LDate)) acc.setDate(fld::Sub_LDate, nov1);
        acc.setString(fld::CONAME, TrimBlanks(o.companyName));
        // Both sides are trimmed and upper-cased before comparing, so " 1234567ab" against
        // "1234567AB" counts as unchanged. An unchanged number keeps the old EMPREGNO and
        // PFX_File; a real change stores the new number and clears PFX_File.
        const std::string newReg = UpperAscii(TrimBlanks(o.newRegNo));
        if (!newReg.empty() && newReg != UpperAscii(TrimBlanks(oldRegNo))) {
            acc.setString(fld::PFX_File, "");
            acc.setString(fld::EMPREGNO, newReg);
        }
        acc.setBool(fld::ALLOW_MYS, false);
        acc.setString(fld::VERSION, kDataVersion);
        ZeroNullFields(acc);
    }
    // The audit row is written inside the same action, so it is committed together with the
    // resets.
    action.audit("Util", "Company Setup Copied", "New company " + o.toNumber, "G");
    action.commit();
}

// Opens the source folder on its own just for the registration number. A source without ACCOUNT,
// or with no record, gives an empty string, against which any typed number counts as a change.
std::string ReadRegNo(const fs::path& folder) {
    xbase::Database db(folder);
    if (!db.tableExists(tbl::Account)) return {};
    xbase::Cursor acc = db.cursor(tbl::Account);
    const std::string reg = acc.first() ? TrimBlanks(acc.getString(fld::EMPREGNO)) : "";
    db.closeAll();
    return reg;
}

}  // namespace

// Slots start at "002". With slotCount 4 and folder 003 holding ACCOUNT.DBF, the result is "002"
// and "004". A missing folder is free, and so is a folder holding neither the record nor other
// company tables.
std::vector<std::string> FreeCompanyNumbers(const fs::path& yearFolder, int slotCount) {
    std::vector<std::string> out;
    for (int n = 2; n <= slotCount; ++n) {
        const std::string no = ThreeDigitNumber(n);
        const fs::path folder = yearFolder / no;
        std::error_code ec;
        // A folder holding a company's tables without its record is a
        // damaged company, not a free number.
        if (fs::is_directory(folder, ec) &&
            (FindFileIgnoringCase(folder, "ACCOUNT.DBF") || HoldsCompanyTables(folder)))
            continue;
        out.push_back(no);
    }
    return out;
}

std::vector<std::string> CopySetupTables(const CopySetupOptions& o) {
    return StagedCompanyTables(o.disciplinary, o.holidays, o.sickLeave);
}

// Checks run in a fixed order and the first failure wins: registration format, then a ROS reset
// without a changed number, then the slot, then the name. A blank new number skips the format
// check and counts as unchanged, so with the reset ticked it is refused, with the focus moved and
// the box unticked.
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

// The width comes from the catalogue's ACCOUNT definition, not from a table file, so it is known
// before any copy exists; without CONAME it throws logic_error.
int CopySetupNameWidth() {
    for (const CatalogueField& f : FindCatalogueTable(tbl::Account)->fields)
        if (SameNameIgnoringCase(f.name, fld::CONAME)) return f.length;
    throw std::logic_error("ACCOUNT has no company name");
}

// SettleTypedTexts returns true when the text is refused, hence the negation. The name is held to
// CONAME's width.
bool SettleCopySetupName(CopySetupOptions& options, Prompter& prompter) {
    TypedTexts typed;
    typed.add(fld::CONAME, options.companyName, static_cast<std::size_t>(CopySetupNameWidth()),
              "Company Name");
    return !SettleTypedTexts(typed, prompter);
}

void CopyCompanySetup(const fs::path& fromFolder, const fs::path& templateFolder,
                      const fs::path& yearFolder, const CopySetupOptions& o, Prompter& prompter,
                      const std::function<void()>& step) {
    // The slot must be settled before it is checked: a half-made earlier copy or restore would
    // otherwise be taken for a company or a damaged one.
    const fs::path target = yearFolder / o.toNumber;
    // What an earlier copy or restore left half-way is settled first.
    PrepareStagingTarget(target);
    // A company record means a real company, which is refused. Tables without a record mean a
    // damaged company, which is reported with its own text and never built over.
    if (FindFileIgnoringCase(target, "ACCOUNT.DBF"))
        throw std::runtime_error("Company " + o.toNumber + " already exists.");
    if (HoldsCompanyTables(target)) throw std::runtime_error(DamagedTargetText(target));

    const StagingFolder staging(target);
    // stage() runs the caller's step when one is given, once before each build stage, so a test
    // can stop the process between stages.
    const auto stage = [&] {
        if (step) step();
    };
    // The template's tables, then the copied files over them.
    stage();
    CopyCatalogueFiles(templateFolder, staging.path());
    stage();
    // Each source table is copied over its template version; any table not listed keeps the
    // template's version.
    for (const std::string& table : CopySetupTables(o))
        CopyTableFilesOver(fromFolder, staging.path(), table);
    stage();

    // Runs before the resets, so they read and write the current structure of every copied table.
    UpdateStagedStructure(staging.path(), " of the copy could not be brought up to date.",
                          prompter);
    stage();
    {
        xbase::EngineSettings settings;
        settings.writesNeedGroup = true;
        // This database handle belongs only to the staged folder; closeAll runs before the move,
        // so no staged table is held open while its files are moved.
        xbase::Database company(staging.path(), settings);
        ResetStagedCompany(company, o, ReadRegNo(fromFolder));
        company.closeAll();
    }
    // Reached only after every build stage succeeded; `step` is handed on so it also runs before
    // each step of the move.
    MoveStagedTablesIntoPlace(target, staging.path(), "Copy of " + fromFolder.string(),
                              TrimBlanks(o.companyName), step);
    // The values the update cut in the copy are told as an opening tells
    // them, and listed in the new company's folder.
    TellUntoldConvertedValues(target, prompter);
}

}  // namespace tv
