/*
 * Tracks the three pending notifications to the revenue service (start date, director type,
 * pension tracing number) for one employee record. refresh reads the stored flags and the field
 * values loaded with them; the leave and change handlers ask the clerk through the prompter and
 * set or clear each flag. flags() builds the current string, toStore() returns it only when it
 * differs from what was loaded or last saved, and saved() makes it the new baseline.
 */
#include "employees/employee_notify_flags.h"

#include "data/table_names.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "rules/identifiers.h"

namespace tv {

namespace {

// Returns the first non-blank character, or empty for a blank text; director types are compared by
// this alone.
std::string FirstChar(std::string_view text) {
    const std::string t = TrimBlanks(text);
    return t.substr(0, 1);
}

}  // namespace

EmployeeNotifications::EmployeeNotifications(Date taxYearStart, Prompter& prompter)
    : taxYearStart_(taxYearStart), prompter_(&prompter) {}

// A blank stored value counts as "000". Each flag is read by IsNotifyFlagSetFor against its
// field's loaded value, and that value is kept so later edits are compared with it.
void EmployeeNotifications::refresh(const RecordBuffer& employee) {
    const std::string stored = TrimBlanks(employee.get(fld::NOT_FLAGS));
    origFlags_ = stored.empty() ? "000" : stored;
    origStart_ = TrimBlanks(employee.get(fld::STARTDATE));
    origDirType_ = TrimBlanks(employee.get(fld::DIR_TYPE));
    origPenTrNum_ = TrimBlanks(employee.get(fld::PENTRNUM));
    start_ = IsNotifyFlagSetFor(1, stored, origStart_);
    director_ = IsNotifyFlagSetFor(2, stored, origDirType_);
    penTrace_ = IsNotifyFlagSetFor(3, stored, origPenTrNum_);
    // changed() compares against this, so the record reads as unchanged right after a refresh.
    shownFlags_ = flags();
}

void EmployeeNotifications::clear() {
    origFlags_ = shownFlags_ = "000";
    origStart_.clear();
    origDirType_.clear();
    origPenTrNum_.clear();
    start_ = director_ = penTrace_ = false;
}

std::string EmployeeNotifications::flags() const {
    return MakeNotifyFlags(start_, director_, penTrace_);
}

bool EmployeeNotifications::changed() const {
    return flags() != shownFlags_;
}

// Returns nothing to store when the flags equal those loaded or last saved.
std::optional<std::string> EmployeeNotifications::toStore() const {
    const std::string now = flags();
    if (now == origFlags_) return std::nullopt;
    return now;
}

void EmployeeNotifications::saved() {
    origFlags_ = shownFlags_ = flags();
}

// A blank value, or one equal to the loaded value, never prompts and gives false. Director types
// compare only their first character, so "D1" after "D2" asks nothing.
bool EmployeeNotifications::ask(NotifyKind kind, std::string_view value) const {
    const std::string v = TrimBlanks(value);
    if (v.empty()) return false;
    switch (kind) {
        case NotifyKind::StartDate:
            if (v == origStart_) return false;
            return prompter_->yesNo(
                "Employee Start Date updated.\r\nNotifiy new Start Date to Revenue with next "
                "Payment Submission?",
                "Notify Change of Start Date");
        case NotifyKind::DirectorType:
            if (FirstChar(v) == FirstChar(origDirType_)) return false;
            return prompter_->yesNo(
                "Director Type has updated.\r\nDo you wish to notify Revenue of Director Type "
                "with next Payrun submission?",
                "Notify Revenue of Director Type");
        case NotifyKind::PensionTracingNumber:
            if (v == origPenTrNum_) return false;
            return prompter_->yesNo(
                "Pension Tracing Number updated.\r\nNotifiy new Pension Tracing Number to Revenue "
                "with next Payment Submission?",
                "Notify Revenue of Pension Tracing Number");
    }
    return false;
}

void EmployeeNotifications::startDateLeft(Date startDate) {
    if (startDate.isBlank()) return;
    // Overwrites the flag: a date before the tax year start, or the loaded date, clears it without
    // asking.
    start_ = startDate >= taxYearStart_ && ask(NotifyKind::StartDate, startDate.toDtos());
}

void EmployeeNotifications::checkStartDateChange(Date startDate) {
    if (startDate < taxYearStart_) {
        start_ = false;
        return;
    }
    // Retyping the loaded date keeps the flag as it stands.
    if (startDate.toDtos() != origStart_) start_ = ask(NotifyKind::StartDate, startDate.toDtos());
}

void EmployeeNotifications::directorTypeChosen(std::string_view code) {
    director_ = ask(NotifyKind::DirectorType, code);
}

void EmployeeNotifications::directorTypeLeft(std::string_view code) {
    // Asks only when the first character differs and the choice has not already set the flag, so
    // one change is asked about once.
    if (FirstChar(code) != FirstChar(origDirType_) && !director_)
        director_ = ask(NotifyKind::DirectorType, code);
}

void EmployeeNotifications::pensionTracingNumberLeft(std::string_view value) {
    penTrace_ = ask(NotifyKind::PensionTracingNumber, value);
}

}  // namespace tv
