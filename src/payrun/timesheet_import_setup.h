#pragma once
// The stored set-up of the time-sheet import (ACCOUNT's TS_ fields and the
// IMP_MAP headings of each pay rate), the employees and rates a file is
// matched against, and the set-up dialog's state without its widgets: the
// sample file's headings, the mapping rows, saving and the template.
//
// Saving is one company action with its audit row; it is refused, with the
// first applicable message and nothing written, while the heading line, the
// name column or the key column is missing, or while a heading holds a
// letter the tables lack (named; a heading must match the file exactly).  The template's save
// dialog being cancelled writes nothing unless the set-up shown is complete.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "payrun/timesheet_import.h"

namespace tv {

class Prompter;
namespace xbase {
class Database;
}

// One pay rate of the set-up (cdsFldsMapping of the set-up dialog).
struct ImportRateMapping {
    std::string desc;        // TVYRDesc: DESC
    std::string map1, map2;  // TSPayFld1, TSPayFld2
};

struct StoredImportSetup {
    int headingLine = 0;                   // TS_Cols
    bool byExternalId = false;             // TS_BREF
    std::string keyHeading;                // TS_EREF
    std::string nameHeading;               // TS_Name
    std::string folder;                    // TS_DLoC
    std::vector<ImportRateMapping> rates;  // by description (Tag2)
};

// ACCOUNT and RATES1 as stored.
StoredImportSetup ReadStoredImportSetup(xbase::Database& db);
// The import's view: the mapping list in the rates' record order, each
// rate's first then second heading.
ImportSetup ReadImportSetup(xbase::Database& db);
// Every employee with WORKS_NO and names as stored.
std::vector<ImportEmployee> ReadImportEmployees(xbase::Database& db);

// SetupValid: the first missing piece of the set-up, or "" when complete.
std::string ImportSetupRefusal(const StoredImportSetup& setup);

// SaveImportSetup: ACCOUNT's four settings and every rate's headings (a rate
// with no mapping row of exactly its description gets blank headings), with
// the audit row, in one action.  Throws what the tables throw.
void SaveImportSetup(xbase::Database& db, const StoredImportSetup& setup);

// The folder the import's file dialogs open in: TS_DLoC, else the year
// folder's "Import", else the year folder when that does not exist.
std::filesystem::path TimeSheetImportFolder(const std::string& tsDLoC,
                                            const std::filesystem::path& yearFolder);

// The state of the set-up dialog (TfrmImpTSMap).
class TimeSheetImportSetupController {
public:
    // `askOption` is AskTimeSheetImportOption: 1 a file of another system,
    // 2 the template, 0 cancelled.  Both must outlive the controller.
    TimeSheetImportSetupController(xbase::Database& db, Prompter& prompter,
                                   std::filesystem::path yearFolder,
                                   std::function<int()> askOption);

    // LoadImportSetup: false when the dialog should not open (the option
    // dialog was cancelled, or a template was made from it).
    bool load();

    StoredImportSetup& setup() { return setup_; }
    const StoredImportSetup& setup() const { return setup_; }
    const std::vector<std::string>& columnList() const { return columns_; }
    const std::vector<std::string>& allImportFields() const { return allFields_; }
    // memImpSheetFlds: the headings the mapping drop-downs offer.
    std::vector<std::string> sheetFields() const;
    // The sample file's lines up to the data line (preview rows).
    const std::vector<std::vector<std::string>>& sampleLines() const { return sample_; }
    // The rate named above each heading of the preview ("Pay Rate" row), by
    // the heading's place in allImportFields().
    std::vector<std::string> payRateRow() const;

    // "Open Time Sheet File": false with the message when no heading line
    // is set or no file was chosen.
    bool openSampleFile();
    // LoadDataFromCSV on a file's bytes.
    void loadSample(std::string_view bytes);

    // "Save Import Setup": false when refused or not written.
    bool save();
    // CreateTimeSheetTemplate: true when a template was written.
    bool createTemplate();

    std::filesystem::path folder() const;

private:
    bool saveWithMessage();

    xbase::Database& db_;
    Prompter& prompter_;
    std::filesystem::path yearFolder_;
    std::function<int()> askOption_;
    StoredImportSetup setup_;
    std::vector<std::string> columns_;    // the key and name drop-downs
    std::vector<std::string> allFields_;  // lstAllImportFields
    std::vector<std::vector<std::string>> sample_;
};

}  // namespace tv
