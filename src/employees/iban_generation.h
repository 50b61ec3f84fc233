#pragma once
// IBAN generation: the missing BIC and IBAN of every employee (ceased ones
// too) and of the company's own bank account, built from the old sort code
// and account number with the bank's BIC from the company's BANKS table.
// Only a record whose sort code has 6 characters, whose account number has
// 8 and whose BIC and IBAN are both blank is filled in; every other record
// is listed with its reason.
//
// The day's log ("IBAN_Gen_dd_mm_yyyy.txt" in the year folder's "Output",
// appended to, Windows-1252, CRLF lines) is written before any record
// changes: when it cannot be written the user is told so plainly and no
// record is touched.  The records then change in one CompanyAction with an
// audit row per record changed.  A BIC that the bank list holds with the
// branch "XXX" is stored in its 8-character form, and the bank's name is
// found for it all the same.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/prompts.h"
#include "platform/values/date.h"
#include "platform/xbase/xbase.h"

namespace tv {

// The bank of a BIC in the shared bank list, matching an 8-character BIC
// with the list's 11-character form ending "XXX" and the other way round.
std::string BankNameForBic8(std::string_view bic);

enum class IbanOutcome { Updated, Unable, Missing };

struct IbanEntry {
    int empNo = 0;  // 0 for the company's account
    bool company = false;
    std::string label;
    std::string sortCode, accountNo;
    IbanOutcome outcome = IbanOutcome::Missing;
    std::string reason;               // for Unable and Missing
    std::string bic, iban, bankName;  // for Updated
};

// What the update would do, record by record (employees by number, then
// the company's account); reads only.
std::vector<IbanEntry> PlanIbanGeneration(xbase::Database& db);

// The log lines of one session.
std::vector<std::string> IbanLogLines(const std::vector<IbanEntry>& plan,
                                      const std::string& companyName, const DateTime& start,
                                      const DateTime& end);
// "dd/mm/yyyy hh:mm:ss", whatever the locale.
std::string IbanLogStamp(const DateTime& at);

// The day's log file.
std::filesystem::path IbanLogPath(Date day);
// Appends the lines (creating the folder and the file when missing); the
// reason when it could not.
std::optional<std::string> AppendIbanLog(const std::filesystem::path& file,
                                         const std::vector<std::string>& lines);

// Stores the planned BICs and IBANs in one action; returns the count.
int ApplyIbanPlan(xbase::Database& db, const std::vector<IbanEntry>& plan);

inline constexpr std::string_view kIbanCaption = "Generate BIC and IBAN";

class IbanGenerationController {
public:
    using Clock = std::function<DateTime()>;
    IbanGenerationController(xbase::Database& db, std::string companyName, Prompter& prompter,
                             Clock clock = {});

    // "Update".  False when nothing was changed because the log failed.
    bool update();
    bool updateRun() const { return updateRun_; }
    int updatedCount() const { return updated_; }
    int unableCount() const { return unable_; }
    int missingCount() const { return missing_; }
    const std::vector<IbanEntry>& lastPlan() const { return plan_; }
    // Today's log ("Report") and the day it is of.
    std::filesystem::path logPath() const;
    Date logDay() const { return now().date; }

private:
    DateTime now() const;

    xbase::Database& db_;
    std::string companyName_;
    Prompter& prompter_;
    Clock clock_;
    std::vector<IbanEntry> plan_;
    bool updateRun_ = false;
    int updated_ = 0, unable_ = 0, missing_ = 0;
};

}  // namespace tv
