#include "revenue/submission/submission_adjustment.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "company/supplementary_sheet.h"
#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/index_key_numbers.h"
#include "platform/values/number_text.h"
#include "platform/values/text.h"
#include "revenue/submission/adjustment_figures.h"
#include "revenue/submission/submission_gather.h"
#include "rules/tax_calendar.h"

namespace tv {

namespace {

const Date kLastPayDay = Date::fromYmd(2025, 12, 25);

// Why an adjustment cannot be written in a week whose sheets are all taken.
std::string FullWeekRefusal(std::int64_t empNo, int week) {
    return "Employee " + std::to_string(empNo) + " already has " +
           std::to_string(kMostSheetsInPeriod) + " sheets in week " + std::to_string(week) +
           "; no further sheet can be added for the adjustment.";
}

}  // namespace

int AdjustmentItems::invalidCount() const {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(),
                                          [](const GatheredAdjustment& a) { return a.invalid; }));
}

AdjustmentPeriod AdjustmentPeriodFor(Date today, std::string_view payPeriod, int lastProc) {
    AdjustmentPeriod p;
    if (today.year() > 2025) {
        p.week = 52;
        p.payDate = kLastPayDay;
        p.month = 12;
        return p;
    }
    const int todayWeek = TaxWeekOfDate(today);
    if (payPeriod == "F")
        // A week number, not a fortnight number, so that it compares with
        // the last processed week and names the fortnight's closing week.
        p.week = FortnightEndWeek(todayWeek);
    else if (payPeriod == "M")
        p.week = LastWeekOfMonth(today.month());
    else
        p.week = todayWeek;
    if (lastProc > p.week) {
        p.week = lastProc;
        // The last day of that tax week (weeks run from 1 January).
        p.payDate = p.week > 51 ? kLastPayDay : Date::fromYmd(2024, 12, 31).addDays(7 * p.week);
    } else {
        p.payDate = today;
    }
    p.month = p.payDate.month();
    return p;
}

