/*
 * Creates a scratch report table under a free name T0 to T499 in the company folder, appends
 * report lines to it and converts printer lengths to screen lengths. CreateReportTempTable first
 * claims each candidate name by creating its .DBF file exclusively, and only then has the database
 * create the table over that file. All the append helpers go through one row writer that posts and
 * unlocks each row.
 */
#include "output/report_temp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/prompts.h"

namespace tv {

namespace {

constexpr std::string_view kNoUniqueNameMessage = "Unable to generate unique file !";
constexpr std::string_view kCannotCreateMessage = "Unable to create temporary file !";

enum class Claim { Taken, Exists, Failed };

// Claims a file name by creating the file exclusively: of two reports
// looking for a free name at once, only one gets it, and a file that
// appeared after the name was tested is never replaced.
Claim ClaimFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // EEXIST means another file holds the name, and the caller moves on to the next one; any other
    // open error counts as a failure.
    if (fd < 0) return errno == EEXIST ? Claim::Exists : Claim::Failed;
    ::close(fd);
    return Claim::Taken;
}

void AppendRow(xbase::Table& table, std::string_view line, std::string_view lineType,
               std::string_view month) {
    xbase::Cursor cursor(table.shared_from_this());
    cursor.append();
    if (!line.empty()) cursor.setString("R_LINE", line);
    if (!lineType.empty()) cursor.setString("R_LINETYPE", lineType);
    if (!month.empty()) cursor.setString("R_MONTH", month);
    cursor.post();
    // Unlocking after post leaves no row lock held between appends; R_GRP is never written here
    // and stays blank.
    cursor.unlockRecord();
}

}  // namespace

std::vector<xbase::FieldDef> ReportTempTableFields() {
    return {
        {"R_LINETYPE", 'C', 1, 0},
        {"R_GRP", 'C', 20, 0},
        {"R_LINE", 'C', 500, 0},
        {"R_MONTH", 'C', 10, 0},
    };
}

std::shared_ptr<xbase::Table> CreateReportTempTable(xbase::Database& db, Prompter& prompter) {
    // Without a folder there is nowhere to claim a file, so the create error is shown at once.
    if (db.folder().empty()) {
        prompter.error(kCannotCreateMessage);
        return nullptr;
    }
    // The bound is inclusive: names T0 to T499 give 500 tries.
    for (int n = 0; n <= kMaxReportTempTableNumber; ++n) {
        const std::string name = "T" + std::to_string(n);
        if (db.tableExists(name)) continue;  // in any case of the name
        const std::filesystem::path path = db.folder() / (name + ".DBF");
        const Claim claim = ClaimFile(path);
        if (claim == Claim::Exists) continue;
        if (claim == Claim::Failed) {
            prompter.error(kCannotCreateMessage);
            return nullptr;
        }
        try {
            // The claimed file is ours and empty: the engine replaces it
            // with the new table.
            return db.createTable(name, ReportTempTableFields(), {},
                                  {.overwrite = true, .scratch = true});
        } catch (const xbase::XbaseError&) {
            std::error_code ec;
            // Removes the claimed empty file so the name is free again; a removal error is
            // swallowed through ec.
            std::filesystem::remove(path, ec);
            prompter.error(kCannotCreateMessage);
            return nullptr;
        }
    }
    prompter.error(kNoUniqueNameMessage);
    return nullptr;
}

void AppendBlankReportLine(xbase::Table& table) {
    AppendRow(table, {}, {}, {});
}

void AppendReportLine(xbase::Table& table, std::string_view line, std::string_view lineType,
                      std::string_view month) {
    AppendRow(table, line, lineType, month);
}

void AppendSingleRuleLine(xbase::Table& table) {
    AppendRow(table, {}, kSingleRuleLineType, {});
}

void AppendDoubleRuleLine(xbase::Table& table) {
    AppendRow(table, {}, kDoubleRuleLineType, {});
}

int PrinterToScreenUnits(int length, int printerDpi, int screenDpi) {
    if (printerDpi <= 0 || screenDpi <= 0) return length;
    // Whole-number division: 600 and 96 give 6, so 1200 printer dots become 200. 72 and 96 give 0,
    // and the branch below turns 720 into 720*96/72 = 960, multiplying in long long so that length
    // times resolution cannot overflow int.
    const int divisor = printerDpi / screenDpi;
    if (divisor == 0)
        return static_cast<int>(static_cast<long long>(length) * screenDpi / printerDpi);
    return length / divisor;
}

}  // namespace tv
