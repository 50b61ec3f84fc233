/*
 * Undoes an employee's processed pay from a given week onward, using a plan worked out from what
 * is stored. ReadRollbackPayments, ReadRollbackEmployee and ReadSubmissionLineStates gather the
 * payments in written order, the employee's figures and the submission states of the payments'
 * line items; PlanRollback turns these into a RollbackPlan. ApplyRollback then works through one
 * CompanyAction: it takes back PRSI class weeks, removes each rolled-back sheet's rows, marks or
 * settles submission lines, audits and deletes the payments, and rewrites the employee's totals
 * and the tax calendar. RollbackEmployeePay runs the whole sequence and commits only once all of
 * it has been applied.
 */
#include "payrun/rollback.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "company/exclusion_order.h"
#include "company/rebuild_cumulatives.h"
#include "company/written_order.h"
#include "data/payment_rows_copy.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "payrun/payment_writer.h"
#include "platform/index_key_numbers.h"

namespace tv {

namespace {

int Int(const xbase::Cursor& c, std::string_view field) {
    return static_cast<int>(c.getInt(field));
}

bool IsBlank(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

// The sheet's holiday periods paid in advance (0 without holiday pay).
int HolidayPeriods(xbase::Cursor& weekly, int week, int empNo, const std::string& payNdx) {
    // Without a weekly row for the sheet the payment counts as having no holiday periods, the same
    // as a sheet whose INCLHOLS flag is off.
    if (!SeekBy(weekly, key::WeeklyByWeekEmployee(week, empNo, payNdx))) return 0;
    return weekly.getBool(fld::INCLHOLS) ? Int(weekly, fld::HOLPERS) : 0;
}

RollbackPayment ReadPayment(const xbase::Cursor& p, xbase::Cursor& weekly) {
    RollbackPayment r;
    r.recNo = p.recNo();
    r.week = Int(p, fld::WEEKNO);
    r.month = Int(p, fld::MONTHNO);
    r.payNdx = p.getRaw(fld::PayNdx);
    r.payType = p.getString(fld::PAYTYPE);
    r.lineItemId = p.getString(fld::LineItemID);
    r.submitCfm = p.getString(fld::SubmitCfm);
    r.taxBasis = p.getString(fld::TAXBASIS);
    r.payslipNo = Int(p, fld::PSeqNum);
    // The first PRSI class and its weeks come from PRSICLASS and INSWEEKS; classes 2 to 4 go one
    // slot lower, so PrsiCl(2) lands in classes[1] and PrsiCl(4) in classes[3].
    r.classes[0] = p.getString(fld::PRSICLASS);
    r.classWeeks[0] = Int(p, fld::INSWEEKS);
    for (int i = 2; i <= 4; ++i) {
        r.classes[static_cast<std::size_t>(i - 1)] = p.getString(fld::PrsiCl(i));
        r.classWeeks[static_cast<std::size_t>(i - 1)] = Int(p, fld::InsWks(i));
    }
    r.dbNonTax = p.getMoney(fld::DB_NONTAX);
    r.uscPaid = p.getMoney(fld::USCPAID);
    r.lptPaid = p.getMoney(fld::LPT_PAID);
    r.glGross = p.getMoney(fld::GL_GROSS);
    r.prsaEr = p.getMoney(fld::PRSA_ER);
    r.medInsBik = p.getMoney(fld::MEDINSBIK);
    r.nonTaxablePay = p.getMoney(fld::NONTXPYPER);
    r.grossPay = p.getMoney(fld::GROSS_PAY);
    r.gpToDate = p.getMoney(fld::GP_TODATE);
    r.nonGpToDate = p.getMoney(fld::NonGPTD);
    r.creditToDate = p.getMoney(fld::TC_TODATE);
    r.cutOffToDate = p.getMoney(fld::CUMCUTOFF);
    r.eePrsiToDate = p.getMoney(fld::EE_RSI_TD);
    r.erPrsiToDate = p.getMoney(fld::ER_RSI_TD);
    r.prsiToDate = p.getMoney(fld::TOT_RSI_TD);
    r.netToDate = p.getMoney(fld::NETPAYTD);
    r.actualToDate = p.getMoney(fld::ACTPAYTD);
    r.nonTaxToDate = p.getMoney(fld::CUMNONTAX);
    r.taxToDate = p.getMoney(fld::CUMTXPD);
    r.netTaxableToDate = p.getMoney(fld::NetTxlPayTD);
    r.holidayPeriods = HolidayPeriods(weekly, r.week, Int(p, fld::EMPNO), r.payNdx);
    r.paysPeriod = PaysTaxPeriod(p);
    return r;
}

// Deletes every row of the cursor's scope; gives how many.
int DeleteScoped(xbase::Cursor& c) {
    // Every row in the scope is found before any of them is deleted, and the scope is cleared
    // before the deleting starts.
    std::vector<std::uint32_t> rows;
    for (bool ok = c.first(); ok; ok = c.next()) rows.push_back(c.recNo());
    c.clearScope();
    for (std::uint32_t r : rows)
        if (c.go(r) && !c.deleted()) c.deleteRecord();
    // The count is of the rows found in the scope, including any that could not be reached or were
    // already deleted.
    return static_cast<int>(rows.size());
}

void MarkLine(xbase::Cursor& lines, const TagKey& key, std::string_view action) {
    // Only a line that is on the service gets a new action. Clearing ROSDone leaves that action
    // waiting to be sent.
    if (!SeekBy(lines, key) || !IsOnService(lines.getString(fld::SubmitCfm))) return;
    lines.edit();
    lines.setString(fld::ROSAction, action);
    lines.setBool(fld::ROSDone, false);
    lines.post();
}

// An item that is not on the service has nothing left to do once its
// payment is gone: it is neither a pending request nor an orphan.
void SettleLine(xbase::Cursor& lines, std::string_view lineItemId) {
    if (!SeekBy(lines, key::PrsLinesByLineItem(lineItemId))) return;
    lines.edit();
    // An action already on the line is kept; only a blank one becomes "D". Either way the line is
    // marked done.
    if (IsBlank(lines.getString(fld::ROSAction))) lines.setString(fld::ROSAction, "D");
    lines.setBool(fld::ROSDone, true);
    lines.post();
}

void TakeClassWeeks(CompanyAction& action, int empNo, const RollbackPlan& plan) {
    xbase::Cursor hist = action.cursor(tbl::ClassHist);
    for (const auto& [cls, weeks] : plan.classWeeks) {
        if (!SeekBy(hist, key::ClassHistByClassEmployee(cls, empNo))) continue;
        hist.edit();
        // The plan's weeks are subtracted from what the history holds now, so 10 weeks with 2
        // rolled back leaves 8. A class that has no history row is skipped.
        hist.setInt(fld::NOWEEKS, hist.getInt(fld::NOWEEKS) - weeks);
        hist.post();
    }
}

void FreePreviousEmployment(xbase::Cursor& p45, int empNo, const RollbackPayment& p) {
    ScopeBy(p45, key::OldEmpP45ByWeekEmployee(p.week, empNo, p.payNdx));
    std::vector<std::uint32_t> used;
    for (bool ok = p45.first(); ok; ok = p45.next())
        if (p45.getBool(fld::PROCESSED)) used.push_back(p45.recNo());
    p45.clearScope();
    for (std::uint32_t r : used) {
        if (!p45.go(r)) continue;
        p45.edit();
        p45.setBool(fld::PROCESSED, false);
        p45.setDate(fld::PAYRUNDATE, Date());
        p45.post();
    }
}

// Copies each of `rows` of the cursor's table into `copies`, then deletes
// it.
void CopyAndDelete(xbase::Cursor& c, std::string_view table, const std::vector<std::uint32_t>& rows,
                   std::vector<CopiedRow>& copies) {
    for (std::uint32_t r : rows) {
        // A row that cannot be reached or is already deleted is neither copied nor counted a
        // second time.
        if (!c.go(r) || c.deleted()) continue;
        copies.push_back(CopyRow(table, c));
        c.deleteRecord();
    }
}

// The expense and benefit items of the payment: those of its pay lines'
// rate codes and payslip number, and any other carrying its payslip
// number (a payment recalled from its rollback copy has its items back
// but rebuilt pay lines, which name no expense).  An item entered on its
// own has no payslip number and is never taken for one.
std::vector<std::uint32_t> ExpenseItemsOf(xbase::Cursor& items, int empNo, const RollbackPayment& p,
                                          const std::vector<std::string>& rateCodes) {
    std::vector<std::uint32_t> found;
    // An item reached both by rate code and by payslip number is listed once. If a seek finds
    // record 7 and the scan finds it again, found still holds a single 7.
    const auto take = [&](std::uint32_t r) {
        if (std::find(found.begin(), found.end(), r) == found.end()) found.push_back(r);
    };
    for (const std::string& code : rateCodes)
        if (SeekBy(items, key::ExpBenefitByEmployeeCodeSequence(empNo, code, p.payslipNo)))
            take(items.recNo());
    // A payment with payslip number 0 skips the scan, so items that carry no payslip number are
    // never picked up this way.
    if (p.payslipNo > 0) {
        ScopeBy(items, key::ExpBenefitByEmployee(empNo));
        for (bool ok = items.first(); ok; ok = items.next())
            if (Int(items, fld::PSeqNum) == p.payslipNo) take(items.recNo());
        items.clearScope();
    }
    return found;
}

// The pay lines of the sheet, with their expense and benefit items, which
// are copied into `copies`.
void RemovePayLines(CompanyAction& action, int empNo, const RollbackPayment& p,
                    std::vector<CopiedRow>& copies) {
    xbase::Cursor gross = action.cursor(tbl::Gross);
    xbase::Cursor items = action.cursor(tbl::ExpBenefit);
    xbase::Cursor ebs = action.cursor(tbl::EbsLines);
    ScopeBy(gross, key::GrossByWeekEmployee(p.week, empNo, p.payNdx));
    std::vector<std::uint32_t> rows;
    std::vector<std::string> rateCodes;
    for (bool ok = gross.first(); ok; ok = gross.next()) {
        rows.push_back(gross.recNo());
        // Only pay lines that name an expense code add their rate code to the search for the
        // payment's expense and benefit items.
        if (!IsBlank(gross.getString(fld::ExpCode)))
            rateCodes.push_back(gross.getString(fld::RateCode));
    }
    gross.clearScope();
    const std::vector<std::uint32_t> itemRows = ExpenseItemsOf(items, empNo, p, rateCodes);
    // Each item's line item ID has to be read before CopyAndDelete removes the item, so its EBS
    // line is marked "D" first.
    for (std::uint32_t r : itemRows) {
        if (!items.go(r) || items.deleted()) continue;
        const std::string line = items.getString(fld::LineItemID);
        if (!IsBlank(line)) MarkLine(ebs, key::EbsLinesByLineItem(line), "D");
    }
    CopyAndDelete(items, tbl::ExpBenefit, itemRows, copies);
    // Gross pay lines are deleted without a copy. Only the expense and benefit items go into the
    // audit row's copies.
    for (std::uint32_t r : rows)
        if (gross.go(r) && !gross.deleted()) gross.deleteRecord();
}

// What removing a sheet's rows leaves for its audit row.
struct RemovedSheet {
    bool netToGross = false;      // the net-to-gross flag of its time sheet
    std::vector<CopiedRow> rows;  // its PAYDED, PRSAINFO and EXPBENEFIT rows
};

// The sheet's own rows.
RemovedSheet RemoveSheet(CompanyAction& action, int empNo, const RollbackPayment& p) {
    xbase::Cursor p45 = action.cursor(tbl::OldEmpP45);
    FreePreviousEmployment(p45, empNo, p);

    RemovedSheet removed;
    xbase::Cursor weekly = action.cursor(tbl::Weekly);
    // The net-to-gross flag is read before the sheet's weekly rows are deleted, because it cannot
    // be read afterwards.
    if (SeekBy(weekly, key::WeeklyByWeekEmployee(p.week, empNo, p.payNdx)))
        removed.netToGross = weekly.getBool(fld::NETTOGROSS);
    ScopeBy(weekly, key::WeeklyByWeekEmployee(p.week, empNo, p.payNdx));
    DeleteScoped(weekly);

    RemovePayLines(action, empNo, p, removed.rows);

    // PAYDED and PRSAINFO rows are removed only for the sheet with pay index "01". PRSA rows are
    // picked by scanning the employee's rows for this week number.
    if (p.payNdx == "01") {
        xbase::Cursor ded = action.cursor(tbl::PayDed);
        ScopeBy(ded, key::PayDedByWeekEmployee(p.week, empNo, p.payNdx));
        std::vector<std::uint32_t> lines;
        for (bool ok = ded.first(); ok; ok = ded.next()) lines.push_back(ded.recNo());
        ded.clearScope();
        CopyAndDelete(ded, tbl::PayDed, lines, removed.rows);
        xbase::Cursor prsa = action.cursor(tbl::PrsaInfo);
        ScopeBy(prsa, key::PrsaInfoByEmployee(empNo));
        std::vector<std::uint32_t> ofWeek;
        for (bool ok = prsa.first(); ok; ok = prsa.next())
            if (Int(prsa, fld::WEEKNO) == p.week) ofWeek.push_back(prsa.recNo());
        prsa.clearScope();
        CopyAndDelete(prsa, tbl::PrsaInfo, ofWeek, removed.rows);
    }
    return removed;
}

void WriteEmployeeTotals(xbase::Cursor& e, const RollbackPlan& plan) {
    const RollbackTotals& t = plan.totals;
    e.edit();
    // The plan's money totals are written field by field, and the counts and last payslip number
    // replace the stored ones.
    for (const auto& [field, amount] : t.amounts) e.setMoney(field, amount);
    e.setInt(fld::LASTPROC, t.lastProcessed);
    e.setInt(fld::INSWEEKS, t.insurableWeeks);
    e.setInt(fld::EMERGWK, t.emergencyWeeks);
    e.setInt(fld::LastPSN, t.lastPayslipNo);
    e.post();
}

void ForgetHistory(CompanyAction& action, int empNo) {
    xbase::Cursor hist = action.cursor(tbl::ClassHist);
    // Runs only when the plan leaves no payment: all of the employee's class history goes, and the
    // start-of-employment row becomes unprocessed again.
    ScopeBy(hist, key::ClassHistByEmployee(empNo));
    DeleteScoped(hist);
    xbase::Cursor start = action.cursor(tbl::EmpHist);
    if (SeekBy(start, key::EmpHistByEmployee(empNo))) {
        start.edit();
        start.setBool(fld::PROCESSED, false);
        start.post();
    }
}

// A period whose payments that processing wrote are all gone is no longer
// processed, whatever other payment (a cessation's) stays in it.
void ClearTaxCalendar(CompanyAction& action, const RollbackPlan& plan) {
    std::set<std::pair<char, int>> periods;
    for (const RollbackPayment& p : plan.rolledBack) {
        // A period is keyed by the first letter of the pay type, with a blank type treated as 'W'.
        // Monthly periods use the month number and all others the week, so a fortnightly payment
        // in week 12 gives ('F', 12).
        const char type = p.payType.empty() ? 'W' : p.payType[0];
        periods.emplace(type, type == 'M' ? p.month : p.week);
    }
    xbase::Cursor payments = action.cursor(tbl::Payment);
    xbase::Cursor weekly = action.cursor(tbl::Weekly);
    xbase::Cursor cal = action.cursor(tbl::TaxCal);
    for (const auto& [type, period] : periods) {
        ScopeBy(payments, type == 'M' ? key::PaymentByMonth(period) : key::PaymentByWeek(period));
        bool remains = false;
        // Runs after ApplyRollback has deleted the rolled-back payments. A period keeps its flag
        // when any other payment of the same type in it was written by processing.
        for (bool ok = payments.first(); ok && !remains; ok = payments.next())
            remains = payments.getString(fld::PAYTYPE).starts_with(type) &&
                      WrittenByProcessing(payments, weekly);
        payments.clearScope();
        if (remains) continue;
        const std::string_view flag = type == 'M'   ? fld::MTH_UPDATE
                                      : type == 'F' ? fld::FN_UPDATE
                                                    : fld::WEEK_UPD;
        // The whole calendar is scanned. For ('F', 12), FN_UPDATE is cleared on every row whose
        // WEEKNO is 12 and whose flag is set.
        for (bool ok = cal.first(); ok; ok = cal.next()) {
            const int at = Int(cal, type == 'M' ? fld::MONTHNO : fld::WEEKNO);
            if (at != period || !cal.getBool(flag)) continue;
            cal.edit();
            cal.setBool(flag, false);
            cal.post();
        }
    }
}

}  // namespace

std::vector<RollbackPayment> ReadRollbackPayments(xbase::Database& db, int empNo) {
    xbase::Cursor p = db.cursor(tbl::Payment);
    xbase::Cursor weekly = db.cursor(tbl::Weekly);
    std::vector<RollbackPayment> out;
    for (const std::uint32_t recNo : PaymentsInWrittenOrder(p, empNo, FirstPayslipNumbers(db))) {
        if (!p.go(recNo)) continue;
        out.push_back(ReadPayment(p, weekly));
        // Each payment also records whether it was paid under an exclusion order, which is looked
        // up against the row p is on.
        out.back().exclusionOrder = PaidUnderExclusionOrder(db, p);
    }
    return out;
}

RollbackEmployee ReadRollbackEmployee(xbase::Database& db, int empNo) {
    xbase::Cursor e = db.cursor(tbl::Employee);
    RollbackEmployee r;
    // An employee who cannot be found gives a default RollbackEmployee.
    if (!SeekBy(e, key::EmployeeByNumber(empNo))) return r;
    r.emergencyWeeks = Int(e, fld::EMERGWK);
    r.insurableWeeks = Int(e, fld::INSWEEKS);
    r.lastPayslipNo = Int(e, fld::LastPSN);
    r.dbNonTax = e.getMoney(fld::CUMDBNTX);
    r.uscPaid = e.getMoney(fld::CUMUSCPaid);
    r.uscGross = e.getMoney(fld::CUMGSLEVY);
    r.erPrsa = e.getMoney(fld::CumERPSA);
    r.lptPaid = e.getMoney(fld::LPT_PAID);
    r.medInsBik = e.getMoney(fld::MEDINSBIK);
    return r;
}

SubmissionLineStates ReadSubmissionLineStates(xbase::Database& db,
                                              const std::vector<RollbackPayment>& payments) {
    xbase::Cursor lines = db.cursor(tbl::PrsLines);
    SubmissionLineStates states;
    for (const RollbackPayment& p : payments) {
        // Payments with a blank line item ID are skipped, and so are line items not found in
        // PrsLines, so neither has an entry in the states.
        if (IsBlank(p.lineItemId)) continue;
        if (SeekBy(lines, key::PrsLinesByLineItem(p.lineItemId)))
            states[p.lineItemId] = lines.getString(fld::SubmitCfm);
    }
    return states;
}

RollbackPlan PlanEmployeeRollback(xbase::Database& db, int empNo, int fromWeek) {
    const std::vector<RollbackPayment> payments = ReadRollbackPayments(db, empNo);
    return PlanRollback(payments, fromWeek, ReadRollbackEmployee(db, empNo),
                        ReadSubmissionLineStates(db, payments));
}

std::string RolledBackText(int week) {
    // For example, week 14 gives "Rolled back to before week 14", which is the text of every audit
    // row this rollback writes.
    return "Rolled back to before week " + std::to_string(week);
}

void ApplyRollback(CompanyAction& action, int empNo, const RollbackPlan& plan,
                   std::string_view mainAction, std::string_view name) {
    // Class weeks are taken back first, from the plan's totals, before any sheet's rows are
    // removed.
    TakeClassWeeks(action, empNo, plan);
    bool netToGross = false;
    // Each payment's rows, by payment record, for its audit row.
    std::map<std::uint32_t, std::string> rowsCopies;
    for (const RollbackPayment& p : plan.rolledBack) {
        const RemovedSheet removed = RemoveSheet(action, empNo, p);
        netToGross = removed.netToGross;
        // Each sheet's copied rows are turned into text and kept under its payment's record
        // number, ready for that payment's audit row below.
        rowsCopies[p.recNo] = PaymentRowsCopyText(removed.rows);
    }

    xbase::Cursor lines = action.cursor(tbl::PrsLines);
    for (const auto& [line, mainSheet] : plan.submittedLines)
        MarkLine(lines, key::PrsLinesByLineItem(line), RollbackLineAction(mainSheet, mainAction));
    for (const std::string& line : plan.settledLines) SettleLine(lines, line);

    const std::string text = RolledBackText(plan.fromWeek);
    xbase::Cursor payment = action.cursor(tbl::Payment);
    for (const RollbackPayment& p : plan.rolledBack) {
        if (!payment.go(p.recNo) || payment.deleted()) continue;
        // The audit row is written from the payment while it still exists, together with the
        // sheet's copied rows; only after that is the payment deleted.
        action.auditPayment("RollBack", text, name, "P", payment, netToGross, rowsCopies[p.recNo]);
        payment.deleteRecord();
    }

    // Forgetting the history comes before the totals are written, and the tax calendar is cleared
    // only after the payments are gone, so the remaining-payment check sees just what stays.
    if (plan.nothingLeft) ForgetHistory(action, empNo);
    xbase::Cursor employee = action.cursor(tbl::Employee);
    // A missing employee throws here, which leaves RollbackEmployeePay before action.commit() is
    // reached.
    if (!SeekBy(employee, key::EmployeeByNumber(empNo)))
        throw xbase::XbaseError(xbase::ErrorCode::NotFound,
                                "employee " + std::to_string(empNo) + " not found");
    WriteEmployeeTotals(employee, plan);
    ClearTaxCalendar(action, plan);
    action.auditEmployee("RollBack", text, name, "E", employee);
}

bool RollbackEmployeePay(xbase::Database& db, int empNo, int fromWeek,
                         std::string_view mainAction) {
    const RollbackPlan plan = PlanEmployeeRollback(db, empNo, fromWeek);
    // When nothing is planned for rollback, or the plan is missing a line, nothing is written and
    // the result is false.
    if (plan.rolledBack.empty() || plan.missingLine) return false;
    std::string name;
    {
        xbase::Cursor e = db.cursor(tbl::Employee);
        if (SeekBy(e, key::EmployeeByNumber(empNo)))
            name = e.getString(fld::FNAME) + " " + e.getString(fld::LNAME);
    }
    // All changes go through this one action. True is returned only once commit() has run.
    CompanyAction action(db);
    ApplyRollback(action, empNo, plan, mainAction, name);
    action.commit();
    return true;
}

}  // namespace tv
