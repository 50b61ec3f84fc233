#pragma once
// The adjustments an employer records for the next payroll submission:
// per employee, changed PRSI classes and insurable weeks, gross pay
// figures and PRSI amounts for the year, reported to the revenue service
// without a new payment.  Each employee has at most one pending adjustment,
// a SUBADJ row with COMPLETE "N" (found by Tag1, STR(EMPNO,5)+"N"); the
// payroll submission sends those rows.
//
// AdjustmentEntry holds the list behind the entry form, one row per
// employee in number order (the dataset memAdjustments, fields below), and
// its decisions: editing a row, clearing it, the checks of the boxes,
// saving and closing.  It has no widgets; messages go through the prompter
// it is given, never while the write group of a save is open.
//
// An adjustment the submission has sent but whose outcome is not known
// yet is held (COMPLETE "H").  Such an employee is shown with the held
// figures and a note, can be neither edited nor cleared, is left alone by
// a save and is not counted: the next submission does not send it again.
// Rows with COMPLETE "Y" are history and are not shown.
//
// Saving writes every changed SUBADJ row and an audit row in one
// all-or-nothing write group; a table error leaves SUBADJ and the list as
// they were and reaches the caller as xbase::XbaseError.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/client_dataset.h"
#include "data/table_names.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"
#include "revenue/submission/adjustment_figures.h"

namespace tv {

class Prompter;

// Captions and messages of the form, shared with its tests.
inline constexpr std::string_view kAdjustmentCaption = "Adjustment Submissions";
inline constexpr std::string_view kWeeksLimitCaption = "Insurance Weeks Limit";
inline constexpr std::string_view kWeeksLimitMessage = "Maximum weeks allowed 56";
inline constexpr std::string_view kInvalidClassMessage = "PRSI Class Invalid, please re-enter ";
inline constexpr std::string_view kWeeksLimitNote =
    "Invalid: Total number of Ins Weeks limited to 56";
inline constexpr std::string_view kTooLargeNote = "Invalid: a figure is too large to be sent";
inline constexpr std::string_view kHeldNote = "Sent to Revenue; awaiting its reply";
inline constexpr std::string_view kHeldMessage =
    "This employee's adjustment has been sent to Revenue and its reply is still awaited.\r\n"
    "It cannot be changed until the reply is known.";
inline constexpr std::string_view kSavedMessage = "Adjustments saved";
inline constexpr std::string_view kCloseQuestion = "Close without saving changes?";

// Insurable weeks of one class, or of all four together, may not exceed this.
inline constexpr int kMaxInsurableWeeks = 56;

class AdjustmentEntry {
public:
    // The fields of rows(): first the grid's columns, in order, with their
    // titles ("~" breaks a title), then the current figures the form shows
    // beside the adjustment: CUMPAY, CumNetTxlPay, CUMGSLEVY, CUMEERSI,
    // CUMERRSI, cClass1-cClass4 and cInsWks1-cInsWks4.
    static constexpr int kGridColumns = 21;

    // `prompter` must outlive the entry.
    AdjustmentEntry(xbase::Database& db, Prompter& prompter);

    // Reads every employee, the first four CLASSHIST rows of each (the
    // adjustment classes start as these) and the pending or held SUBADJ
    // row, and counts the pending ones.  The first row becomes current.
    void load();

    // memAdjustments.  Rows are addressed by record number (the order they
    // were loaded in), which stays when the grid is re-ordered.
    const ClientDataSet& rows() const { return rows_; }
    ClientDataSet& rows() { return rows_; }
    int rowCount() const { return rows_.rowCount(); }

    // The current row's record number; -1 when there are no employees.
    int currentRecord() const { return current_; }
    // Makes another row current.  A row being edited is left first: it
    // now has an adjustment (counted when it had none).
    void moveTo(int record);
    // A value of the current row (blank / 0 without one).
    std::string text(std::string_view field) const;
    std::int64_t number(std::string_view field) const;
    Money amount(std::string_view field) const;
    bool held(int record) const;
    bool currentHeld() const { return current_ >= 0 && held(current_); }

    int adjustmentCount() const { return adjustmentCount_; }  // nAdjCount
    // lChanges: a value of some row was changed since the load or the last
    // save (an "Edit" that changed nothing is no change).
    bool changes() const { return changes_; }
    bool editing() const { return editing_; }
    // "Cancel " at first, "Cancel" once a row was edited or cleared,
    // "Close" after a save.
    const std::string& cancelCaption() const { return cancelCaption_; }

    // "Edit": the current row may be changed.  False (with a message) for a
    // held row, or when there is no row.
    bool edit();
    // "Clear Adjustments": the current row's weeks, gross figures and PRSI
    // amounts become 0, its note blank, and it no longer has an
    // adjustment (the count follows at the next save).  Ends an edit.
    // False (with a message) for a held row.
    bool clearAdjustments();

    // The boxes of the row being edited; `period` is 1 to 4.  A refused
    // value shows its warning and leaves the row as it was (the box keeps
    // the focus).  Outside an edit nothing changes and nothing is refused.
    // Weeks above 56: "Maximum weeks allowed 56".
    bool setWeeks(int period, std::int64_t weeks);
    // The class is taken in capitals; one that is not blank and not a PRSI
    // class: "PRSI Class Invalid, please re-enter ".
    bool setClass(int period, std::string_view prsiClass);
    // One of kAdjustmentAmountFields.  An amount some table of the
    // submission cannot hold as typed is refused, naming its box: "Gross
    // for Tax cannot be more than 999,999.99" (AdjustmentAmountRefusal).
    bool setAmount(std::string_view field, Money value);

    // "Save Adjustments".  Each row (held rows aside) with an adjustment
    // gets its pending SUBADJ row, inserted or updated; a row without one
    // loses it.  A row whose weeks add up to more than 56, or one with a
    // figure the submission could not write (AdjustmentFiguresRefusal:
    // the employee's year with it, say), is refused: it keeps its earlier
    // SUBADJ state and carries the note; each refusal is warned about.
    // Then "Adjustments saved".
    void save();

    // The cancel button: true when the form may close (no unsaved
    // changes, or Yes to "Close without saving changes?").  `untaken`: the
    // form holds typed text it has not handed over yet, a change as well.
    bool mayClose(bool untaken = false);

private:
    struct RowState {
        bool held = false;     // shown from a COMPLETE "H" row
        bool pending = false;  // a COMPLETE "N" row is stored
    };
    int rowOf(int record) const { return rows_.rowOfRecord(record); }
    void set(std::string_view field, ClientValue value);
    void leaveRow();
    void markEditing();
    bool refuseHeld();

    xbase::Database& db_;
    Prompter& prompter_;
    ClientDataSet rows_;
    std::vector<RowState> state_;  // by record number
    int current_ = -1;
    int adjustmentCount_ = 0;
    bool changes_ = false;
    bool editing_ = false;
    std::string cancelCaption_ = "Cancel ";
};

}  // namespace tv