AdjustmentItems GatherAdjustments(xbase::Database& db, Date today, int firstNewWeek) {
    AdjustmentItems items;
    if (today.year() < 2025) return items;
    const Date reference = today.year() > 2025 ? kLastPayDay : today;
    items.runRef = "Adj" + reference.format("mmm") + "2025";
    const int week = firstNewWeek > 0 ? firstNewWeek : TaxWeekOfDate(reference);
    items.subId = NextFreeSubmissionID(db, "Adjustment" + ZeroPadInt(week, 2) + "_01");

    xbase::Cursor adj = db.cursor(tbl::SubAdj);
    ScopeBy(adj, key::SubAdjByComplete("N"));
    xbase::Cursor employee = db.cursor(tbl::Employee);
    for (bool ok = adj.first(); ok; ok = adj.next()) {
        const std::int64_t empNo = adj.getInt(fld::EMPNO);
        if (!SeekBy(employee, key::EmployeeByNumber(empNo))) {
            items.missingEmployees.push_back(static_cast<int>(empNo));
            continue;
        }
        const std::string payPeriod = employee.getString(fld::PAYPERIOD);
        const AdjustmentPeriod period =
            AdjustmentPeriodFor(today, payPeriod, static_cast<int>(employee.getInt(fld::LASTPROC)));

        GatheredAdjustment a;
        a.adjRecNo = adj.recNo();
        SubmissionLine& l = a.line;
        PaymentFacts facts;
        l.set(fld::EMPNO, empNo);
        l.set(fld::WEEKNO, std::int64_t{period.week});
        l.set(fld::MONTHNO, std::int64_t{period.month});
        const int sheet = NextSupplementarySheet(db, static_cast<int>(empNo), period.week);
        l.set(fld::PayNdx, SheetText(std::min(sheet, kMostSheetsInPeriod)));
        l.set(fld::PSeqNum, employee.getInt(fld::LastPSN) + 1);
        l.set(fld::PAYFREQ, payPeriod);
        l.set(fld::PerNum, std::int64_t{PeriodNoForFreq(period.week, period.month, payPeriod)});
        l.set(fld::NUM_PRDS, std::int64_t{PayPeriodsSent(payPeriod, period.payDate)});
        l.set(fld::PAYDATE, period.payDate);
        l.set(fld::PR_RunRef, items.runRef);
        l.set(fld::PR_SubID, items.subId);
        const std::string rpn = employee.getString(fld::RPNNum);
        l.set(fld::RPNNum, rpn);
        l.set(fld::TAXBASIS, employee.getString(fld::TAXBASIS));
        if (rpn.empty()) {
            l.set(fld::PS_TAXCRD, Money());
            l.set(fld::PS_STDCO, Money());
        }
        l.set(fld::PSGROSSPAY, adj.getMoney(fld::GROSS_PAY));
        l.set(fld::TXLPAYPER, adj.getMoney(fld::TXL_GROSS));
        l.set(fld::TAXPDPER, Money());
        l.set(fld::EE_PGROSS, adj.getMoney(fld::EE_PGROSS));
        l.set(fld::ER_PGROSS, adj.getMoney(fld::ER_PGROSS));
        l.set(fld::USC_GROSS, adj.getMoney(fld::USC_GROSS));
        l.set(fld::USCPAID, Money());
        l.set(fld::USCStatus,
              UscStatusSent(employee.getString(fld::EXTFMUSC), employee.getString(fld::TAXBASIS)));

        facts.prsiExempt = employee.getString(fld::EXT_PRSI) == "Y";
        l.set(fld::EE_PRSI_EX, std::string(facts.prsiExempt ? "Y" : "N"));
        if (facts.prsiExempt) {
            l.set(fld::PRSIEX_RS, employee.getString(fld::PRSIEX_RS));
        } else {
            l.set(fld::EE_RSI, adj.getMoney(fld::EE_RSI));
            l.set(fld::ER_RSI, adj.getMoney(fld::ER_RSI));
        }
        const AdjustmentValues values = ReadAdjustmentValues(adj);
        const auto periods = values.classPeriods();
        for (std::size_t i = 0; i < periods.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            l.set(fld::PrsiCl(n), periods[i].first);
            l.set(fld::InsWks(n), periods[i].second);
        }
        if (periods.empty() && !facts.prsiExempt) {
            l.set(fld::PRSICL1, std::string("M"));
            l.set(fld::INSWKS1, std::int64_t{0});
        }

        FillEmployeeIdentity(l, employee, facts);
        FillCessation(l, employee);
        facts.employeeStart = employee.getDate(fld::STARTDATE);
        a.reason = PaymentProblem(l, facts, today);
        // An adjustment saved before its figures were checked, or one the
        // employee's year has grown past since: refused here, in words,
        // never by a table in the middle of the send.
        if (a.reason.empty()) a.reason = AdjustmentFiguresRefusal(db, empNo, values);
        if (a.reason.empty() && sheet > kMostSheetsInPeriod)
            a.reason = FullWeekRefusal(empNo, period.week);
        a.invalid = !a.reason.empty();
        items.rows.push_back(std::move(a));
    }
    return items;
}

