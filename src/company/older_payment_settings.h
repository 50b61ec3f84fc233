#pragma once
// The settings a company's older payments were processed under, recorded
// on them once, when the company gains the fields that keep them.
//
// Processing keeps on each payment whether it was made under an exclusion
// order (EXL_ORD "Y"/"N") and to a contract worker (CONTRACT).  A company
// of an earlier build gains the two fields through the structure update,
// blank on every payment it already holds.  Left blank they would be read
// from the employee's flags and RPN rows of the day, which a later "Clear
// RPNs", a box ticked or cleared or a new RPN change, and the one-time
// pass over empty fields would make every blank CONTRACT false.  So the
// opening records them right after the update, before the company is
// open to anything that could change the flags: the order by the rule for
// a payment without its record (PaidUnderExclusionOrder: tax or USC taken,
// else the RPN row it names, else the employee's flag), the contract flag
// as the employee has it.
//
// However the program ends, the record is made once and whole: it is
// noted as due (kOlderPaymentSettingsKey = 1 in section "Data" of
// "OptSettings.ini") before the update can add the fields, written as one
// action over every payment, and the note is cleared only after that
// action is committed.  An opening that finds the note makes the record
// (again); a payment that has its record already is left as it is, so a
// record stopped after its action is not made twice.

#include <filesystem>
#include <string_view>

#include "platform/xbase/xbase.h"

namespace tv {

inline constexpr std::string_view kOlderPaymentSettingsKey = "PayKept";

// True when the company's PAYMENT file has both fields (read from its
// header; a company without the file has no payments to record).
bool PaymentsKeepTheirSettings(xbase::Database& db);

// Called before the structure update: notes the record as due when the
// PAYMENT file lacks either field, so that the update gains them.
void NoteOlderPaymentSettingsDue(xbase::Database& db, const std::filesystem::path& folder);

// While the record is due and PAYMENT has both fields: gives every payment
// whose field is blank its value by the rule above, with an audit row
// counting them, in one action; then clears the note.  Returns the number
// of payments given a record.  Throws xbase::XbaseError when a table
// cannot be read or written (the note stays: the next opening tries
// again).
int RecordOlderPaymentSettings(xbase::Database& db, const std::filesystem::path& folder);

}  // namespace tv
