#pragma once
// Two repairs of the deduction analysis records (PAYDED): the nominal code
// of local property tax lines ("T") recorded without one, taken from each
// employee's DEDUCTION NOM_LPT; and the duplicate check, which finds the
// records of one employee, week and type that a rolled-back payment left
// behind and removes all but the one written last (the highest record
// number) of each group.  No widgets; messages go through a Prompter.
//
// Each repair is one CompanyAction with an audit row per employee whose
// records changed (and the general row of the duplicate removal); the
// removal lists every record it deleted.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/prompts.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

// ---- LPT nominal ----------------------------------------------------------------

struct LptNominalChange {
    int empNo = 0;
    std::string nomCode;
    int records = 0;
};
// Sets NOMCODE of the blank "T" lines; the changes per employee.
std::vector<LptNominalChange> UpdateLptNominal(xbase::Database& db);
// "Start": the update and its message.
void RunLptNominalUpdate(xbase::Database& db, Prompter& prompter);

// ---- duplicate deduction lines ----------------------------------------------------

struct DeductionLine {
    std::uint32_t recNo = 0;
    int empNo = 0;
    int weekNo = 0;
    std::string type;
    std::string text;  // the list line
};
// Every record of every group of two or more records with the same
// employee, week and type, in Tag4 order.
std::vector<DeductionLine> FindDeductionDuplicates(xbase::Database& db);
// Deletes all but the highest record number of each group in one action;
// returns the deleted records' lines.
std::vector<DeductionLine> RemoveDeductionDuplicates(xbase::Database& db);

inline constexpr std::string_view kNoDeductionDuplicates =
    "No duplicates found in Deductions Report File";

class DeductionDuplicatesController {
public:
    DeductionDuplicatesController(xbase::Database& db, Prompter& prompter);

    // The check; says so when there are no duplicates.  True when the
    // form is to show them.
    bool check();
    const std::vector<DeductionLine>& lines() const { return lines_; }
    // "&Fix Data": removes, tells what was deleted, checks again.
    void fix();
    const std::vector<DeductionLine>& deleted() const { return deleted_; }
    // "&Close" with its question.
    void close();

private:
    xbase::Database& db_;
    Prompter& prompter_;
    std::vector<DeductionLine> lines_, deleted_;
};

}  // namespace tv