void PrepareAdjustmentPayments(xbase::Database& db, std::vector<SubmissionLine>& lines,
                               const std::string& runRef, const std::string& subId) {
    CompanyAction action(db);
    xbase::Cursor employee = db.cursor(tbl::Employee);
    xbase::Cursor adj = db.cursor(tbl::SubAdj);
    xbase::Cursor payment = db.cursor(tbl::Payment);
    for (SubmissionLine& l : lines) {
        const std::int64_t empNo = l.integer(fld::EMPNO);
        if (!SeekBy(employee, key::EmployeeByNumber(empNo)))
            throw std::runtime_error("Employee " + std::to_string(empNo) +
                                     " is no longer in the payroll; the adjustment was not sent.");
        if (!SeekBy(adj, key::SubAdjByEmployeeComplete(empNo, "N")))
            throw std::runtime_error("The adjustment of employee " + std::to_string(empNo) +
                                     " is no longer waiting to be sent.");
        const int week = static_cast<int>(l.integer(fld::WEEKNO));
        // Taken again now: a sheet may have been added since the list was made.
        const int sheet = NextSupplementarySheet(db, static_cast<int>(empNo), week);
        if (sheet > kMostSheetsInPeriod) throw std::runtime_error(FullWeekRefusal(empNo, week));
        l.set(fld::PayNdx, SheetText(sheet));
        // The payslip number is handed out as the payment is written, so
        // that a sheet processed while the outcome is unknown takes the
        // next one, never the same.
        const std::int64_t payslipNo = employee.getInt(fld::LastPSN) + 1;
        l.set(fld::PSeqNum, payslipNo);
        employee.edit();
        employee.setInt(fld::LastPSN, payslipNo);
        employee.post();
        l.set(fld::PR_RunRef, runRef);
        l.set(fld::PR_SubID, subId);

        payment.append();
        payment.setInt(fld::EMPNO, empNo);
        payment.setInt(fld::WEEKNO, week);
        payment.setInt(fld::MONTHNO, l.integer(fld::MONTHNO));
        payment.setString(fld::PayNdx, l.text(fld::PayNdx));
        payment.setDate(fld::PAYDATE, l.date(fld::PAYDATE));
        payment.setString(fld::PAYTYPE, employee.getString(fld::PAYPERIOD));
        payment.setString(fld::TAXBASIS, employee.getString(fld::TAXBASIS));
        payment.setString(fld::RPNNum, l.text(fld::RPNNum));
        payment.setInt(fld::PSeqNum, l.integer(fld::PSeqNum));
        payment.setMoney(fld::GROSS_PAY, l.money(fld::PSGROSSPAY));
        payment.setMoney(fld::TXLPAYPER, l.money(fld::TXLPAYPER));
        // The part of the gross that is not taxable: every reader of the
        // payment takes its taxable pay as gross less this.
        payment.setMoney(fld::NONTXPYPER, l.money(fld::PSGROSSPAY) - l.money(fld::TXLPAYPER));
        payment.setMoney(fld::GL_GROSS, l.money(fld::USC_GROSS));
        payment.setMoney(fld::EE_PGROSS, l.money(fld::EE_PGROSS));
        payment.setMoney(fld::ER_PGROSS, l.money(fld::ER_PGROSS));
        payment.setMoney(fld::EE_RSI, l.money(fld::EE_RSI));
        payment.setMoney(fld::ER_RSI, l.money(fld::ER_RSI));
        payment.setString(fld::EXT_PRSI, employee.getString(fld::EXT_PRSI) == "Y" ? "Y" : "N");
        payment.setString(fld::EXTFMUSC, employee.getString(fld::EXTFMUSC));
        if (l.integer(fld::INSWKS1) != 0) {
            payment.setString(fld::PRSICLASS, l.text(fld::PRSICL1));
            payment.setInt(fld::INSWEEKS, l.integer(fld::INSWKS1));
        }
        for (int i = 2; i <= 4; ++i) {
            payment.setString(fld::PrsiCl(i), l.text(fld::PrsiCl(i)));
            payment.setInt(fld::InsWks(i), l.integer(fld::InsWks(i)));
        }
        // The adjustment is a payment made now: it keeps the order it is
        // sent under and the contract flag of today, which every later
        // reader of the payment takes.
        payment.setString(fld::EXL_ORD, l.text(fld::EXL_ORD) == "Y" ? "Y" : "N");
        payment.setBool(fld::CONTRACT, employee.getBool(fld::CONTRACT));
        payment.setString(fld::PS_Note, kAdjustmentNote);
        payment.setString(fld::SubmitCfm, "A");
        payment.post();

        adj.edit();
        adj.setString(fld::COMPLETE, "H");
        adj.setString(fld::PR_RunRef, runRef);
        adj.setDate(fld::PAYDATE, l.date(fld::PAYDATE));
        adj.post();
    }
    action.audit("Sub", "Adjustment payments for " + subId,
                 "Run Ref: " + runRef + " Adjustments: " + std::to_string(lines.size()), "P");
    action.commit();
}

