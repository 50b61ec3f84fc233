/*
 * Reads, checks and saves the stored time-sheet import set-up, and drives the set-up dialog's work
 * on it. The free functions read the account record and the rates table into a StoredImportSetup
 * or an ImportSetup, read the employees to match, and write the set-up back inside one
 * CompanyAction. TimeSheetImportSetupController keeps a StoredImportSetup in setup_, with a sample
 * file's headings in columns_ and allFields_ and its first records in sample_. load or loadSample
 * fill these, payRateRow and sheetFields read them, and save or createTemplate write the set-up
 * back. createTemplate writes a file in the layout it then switches the set-up to, so the saved
 * set-up reads that file.
 */
#include "payrun/timesheet_import_setup.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "data/company_action.h"
#include "data/employee_row.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/file_names.h"
#include "platform/prompts.h"
#include "platform/typed_texts.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"

namespace tv {

namespace {

constexpr std::string_view kCsvFilter = "CSV Files (*.csv);;Text Files (*.txt);;All files (*)";
constexpr std::string_view kTemplateFilter = "CSV Files (*.csv);;All Files (*)";

bool SameText(std::string_view a, std::string_view b) {
    return UpperAscii(TrimBlanks(a)) == UpperAscii(TrimBlanks(b));
}

// Only the first account record is read; with none, the name is empty.
std::string ReadCompanyName(xbase::Database& db) {
    xbase::Cursor a = db.cursor(tbl::Account);
    return a.first() ? TrimBlanks(a.getString(fld::CONAME)) : std::string();
}

// Binary mode keeps line ends and all other bytes as they are for the decoder.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The account fields stay at their defaults when the table is empty. Rates come in description
// order, one entry per rate, with blank headings kept.
StoredImportSetup ReadStoredImportSetup(xbase::Database& db) {
    StoredImportSetup s;
    xbase::Cursor a = db.cursor(tbl::Account);
    if (a.first()) {
        s.headingLine = static_cast<int>(a.getInt(fld::TS_Cols));
        s.byExternalId = a.getInt(fld::TS_BREF) == 1;
        s.keyHeading = TrimBlanks(a.getString(fld::TS_EREF));
        s.nameHeading = TrimBlanks(a.getString(fld::TS_Name));
        s.folder = TrimBlanks(a.getString(fld::TS_DLoC));
    }
    xbase::Cursor r = db.cursor(tbl::Rates1);
    r.setTag(tag::RatesByDescription);
    for (bool ok = r.first(); ok && !r.eof(); ok = r.next())
        s.rates.push_back({TrimBlanks(r.getString(fld::DESC)),
                           TrimBlanks(r.getString(fld::IMP_MAP1)),
                           TrimBlanks(r.getString(fld::IMP_MAP2))});
    return s;
}

// Unlike ReadStoredImportSetup, no tag is set on the rates. Each non-blank heading gives one
// mapping, so a rate with both headings gives two and one with neither gives none.
ImportSetup ReadImportSetup(xbase::Database& db) {
    const StoredImportSetup stored = ReadStoredImportSetup(db);
    ImportSetup s;
    s.headingLine = stored.headingLine;
    s.byExternalId = stored.byExternalId;
    s.keyHeading = stored.keyHeading;
    s.nameHeading = stored.nameHeading;
    xbase::Cursor r = db.cursor(tbl::Rates1);
    for (bool ok = r.first(); ok && !r.eof(); ok = r.next()) {
        const std::string desc = TrimBlanks(r.getString(fld::DESC));
        for (std::string_view f : {fld::IMP_MAP1, fld::IMP_MAP2}) {
            const std::string h = TrimBlanks(r.getString(f));
            if (!h.empty()) s.mappings.push_back({h, desc});
        }
    }
    return s;
}

std::vector<ImportEmployee> ReadImportEmployees(xbase::Database& db) {
    std::vector<ImportEmployee> out;
    xbase::Cursor e = db.cursor(tbl::Employee);
    e.setTag(tag::EmployeeByNumber);
    for (bool ok = e.first(); ok && !e.eof(); ok = e.next()) {
        const EmployeeRow row = ReadEmployeeRow(e);
        out.push_back({row.empNo, row.worksNo, row.firstName, row.lastName});
    }
    return out;
}

// Only the first missing part is returned, checked in the order heading line, name, key; an empty
// result allows saving.
std::string ImportSetupRefusal(const StoredImportSetup& s) {
    if (s.headingLine == 0) return "Column Heading Line must be specified";
    if (TrimBlanks(s.nameHeading).empty())
        return "Time Sheet File column for Employee Name must be specified";
    if (TrimBlanks(s.keyHeading).empty())
        return "Time Sheet File column to match employee must be specified";
    return {};
}

void SaveImportSetup(xbase::Database& db, const StoredImportSetup& s) {
    CompanyAction action(db);
    xbase::Cursor a = action.cursor(tbl::Account);
    if (a.first()) {
        a.edit();
        a.setInt(fld::TS_Cols, s.headingLine);
        a.setInt(fld::TS_BREF, s.byExternalId ? 1 : 0);
        a.setString(fld::TS_EREF, TrimBlanks(s.keyHeading));
        a.setString(fld::TS_Name, TrimBlanks(s.nameHeading));
        a.post();
    }
    xbase::Cursor r = action.cursor(tbl::Rates1);
    for (bool ok = r.first(); ok && !r.eof(); ok = r.next()) {
        const std::string desc = TrimBlanks(r.getString(fld::DESC));
        // A rate's entry is found by case-insensitive trimmed description, but its headings are
        // written only when the description matches exactly. Otherwise, and for a rate with no
        // entry, both headings are cleared: an entry "basic" finds the rate "Basic" yet clears it.
        const auto row = std::find_if(s.rates.begin(), s.rates.end(),
                                      [&](const auto& m) { return SameText(m.desc, desc); });
        const bool exact = row != s.rates.end() && TrimBlanks(row->desc) == desc;
        r.edit();
        r.setString(fld::IMP_MAP1, exact ? TrimBlanks(row->map1) : std::string());
        r.setString(fld::IMP_MAP2, exact ? TrimBlanks(row->map2) : std::string());
        r.post();
    }
    // The audit entry goes into the same action before the commit; an exception from any write
    // passes to the caller.
    action.audit("Uti", "Time Sheet Import Setup Updated", "", "G");
    action.commit();
}

// A blank stored folder means the Import folder under the year folder. If the chosen folder is not
// a directory or cannot be checked, the year folder itself is used.
std::filesystem::path TimeSheetImportFolder(const std::string& tsDLoC,
                                            const std::filesystem::path& yearFolder) {
    std::filesystem::path folder = TrimBlanks(tsDLoC).empty()
                                       ? yearFolder / "Import"
                                       : std::filesystem::path(TrimBlanks(tsDLoC));
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) folder = yearFolder;
    return folder;
}

TimeSheetImportSetupController::TimeSheetImportSetupController(xbase::Database& db,
                                                               Prompter& prompter,
                                                               std::filesystem::path yearFolder,
                                                               std::function<int()> askOption)
    : db_(db),
      prompter_(prompter),
      yearFolder_(std::move(yearFolder)),
      askOption_(std::move(askOption)) {}

std::filesystem::path TimeSheetImportSetupController::folder() const {
    return TimeSheetImportFolder(setup_.folder, yearFolder_);
}

// Starts from the stored set-up with no sample. An incomplete set-up asks for an option: 0 stops
// the load, 1 warns first, and 2 goes on to make a template. Without askOption_ the option is 0.
bool TimeSheetImportSetupController::load() {
    setup_ = ReadStoredImportSetup(db_);
    columns_.clear();
    allFields_.clear();
    sample_.clear();
    int option = 0;
    if (setup_.headingLine == 0 || setup_.keyHeading.empty() || setup_.nameHeading.empty()) {
        option = askOption_ ? askOption_() : 0;
        if (option == 0) return false;
        if (option == 1)
            prompter_.warning(
                "You must be familiar with the layout of the Time Sheet Import File to setup the "
                "import.\r\nYou need to know which line has the column headings and which columns "
                "are used to get values for Time Sheets in Tallyvane.");
    }
    // Until a sample is opened, the stored headings stand in for its headings; a heading used by
    // two rates appears twice.
    for (const ImportRateMapping& m : setup_.rates)
        for (const std::string& h : {m.map1, m.map2})
            if (!h.empty()) {
                columns_.push_back(h);
                allFields_.push_back(h);
            }
    // A template that was made also reports false; a cancelled or failed template lets the load go
    // on.
    if (option == 2 && createTemplate()) return false;
    return true;
}

// The employee key and name columns and the template's fixed name and External ID columns are left
// out, leaving the headings that can carry values.
std::vector<std::string> TimeSheetImportSetupController::sheetFields() const {
    std::vector<std::string> out;
    for (const std::string& c : columns_) {
        if (c == setup_.nameHeading || c == setup_.keyHeading || c == "FirstName" ||
            c == "LastName" || c == "External ID")
            continue;
        out.push_back(c);
    }
    return out;
}

// One rate description per position of allFields_, blank where no rate maps. A rate goes to the
// first position whose heading matches case-insensitively, and a later rate on the same heading
// overwrites it.
std::vector<std::string> TimeSheetImportSetupController::payRateRow() const {
    std::vector<std::string> out(allFields_.size());
    for (const ImportRateMapping& m : setup_.rates)
        for (const std::string& h : {m.map1, m.map2}) {
            if (TrimBlanks(h).empty()) continue;
            for (std::size_t i = 0; i < allFields_.size(); ++i)
                if (SameText(allFields_[i], h)) {
                    out[i] = m.desc;
                    break;
                }
        }
    return out;
}

bool TimeSheetImportSetupController::openSampleFile() {
    // loadSample picks the headings by the heading line, so it must be known first.
    if (setup_.headingLine == 0) {
        prompter_.information("Line Number for Column Headings must be specified", "");
        return false;
    }
    const auto path = prompter_.openFileName("Open Time Sheet File", folder(), kCsvFilter);
    if (!path) return false;
    const auto bytes = ReadFileBytes(*path);
    if (!bytes) {
        prompter_.error("The file " + path->string() + " could not be read.");
        return false;
    }
    loadSample(*bytes);
    // True only when the heading line held at least one non-blank heading.
    return !columns_.empty();
}

void TimeSheetImportSetupController::loadSample(std::string_view bytes) {
    columns_.clear();
    allFields_.clear();
    sample_.clear();
    const auto records = SplitCsvRecords(DecodeTimeSheetText(bytes));
    const std::size_t h = static_cast<std::size_t>(std::max(setup_.headingLine, 0));
    for (std::size_t i = 0; i < records.size() && i <= h; ++i) sample_.push_back(records[i]);
    if (h >= 1 && h <= records.size()) {
        const std::vector<std::string>& headings = records[h - 1];
        for (std::size_t p = 0; p < headings.size(); ++p) {
            const std::string t = TrimBlanks(headings[p]);
            if (!t.empty()) columns_.push_back(t);
            // allFields_ keeps every position, naming a blank by its 0-based place (Blank4 for the
            // fifth column), while columns_ keeps only non-blank headings.
            allFields_.push_back(t.empty() ? "Blank" + std::to_string(p) : t);
        }
    }
    auto known = [this](const std::string& heading) {
        return std::any_of(allFields_.begin(), allFields_.end(),
                           [&](const std::string& f) { return SameText(f, heading); });
    };
    // A mapping whose heading is not in the sample, compared case-insensitively, is cleared. A
    // blank one is cleared too, since no position is blank.
    for (ImportRateMapping& m : setup_.rates) {
        if (!known(m.map1)) m.map1.clear();
        if (!known(m.map2)) m.map2.clear();
    }
}

bool TimeSheetImportSetupController::saveWithMessage() {
    // A heading is found again in the file only as it is written there, so
    // one with letters the tables lack is refused, never changed.
    TypedTexts typed;
    typed.addExact(fld::TS_EREF, setup_.keyHeading, "Time Sheet File Employee Reference");
    typed.addExact(fld::TS_Name, setup_.nameHeading, "Time Sheet File Employee Name");
    for (const ImportRateMapping& m : setup_.rates) {
        typed.addExact(fld::IMP_MAP1, m.map1, "Time Sheet Column 1 of " + m.desc);
        typed.addExact(fld::IMP_MAP2, m.map2, "Time Sheet Column 2 of " + m.desc);
    }
    // When SettleTypedTexts reports true, nothing is written and false is returned.
    if (SettleTypedTexts(typed, prompter_)) return false;
    try {
        SaveImportSetup(db_, setup_);
    } catch (const std::exception& ex) {
        prompter_.error(std::string("The import set-up could not be saved.\r\n") + ex.what());
        return false;
    }
    prompter_.information("Time Sheet Import Settings Saved", "");
    return true;
}

bool TimeSheetImportSetupController::save() {
    // An incomplete set-up is refused with its first missing part, before any text check or write.
    if (const std::string why = ImportSetupRefusal(setup_); !why.empty()) {
        prompter_.message(why, "", PromptIcon::None, {PromptButton::Ok});
        return false;
    }
    return saveWithMessage();
}

bool TimeSheetImportSetupController::createTemplate() {
    const std::string company = ReadCompanyName(db_);
    const auto path =
        prompter_.saveFileName("Save Time Sheet Template", folder(),
                               FileNameSafe(company) + "_TimeSheets.csv", kTemplateFilter);
    if (!path) {
        // Only a complete set-up is kept when the template is not made.
        save();
        return false;
    }
    std::vector<TemplateRate> rates;
    for (const ImportRateMapping& m : setup_.rates) rates.push_back({m.desc});
    std::vector<TemplateEmployee> employees;
    {
        xbase::Cursor e = db_.cursor(tbl::Employee);
        e.setTag(tag::EmployeeByNumber);
        // Ceased employees are read too; TimeSheetTemplateBytes leaves them out.
        for (bool ok = e.first(); ok && !e.eof(); ok = e.next()) {
            const EmployeeRow row = ReadEmployeeRow(e);
            employees.push_back({row.empNo, row.worksNo, row.firstName, row.lastName, row.ceased});
        }
    }
    const std::string bytes = TimeSheetTemplateBytes(company, rates, employees);
    {
        // The stream is checked after close, so a failed final flush is also reported.
        std::ofstream out(*path, std::ios::binary | std::ios::trunc);
        out << bytes;
        out.close();
        if (!out) {
            prompter_.error("The template " + path->string() + " could not be written.");
            return false;
        }
    }
    // The set-up takes the template's layout, the same values TemplateImportSetup gives, with each
    // rate fed only by the column of its own description.
    setup_.headingLine = 3;
    setup_.nameHeading = "FullName";
    setup_.keyHeading = "Number";
    setup_.byExternalId = false;
    for (ImportRateMapping& m : setup_.rates) {
        m.map1 = TrimBlanks(m.desc);
        m.map2.clear();
    }
    // Reading the template just written fills the sample and headings, and each rate keeps its
    // mapping because its description is a heading there.
    loadSample(bytes);
    // A refused or failed save stops before the success message, though the file stays written.
    if (!saveWithMessage()) return false;
    prompter_.message("Use " + path->string() + " to record hours worked and import to Time Sheets",
                      "Time Sheet Template File Created", PromptIcon::Information,
                      {PromptButton::Ok});
    return true;
}

}  // namespace tv
