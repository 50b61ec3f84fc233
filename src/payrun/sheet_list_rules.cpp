/*
 * Works out, from rows it is given, what an employee's time-sheet list row allows: whether a main
 * or supplementary sheet may be added or changed, whether a sheet is open, and the preview pay
 * still to process. It also finds a payment under another pay interval that covers the run's days,
 * which blocks all changes, and picks the number of the next sheet. The functions share no state.
 * DeriveListFlags comes first, and ApplyConflict then overrides its result.
 */
#include "payrun/sheet_list_rules.h"

#include <algorithm>
#include <cstdlib>

#include "payrun/run_period.h"
#include "rules/pay_interval.h"
#include "rules/tax_calendar.h"

namespace tv {

namespace {

// std::atoi gives 0 for text that does not start with a number, so such a sheet never raises the
// next number.
int NdxNumber(const std::string& payNdx) {
    return std::atoi(payNdx.c_str());
}

}  // namespace

ListFlags DeriveListFlags(int lastProc, int taxWeek, int lastMainPaymentWeek,
                          std::span<const PeriodSheet> sheets) {
    // A main sheet is allowed unless one of the checks below forbids it.
    ListFlags f;
    bool updatable = true;
    f.okAddPrim = true;
    // Only when the employee was processed up to or past the run's week does the latest main
    // payment matter. With a lastMainPaymentWeek of 0 nothing is blocked.
    if (lastProc >= taxWeek) {
        const int w = lastMainPaymentWeek;
        if (w == taxWeek) {
            f.okAddPrim = false;
        } else if (w != 0) {
            // A main payment in another week, for example lastProc 10, run week 8, main payment in
            // week 10, makes lastPayWeek 10 and leaves the row read-only.
            f.lastPayWeek = w;
            updatable = false;
            f.okAddPrim = false;
        }
    }
    bool unprocessed = false;
    for (const PeriodSheet& s : sheets) {
        if (s.payNdx == "01") {
            f.inclHols = s.inclHols;
            f.holPers = s.holPers;
            f.okAddPrim = false;
        } else {
            f.multiPayments = true;
        }
        // Only unprocessed sheets add to the previewed net and actual pay, and any one of them
        // stops a supplementary sheet from being added.
        if (!s.processed) {
            unprocessed = true;
            f.timeSheetOpen = true;
            f.clcNetPay += s.cNetPay;
            f.clcActPay += s.cActPay;
        }
    }
    f.okAddSupp = updatable && !unprocessed;
    f.okToUpdate = updatable;
    return f;
}

int LastMainPaymentWeek(std::span<const PaymentKey> payments) {
    if (payments.empty()) return 0;
    const auto last = std::max_element(
        payments.begin(), payments.end(), [](const PaymentKey& a, const PaymentKey& b) {
            // Weeks are compared first, then payNdx as text. This orders "09" before "10" only
            // because numbers are zero-padded to two digits.
            return a.week != b.week ? a.week < b.week : a.payNdx < b.payNdx;
        });
    const int w = last->week;
    const bool main = std::any_of(payments.begin(), payments.end(), [w](const PaymentKey& p) {
        return p.week == w && p.payNdx == "01";
    });
    return main ? w : 0;
}

FrequencyWindow OtherFrequencyWindow(int taxWeek, int taxMonth) {
    const int n = WeekToFortnight(taxWeek);
    return {std::min(2 * n - 1, FirstWeekOfMonth(taxMonth)),
            std::max(2 * n, LastWeekOfMonth(taxMonth))};
}

FrequencyConflict CheckOtherFrequencyPayments(int interval, int taxWeek, int taxMonth,
                                              std::span<const OtherPayment> payments) {
    const std::string_view runLetter = IntervalLetter(interval);
    const int t = taxWeek;
    const int fw = FirstWeekOfMonth(taxMonth);
    // The run covers weeks p to t, and a payment of the other interval covers weeks q to w. Each
    // pairing of letters below tests its own overlap of the two spans.
    const int p = interval == 0 ? t : interval == 1 ? t - 1 : fw;
    const FrequencyWindow window = OtherFrequencyWindow(taxWeek, taxMonth);
    for (const OtherPayment& pay : payments) {
        if (pay.week < window.from || pay.week > window.to) continue;
        const std::string other = pay.payType.substr(0, 1);
        // A blank PAYTYPE, or one under the run's own interval, is never a conflict.
        if (other.empty() || other == runLetter) continue;
        const int w = pay.week;
        const int q = other == "F" ? w - 1 : other == "M" ? FirstWeekOfMonth(pay.month) : w;
        bool conflict = false;
        if (runLetter == "W" && other == "F") conflict = t == q || t == w;
        if (runLetter == "W" && other == "M") conflict = q <= t && t <= w;
        if (runLetter == "F" && other == "W") conflict = w == p || w >= t;
        if (runLetter == "F" && other == "M") conflict = (q <= p && p <= w) || (q <= t && t <= w);
        if (runLetter == "M" && other == "F") conflict = (p <= q && q <= t) || (p <= w && w <= t);
        if (runLetter == "M" && other == "W") conflict = q <= t && t <= w;
        if (!conflict) continue;
        const int otherInterval = IntervalOfLetter(other);
        return {other, std::string(IntervalName(otherInterval)) +
                           " payment already processed for this period. " +
                           std::string(IntervalName(interval)) + " not allowed"};
    }
    return {};
}

void ApplyConflict(const FrequencyConflict& conflict, ListFlags& flags) {
    // An empty existPayFreq means no conflict, and the flags stay as they are.
    if (conflict.existPayFreq.empty()) return;
    flags.okToUpdate = false;
    flags.okAddSupp = false;
    flags.okAddPrim = false;
}

std::string NextPayNdx(std::span<const PeriodSheet> sheets) {
    int last = 0;
    for (const PeriodSheet& s : sheets) last = std::max(last, NdxNumber(s.payNdx));
    // With "01" and "02" the result is "03", and "09" gives "10". A sheet numbered 99 or higher
    // gives "".
    if (last >= 99) return {};
    const int next = last + 1;
    return std::string(next < 10 ? "0" : "") + std::to_string(next);
}

}  // namespace tv
