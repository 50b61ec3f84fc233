#pragma once
// The clean-up of withdrawn PPSN suffixes: the employees (ceased ones too)
// whose PPSN has a ninth character X, T or Z, the new PPSN of each (X
// becomes W, T is dropped, Z is left for the user to correct by hand),
// the change itself and the clearing of those employees' employment-ID
// locks.  No widgets; the form asks through the controller's Prompter.
//
// Each change is one CompanyAction with an employee audit row per
// employee that keeps the old and the new PPSN, so the old number is
// never lost.  Clearing locks asks the same two questions as the
// employment-identifier tool.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prompts.h"
#include "platform/xbase/xbase.h"

namespace tv {

struct PpsnSuffixRow {
    int empNo = 0;
    std::string firstName, lastName;
    std::string ppsn;
    std::string empId;
    bool updated = false;
    bool locked = false;
    bool noEdit = false;  // locked with an identifier
};

// The employees with a suffix, in PPSN order.
std::vector<PpsnSuffixRow> LoadPpsnSuffixRows(xbase::Database& db);

// The PPSN without its withdrawn suffix; nothing for a Z suffix (to be
// corrected by hand) and for a PPSN without X, T or Z.
std::optional<std::string> PpsnWithoutWithdrawnSuffix(std::string_view ppsn);

struct PpsnSuffixChange {
    int empNo = 0;
    std::string oldPpsn, newPpsn;
};
struct PpsnSuffixOutcome {
    std::vector<PpsnSuffixChange> changed;
    int zCount = 0;
};
// Rewrites RSINO of the listed employees in one action with an audit row
// each ("Edt", "PPSN " + old + " changed to " + new, "E"); the rows
// show the new PPSN.
PpsnSuffixOutcome RemovePpsnSuffixes(xbase::Database& db, std::vector<PpsnSuffixRow>& rows);

inline constexpr std::string_view kPpsnSuffixCaption = "PPSN - Dual Employment  X, T or Z suffix";

class PpsnSuffixController {
public:
    PpsnSuffixController(xbase::Database& db, Prompter& prompter);

    void load();
    const std::vector<PpsnSuffixRow>& rows() const { return rows_; }
    int suffixCount() const { return static_cast<int>(rows_.size()); }
    int changedCount() const { return changed_; }
    // The changes of the last "Remove PPSN Suffixes", for showing.
    const std::vector<PpsnSuffixChange>& lastChanges() const { return lastChanges_; }

    // "Remove PPSN Suffixes" with its messages.
    void removeSuffixes();
    // "Clear ID Locks": the two questions, then the listed employees only.
    void clearLocks();

private:
    xbase::Database& db_;
    Prompter& prompter_;
    std::vector<PpsnSuffixRow> rows_;
    std::vector<PpsnSuffixChange> lastChanges_;
    int changed_ = 0;
};

}  // namespace tv
