#pragma once
// The corrections form's lists of stored payslip lines (PRSLines) whose
// payment is no longer in PAYMENT, one list per view:
//
//   'C' corrections    a replacement ("R") or deletion ("D") still to send
//   'O' orphans        live lines (submitted or confirmed, no correction
//                      waiting): the rule of IsOrphanSubmissionLine, the
//                      same one the main window counts with
//   'R' replacements   a replacement still to send (look only)
//   'U' rolled back    a correction still to send whose time sheet is gone
//                      (the recall, correction_recall.h)
//
// The list is a working copy: "Replace" and "Delete" change only the list;
// applying writes the actions of the changed lines into PRSLines in one
// action with its audit row.  Questions and messages go through the
// prompter the controller is given, never while the action is open.
// Nothing here talks to the revenue service.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/prompts.h"
#include "platform/values/date.h"
#include "platform/xbase/xbase.h"

namespace tv {

enum class CorrectionMode : char {
    Corrections = 'C',
    Orphans = 'O',
    Replacements = 'R',
    RolledBack = 'U',
};

// A copy of one stored line, with the list's own Select.
struct CorrectionLine {
    bool selected = false;
    std::string rosAction;
    bool rosDone = false;
    bool rosInvalid = false;
    bool rosWarn = false;
    std::string rosNote, rosStatus, subId, runRef, lineItemId, submitCfm;
    Date payDate;
    int weekNo = 0;
    int empNo = 0;
    std::string lastName, firstName, ppsn, employmentId;
    Date dob, startDate, finishDate;
    std::string taxBasis, exclusionOrder, payNdx, rpnNum;
};

// The lines of a view, read in submission-ID order and sorted by last
// name (stable).
std::vector<CorrectionLine> ListCorrectionLines(xbase::Database& db, CorrectionMode mode);

// Payments that name a line (LineItemID not blank, SubmitCfm "Y", "P" or
// "I") which PRSLines does not hold.
int CountPaymentsWithoutLine(xbase::Database& db);

// Payments rolled back that the revenue service never held: rows of PAYMENT
// deleted and not yet packed away that paid a tax period (a rollback's;
// not an adjustment's or a cessation's empty one) and were never sent
// (SubmitCfm neither "Y" nor "P").
int CountUnsentRolledBackPayments(xbase::Database& db);

// What the empty "Rolled back Payments" view says: that nothing is to be
// recalled, and, when payments were rolled back before they were sent,
// that only sent payments are recalled and the weeks of the others are
// processed again.
std::string NoRecallText(int unsentRolledBack);

// The view's form caption, and the message and caption when it is empty.
struct CorrectionView {
    const char* caption;
    const char* emptyText;
    const char* emptyCaption;
};
CorrectionView ViewOf(CorrectionMode mode);

class CorrectionsController {
public:
    // `prompter` outlives the controller.
    CorrectionsController(xbase::Database& db, std::filesystem::path companyFolder,
                          CorrectionMode mode, Prompter& prompter);

    // Fills the list (in view 'O' after the integrity message, and with
    // the orphan count recorded in the options).  False, after the view's
    // message, when the list is empty: the form closes.
    bool open();

    CorrectionMode mode() const { return mode_; }
    std::vector<CorrectionLine>& lines() { return lines_; }
    const std::vector<CorrectionLine>& lines() const { return lines_; }
    bool changesMade() const { return changesMade_; }
    int orphanCount() const { return orphanCount_; }

    void selectAll(bool on);
    void toggle(int row);
    // "Replace" ("R") and "Delete" ("D") on the selected rows of the list.
    void markSelected(const std::string& action);
    // Writes the changed actions; returns the number of stored lines changed.
    int applyChanges();
    // "Cancel": true when the form may close.
    bool mayCancel();
    // "&Recall Deleted Payments" (view 'U'): recalls the ticked lines
    // (correction_recall.h), tells the count, the lines with nothing to
    // restore, the payments whose kept rows could not be used and the
    // employees whose recall failed (a table failure is told, never
    // thrown), and lists what is left; the number of payments recalled.
    int recallSelected();

private:
    void recordOrphans(int count);

    xbase::Database& db_;
    std::filesystem::path folder_;
    CorrectionMode mode_;
    Prompter& prompter_;
    std::vector<CorrectionLine> lines_;
    bool changesMade_ = false;
    int orphanCount_ = 0;
};

}  // namespace tv
