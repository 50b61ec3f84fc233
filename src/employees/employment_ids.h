#pragma once
// Employment identifiers of every employee of the open company: the list
// the generation form shows, the generator, the write-back, the locks and
// the check of one typed identifier.  No widgets: the form asks its
// questions through the controller, which takes its Prompter.
//
// An identifier has at most 8 characters (letters, digits, "-", "_") and
// is unique among the employments of one person: no other employee with
// the same PPSN (an X, T or Z ninth character ignored) holds it.  The
// generator checks each candidate against the stored identifiers and
// against those already handed out in the same list, so one run never
// gives the same identifier twice; a candidate that would not fit in 8
// characters is refused and the row keeps no identifier.
//
// Every write (the update, clearing locks) is one CompanyAction with an
// employee audit row for each employee changed.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prompts.h"
#include "platform/xbase/xbase.h"

namespace tv {

inline constexpr int kEmploymentIdWidth = 8;

// One row of the list (cdsEmpIDTable).
struct EmploymentIdRow {
    int empNo = 0;
    std::string firstName, lastName;
    std::string ppsn;    // blank when the employee has none
    std::string empId;   // the new identifier
    std::string origId;  // the identifier stored now
    bool updated = false;
    bool locked = false;
    bool noEdit = false;  // no PPSN, or locked with an identifier
};

// Every employee (ceased ones too), in employee-number order.
std::vector<EmploymentIdRow> LoadEmploymentIdRows(xbase::Database& db);

// Whether the identifier is free for the PPSN and employee among the
// stored records (IsUniquePPSNEmpID over a company database).
using StoredEmploymentIdFree =
    std::function<bool(std::string_view ppsn, std::string_view emplId, int empNo)>;

// The PPSN as the uniqueness test compares it: a withdrawn X, T or Z
// ninth character dropped.
std::string EmploymentPpsnKey(std::string_view ppsn);

struct EmploymentIdGeneration {
    int generated = 0;
    std::vector<int> refused;  // employees whose next free number did not fit
};
// Gives every row with a PPSN and no identifier the first free one:
// prefix + the number in two digits from 1 (from 2 for a PPSN with an X,
// T or Z suffix).  A candidate is free when the stored records and the
// other rows of the list (pending ones included) do not hold it for the
// same person.
EmploymentIdGeneration GenerateEmploymentIds(std::vector<EmploymentIdRow>& rows,
                                             std::string_view prefix,
                                             const StoredEmploymentIdFree& storedFree);

// The message for a typed identifier ("Change To"), or nothing when it is
// acceptable: characters, width, and free among stored records and the
// list's pending identifiers.
struct EmploymentIdProblem {
    std::string text;
    std::string caption;
    PromptIcon icon = PromptIcon::Warning;
};
std::optional<EmploymentIdProblem> CheckTypedEmploymentId(std::string_view typed,
                                                          const EmploymentIdRow& row,
                                                          const std::vector<EmploymentIdRow>& rows,
                                                          const StoredEmploymentIdFree& storedFree);

// Applies the one-ID dialog's result to a row (empty result: nothing).
void ApplyEditedEmploymentId(EmploymentIdRow& row, std::string_view newId);

// Writes EMPL_ID for each changeable, updated row with an identifier, in
// one action with an audit row per employee ("Util", "Employment ID " +
// new, "was " + old, "E"), then marks the rows written.  Returns the count.
int WriteEmploymentIds(xbase::Database& db, std::vector<EmploymentIdRow>& rows);

// Clears EMPID_LK of every employee that has it (or, with `only`, of those
// employees), in one action with an audit row per employee.  Returns the
// employee numbers cleared.
std::vector<int> ClearEmploymentIdLocks(xbase::Database& db,
                                        const std::vector<int>* only = nullptr);

// Sets EMPID_LK of the given employees that have no lock yet, in one
// action with an audit row per employee.  Returns the count.
int LockEmploymentIds(xbase::Database& db, const std::vector<int>& empNos);

inline constexpr std::string_view kEmpIdCaption = "Employment IDs";
inline constexpr std::string_view kClearLocksQuestion =
    "Do not clear locks if payslips have been submitted!\r\nEmployment ID must not be changed "
    "after notification to Revenue.";
inline constexpr std::string_view kClearLocksCaption = "Clear Lock on Employment IDs";
inline constexpr std::string_view kClearDualLocksQuestion =
    "If Employment IDs for 'dual employments' have been notified to Revenue in 2018 they should "
    "not be changed.\r\nContinue to clear the 'Locked' status of all Employment IDs?";
inline constexpr std::string_view kClearDualLocksCaption = "Employment IDs Locked";

// The two questions before locks are cleared (the second only when
// `anySuffix`); true when both were answered Yes.
bool ConfirmClearEmploymentIdLocks(Prompter& prompter, bool anySuffix);

// The generation form's state and decisions (TGenEmpID).
class EmploymentIdsController {
public:
    EmploymentIdsController(xbase::Database& db, std::filesystem::path companyFolder,
                            Prompter& prompter);

    void load();
    const std::vector<EmploymentIdRow>& rows() const { return rows_; }
    int noPpsnCount() const { return noPpsn_; }
    int generatedCount() const { return generated_; }
    int changedCount() const;
    int dualCount() const { return dual_; }
    // "Clear ID Locks" shown: the option ShowOptions of section "ROS".
    bool clearLocksOffered() const { return clearLocksOffered_; }
    bool generateEnabled() const { return generateEnabled_; }
    bool updateEnabled() const { return updateEnabled_; }

    std::string prefix() const;
    // Leaving the prefix edit: the cleaned prefix is stored; false (with
    // the message shown) when it cannot be.
    bool setPrefix(std::string_view typed, std::string& cleaned);

    // "Generate IDs", with its questions; the update when the user agrees.
    void generate();
    // "Update Employees ".
    void update();
    // "Clear ID Locks".
    void clearLocks();
    // Double-click on a row: false with the message when it cannot change;
    // else the caller shows the one-ID dialog and hands its result to
    // applyEdit.
    bool canEdit(int row);
    void applyEdit(int row, std::string_view newId);
    std::optional<EmploymentIdProblem> checkTyped(int row, std::string_view typed) const;
    // Closing: false when the user keeps the form open.
    bool canClose();

private:
    xbase::Database& db_;
    std::filesystem::path folder_;
    Prompter& prompter_;
    std::vector<EmploymentIdRow> rows_;
    int noPpsn_ = 0, generated_ = 0, dual_ = 0;
    bool clearLocksOffered_ = false, generateEnabled_ = true, updateEnabled_ = false;
};

}  // namespace tv