void CompleteAdjustment(CompanyAction& action, xbase::Cursor& payment, const SubmissionLine& line) {
    xbase::Database& db = action.db();
    const std::int64_t empNo = payment.getInt(fld::EMPNO);
    xbase::Cursor adj = db.cursor(tbl::SubAdj);
    if (SeekBy(adj, key::SubAdjByEmployeeComplete(empNo, "H"))) {
        adj.edit();
        adj.setString(fld::COMPLETE, "Y");
        adj.setString(fld::LineItemID, line.lineItemId());
        adj.post();
    }

    xbase::Cursor employee = db.cursor(tbl::Employee);
    const bool found = SeekBy(employee, key::EmployeeByNumber(empNo));
    // It joins the year now, after whatever was written while its outcome
    // was unknown: when a number was handed out since it was sent, it takes
    // the next, so that the written order (written_order.h) puts it where
    // it joined and a rebuild finds every payment's figures as written.
    const std::int64_t lastPsn = found ? employee.getInt(fld::LastPSN) : 0;
    if (lastPsn > payment.getInt(fld::PSeqNum)) {
        payment.edit();
        payment.setInt(fld::PSeqNum, lastPsn + 1);
        payment.post();
    }
    action.auditPayment("Add", "Adjustment Payment Submitted",
                        line.text(fld::FNAME) + " " + line.text(fld::LNAME), "P", payment, false);
    if (!found) return;

    // The payment carries what was sent; it joins the year as the rebuild
    // of cumulatives adds it, so that a rebuild finds the same figures.  It
    // pays no tax period: the last week paid stays where processing left
    // it, whatever week the adjustment is dated in, so the weeks after it
    // are still processed.
    YearTotals year = ReadYearTotals(employee);
    AddPaymentToYear(db, payment, employee.getBool(fld::CONTRACT), year);
    WriteYearTotals(employee, year);
    employee.edit();
    employee.setInt(fld::LastPSN, std::max(lastPsn, payment.getInt(fld::PSeqNum)));
    employee.post();
    payment.edit();
    payment.setMoney(fld::GP_TODATE, year.pay);
    payment.post();
}

int ReleaseUnsentAdjustments(xbase::Database& db) {
    std::set<std::string> heldKeys;
    {
        xbase::Cursor held = db.cursor(tbl::PrsLHold);
        for (bool ok = held.first(); ok; ok = held.next())
            if (!held.getString(fld::LineItemID).empty())
                heldKeys.insert(key::PaymentByEmployeeWeek(held.getInt(fld::EMPNO),
                                                           held.getInt(fld::WEEKNO),
                                                           held.getString(fld::PayNdx))
                                    .key);
    }
    xbase::Cursor payment = db.cursor(tbl::Payment);
    ScopeBy(payment, key::PaymentBySubmitConfirmed("A"));
    std::vector<std::uint32_t> unsent;
    std::set<std::int64_t> inFlight;  // employees whose adjustment is still held
    for (bool ok = payment.first(); ok; ok = payment.next()) {
        const TagKey paid = key::PaymentByEmployeeWeek(
            payment.getInt(fld::EMPNO), payment.getInt(fld::WEEKNO), payment.getRaw(fld::PayNdx));
        if (heldKeys.count(paid.key))
            inFlight.insert(payment.getInt(fld::EMPNO));
        else
            unsent.push_back(payment.recNo());
    }
    payment.clearScope();

    xbase::Cursor adj = db.cursor(tbl::SubAdj);
    ScopeBy(adj, key::SubAdjByComplete("H"));
    std::vector<std::uint32_t> reopen;
    for (bool ok = adj.first(); ok; ok = adj.next())
        if (!inFlight.count(adj.getInt(fld::EMPNO))) reopen.push_back(adj.recNo());
    adj.clearScope();
    if (unsent.empty() && reopen.empty()) return 0;

    CompanyAction action(db);
    payment.setTag("");
    for (std::uint32_t r : unsent) {
        if (!payment.go(r)) continue;
        action.auditPayment("Del", "Adjustment payment not sent - removed",
                            "Employee " + std::to_string(payment.getInt(fld::EMPNO)), "P", payment,
                            false);
        payment.deleteRecord();
    }
    adj.setTag("");
    for (std::uint32_t r : reopen) {
        if (!adj.go(r)) continue;
        adj.edit();
        adj.setString(fld::COMPLETE, "N");
        adj.setString(fld::PR_RunRef, "");
        adj.post();
    }
    action.commit();
    return static_cast<int>(unsent.size());
}

}  // namespace tv
