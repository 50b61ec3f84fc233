/*
 * Records once, on each payment a company already held, whether it was paid under an exclusion
 * order and to a contract worker, after a structure update has added the EXL_ORD and CONTRACT
 * fields. NoteOlderPaymentSettingsDue sets the note to 1 before the update, and
 * RecordOlderPaymentSettings works only while the note is 1 and both fields exist. It fills the
 * blank fields in one committed action and only then writes the note back to 0.
 */
#include "company/older_payment_settings.h"

#include <cstdint>
#include <string>
#include <vector>

#include "company/exclusion_order.h"
#include "data/company_action.h"
#include "data/company_options.h"
#include "data/payment_row.h"
#include "data/table_names.h"
#include "data/table_update.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"

namespace tv {

namespace {

constexpr std::string_view kDataSection = "Data";

bool HasField(const std::vector<xbase::FieldDef>& fields, std::string_view name) {
    // Names are compared in upper case, so a header holding "exl_ord" still counts as having the
    // field.
    for (const xbase::FieldDef& f : fields)
        if (UpperAscii(f.name) == UpperAscii(name)) return true;
    return false;
}

bool EmployeeIsContract(xbase::Database& db, std::int64_t empNo) {
    xbase::Cursor employee = db.cursor(tbl::Employee);
    // False when no employee has this number; otherwise the employee's CONTRACT flag as it stands
    // now.
    return SeekBy(employee, key::EmployeeByNumber(empNo)) && employee.getBool(fld::CONTRACT);
}

// The tests stop the process at each step of the work that completes a
// structure update.
void Step() {
    // Without a hook set, nothing happens.
    if (detail::g_tableUpdateStepHook) detail::g_tableUpdateStepHook();
}

}  // namespace

bool PaymentsKeepTheirSettings(xbase::Database& db) {
    // A company with no PAYMENT table counts as keeping its settings, so no note is written for
    // it.
    if (!db.tableExists(tbl::Payment)) return true;
    const std::vector<xbase::FieldDef> fields = db.readStructure(tbl::Payment);
    return HasField(fields, fld::EXL_ORD) && HasField(fields, fld::CONTRACT);
}

void NoteOlderPaymentSettingsDue(xbase::Database& db, const std::filesystem::path& folder) {
    if (!PaymentsKeepTheirSettings(db))
        WriteOptSetting(folder, kOlderPaymentSettingsKey, kDataSection, 1);
}

int RecordOlderPaymentSettings(xbase::Database& db, const std::filesystem::path& folder) {
    // While the update has not yet added both fields, the note stays at 1 and nothing is written.
    if (ReadOptSetting(folder, kOlderPaymentSettingsKey, kDataSection) != 1 ||
        !PaymentsKeepTheirSettings(db))
        return 0;
    int recorded = 0;
    {
        CompanyAction action(db);
        xbase::Cursor payment = action.cursor(tbl::Payment);
        for (bool ok = payment.first(); ok; ok = payment.next()) {
            const bool orderBlank = !StoredExclusionOrder(payment);
            const bool contractBlank = !StoredContract(payment);
            // A payment with both fields filled was recorded before, perhaps by an action that
            // committed before the note was cleared; skipping it is what makes a second run
            // harmless.
            if (!orderBlank && !contractBlank) continue;
            // Both read before the row changes: the order's rule looks at
            // the payment's own EXL_ORD first.
            const bool order = PaidUnderExclusionOrder(db, payment);
            const bool contract = EmployeeIsContract(db, payment.getInt(fld::EMPNO));
            payment.edit();
            // Only the blank field is written; a field that is already filled keeps its stored
            // value.
            if (orderBlank) payment.setString(fld::EXL_ORD, order ? "Y" : "N");
            if (contractBlank) payment.setBool(fld::CONTRACT, contract);
            payment.post();
            ++recorded;
        }
        if (recorded > 0)
            action.audit("Gen", "Data Structure Update",
                         "order and contract recorded on " + std::to_string(recorded) + " payments",
                         "G");
        // Steps come before the commit and after the action ends, so a stop leaves either nothing
        // recorded or all rows recorded with the note still 1.
        Step();
        action.commit();
    }
    Step();
    WriteOptSetting(folder, kOlderPaymentSettingsKey, kDataSection, 0);
    return recorded;
}

}  // namespace tv
