/*
 * Builds a company in a staging folder and then moves it into place. PrepareStagingTarget makes
 * the target and settles any journal left there, StagingFolder owns a scratch folder under the
 * target's "Temp", and the copy helpers fill it: first the catalogue files, then single tables
 * laid over them with their indexes dropped. UpdateStagedStructure then brings every table to the
 * catalogue's layout, and MoveStagedTablesIntoPlace hands the staged names to the restore's
 * journaled move. Failures throw std::runtime_error carrying the text the user sees.
 */
#include "company/company_staging.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "company/backup.h"
#include "company/restore_journal.h"
#include "data/catalogue.h"
#include "data/table_update.h"
#include "platform/file_names.h"
#include "platform/values/text.h"
#include "platform/zip_archive.h"

namespace fs = std::filesystem;

namespace tv {

std::string ThreeDigitNumber(int n) {
    char buf[16];
    // Pads to at least three digits, so 7 gives "007" and 42 gives "042".
    std::snprintf(buf, sizeof buf, "%03d", n);
    return buf;
}

void PrepareStagingTarget(const fs::path& target) {
    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec) throw std::runtime_error("Unable to create " + target.string() + "!");
    // Runs only once the folder exists, so a journal from an interrupted copy, import or restore
    // is finished or undone before new staging begins inside the target.
    if (RestoreNeedsRecovery(target)) RecoverRestore(target);
}

std::string DamagedTargetText(const fs::path& target) {
    return "The folder " + target.string() +
           " holds the tables of a company whose company record (ACCOUNT.DBF) is missing.  "
           "No new company is made over them; nothing was changed.";
}

StagingFolder::StagingFolder(const fs::path& target)
    : path_(CreateStagingFolder(target / "Temp", kRestoreStagingPrefix)) {}

StagingFolder::~StagingFolder() {
    std::error_code ec;
    // Uses the error_code overload so the destructor never throws; a folder that cannot be removed
    // is left behind.
    fs::remove_all(path_, ec);
}

std::vector<std::string> StagedCompanyTables(bool disciplinary, bool holidays, bool sickLeave) {
    std::vector<std::string> t = {std::string(tbl::Account), std::string(tbl::Lookup),
                                  std::string(tbl::Rates1), std::string(tbl::Depts),
                                  std::string(tbl::Deduction)};
    if (disciplinary) t.emplace_back(tbl::Discip);
    if (holidays) t.emplace_back(tbl::Hols);
    if (sickLeave) t.emplace_back(tbl::Leave);
    t.emplace_back(tbl::PrsaProv);
    t.emplace_back(tbl::PrsaSchem);
    t.emplace_back(tbl::Employee);
    return t;
}

void CopyFileOver(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) throw std::runtime_error("Unable to copy " + from.string() + ": " + ec.message());
}

void CopyCatalogueFiles(const fs::path& from, const fs::path& staging) {
    for (const std::string& name : CatalogueFilesPresent(from))
        CopyFileOver(from / name, staging / name);
}

void CopyTableFilesOver(const fs::path& from, const fs::path& staging, std::string_view table) {
    for (std::string_view ext : {".DBF", ".FPT"}) {
        // A table without memo fields has no .FPT: nothing is copied for it.
        const auto src = FindFileIgnoringCase(from, std::string(table) + std::string(ext));
        if (!src) continue;
        // Looking up the name in staging reuses a staged file's spelling, so the copy overwrites
        // that file and never leaves two spellings of the same table.
        CopyFileOver(*src, FileIgnoringCase(staging, src->filename().string()));
    }
    if (const auto cdx = FindFileIgnoringCase(staging, std::string(table) + ".CDX")) {
        std::error_code ec;
        // Any error from the removal is ignored.
        fs::remove(*cdx, ec);
    }
}

void UpdateStagedStructure(const fs::path& staging, std::string_view failureSuffix,
                           Prompter& prompter) {
    xbase::Database db(staging);
    TableUpdateProgress quiet;
    // The quiet progress object shows nothing. The first table that fails ends the loop, and the
    // tables after it are left as they are.
    for (const CatalogueTable& t : CompanyCatalogue())
        if (!TableStructureUpdate(db, t, quiet, prompter))
            throw std::runtime_error("The table " + std::string(t.name) +
                                     std::string(failureSuffix));
    db.closeAll();
}

namespace {

std::string ReadWholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened sets failbit without eof, so it throws here instead of
    // reading as empty.
    if (!in.good() && !in.eof()) throw std::runtime_error("Unable to read " + file.string());
    return bytes;
}

// The values the staged update cut travel with the tables, to be told
// once they are the company's.  Values the target was still to be told
// of go first in the staged list, so that the move keeps them.  The name
// of the staged list; "" when the update cut nothing.
std::string StageUntoldValues(const fs::path& target, const fs::path& staging) {
    const auto staged = FindFileIgnoringCase(staging, kUntoldValuesFileName);
    if (!staged) return {};
    if (const auto earlier = FindFileIgnoringCase(target, kUntoldValuesFileName)) {
        // The target's list comes first: a target holding "A" and a staged list holding "B" give
        // "AB", written over the staged file. The move then replaces the target's list without
        // losing either.
        const std::string bytes = ReadWholeFile(*earlier) + ReadWholeFile(*staged);
        std::ofstream out(*staged, std::ios::binary | std::ios::trunc);
        out << bytes;
        out.close();
        if (!out) throw std::runtime_error("Unable to write " + staged->string());
    }
    return staged->filename().string();
}

}  // namespace

void MoveStagedTablesIntoPlace(const fs::path& target, const fs::path& staging,
                               const std::string& source, const std::string& companyName,
                               const std::function<void()>& step) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(staging)) {
        if (!e.is_regular_file()) continue;
        const std::string n = e.path().filename().string();
        if (IsPlainTableFileName(n)) names.push_back(n);
    }
    // Sorting fixes the order of the move's steps. The untold list is appended after the sort, so
    // it always moves last.
    std::sort(names.begin(), names.end());
    if (const std::string untold = StageUntoldValues(target, staging); !untold.empty())
        names.push_back(untold);
    MoveRestoredFilesIntoPlace(target, staging, names, {}, source, companyName, {}, step);
}

bool FieldIsBlank(const xbase::Cursor& c, std::string_view field) {
    // A table without the field counts as blank.
    return !c.hasField(field) || TrimBlanks(c.getString(field)).empty();
}

void ZeroFieldIfPresent(xbase::Cursor& c, std::string_view field) {
    if (c.hasField(field)) c.setInt(field, 0);
}

void DeleteEmployeeRows(CompanyAction& action, std::string_view table, std::int64_t empNo,
                        bool all) {
    if (!action.db().tableExists(table)) return;
    xbase::Cursor c = action.cursor(table);
    bool ok = c.first();
    while (ok) {
        if (c.getInt(fld::EMPNO) == empNo) {
            // After a delete the loop tests the cursor's current row again without calling next(),
            // so it treats deleteRecord as leaving the cursor on the following row.
            c.deleteRecord();
            if (!all) return;
            ok = !c.eof();
            continue;
        }
        ok = c.next();
    }
}

}  // namespace tv
