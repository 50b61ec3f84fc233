#pragma once
// Who may get which time sheet in a run: the flags of each employee's row
// in the time-sheet list, from the employee's last processed week, the
// latest main payment, the sheets of the period and the payments of
// another pay interval that cover the same days.  Pure rules; the store
// reads the rows they are given.

#include <span>
#include <string>
#include <string_view>

#include "platform/values/money.h"

namespace tv {

// One sheet (WEEKLY row) of the employee in the run's period.
struct PeriodSheet {
    std::string payNdx;
    bool processed = false;
    bool inclHols = false;
    int holPers = 0;
    Money cNetPay, cActPay;
};

// The flags of an employee's list row.
struct ListFlags {
    bool okToUpdate = false;     // OkToUpdate
    bool okAddPrim = false;      // OKAddPrim
    bool okAddSupp = false;      // OkAddSupp
    bool timeSheetOpen = false;  // TimeSheetOpen
    bool multiPayments = false;  // MultiPayments
    bool inclHols = false;       // InclHols (of the main sheet)
    int holPers = 0;             // HolPers
    int lastPayWeek = 0;         // LastPayWeek: a later main payment blocks
    Money clcNetPay, clcActPay;  // the unprocessed sheet's preview
    bool operator==(const ListFlags&) const = default;
};

// The flags from LASTPROC, the run's week, the week of the latest main
// payment (LastMainPaymentWeek; read only when LASTPROC >= the week) and
// the sheets of the period.
ListFlags DeriveListFlags(int lastProc, int taxWeek, int lastMainPaymentWeek,
                          std::span<const PeriodSheet> sheets);

// One PAYMENT key of the employee: week and sheet.
struct PaymentKey {
    int week = 0;
    std::string payNdx;
};

// The week of the last payment (highest week and sheet, keys in any
// order) when that week has a main payment "01"; else 0.
int LastMainPaymentWeek(std::span<const PaymentKey> payments);

// One PAYMENT row as the other-interval check reads it.
struct OtherPayment {
    int week = 0;         // WEEKNO
    int month = 0;        // MONTHNO
    std::string payType;  // PAYTYPE
};

// The week range of the payments CheckOtherFrequencyPayments reads:
// min(2N - 1, FW) to max(2N, LW), N the fortnight of the week, FW and LW
// the first and last week of the month.
struct FrequencyWindow {
    int from = 0, to = 0;
};
FrequencyWindow OtherFrequencyWindow(int taxWeek, int taxMonth);

struct FrequencyConflict {
    std::string existPayFreq;  // ExistPayFreq: the other interval's letter
    std::string warnFreqText;  // WarnFreqText
};

// An employee who changed pay interval must not be paid twice for the same
// days: the first payment (in week order, within the window) of another
// interval whose days overlap the run's.  Empty when none conflicts.
FrequencyConflict CheckOtherFrequencyPayments(int interval, int taxWeek, int taxMonth,
                                              std::span<const OtherPayment> payments);

// Applies a conflict to the flags: nothing can be added or changed.
void ApplyConflict(const FrequencyConflict& conflict, ListFlags& flags);

// The number of the next sheet: the last one's plus 1, zero-padded ("01"
// when there is none); "" when the last is 99 or more.
std::string NextPayNdx(std::span<const PeriodSheet> sheets);

}  // namespace tv
