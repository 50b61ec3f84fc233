/*
 * Writes one computed time sheet into the company's tables through the cursors held by
 * ProcessingTables, and keeps the TAXCAL period marks. WriteSheetRecords posts the class-history
 * moves, expense rows, previous-employment and history marks, PRSA row, deduction lines, employee
 * update and payment, then the audit line, and last the WEEKLY row. A Poster counts each of those
 * records and reports the count to an optional observer. MarkTaxCalendar flags the run's period
 * rows. PeriodPaidButUnmarked uses WrittenByProcessing to find a period that has a payment from
 * processing but a row still unflagged. Nothing here commits: every write goes into the write
 * group the caller holds open.
 */
#include "payrun/payment_writer.h"

#include <cstdio>
#include <stdexcept>

#include "data/employee_row.h"
#include "data/payment_deduction_row.h"
#include "data/payment_row.h"
#include "data/prsa_info_row.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "payrun/timesheet_store.h"
#include "platform/index_key_numbers.h"

namespace tv {

namespace {

// Counts the records written for one sheet. After each post it passes the sheet key and the
// running count to the observer, so the observer can fail a sheet after a chosen number of writes.
class Poster {
public:
    // Both the observer and the key are held by reference or view, so each must outlive the
    // Poster.
    Poster(const PostObserver& observer, std::string_view key) : observer_(observer), key_(key) {}
    void post(xbase::Cursor& c) {
        // Posting comes before counting, so the observer sees a record already in the write group;
        // a throw from the observer leaves it there for the caller's rollback.
        c.post();
        count();
    }
    // Counts a record posted by someone else (the audit line).
    void count() {
        ++posts_;
        // An empty observer is skipped; the count still advances.
        if (observer_) observer_(key_, posts_);
    }

private:
    const PostObserver& observer_;
    std::string_view key_;
    int posts_ = 0;
};

// Adds weeks to the employee's row of a class, or adds the row.
void MoveClassWeeks(xbase::Cursor& hist, int empNo, const ClassMove& move, Poster& poster) {
    std::string cls = move.prsiClass;
    // The key is the class padded or cut to two characters, followed by StrKey(empNo, 5).
    cls.resize(2, ' ');
    if (hist.seek(cls + StrKey(empNo, 5))) {
        hist.edit();
        // An existing row gets the weeks added, so a negative move lowers its count.
        hist.setInt(fld::NOWEEKS, hist.getInt(fld::NOWEEKS) + move.weeks);
    } else {
        hist.append();
        // The class is stored unpadded; the padding exists only in the seek key.
        hist.setString(fld::CLASS, move.prsiClass);
        hist.setInt(fld::EMPNO, empNo);
        hist.setInt(fld::NOWEEKS, move.weeks);
    }
    poster.post(hist);
}

// The sheet's expense and benefit items: one row per line, for each rate
// code that has no row for this payslip yet.
void WriteExpenseRows(xbase::Cursor& exp, const SheetInput& in, int psn, Poster& poster) {
    // With no expense lines, no seek is made and nothing is written.
    if (in.sheet.expenseLines.empty()) return;
    char seq[8];
    // "%3d" right-aligns the sequence in three characters, e.g. 7 becomes "  7", to match the tail
    // of the index key.
    std::snprintf(seq, sizeof seq, "%3d", psn);
    std::string currentRate;
    bool rateHasRow = false;
    bool first = true;
    for (const auto& line : in.sheet.expenseLines) {
        // The seek is repeated only when the rate code differs from the previous line's. A code
        // that already has a row for this payslip has its lines skipped, so writing the sheet
        // again does not double them.
        if (first || line.rateCode != currentRate) {
            std::string code = line.rateCode;
            code.resize(4, ' ');
            rateHasRow = exp.seek(StrKey(in.employee.empNo, 5) + code + seq);
            currentRate = line.rateCode;
            first = false;
        }
        if (rateHasRow) continue;
        exp.append();
        exp.setInt(fld::EMPNO, in.employee.empNo);
        exp.setString(fld::RateCode, line.rateCode);
        exp.setString(fld::ExpCode, line.expCode);
        exp.setString(fld::ExpDESC, line.desc);
        exp.setMoney(fld::AMOUNT, line.total);
        exp.setDate(fld::EXPAYDATE, in.run.payDate);
        // Days are recorded only for expense code "0200", as units() divided by 10000 with
        // truncation; a raw 25000 gives 2.
        exp.setInt(fld::NUMDAYS, line.expCode == "0200" ? line.units.units() / 10000 : 0);
        exp.setInt(fld::PSeqNum, psn);
        exp.setString(fld::SubmitCfm, "N");
        poster.post(exp);
    }
}

// The run's period flag in TAXCAL, and the rows that carry it.
std::string_view PeriodFlag(const PayRun& run) {
    // Interval 0 picks the weekly flag, 1 the fortnightly flag, and any other value the monthly
    // one.
    return run.payInterval == 0   ? fld::WEEK_UPD
           : run.payInterval == 1 ? fld::FN_UPDATE
                                  : fld::MTH_UPDATE;
}

TagKey PeriodRows(const PayRun& run) {
    // Only interval 2 selects rows by tax month; every other interval selects by tax week.
    return run.payInterval == 2 ? key::TaxCalByMonth(run.taxMonth) : key::TaxCalByWeek(run.taxWeek);
}

}  // namespace

// db is declared first, so it is bound before the cursors that use it are opened. GROSS gets two
// cursors with different tags, so reading pay lines does not move the cursor used for expense
// lines.
ProcessingTables::ProcessingTables(xbase::Database& database)
    : db(database),
      employee(db.cursor(tbl::Employee)),
      deduction(db.cursor(tbl::Deduction)),
      weekly(db.cursor(tbl::Weekly)),
      payLines(db.cursor(tbl::Gross)),
      expenseLines(db.cursor(tbl::Gross)),
      rates(db.cursor(tbl::Rates1)),
      payment(db.cursor(tbl::Payment)),
      history(db.cursor(tbl::EmpHist)),
      previousEmployment(db.cursor(tbl::OldEmpP45)),
      prsaInfo(db.cursor(tbl::PrsaInfo)),
      classHistory(db.cursor(tbl::ClassHist)),
      expenses(db.cursor(tbl::ExpBenefit)),
      deductionLines(db.cursor(tbl::PayDed)),
      taxCalendar(db.cursor(tbl::TaxCal)) {
    employee.setTag(tag::EmployeeByNumber);
    deduction.setTag(tag::DeductionByEmployee);
    weekly.setTag(tag::WeeklyByWeekEmployee);
    payLines.setTag(tag::GrossByWeekEmployee);
    expenseLines.setTag(tag::GrossByWeekEmployeeCode);
    rates.setTag(tag::RatesByDescription);
    payment.setTag(tag::PaymentByWeekEmployee);
    history.setTag(tag::EmpHistByEmployee);
    previousEmployment.setTag(tag::OldEmpP45ByEmployee);
    classHistory.setTag(tag::ClassHistByClassEmployee);
    expenses.setTag(tag::ExpBenefitByEmployeeCodeSequence);
}

// Every cursor is listed, including the three left without a tag.
void ProcessingTables::cancelEdits() {
    for (xbase::Cursor* c : {&employee, &deduction, &weekly, &payLines, &expenseLines, &rates,
                             &payment, &history, &previousEmployment, &prsaInfo, &classHistory,
                             &expenses, &deductionLines, &taxCalendar}) {
        // A cursor left in edit or append is cancelled, and a scope left by a read that threw is
        // dropped, so the next sheet starts from browse state with no scope.
        if (c->state() != xbase::Cursor::State::Browse) c->cancel();
        if (c->hasScope()) c->dropScope();
    }
}

void WriteSheetRecords(CompanyAction& action, ProcessingTables& tables, const SheetInput& in,
                       const SheetResult& r, const PostObserver& afterPost) {
    // The cursors belong to tables.db, so an action on another database would not hold these
    // writes.
    if (&action.db() != &tables.db)
        throw std::logic_error("a sheet's records are written in an action on their own company");
    // r.key names the sheet to the observer and is also the PAYMENT and WEEKLY seek key.
    Poster poster(afterPost, r.key);
    const int empNo = in.employee.empNo;

    xbase::Cursor& hist = tables.classHistory;
    // historyClassMoves are posted here and classMoves after the PRSA row; both use the same
    // cursor and Poster.
    for (const ClassMove& m : r.historyClassMoves) MoveClassWeeks(hist, empNo, m, poster);

    WriteExpenseRows(tables.expenses, in, r.payslipSeqNo, poster);

    xbase::Cursor& p45 = tables.previousEmployment;
    for (std::uint32_t recNo : r.previousEmploymentsUsed) {
        // A vanished row throws, which fails the whole sheet.
        if (!p45.go(recNo)) throw std::runtime_error("previous employment row went missing");
        p45.edit();
        p45.setBool(fld::PROCESSED, true);
        p45.setDate(fld::PAYRUNDATE, in.run.payDate);
        p45.setInt(fld::WEEKNO, in.run.taxWeek);
        p45.setString(fld::PayNdx, in.sheet.payNdx);
        poster.post(p45);
    }

    if (r.historyUsed) {
        xbase::Cursor& eh = tables.history;
        // A missing EMPHIST row is passed over silently, unlike a missing employee.
        if (eh.seek(double(empNo))) {
            eh.edit();
            eh.setBool(fld::PROCESSED, true);
            poster.post(eh);
        }
    }

    if (r.prsaInfo) {
        xbase::Cursor& prsa = tables.prsaInfo;
        prsa.append();
        WriteSheetPrsaInfo(prsa, *r.prsaInfo, tables.prsaInfoFields);
        poster.post(prsa);
    }

    for (const ClassMove& m : r.classMoves) MoveClassWeeks(hist, empNo, m, poster);

    xbase::Cursor& ded = tables.deductionLines;
    for (const SheetDeductionLine& line : r.deductionLines) {
        ded.append();
        WriteSheetDeductionLine(ded, line, tables.deductionLineFields);
        poster.post(ded);
    }

    xbase::Cursor& emp = tables.employee;
    // Throwing here leaves the earlier posts in the group for the caller to roll back.
    if (!emp.seek(double(empNo))) throw std::runtime_error("employee not found");
    emp.edit();
    WriteSheetEmployeeUpdate(emp, r.employee, r.ytd, tables.employeeFields);
    poster.post(emp);

    xbase::Cursor& pay = tables.payment;
    // A payment with the same key is overwritten in place; otherwise one is appended.
    if (pay.seek(r.key))
        pay.edit();
    else
        pay.append();
    WriteSheetPayment(pay, r.payment, tables.paymentFields);
    poster.post(pay);

    action.auditPayment("Add", "Payment Processed ",
                        in.employee.firstName + " " + in.employee.lastName, "P", pay, r.netToGross);
    // The audit record is posted by the action, so it is counted by hand to keep the observer's
    // count complete.
    poster.count();

    xbase::Cursor& weekly = tables.weekly;
    // WEEKLY is written last, so a sheet marked processed has all its other records in the same
    // group.
    if (!weekly.seek(r.key)) throw std::runtime_error(std::string(kTimeSheetNotFound));
    weekly.edit();
    WriteSheetTotals(weekly, in.sheet.totals);
    weekly.setMoney(fld::CNETPAY, r.netPay);
    weekly.setMoney(fld::CACTPAY, r.actualPay);
    weekly.setBool(fld::PROCESSED, true);
    poster.post(weekly);
}

void MarkTaxCalendar(ProcessingTables& tables, const PayRun& run) {
    xbase::Cursor& cal = tables.taxCalendar;
    const std::string_view flag = PeriodFlag(run);
    ScopeBy(cal, PeriodRows(run));
    // Only unflagged rows are edited, so marking again writes nothing. These posts bypass any
    // Poster, and the observer never sees them.
    for (bool ok = cal.first(); ok; ok = cal.next()) {
        if (cal.getBool(flag)) continue;
        cal.edit();
        cal.setBool(flag, true);
        cal.post();
    }
    cal.dropScope();
}

bool WrittenByProcessing(xbase::Cursor& payment, xbase::Cursor& weekly) {
    // A zero standard rate, as on a cessation's empty payment, means processing did not write this
    // payment.
    if (payment.getMoney(fld::STD_RATE).isZero()) return false;
    return SeekBy(weekly,
                  key::WeeklyByWeekEmployee(payment.getInt(fld::WEEKNO), payment.getInt(fld::EMPNO),
                                            payment.getRaw(fld::PayNdx))) &&
           weekly.getBool(fld::PROCESSED);
}

bool PeriodPaidButUnmarked(xbase::Database& db, const PayRun& run) {
    // Uses its own cursors and only reads, so the positions in ProcessingTables are untouched.
    xbase::Cursor cal = db.cursor(tbl::TaxCal);
    const std::string_view flag = PeriodFlag(run);
    ScopeBy(cal, PeriodRows(run));
    bool unmarked = false;
    // Stops at the first unflagged row; when every row is flagged, or there are none, the payments
    // are never read.
    for (bool ok = cal.first(); ok && !unmarked; ok = cal.next()) unmarked = !cal.getBool(flag);
    if (!unmarked) return false;
    xbase::Cursor pay = db.cursor(tbl::Payment);
    ScopeBy(pay, run.payInterval == 2 ? key::PaymentByMonth(run.taxMonth)
                                      : key::PaymentByWeek(run.taxWeek));
    // Only payments whose type starts with the run's interval letter count.
    const std::string_view letter = PayIntervalLetter(run.payInterval);
    xbase::Cursor weekly = db.cursor(tbl::Weekly);
    for (bool ok = pay.first(); ok; ok = pay.next())
        if (pay.getString(fld::PAYTYPE).starts_with(letter) && WrittenByProcessing(pay, weekly))
            return true;
    return false;
}

}  // namespace tv
