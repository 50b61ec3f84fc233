/*
 * Backs the adjustment entry form: load() fills an in-memory dataset with one row per employee
 * (current year figures, up to four class periods and any held or pending SUBADJ adjustment)
 * beside a RowState kept per record number. Edits pass through edit(), the set* checks and the
 * private set(), which flags a change only when a value really differs. moveTo() and save() end an
 * edit through leaveRow(), which ticks the row as an adjustment. save() decides each row's outcome
 * and writes SUBADJ and an audit row inside one CompanyAction, and only after the commit updates
 * notes, states and the count and shows the warnings.
 */
#include "revenue/submission/adjustment_entry.h"

#include <array>
#include <stdexcept>

#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/file_names.h"
#include "platform/index_key_numbers.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "rules/prsi_classes.h"

namespace tv {

namespace {

using Type = ClientFieldType;

// Class periods per employee: CLASSHIST rows past the fourth are not loaded, and the PrsiCl/InsWks
// fields run from 1 to 4.
constexpr int kPeriods = 4;

// The employee's year-to-date figures, shown beside the adjustment.
constexpr std::array<std::string_view, 5> kCurrentFigures = {
    fld::CUMPAY, fld::CumNetTxlPay, fld::CUMGSLEVY, fld::CUMEERSI, fld::CUMERRSI};

// Numbered("cClass", 2) gives "cClass2".
std::string Numbered(std::string_view prefix, int n) {
    return std::string(prefix) + std::to_string(n);
}

// The first 21 fields added are the grid columns (4 identity fields + 5 gross figures + 4 periods
// × 2 + 4 = 21, kGridColumns); the current figures follow with empty titles.
void DefineFields(ClientDataSet& rows) {
    rows.clearFields();
    auto add = [&rows](std::string_view name, Type type, std::string label, int size = 0) {
        // Number fields get two decimals and all others none; a size of 0 is passed for fields
        // that are not strings.
        rows.addField(
            {std::string(name), type, size, type == Type::Number ? 2 : 0, std::move(label)});
    };
    add(fld::EMPNO, Type::Integer, "Emp~No");
    add(fld::LNAME, Type::String, "Last~Name", 25);
    add(fld::FNAME, Type::String, "First Name", 25);
    add("ActiveAdj", Type::Boolean, "Adjustment");
    add(fld::GROSS_PAY, Type::Number, "Gross Pay");
    add(fld::TXL_GROSS, Type::Number, "Gross for Tax");
    add(fld::USC_GROSS, Type::Number, "Gross for USC");
    add(fld::EE_PGROSS, Type::Number, "Gross~EE PRSI");
    add(fld::ER_PGROSS, Type::Number, "Gross~ER PRSI");
    for (int n = 1; n <= kPeriods; ++n) {
        // Only the first class title has no space: "PRSI~Class1", then "PRSI~Class 2" and so on.
        add(fld::PrsiCl(n), Type::String, n == 1 ? "PRSI~Class1" : Numbered("PRSI~Class ", n), 2);
        add(fld::InsWks(n), Type::Integer, Numbered("Adjust~Wks ", n));
    }
    add(fld::LASTPROC, Type::Integer, "Last~Proc");
    add(fld::EE_RSI, Type::Number, "EE PRSI~Adj");
    add(fld::ER_RSI, Type::Number, "ER PRSI~Adj");
    add(fld::Note, Type::String, "Note", 60);
    for (std::string_view f : kCurrentFigures) add(std::string(f), Type::Number, "");
    for (int n = 1; n <= kPeriods; ++n) add(Numbered("cClass", n), Type::String, "", 2);
    for (int n = 1; n <= kPeriods; ++n) add(Numbered("cInsWks", n), Type::Integer, "");
    rows.createDataSet();
}

// Copies the adjustment of a SUBADJ row into the list row.
void TakeAdjustment(ClientDataSet& rows, int row, const xbase::Cursor& adj) {
    // The stored adjustment's classes replace the ones just loaded from CLASSHIST, and its weeks
    // and amounts replace the zeros.
    for (int n = 1; n <= kPeriods; ++n) {
        rows.setValue(row, fld::PrsiCl(n), TrimBlanks(adj.getString(fld::PrsiCl(n))));
        rows.setValue(row, fld::InsWks(n), adj.getInt(fld::InsWks(n)));
    }
    for (std::string_view f : kAdjustmentAmountFields) rows.setValue(row, f, adj.getMoney(f));
}

// A cell holding another alternative, an unset one included, reads as 0; MoneyOf and TextOf
// likewise give zero money and empty text, so a blank cell counts as no adjustment.
std::int64_t IntOf(const ClientValue& v) {
    const auto* i = std::get_if<std::int64_t>(&v);
    return i ? *i : 0;
}

Money MoneyOf(const ClientValue& v) {
    const auto* m = std::get_if<Money>(&v);
    return m ? *m : Money();
}

std::string TextOf(const ClientValue& v) {
    const auto* s = std::get_if<std::string>(&v);
    return s ? *s : std::string();
}

// The adjustment a list row holds.
AdjustmentValues ValuesOf(const ClientDataSet& rows, int row) {
    AdjustmentValues a;
    // Builds the AdjustmentValues that save() hands to AdjustmentFiguresRefusal.
    for (std::string_view f : kAdjustmentAmountFields) a.setAmount(f, MoneyOf(rows.value(row, f)));
    for (int n = 1; n <= kPeriods; ++n) {
        a.classes[static_cast<std::size_t>(n - 1)] = TextOf(rows.value(row, fld::PrsiCl(n)));
        a.weeks[static_cast<std::size_t>(n - 1)] = IntOf(rows.value(row, fld::InsWks(n)));
    }
    return a;
}

}  // namespace

AdjustmentEntry::AdjustmentEntry(xbase::Database& db, Prompter& prompter)
    : db_(db), prompter_(prompter) {
    // Defined here so rows() has its layout before any load.
    DefineFields(rows_);
}

void AdjustmentEntry::load() {
    // load() starts over, so it may be called again; state_ is cleared with the rows because it is
    // indexed by record number, which follows append order.
    DefineFields(rows_);
    state_.clear();
    current_ = -1;
    adjustmentCount_ = 0;
    changes_ = false;
    editing_ = false;
    // The trailing space marks an untouched form; markEditing drops it and save gives "Close".
    cancelCaption_ = "Cancel ";

    xbase::Cursor employee = db_.cursor(tbl::Employee);
    // Employee-number order, which fixes record numbers and the order of save's warnings.
    employee.setTag(tag::EmployeeByNumber);
    xbase::Cursor classes = db_.cursor(tbl::ClassHist);
    xbase::Cursor adjustments = db_.cursor(tbl::SubAdj);

    for (bool ok = employee.first(); ok; ok = employee.next()) {
        const std::int64_t empNo = employee.getInt(fld::EMPNO);
        const int row = rows_.appendRow(
            {empNo, employee.getString(fld::LNAME), employee.getString(fld::FNAME), false});
        rows_.setValue(row, fld::LASTPROC, employee.getInt(fld::LASTPROC));
        for (std::string_view f : kCurrentFigures) rows_.setValue(row, f, employee.getMoney(f));
        // Zero amounts and weeks make an employee without a SUBADJ row read as having no
        // adjustment when saved.
        for (std::string_view f : kAdjustmentAmountFields) rows_.setValue(row, f, Money());
        for (int n = 1; n <= kPeriods; ++n) {
            rows_.setValue(row, fld::InsWks(n), std::int64_t{0});
            rows_.setValue(row, Numbered("cInsWks", n), std::int64_t{0});
        }
        rows_.setValue(row, fld::Note, std::string());

        // The classes cursor is reused for every employee and repositioned by each seek.
        // Consecutive rows are read while EMPNO matches, up to four; an employee with two
        // CLASSHIST rows gets periods 1 and 2 filled and periods 3 and 4 left unset.
        int n = 1;
        if (SeekBy(classes, key::ClassHistByEmployee(empNo)))
            for (; n <= kPeriods && !classes.eof() && classes.getInt(fld::EMPNO) == empNo; ++n) {
                const std::string cls = TrimBlanks(classes.getString(fld::CLASS));
                rows_.setValue(row, Numbered("cClass", n), cls);
                rows_.setValue(row, fld::PrsiCl(n), cls);
                rows_.setValue(row, Numbered("cInsWks", n), classes.getInt(fld::NOWEEKS));
                classes.next();
            }

        RowState state;
        // Held is looked for first: when both an "H" and an "N" row exist, the employee shows the
        // held figures, and the "N" row is neither shown nor counted, nor touched by save.
        if (SeekBy(adjustments, key::SubAdjByEmployeeComplete(empNo, "H"))) {
            state.held = true;
            TakeAdjustment(rows_, row, adjustments);
            rows_.setValue(row, fld::Note, std::string(kHeldNote));
        } else if (SeekBy(adjustments, key::SubAdjByEmployeeComplete(empNo, "N"))) {
            state.pending = true;
            TakeAdjustment(rows_, row, adjustments);
            // Only a pending row is ticked and counted; a held row shows its figures with the note
            // but stays unticked.
            rows_.setValue(row, "ActiveAdj", true);
            ++adjustmentCount_;
        }
        state_.push_back(state);
    }
    // Without employees current_ stays -1, which text, number, amount, edit and clearAdjustments
    // check.
    if (rows_.rowCount() > 0) current_ = rows_.recordNumber(0);
}

bool AdjustmentEntry::held(int record) const {
    return record >= 0 && record < static_cast<int>(state_.size()) &&
           state_[static_cast<std::size_t>(record)].held;
}

std::string AdjustmentEntry::text(std::string_view field) const {
    // rowOf turns the record number into the row's present grid position.
    return current_ < 0 ? std::string() : TextOf(rows_.value(rowOf(current_), field));
}

std::int64_t AdjustmentEntry::number(std::string_view field) const {
    return current_ < 0 ? 0 : IntOf(rows_.value(rowOf(current_), field));
}

Money AdjustmentEntry::amount(std::string_view field) const {
    return current_ < 0 ? Money() : MoneyOf(rows_.value(rowOf(current_), field));
}

void AdjustmentEntry::set(std::string_view field, ClientValue value) {
    // A value typed again as it was changes nothing; an unset class is a
    // blank one.
    const int row = rowOf(current_);
    const ClientValue& old = rows_.value(row, field);
    const auto blank = [](const ClientValue& v) {
        return std::holds_alternative<std::monostate>(v) || v == ClientValue(std::string());
    };
    // An unset cell and an empty string count as equal: typing a blank class into an unset one
    // leaves changes_ false.
    if (old == value || (blank(old) && blank(value))) return;
    rows_.setValue(row, field, std::move(value));
    changes_ = true;
}

void AdjustmentEntry::leaveRow() {
    // Only a row opened by edit() is ticked here; clearAdjustments ends its edit so the cleared
    // row is not ticked again.
    if (!editing_) return;
    editing_ = false;
    // Counted, but not a change of its own: what a save stores follows
    // from the figures alone.
    if (!std::get<bool>(rows_.value(rowOf(current_), "ActiveAdj"))) {
        rows_.setValue(rowOf(current_), "ActiveAdj", true);
        ++adjustmentCount_;
    }
}

void AdjustmentEntry::moveTo(int record) {
    if (record < 0 || record >= rows_.rowCount())
        throw std::out_of_range("no adjustment row " + std::to_string(record));
    // Staying on the same row keeps its edit open.
    if (record == current_) return;
    leaveRow();
    current_ = record;
}

void AdjustmentEntry::markEditing() {
    cancelCaption_ = "Cancel";
}

bool AdjustmentEntry::refuseHeld() {
    if (!currentHeld()) return false;
    prompter_.information(kHeldMessage, kAdjustmentCaption);
    return true;
}

bool AdjustmentEntry::edit() {
    // The no-row check comes first, so refuseHeld never sees current_ -1.
    if (current_ < 0 || refuseHeld()) return false;
    markEditing();
    editing_ = true;
    return true;
}

bool AdjustmentEntry::clearAdjustments() {
    if (current_ < 0 || refuseHeld()) return false;
    // Cleared through set(), so changes_ is raised only where a value really changes; the classes
    // are kept. The count is not lowered here; save() recomputes it.
    for (int n = 1; n <= kPeriods; ++n) set(fld::InsWks(n), std::int64_t{0});
    for (std::string_view f : kAdjustmentAmountFields) set(f, Money());
    set(fld::Note, std::string());
    set("ActiveAdj", false);
    markEditing();
    editing_ = false;
    return true;
}

bool AdjustmentEntry::setWeeks(int period, std::int64_t weeks) {
    if (period < 1 || period > kPeriods)
        throw std::out_of_range("no class period " + std::to_string(period));
    // Outside an edit the value is accepted without being stored.
    if (!editing_) return true;
    // Each box alone is checked here: 57 is refused, 56 accepted; the total of the four is checked
    // in save().
    if (weeks > kMaxInsurableWeeks) {
        prompter_.warning(kWeeksLimitMessage, kWeeksLimitCaption);
        return false;
    }
    set(fld::InsWks(period), weeks);
    return true;
}

bool AdjustmentEntry::setClass(int period, std::string_view prsiClass) {
    if (period < 1 || period > kPeriods)
        throw std::out_of_range("no class period " + std::to_string(period));
    if (!editing_) return true;
    // " x " is taken as "X" before the check; a blank class is accepted and stored as blank.
    const std::string cls = TrimBlanks(UpperAscii(prsiClass));
    if (!cls.empty() && !IsValidPRSIClass(cls)) {
        prompter_.warning(kInvalidClassMessage, kAdjustmentCaption);
        return false;
    }
    set(fld::PrsiCl(period), cls);
    return true;
}

bool AdjustmentEntry::setAmount(std::string_view field, Money value) {
    // Throws for a field that is no adjustment amount.
    const std::string why = AdjustmentAmountRefusal(field, value);
    if (!editing_) return true;
    if (!why.empty()) {
        prompter_.warning(why, kAdjustmentCaption);
        return false;
    }
    set(field, value);
    return true;
}

void AdjustmentEntry::save() {
    // Ends any open edit, ticking that row, before the rows are read.
    leaveRow();

    // What the save does to each row, decided and written first; the list
    // follows only once the write group is committed.
    enum class Outcome { Saved, Removed, Refused };
    struct RowOutcome {
        int record;
        Outcome outcome;
        std::string tooLarge;  // why a refused row cannot be sent; empty: its weeks
    };
    std::vector<RowOutcome> outcomes;
    // Saved rows plus refused rows that were already pending; it becomes adjustmentCount_ after
    // the commit.
    int count = 0;

    CompanyAction action(db_);
    xbase::Cursor adjustments = action.cursor(tbl::SubAdj);
    for (int row = 0; row < rows_.rowCount(); ++row) {
        const int record = rows_.recordNumber(row);
        const RowState& state = state_[static_cast<std::size_t>(record)];
        // Held rows get no outcome, no count and no write.
        if (state.held) continue;
        auto value = [&](std::string_view field) -> const ClientValue& {
            return rows_.value(row, field);
        };
        // Classes alone make no adjustment: only nonzero weeks or a nonzero amount do. Weeks of 30
        // and 30 total 60 and refuse the row without the figure check.
        std::int64_t weeks = 0;
        bool has = false;
        for (int n = 1; n <= kPeriods; ++n) {
            weeks += IntOf(value(fld::InsWks(n)));
            has = has || IntOf(value(fld::InsWks(n))) != 0;
        }
        for (std::string_view f : kAdjustmentAmountFields) has = has || !MoneyOf(value(f)).isZero();
        const std::int64_t empNo = IntOf(value(fld::EMPNO));
        // What the submission could not carry is refused here, in words,
        // never by a table in the middle of a send.
        std::string tooLarge;
        if (has && weeks <= kMaxInsurableWeeks)
            tooLarge = AdjustmentFiguresRefusal(db_, empNo, ValuesOf(rows_, row));
        if (weeks > kMaxInsurableWeeks || !tooLarge.empty()) {
            outcomes.push_back({record, Outcome::Refused, std::move(tooLarge)});
            // A refused row's stored "N" row is left as it was, so if it existed it is still
            // pending and counted.
            if (state.pending) ++count;  // its earlier adjustment is still pending
            continue;
        }
        // An existing pending row is edited in place, otherwise one is appended, so each employee
        // keeps at most one "N" row.
        const bool found = SeekBy(adjustments, key::SubAdjByEmployeeComplete(empNo, "N"));
        if (has) {
            if (found)
                adjustments.edit();
            else
                adjustments.append();
            adjustments.setString(fld::COMPLETE, "N");
            adjustments.setInt(fld::EMPNO, empNo);
            for (int n = 1; n <= kPeriods; ++n) {
                adjustments.setString(fld::PrsiCl(n), TextOf(value(fld::PrsiCl(n))));
                adjustments.setInt(fld::InsWks(n), IntOf(value(fld::InsWks(n))));
            }
            for (std::string_view f : kAdjustmentAmountFields)
                adjustments.setMoney(f, MoneyOf(value(f)));
            adjustments.post();
            ++count;
            outcomes.push_back({record, Outcome::Saved, {}});
        } else {
            // A row with no adjustment loses its pending row when it had one.
            if (found) adjustments.deleteRecord();
            outcomes.push_back({record, Outcome::Removed, {}});
        }
    }
    action.audit("Sub", "Adjustment entries saved",
                 std::to_string(count) + " employees for adjustment", "R");
    // The list, states and count change only after this returns, so an exception thrown earlier
    // leaves them as they were.
    action.commit();

    std::vector<std::string> refusals;
    for (const auto& [record, outcome, tooLarge] : outcomes) {
        const int row = rowOf(record);
        RowState& state = state_[static_cast<std::size_t>(record)];
        switch (outcome) {
            case Outcome::Saved:
                state.pending = true;
                // The tick is left as it stands; only a stale note is cleared.
                rows_.setValue(row, fld::Note, std::string());
                break;
            case Outcome::Removed:
                state.pending = false;
                rows_.setValue(row, "ActiveAdj", false);
                rows_.setValue(row, fld::Note, std::string());
                break;
            case Outcome::Refused:
                rows_.setValue(row, fld::Note,
                               std::string(tooLarge.empty() ? kWeeksLimitNote : kTooLargeNote));
                // A weeks refusal is queued as an empty string, so it later gets the generic weeks
                // warning instead of a named one.
                refusals.push_back(
                    tooLarge.empty()
                        ? std::string()
                        : "The adjustment of " + TextOf(rows_.value(row, fld::FNAME)) + " " +
                              TextOf(rows_.value(row, fld::LNAME)) +
                              " was not saved: it could not be sent to Revenue.\r\n\r\n" +
                              tooLarge);
                break;
        }
    }
    // Cleared even when rows were refused: their notes stay, but closing no longer asks.
    changes_ = false;
    cancelCaption_ = "Close";
    adjustmentCount_ = count;
    // One warning per refused row in row order, shown only after the commit, then the saved
    // message in every case.
    for (const std::string& why : refusals) {
        if (why.empty())
            prompter_.warning(kWeeksLimitMessage, kWeeksLimitCaption);
        else
            prompter_.warning(why, kAdjustmentCaption);
    }
    prompter_.information(kSavedMessage, kAdjustmentCaption);
}

bool AdjustmentEntry::mayClose(bool untaken) {
    // Typed text not yet handed over counts as a change, so it also leads to the question.
    if (!changes_ && !untaken) return true;
    return prompter_.yesNo(kCloseQuestion, kAdjustmentCaption, true);
}

}  // namespace tv
