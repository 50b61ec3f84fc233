#pragma once
// Keeping a company's 37 table files in the structure of the table
// catalogue: creating missing files, restructuring files whose fields
// differ while keeping their data, rebuilding index files and packing.
//
// UpdateSystemFiles(mode) is the entry point; it shows the progress window
// "Updating System Files" while the work runs on the open company's folder
// (the data module's PayrollData database; mode 4 works on AnonData):
//   0  structure update, then the data version "25.0000" and an audit line
//   1  reindex every table
//   2  pack every table (deleted records removed), then an audit line
//   3  mode 0, then mode 1
//   4  rebuild the audit-trail index of an anonymised copy
// Problems are reported per table (through the prompter passed in) and the
// pass goes on with the next table; the result is false when any table
// failed, and the data version is stamped only when every table is in the
// catalogue's structure.
//
// A restructure writes the new table to the work file "TEMPUPD.DBF" (and
// "TEMPUPD.FPT"), flushes it and renames it over the table's files, keeping
// a hard-linked copy of the old files (NAME.DBF.BAK, NAME.FPT.BAK) until the
// swap is complete; any failed step puts the old files back.  The renaming
// of "TEMPUPD.DBF" is the moment the table changes: a swap stopped before
// it is undone, one stopped after it is finished, by
// RecoverInterruptedRestructure, which every opening of a company runs
// before anything of it is read.  A value
// that the new structure cannot hold as it is is converted, never a
// reason to stop: a text longer than its new field is cut to it, a number
// with more decimals is rounded to the field's, a number too wide for its
// field becomes 0; a value that cannot be read or converted at all
// (FoxPro's overflow mark "***" in a number field, garbage bytes, a text
// that is no date) becomes what the type conversion gives (0, a blank
// date).  Each such value is listed whole, as the old file held it, in
// kConvertedValuesFileName in the company folder, and mode 0 tells the
// user once.  (An outdated company is updated only after its safety
// backup, which keeps the old files as they were.)  So that no value is
// changed without the user told, however the program ends, the values of
// a restructure are written (kWorkListFileName) before its table changes
// and carried, once it has, into kUntoldValuesFileName, which is emptied
// into the list only when the user is told; a later opening tells what an
// interrupted update could not.
//
// A company of an older data version may lack the tables its version did
// not have yet, which the update creates; any other table must be there
// (RequiredTablesMissing).
//
// The work functions below take a progress sink, so that they run and are
// tested without a window; the window on screen lives with the forms.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalogue.h"
#include "data/data_module.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"

