#pragma once
// The PRSA statement duplicate check: PRSAINFO rows that a failed
// roll-back left behind give an employee two rows for the same pay week
// and sheet, which the PRSA statements and reports would count twice.
//
// A group is two or more rows with the same employee, week and sheet
// (PayNdx), consecutive in TAG3 order (STR(EMPNO,5)+STR(WEEKNO,2)+PayNdx).
// The sheet belongs to the key: a supplementary sheet of the same week
// carries a contribution of its own and is never a duplicate.  The first
// row of a group in TAG3 order stays; the fix deletes the others in one
// action with its audit row.
//
// PRSAINFO is taken for exclusive use while the check runs; when another
// user or window holds it the user is told so in plain words, and nothing
// is read or deleted.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prompts.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

struct PrsaDuplicateLine {
    std::uint32_t recNo = 0;
    int empNo = 0;
    int weekNo = 0;
    std::string payNdx;
    bool kept = false;  // the first row of its group
    std::string text;   // the list line
};

// The list line: surname in 12, first name in 10, STR(EMPNO,5),
// STR(WEEKNO,2), then the employee's and employer's contributions with
// thousands separators and two decimals, right-justified in 13 so that
// the largest amount a PRSA field holds is shown whole.
std::string PrsaDuplicateText(std::string_view surname, std::string_view firstName, int empNo,
                              int weekNo, Money employee, Money employer);

// Every row of every group, in TAG3 order.
std::vector<PrsaDuplicateLine> FindPRSADuplicates(xbase::Database& db);
// Deletes all but the first row of each group in one action with the audit
// row "Uti", "PRSA Statement Records", "Duplicate Records deleted: n";
// returns the count.
int DeletePRSADuplicates(xbase::Database& db);

inline constexpr std::string_view kNoPrsaDuplicates = "No duplicates found in PRSA Report File";
inline constexpr std::string_view kPrsaDuplicatesCaption = "PRSA Statement Duplicate Records";
inline constexpr std::string_view kPrsaInfoInUse =
    "The PRSA records cannot be checked just now: another user, or another window of this "
    "program, is using them.\r\n\r\nClose the other windows (and ask other users to leave "
    "this company), then run the check again.  Nothing was changed.";

class PrsaDuplicateCheck {
public:
    PrsaDuplicateCheck(xbase::Database& db, Prompter& prompter);
    // Gives up the exclusive use of PRSAINFO.
    ~PrsaDuplicateCheck();
    PrsaDuplicateCheck(const PrsaDuplicateCheck&) = delete;
    PrsaDuplicateCheck& operator=(const PrsaDuplicateCheck&) = delete;

    // Takes PRSAINFO for exclusive use; tests replace it.
    std::function<void(xbase::Database&)> openExclusive;

    // Runs the check.  False when there is nothing to show: no duplicates
    // (said so) or PRSAINFO in use (said so).
    bool check();
    const std::vector<PrsaDuplicateLine>& lines() const { return lines_; }
    // "&Fix Data": deletes, reports the count, checks again.
    void fix();
    // Closing with lines still listed: the question, and the fix or the
    // audit row of the refusal.
    void close();

private:
    xbase::Database& db_;
    Prompter& prompter_;
    std::vector<PrsaDuplicateLine> lines_;
    bool opened_ = false;
};

}  // namespace tv
