/*
 * Drives one press of the expense and benefit submission. prepare settles any held submission,
 * gathers the plan, and proposes a run reference and submission ID from the newest EbsHead row and
 * the new line that sorts first by surname. submit checks the boxes and asks the statutory
 * question. It then sends one correction per run reference in plan_.runRefs, then the new items,
 * each through sendOne. Before each send the lines are stamped with their run reference and
 * submission ID, and the stamps are cleared again when the send fails. submitted_, confirmed_,
 * errors_, invalid_, warnings_ and statusErrors_ only grow, so they gather the results of every
 * press on this controller.
 */
#include "revenue/expenses/expense_submission_run.h"

#include <algorithm>

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/prompts.h"
#include "platform/values/surname_order.h"
#include "platform/values/text.h"
#include "revenue/expenses/expense_ids.h"
#include "revenue/expenses/expense_submission_body.h"
#include "revenue/request_signature.h"
#include "rules/identifiers.h"

namespace tv::expenses {

namespace {

// The same text is shown for the run reference and for the submission ID.
constexpr const char* kBadChars = "Only letters, numbers, dash (-) or underscore (_) allowed";

bool SameMessage(const RosMessage& a, const RosMessage& b) {
    // Two messages are duplicates only when all four fields agree.
    return a.lineItemId == b.lineItemId && a.code == b.code && a.path == b.path &&
           a.description == b.description;
}

void AddUnique(std::vector<RosMessage>& list, const std::vector<RosMessage>& more) {
    for (const RosMessage& m : more)
        if (std::none_of(list.begin(), list.end(),
                         [&](const RosMessage& k) { return SameMessage(k, m); }))
            list.push_back(m);
}

// The errors of the submission `subId`, each once.
void AddUnique(std::vector<SubmissionError>& list, const std::string& subId,
               const std::vector<RosMessage>& more) {
    // Errors are unique per submission ID, so the same message from two submissions is listed
    // twice.
    for (const RosMessage& m : more)
        if (std::none_of(list.begin(), list.end(), [&](const SubmissionError& k) {
                return k.subId == subId && SameMessage(k.message, m);
            }))
            list.push_back({subId, m});
}

}  // namespace

ExpenseSubmissionController::ExpenseSubmissionController(CompanySession& session,
                                                         SubmissionExchange exchange,
                                                         Prompter& prompter)
    : session_(session), prompter_(prompter), ex_(std::move(exchange)) {}

// Read afresh on each call, so rows added to EbsHead since the last call count as used.
std::vector<std::string> ExpenseSubmissionController::usedSubIds() const {
    std::vector<std::string> ids;
    xbase::Cursor heads = session_.PayrollData().cursor(tbl::EbsHead);
    for (bool ok = heads.first(); ok; ok = heads.next())
        ids.push_back(TrimBlanks(heads.getString(fld::EB_SubID)));
    return ids;
}

bool ExpenseSubmissionController::prepare(Date today) {
    ExpenseSubmitter submitter(session_, ex_, prompter_);
    // While a held submission cannot be settled, plan_ and the proposals keep whatever an earlier
    // call left in them.
    if (!submitter.settleHeld()) return false;
    xbase::Database& db = session_.PayrollData();
    plan_ = GatherExpenseItems(db, today);

    // The proposals are cleared so that a plan without new items shows none from an earlier call.
    proposedRunRef_.clear();
    proposedSubId_.clear();
    lastSubId_.clear();
    std::string lastRunRef;
    {
        xbase::Cursor heads = db.cursor(tbl::EbsHead);
        // With the tag cleared, last() goes by record order and not by any index.
        heads.setTag("");
        if (heads.last()) {
            lastSubId_ = TrimBlanks(heads.getString(fld::EB_SubID));
            lastRunRef = TrimBlanks(heads.getString(fld::EB_RunRef));
        }
    }
    std::vector<const ExpenseLine*> fresh;
    for (const ExpenseLine& l : plan_.lines)
        if (l.kind == LineKind::New) fresh.push_back(&l);
    if (!fresh.empty()) {
        // Lines are sorted by surname, first name and employee number. The first one's payment
        // date, together with the last IDs, seeds the proposal; the lambda tells ProposeIds
        // whether a candidate ID is already taken.
        SortBySurname(fresh, [](const ExpenseLine* l) {
            return MakeSurnameSortKey(l->row.lastName, l->row.firstName, l->row.empNo);
        });
        const auto first = fresh.begin();
        const std::vector<std::string> used = usedSubIds();
        const ProposedIds ids =
            ProposeIds((*first)->item.paidOn, lastSubId_, lastRunRef, [&](std::string_view id) {
                return std::find(used.begin(), used.end(), id) != used.end();
            });
        proposedRunRef_ = ids.runRef;
        proposedSubId_ = ids.subId;
    }
    // An invalid plan still returns true so that the form shows the invalid lines, with submit
    // disabled. This check comes before the empty check, so the user is told of missing data
    // first.
    if (!plan_.canSubmit()) {
        prompter_.information(
            "Data missing or incorrect for some employees, please correct to enable submission",
            "Employee Data Missing");
        return true;
    }
    if (plan_.empty()) {
        prompter_.information("No Expense/Benefit Items to Submit", "Expense/Benefit Submission");
        return false;
    }
    return true;
}

// runRef is by reference because the user may adopt the stored spelling. The checks run in this
// order: ID present, ID unused, run reference present, allowed characters in each. The first
// failure is the only one reported.
bool ExpenseSubmissionController::checkBoxes(std::string& runRef, const std::string& subId) {
    if (subId.empty()) {
        prompter_.warning("Please enter a Submission ID", "Submission ID");
        return false;
    }
    const std::vector<std::string> used = usedSubIds();
    if (std::find(used.begin(), used.end(), subId) != used.end()) {
        prompter_.warning("This Expense/Benefit Submission ID was already used", "Submission ID");
        return false;
    }
    if (runRef.empty()) {
        prompter_.warning("A Run Reference must be entered", "Expense/Benefit Run Reference");
        return false;
    }
    if (!IsValidRosIdChars(runRef)) {
        prompter_.information(kBadChars, "Run Reference");
        return false;
    }
    if (!IsValidRosIdChars(subId)) {
        prompter_.information(kBadChars, "Submission ID");
        return false;
    }
    xbase::Cursor heads = session_.PayrollData().cursor(tbl::EbsHead);
    // The lookup key is upper-cased, so a stored run reference that differs only in letter case is
    // found. For example, if "abc" is entered and "ABC" is stored, the question is asked, and
    // "yes" makes runRef "ABC". An exact match asks nothing.
    if (SeekBy(heads, key::EbsHeadByRunRefUpper(UpperAscii(runRef)))) {
        const std::string stored = TrimBlanks(heads.getString(fld::EB_RunRef));
        if (stored != runRef &&
            prompter_.yesNo("This Expense/Benefit Run Reference is similiar to one previously "
                            "used.\r\nROS will see them as different and report separately.\r\n"
                            "Do you want to use the same Expense/Benefit Run Reference as "
                            "before?",
                            "Expense/Benefit Run Reference"))
            runRef = stored;
    }
    return true;
}

bool ExpenseSubmissionController::sendOne(ExpenseSubmitter& submitter, const std::string& runRef,
                                          const std::string& subId, bool& unknown) {
    const ExpenseSendResult sent = submitter.send(runRef, subId, plan_.lines, plan_.deletions);
    // Acknowledgement errors are kept whatever the outcome.
    AddUnique(errors_, subId, sent.errors);
    if (sent.outcome == ExpenseOutcome::Unknown) unknown = true;
    // Only an accepted send counts. An unknown outcome also sets `unknown`, which only chooses the
    // wording of the partial-success warning.
    if (sent.outcome != ExpenseOutcome::Accepted) return false;
    anySubmitted_ = true;
    for (const ExpenseLine& l : plan_.lines)
        if (LineOf(l, runRef, subId)) submitted_.push_back(l);
    // Every deletion of this run reference moves to confirmed_, whatever submission ID it was sent
    // under.
    for (auto it = plan_.deletions.begin(); it != plan_.deletions.end();) {
        if (it->runRef == runRef) {
            confirmed_.push_back(*it);
            it = plan_.deletions.erase(it);
        } else {
            ++it;
        }
    }
    // The send stays accepted even when the status check fails; the status fields are then left as
    // they were.
    const ExpenseCheckResult checked = submitter.check(runRef, subId);
    if (checked.ok) {
        lastStatus_ = checked.reply;
        statusErrors_ += checked.counts.errors;
        AddUnique(invalid_, checked.reply.invalid);
        AddUnique(warnings_, checked.reply.warnings);
        // The marking runs over all of submitted_, including lines from earlier presses, and
        // matches by line item ID alone.
        for (ExpenseLine& l : submitted_)
            for (const RosMessage& m : checked.reply.invalid)
                if (l.row.lineItemId == m.lineItemId) {
                    l.row.rosDone = true;
                    l.row.rosInvalid = true;
                    l.row.rosStatus = "Invalid";
                }
    }
    return true;
}

bool ExpenseSubmissionController::submit(std::string runRef, std::string subId) {
    runRef = TrimBlanks(runRef);
    subId = TrimBlanks(subId);
    // The passed texts are trimmed first, so IDs with leading or trailing blanks are checked and
    // sent without them.
    if (!submitEnabled()) return false;
    const bool anyNew = plan_.hasNewItems();
    // The boxes are checked only when there are new items; corrections make their own IDs.
    if (anyNew && !checkBoxes(runRef, subId)) return false;
    if (ex_.certFile && !CheckCertificateFile(*ex_.certFile, prompter_)) return false;
    if (!prompter_.yesNo("This is a Statutory Submission of Expense/Benefits being made to "
                         "employees.\r\n\r\nContinue with Submission?",
                         "Statutory Submission to Revenue"))
        return false;

    ExpenseSubmitter submitter(session_, ex_, prompter_);
    if (!submitter.settleHeld()) return false;
    bool unknown = false, failed = false;
    int accepted = 0;
    for (const std::string& ref : plan_.runRefs) {
        // The used IDs are reread for each run reference, so each correction ID is worked out from
        // EbsHead as it stands at that point.
        std::vector<std::string> used = usedSubIds();
        const std::string corId = CorrectionSubmissionId(used, ref, ex_.now());
        bool any = false;
        for (ExpenseLine& l : plan_.lines)
            if (l.kind != LineKind::New && l.row.runRef == ref && l.row.subId.empty()) {
                l.row.subId = corId;
                any = true;
            }
        any = any || std::any_of(plan_.deletions.begin(), plan_.deletions.end(),
                                 [&](const ExpenseDeletion& d) { return d.runRef == ref; });
        // A run reference with neither lines nor deletions waiting sends nothing.
        if (!any) continue;
        if (!sendOne(submitter, ref, corId, unknown)) {
            failed = true;
            // The stamps of the failed correction are cleared so that a later press assigns a
            // fresh ID, and the series stops.
            for (ExpenseLine& l : plan_.lines)
                if (l.row.subId == corId) l.row.subId.clear();
            break;
        }
        ++accepted;
    }
    // New items go only when no correction in this press failed.
    if (!failed && anyNew) {
        for (ExpenseLine& l : plan_.lines)
            if (l.kind == LineKind::New && l.row.subId.empty()) {
                l.row.runRef = runRef;
                l.row.subId = subId;
            }
        if (sendOne(submitter, runRef, subId, unknown)) {
            ++accepted;
        } else {
            failed = true;
            for (ExpenseLine& l : plan_.lines)
                if (l.kind == LineKind::New && l.row.subId == subId) {
                    l.row.runRef.clear();
                    l.row.subId.clear();
                }
        }
    }
    // What was accepted leaves the plan; what failed stays for a later press.
    std::erase_if(plan_.lines, [&](const ExpenseLine& l) {
        return std::any_of(submitted_.begin(), submitted_.end(), [&](const ExpenseLine& s) {
            return s.itemRecNo == l.itemRecNo && s.row.lineItemId == l.row.lineItemId &&
                   !s.row.lineItemId.empty();
        });
    });
    SortBySurname(submitted_, [](const ExpenseLine& l) {
        return MakeSurnameSortKey(l.row.lastName, l.row.firstName, l.row.empNo);
    });
    // The warning appears only when some submission was accepted and a later one failed. A failure
    // with nothing accepted gives no message here.
    if (accepted > 0 && failed)
        prompter_.warning(
            "Some Expense/Benefit submissions were accepted by Revenue, but not all: " +
                std::to_string(accepted) + " accepted.\r\n\r\nThe items not accepted " +
                (unknown ? "are held until Revenue has been asked about them."
                         : "remain to be submitted."),
            "Some Submissions Accepted");
    return accepted > 0;
}

}  // namespace tv::expenses
