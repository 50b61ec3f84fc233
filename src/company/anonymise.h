#pragma once
// The anonymised copy of a company that support staff receive: every
// catalogue table of the company is written afresh into a working folder
// with names, PPSNs, dates of birth, addresses, contact, bank and password
// details, the employer's and agent's Revenue numbers and the folders
// (whose paths hold the user's log-on name) replaced by placeholders, then
// zipped as an anonymised backup.
//
// The copy is written record by record into new files, never edited in
// place: an edited table keeps the old bytes of deleted records, of memo
// blocks that were given up and of index pages, and those would carry
// the very values the copy must not hold.  Deleted records are copied
// (anonymised, still deleted) so that support sees the table as it is;
// rows of employees who are no longer on file (packed away) are
// anonymised by their employee number like any other.  Tables outside
// the catalogue and every other file of the company folder are left out.
//
// After the fields the catalogue knows to be personal are replaced, any
// free text of the copy (audit details, notes, Revenue messages) still
// holding one of the personal values met is cleared of it, so that a
// value typed into a note does not slip through.  A person's name is
// cleared whatever its length; one shorter than four letters ("Ann",
// "Loy") as a whole word only, so that the same letters inside other
// words ("Annual", "employed") stay.
//
// The company's own files are only read, from a copy taken first; the
// copy is built in a staging folder that is renamed to the working folder
// when it is whole, so that an interrupted run leaves nothing that looks
// like a finished copy.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace tv {

// Where the two counters of an anonymised copy start.  The program draws
// them at random; tests fix them.
struct AnonymiseSeeds {
    int nameSuffix = 0;  // 0 to 99: the first employee's placeholder suffix
    int ppsnNumber = 0;  // 0 to 999: the number of the first anonymous PPSN
    static AnonymiseSeeds Random();
};

// The placeholders the copy holds.
inline constexpr std::string_view kAnonFirstName = "Firstname";
inline constexpr std::string_view kAnonSurname = "Surname";
inline constexpr std::string_view kAnonPhone = "01 555 0100";
inline constexpr std::string_view kAnonKinName = "Kin Person";
inline constexpr std::string_view kAnonContactName = "Contact Person";
inline constexpr std::string_view kAnonShortName = "Short Person";
inline constexpr std::string_view kAnonEmail = "no-reply@example.ie";
inline constexpr std::string_view kAnonIban = "IE47IPBS99062012345678";
// What free text keeps in place of a personal value found in it.
inline constexpr std::string_view kAnonRemovedText = "[removed]";

// What becomes of one field of the copy.
enum class AnonymisedKind {
    Text,        // a non-blank value becomes the fixed text
    Zero,        // a number set to 0 whatever it was
    Blank,       // the value cleared
    FirstName,   // the person's placeholder first name
    Surname,     // the person's placeholder surname
    Ppsn,        // the person's anonymous PPSN
    BirthDate,   // the year kept, the day moved
    ReviewDate,  // a non-blank date becomes 1 January 2025
    WorksNo,     // the person's placeholder suffix
    AuditName,   // audit detail of an employee row: the placeholder name
};

// One personal, bank or contact field of one company table.
struct AnonymisedField {
    std::string_view table;
    std::string_view field;
    AnonymisedKind kind;
    std::string_view text = {};
    // Whether the former value is personal enough to be searched for in
    // free text (a county or a bank's name is not).
    bool searched = true;
};

// Every personal, bank and contact field of every company table, by
// table in catalogue order.  The copy replaces exactly these; every other
// text field is only cleared of the former values found in them.  The
// bank branch directory (BANKS) is the program's own reference data and
// has none.
std::span<const AnonymisedField> AnonymisedFields();

// A text or memo field of a company table that the copy keeps, and why.
struct KeptTextField {
    std::string_view table;
    std::string_view field;
    std::string_view reason;
};

// Every character and memo field of every company table that is not in
// AnonymisedFields(): between them the two lists name each such field of
// the catalogue exactly once, so that a field added later must be
// classified before the copy is trusted again.
std::span<const KeptTextField> KeptTextFields();

// Former PPSN -> anonymous PPSN, so that one person met twice keeps one
// anonymous PPSN.
class AnonymousPpsnMap {
public:
    // Empty for a blank PPSN; the mapped value for one already met;
    // otherwise PPSNFromNumber(counter), recorded.
    std::string map(std::string_view formerPpsn, std::int64_t counter);
    // The anonymous PPSN of a former one met before ("" when none).
    std::string find(std::string_view formerPpsn) const;

private:
    std::map<std::string, std::string> map_;
};

// The folder of the anonymised copy of company `companyNo` in the year
// folder: "AON" + number.
std::filesystem::path AnonymisedCopyFolder(const std::filesystem::path& yearFolder,
                                           std::string_view companyNo);

struct AnonymiseResult {
    int tables = 0;     // table files written
    int employees = 0;  // people given placeholders
};

// Writes the anonymised copy of the catalogue tables in `source` into
// `target`, which must not exist yet.  `status` receives "Anonymizing " +
// surname + " " + first name per employee and "Anonymizing Company Data".
// Throws on any failure; `target` is then removed.
AnonymiseResult WriteAnonymisedCopy(const std::filesystem::path& source,
                                    const std::filesystem::path& target,
                                    const AnonymiseSeeds& seeds,
                                    const std::function<void(std::string_view)>& status = {});

// The whole preparation of the backup's folder: the company's catalogue
// files are copied aside, the copy anonymised into a staging folder, and
// that renamed to AnonymisedCopyFolder.  A working folder or staging left
// by an earlier run is removed first.  Returns the working folder; throws
// on failure, leaving no working folder behind.
std::filesystem::path PrepareAnonymisedCopy(
    const std::filesystem::path& companyFolder, const std::filesystem::path& yearFolder,
    std::string_view companyNo, const AnonymiseSeeds& seeds,
    const std::function<void(std::string_view)>& status = {});

// Removes the working folder and any staging of company `companyNo`.
void RemoveAnonymisedCopy(const std::filesystem::path& yearFolder, std::string_view companyNo);

}  // namespace tv