namespace tv {

// The work file of a restructure, and the mark of the kept old files.
inline constexpr std::string_view kWorkTableName = "TEMPUPD";
inline constexpr std::string_view kSwapBackupSuffix = ".BAK";
// The list of values a restructure converted, one a line: table, record,
// field, the old bytes and the new value.
inline constexpr std::string_view kConvertedValuesFileName = "ConvertedValues.txt";
// The values of the restructure in progress, written before its table
// changes; it lives and dies with "TEMPUPD.DBF".
inline constexpr std::string_view kWorkListFileName = "TEMPUPD.TXT";
// The values of restructures that are done but not yet told to the user.
inline constexpr std::string_view kUntoldValuesFileName = "ConvertedValues.tmp";

struct ConvertedValue {
    std::string table;
    std::uint32_t record = 0;
    std::string field;
    std::string oldBytes;  // as stored (Windows-1252)
    std::string newValue;
    // True for a valid value that did not fit the new field (cut, rounded,
    // or 0 for a number too wide); false for one that could not be read.
    bool cut = false;
};

enum TableUpdateMode : int {
    kStructureUpdate = 0,
    kReindexTables = 1,
    kPackTables = 2,
    kRebuildTables = 3,
    kAnonymisedIndex = 4,
};

// True when the file has the catalogue field: a field under the stored
// name (StoredFieldName, compared without regard to case) with the same
// type, length and decimals.
bool FieldMatchesCatalogue(const CatalogueField& field,
                           std::span<const xbase::FieldDef> fileFields);
// True when the file has every catalogue field and no other.
bool StructureMatchesCatalogue(const CatalogueTable& table,
                               std::span<const xbase::FieldDef> fileFields);
// True when every company table present in the folder has the catalogue's
// fields, read from the headers alone.  A company stamped with this data
// version can still hold tables of an earlier build of it (a table that
// gained fields since), which the structure update must bring in line.
bool CompanyTablesMatchCatalogue(const xbase::Database& db);

// What the work shows while it runs.  The defaults show nothing.
class TableUpdateProgress {
public:
    virtual ~TableUpdateProgress() = default;
    // A pass over all tables starts (mode 0, 1 or 2).
    virtual void BeginPass(int /*mode*/, int /*tableCount*/) {}
    // Table `number` (1-based) of `count` is worked on.
    virtual void TableStarted(int /*number*/, int /*count*/, const CatalogueTable& /*table*/) {}
    // "Creating ...", "Updating ...", "Copying data ...", or "" when done.
    virtual void SetStatus(std::string_view /*text*/) {}
    virtual void SetRecordRange(std::uint32_t /*maximum*/) {}
    virtual void SetRecordPosition(std::uint32_t /*position*/) {}
};

// One table of mode 0 in a database: creates it when missing, rebuilds its
// index when its structure matches, restructures it otherwise.
// Values the restructure converted are added to `converted` when given.
bool TableStructureUpdate(xbase::Database& db, const CatalogueTable& table,
                          TableUpdateProgress& progress, Prompter& prompter,
                          std::vector<ConvertedValue>* converted = nullptr);
// Puts right what a restructure stopped half way (the program killed, the
// machine down) left in a company folder, whose tables nobody has open:
// - stopped before its new records file took the table's name (the work
//   table is still there): the kept old files are put back and the work
//   files removed, with the values the restructure would have converted;
// - stopped after it: the new table is kept once its file is whole and
//   holds every live record of the old one, and the kept old files, the
//   old index and the work files go; a new table that is not whole is
//   replaced by the kept old files, which lose nothing.
// The values of a finished restructure are kept to be told.  Mode 0 runs
// it before the first table; opening a company runs it before anything
// is read.
void RecoverInterruptedRestructure(const std::filesystem::path& folder, Prompter& prompter);
// Tells the user, once, of the values that restructures converted and
// nobody was told of (kUntoldValuesFileName), after adding them to the
// list kConvertedValuesFileName.  False when there were none.
bool TellUntoldConvertedValues(const std::filesystem::path& folder, Prompter& prompter);

// The tables that a company of `dataVersion` may lack: none for this
// edition's data version; for an older one, the tables its table set did
// not have yet ("SUBADJ", "EXPBENEFIT", "EBSHead", "EBSLines", after
// "PRSIBD"), which the structure update creates.
std::vector<std::string_view> TablesNewerThan(std::string_view dataVersion);
// The catalogue tables (their names) missing from `folder` that a company
// of `dataVersion` must have, in catalogue order.
std::vector<std::string> RequiredTablesMissing(const std::filesystem::path& folder,
                                               std::string_view dataVersion);

namespace detail {
// Called before each step of a restructure's move into place, of the
// telling of its values and of the work the opening does to complete an
// update; null in the program.  Tests stop the process there.
extern void (*g_tableUpdateStepHook)();
}  // namespace detail

// Modes 0, 1 and 2 over the open company's tables (frame included: the
// data module's files closed, exclusive use for the duration).
bool CompanyTableUpdate(TMainDataModule& data, TableUpdateProgress& progress, Prompter& prompter);
bool CompanyTableReindex(TMainDataModule& data, TableUpdateProgress& progress, Prompter& prompter);
bool PackCompanyTables(TMainDataModule& data, TableUpdateProgress& progress, Prompter& prompter);
// Mode 4: the anonymised copy's "Translog.CDX" with the tags ANON1 (EMPNO)
// and ANON2 (PPSNUM).
bool ReindexAnonymisedTransLog(xbase::Database& anonData, Prompter& prompter);
// Sets VERSION of the first ACCOUNT row (appending the row when the table
// is empty); false with "Unable to update version number !" when the row
// cannot be locked.
bool StampDataVersion(TMainDataModule& data, Prompter& prompter);

// Runs a mode without a window.
bool RunTableUpdate(TMainDataModule& data, int mode, TableUpdateProgress& progress,
                    Prompter& prompter);
// Runs a mode with the progress window and an hourglass cursor.
bool UpdateSystemFiles(TMainDataModule& data, int mode, Prompter& prompter);

// What the user is told when a maintenance command has run a mode (the
// Parts give these commands no message of their own): what was done, or
// that problems were reported.  Reindex, rebuild, and pack (which the
// Compress command follows with a reindex).
std::string TableWorkDoneText(int mode, bool ok);
// Its caption: the command's name.
std::string TableWorkCaption(int mode);

// Makes the progress window of UpdateSystemFiles; the program installs the
// one on screen at start.  Without a factory the work shows nothing.
using TableUpdateWindowFactory = std::function<std::unique_ptr<TableUpdateProgress>()>;
void SetTableUpdateWindowFactory(TableUpdateWindowFactory factory);

}  // namespace tv
