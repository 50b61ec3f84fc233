#include "payrun/rollback_plan.h"

#include <algorithm>

#include "data/table_names.h"
#include "rules/tax_calendar.h"

namespace tv {

namespace {

std::string ClassKey(std::string cls) {
    cls.resize(2, ' ');
    return cls;
}

bool IsBlank(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

bool ClaimsSubmitted(std::string_view submitCfm) {
    return submitCfm == "P" || submitCfm == "Y";
}

void CheckSubmission(const RollbackPayment& p, const SubmissionLineStates& lines,
                     RollbackPlan& plan) {
    if (IsBlank(p.lineItemId)) return;
    const auto line = lines.find(p.lineItemId);
    if (line == lines.end()) {
        if (ClaimsSubmitted(p.submitCfm) && !plan.missingLine) plan.missingLine = p.lineItemId;
        return;
    }
    const bool mainSheet = p.payNdx == "01";
    if (IsOnService(line->second)) {
        plan.submittedLines.emplace_back(p.lineItemId, mainSheet);
        if (mainSheet) ++plan.submittedPayslips;
    } else if (line->second == "N" || line->second == "D" || line->second == "I") {
        plan.settledLines.push_back(p.lineItemId);
    }
}

// The last period paid by `payments`: 0 when none paid one.
int LastPeriodPaid(const std::vector<RollbackPayment>& payments, std::size_t count) {
    int last = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (payments[i].paysPeriod) last = std::max(last, LastProcessedWeekOf(payments[i]));
    return last;
}

void RestoreFrom(const RollbackPayment& last, RollbackTotals& t) {
    t.amounts = {{fld::CUMPAY, last.gpToDate},        {fld::CumNonGP, last.nonGpToDate},
                 {fld::CUMTXCRD, last.creditToDate},  {fld::CUMCUTOFF, last.cutOffToDate},
                 {fld::CUMEERSI, last.eePrsiToDate},  {fld::CUMERRSI, last.erPrsiToDate},
                 {fld::CUMRSI, last.prsiToDate},      {fld::CUMNETT, last.netToDate},
                 {fld::CUMACTPAY, last.actualToDate}, {fld::CUMNONTAX, last.nonTaxToDate},
                 {fld::CUMTAX, last.taxToDate},       {fld::CumNetTxlPay, last.netTaxableToDate}};
}

}  // namespace

bool IsOnService(std::string_view submitCfm) {
    return ClaimsSubmitted(submitCfm);
}

std::string_view RollbackLineAction(bool mainSheet, std::string_view chosen) {
    return mainSheet ? chosen : std::string_view("D");
}

int LastProcessedWeekOf(const RollbackPayment& p) {
    const int h = p.holidayPeriods;
    if (h <= 0) return p.week;
    if (p.payType.starts_with("F")) return p.week + 2 * h;
    if (p.payType.starts_with("M")) return p.month + h > 12 ? 53 : LastWeekOfMonth(p.month + h);
    return p.week + h;
}

RollbackPlan PlanRollback(const std::vector<RollbackPayment>& payments, int fromWeek,
                          const RollbackEmployee& employee, const SubmissionLineStates& lines) {
    RollbackPlan plan;
    plan.fromWeek = fromWeek;
    const auto start =
        payments.begin() + static_cast<std::ptrdiff_t>(RollbackStart(payments, fromWeek));
    plan.rolledBack.assign(start, payments.end());
    if (plan.rolledBack.empty()) return plan;

    Money dbNonTax, uscPaid, lptPaid, glGross, prsaEr, medInsBik;
    int insWeeks = 0;
    for (const RollbackPayment& p : plan.rolledBack) {
        CheckSubmission(p, lines, plan);
        dbNonTax += p.dbNonTax;
        uscPaid += p.uscPaid;
        lptPaid += p.lptPaid;
        // Pay under an exclusion order never reached the USC gross to date.
        if (!p.exclusionOrder) glGross += p.glGross;
        prsaEr += p.prsaEr;
        medInsBik += p.medInsBik;
        for (std::size_t i = 0; i < p.classes.size(); ++i) {
            if (p.classWeeks[i] == 0) continue;
            // The first period's weeks count even under a blank class.
            if (i > 0 && IsBlank(p.classes[i])) continue;
            insWeeks += p.classWeeks[i];
            if (!IsBlank(p.classes[i])) plan.classWeeks[ClassKey(p.classes[i])] += p.classWeeks[i];
        }
        // An emergency main sheet counted its own period and each holiday
        // period it paid.
        if (p.taxBasis == "E" && p.payNdx == "01") plan.emergencyPeriods += 1 + p.holidayPeriods;
    }

    RollbackTotals& t = plan.totals;
    const auto remaining = static_cast<std::size_t>(start - payments.begin());
    plan.nothingLeft = remaining == 0;
    if (plan.nothingLeft) {
        for (std::string_view f :
             {fld::CumNonGP, fld::CumNetTxlPay, fld::CumTaxable, fld::CumERPSA, fld::CUMPAY,
              fld::CUMTAX, fld::CUMACTPAY, fld::CUMEERSI, fld::CUMERRSI, fld::CUMTXCRD,
              fld::CUMCUTOFF, fld::CUMRSI, fld::CUMNETT, fld::CUMNONTAX, fld::CUMGSLEVY,
              fld::CUMDBNTX, fld::CUMUSCPaid, fld::MEDINSBIK, fld::LPT_PAID})
            t.amounts.emplace_back(f, Money());
        t.lastProcessed = 0;
        t.insurableWeeks = 0;
    } else {
        RestoreFrom(payments[remaining - 1], t);
        t.lastProcessed = LastPeriodPaid(payments, remaining);
        // Taxable pay to date is the pay to date less the non-taxable pay
        // of every payment left (previous employments and mid-year figures
        // count in both alike) and the pay of those made under an
        // exclusion order, which is outside PAYE.
        Money nonTaxable;
        for (std::size_t i = 0; i < remaining; ++i)
            nonTaxable +=
                payments[i].exclusionOrder ? payments[i].grossPay : payments[i].nonTaxablePay;
        t.amounts.emplace_back(fld::CumTaxable, payments[remaining - 1].gpToDate - nonTaxable);
        t.amounts.emplace_back(fld::CUMDBNTX, employee.dbNonTax - dbNonTax);
        t.amounts.emplace_back(fld::CUMUSCPaid, employee.uscPaid - uscPaid);
        t.amounts.emplace_back(fld::CUMGSLEVY, employee.uscGross - glGross);
        t.amounts.emplace_back(fld::CumERPSA, employee.erPrsa - prsaEr);
        t.amounts.emplace_back(fld::LPT_PAID, employee.lptPaid - lptPaid);
        t.amounts.emplace_back(fld::MEDINSBIK, employee.medInsBik - medInsBik);
        t.insurableWeeks = employee.insurableWeeks - insWeeks;
    }
    t.emergencyWeeks = employee.emergencyWeeks > plan.emergencyPeriods
                           ? employee.emergencyWeeks - plan.emergencyPeriods
                           : 0;
    // A payslip number is never handed out twice in a year: the numbers of
    // the rolled-back payments stay taken, so a recalled payment keeps its
    // own and a re-entered week gets a new one.
    t.lastPayslipNo = employee.lastPayslipNo;
    return plan;
}

}  // namespace tv
