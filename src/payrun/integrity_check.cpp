/*
 * Recomputes the totals of each unprocessed time sheet from its pay lines and compares them with
 * the stored ones. Finding and correcting share Examine, ReadStored and TotalsDiffer, so they
 * judge the same sheets by the same tests. ReportSheetErrors asks whether to correct, corrects on
 * yes, then writes an audit line either way. StartSheetCheck runs over every unprocessed sheet,
 * and CheckSheetsBeforeCalc over the run's interval and tax week.
 */
#include "payrun/integrity_check.h"

#include <algorithm>
#include <cstdio>

#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "payrun/payment_writer.h"
#include "payrun/period_processing.h"
#include "payrun/timesheet_store.h"
#include "platform/index_key_numbers.h"
#include "platform/prompts.h"

namespace tv {

namespace {

// The sheet's stored totals that the check compares.
struct StoredTotals : TimeSheetTotals {
    // Read with the totals and fed into the recalculation as an input, but never compared.
    Money dbNonTax;
};

StoredTotals ReadStored(const xbase::Cursor& w) {
    return {ReadSheetTotals(w), w.getMoney(fld::DB_NONTAX)};
}

bool ExemptionAboveNonTaxable(const StoredTotals& s) {
    return s.ntPrsiExm > s.nonTaxable || s.ntUscExm > s.nonTaxable;
}

// Stored gross is tested against recomputed taxable plus non-taxable, not a stored gross field.
// Example: stored 500 against 400 + 90 differs, and the listed discrepancy is 10.
bool TotalsDiffer(const StoredTotals& s, const TimeSheetTotals& t) {
    return s.taxable != t.taxable || s.ntUscExm != t.ntUscExm || s.ntPrsiExm != t.ntPrsiExm ||
           s.nonTaxable != t.nonTaxable || s.grossPay != t.taxable + t.nonTaxable ||
           s.bikAmt != t.bikAmt || s.medInsBik != t.medInsBik || s.nonGrPay != t.nonGrPay;
}

// One unprocessed sheet in scope, with its employee's standing.
struct SheetInScope {
    bool inScope = false;
    bool employeeFound = false;
    bool exemptFromPrsi = false;
};

SheetInScope Examine(const xbase::Cursor& weekly, xbase::Cursor& employee,
                     const SheetCheckScope& scope) {
    SheetInScope s;
    // Processed sheets leave before the employee lookup, so they are never in scope.
    if (weekly.getBool(fld::PROCESSED)) return s;
    const int empNo = static_cast<int>(weekly.getInt(fld::EMPNO));
    s.employeeFound = employee.seek(double(empNo));
    // With a blank interval, a sheet whose employee is missing stays in scope and is reported "not
    // found". With a run's scope, the same sheet is skipped, since its PAYPERIOD can't be matched.
    if (!scope.interval.empty()) {
        if (!s.employeeFound || employee.getString(fld::PAYPERIOD) != scope.interval) return s;
        if (weekly.getInt(fld::WEEKNO) != scope.taxWeek) return s;
    }
    // As processing counts it (period_processing.cpp).
    s.exemptFromPrsi = s.employeeFound && employee.getString(fld::EXT_PRSI).starts_with("Y");
    s.inScope = true;
    return s;
}

}  // namespace

SheetCheckResult FindSheetErrors(xbase::Database& db, const SheetCheckScope& scope) {
    SheetCheckResult result;
    ProcessingTables tables(db);
    xbase::Cursor weekly = db.cursor(tbl::Weekly);
    xbase::Cursor employee = db.cursor(tbl::Employee);
    employee.setTag(tag::EmployeeByNumber);
    // The weekly table is walked without a tag, so errors come out in table order.
    for (bool ok = weekly.first(); ok; ok = weekly.next()) {
        const SheetInScope s = Examine(weekly, employee, scope);
        if (!s.inScope) continue;
        const int weekNo = static_cast<int>(weekly.getInt(fld::WEEKNO));
        const int empNo = static_cast<int>(weekly.getInt(fld::EMPNO));
        const std::string payNdx = weekly.getString(fld::PayNdx);
        const StoredTotals stored = ReadStored(weekly);

        // Later tests overwrite the description: "Total Incorrect" wins over the exemption
        // message, which wins over "not found". A sheet is listed when any of the three applies.
        std::string description;
        if (!s.employeeFound) description = "Employee No: " + StrKey(empNo, 5) + " not found";
        if (ExemptionAboveNonTaxable(stored)) description = kExemptionAboveNonTaxable;
        const std::vector<TimeSheetLine> lines = ReadTimeSheetLines(tables, weekNo, empNo, payNdx);
        const TimeSheetTotals calc =
            RecalcTimeSheetTotals(lines, s.exemptFromPrsi, stored.dbNonTax);
        if (TotalsDiffer(stored, calc)) description = kTotalIncorrect;
        if (description.empty()) continue;

        SheetError e;
        e.weekNo = weekNo;
        e.empNo = empNo;
        e.payNdx = payNdx;
        e.grossPay = stored.grossPay;
        e.taxable = stored.taxable;
        e.nonTaxable = stored.nonTaxable;
        e.ntPrsiExm = stored.ntPrsiExm;
        e.ntUscExm = stored.ntUscExm;
        e.nonGrPay = stored.nonGrPay;
        e.calcGross = calc.taxable + calc.nonTaxable;
        e.calcTaxable = calc.taxable;
        e.calcNonTax = calc.nonTaxable;
        e.calcNtPrsiExm = calc.ntPrsiExm;
        e.calcNtUscExm = calc.ntUscExm;
        e.calcNonGrPay = calc.nonGrPay;
        e.discrepancy = stored.grossPay - e.calcGross;
        e.processed = false;
        e.description = description;
        result.errors.push_back(std::move(e));
        ++result.nNotProcessed;
    }
    return result;
}

int CorrectSheets(xbase::Database& db, const SheetCheckScope& scope) {
    int corrected = 0;
    CompanyAction action(db);
    {
        ProcessingTables tables(db);
        xbase::Cursor weekly = db.cursor(tbl::Weekly);
        xbase::Cursor employee = db.cursor(tbl::Employee);
        employee.setTag(tag::EmployeeByNumber);
        for (bool ok = weekly.first(); ok; ok = weekly.next()) {
            const SheetInScope s = Examine(weekly, employee, scope);
            if (!s.inScope) continue;
            const int weekNo = static_cast<int>(weekly.getInt(fld::WEEKNO));
            const int empNo = static_cast<int>(weekly.getInt(fld::EMPNO));
            const StoredTotals stored = ReadStored(weekly);
            const TimeSheetTotals t = RecalcTimeSheetTotals(
                ReadTimeSheetLines(tables, weekNo, empNo, weekly.getString(fld::PayNdx)),
                s.exemptFromPrsi, stored.dbNonTax);
            // The same tests as the search, except for one case: a sheet flagged only because its
            // employee is missing, with agreeing totals, is left unchanged.
            if (!ExemptionAboveNonTaxable(stored) && !TotalsDiffer(stored, t)) continue;
            // Every total the lines give, as the time-sheet form writes them,
            // non-gross pay included.
            weekly.edit();
            // A sheet flagged only for exemption above non-taxable is rewritten too, with every
            // total taken from its lines.
            WriteSheetTotals(weekly, t);
            weekly.post();
            action.audit("Uti", "Corrected Time Sheet",
                         "Emp No: " + StrKey(empNo, 5) + " Week No:" + StrKey(weekNo, 2), "G");
            ++corrected;
        }
    }
    // One commit covers every corrected sheet and its audit line.
    action.commit();
    return corrected;
}

std::string CorrectedText(int count) {
    return std::to_string(count) +
           (count == 1 ? " Time Sheet corrected" : " Time Sheets corrected");
}

std::string ErrorsFoundQuestion(int notProcessed) {
    return "Errors found in Time Sheets \r\n" + std::to_string(notProcessed) +
           " not yet processed.\r\nDo you wish to correct unprocessed Time Sheets?";
}

void ReportSheetErrors(xbase::Database& db, const SheetCheckResult& found,
                       const SheetCheckScope& scope, Prompter& prompter) {
    // Correction runs only on Yes, with the check's own scope. The "Integrity Errors Found" audit
    // follows in a separate action, whatever the answer.
    if (prompter.yesNo(ErrorsFoundQuestion(found.nNotProcessed), kIntegrityCaption))
        prompter.information(CorrectedText(CorrectSheets(db, scope)), kIntegrityCaption);
    CompanyAction action(db);
    action.audit("Uti", "Integrity Errors Found",
                 "Unprocessed: " + std::to_string(found.nNotProcessed), "G");
    action.commit();
}

SheetCheckResult StartSheetCheck(xbase::Database& db, Prompter& prompter) {
    // The default scope: every unprocessed sheet.
    const SheetCheckResult found = FindSheetErrors(db);
    if (found.errors.empty())
        prompter.information(kNoErrorsFound, kIntegrityCaption);
    else
        ReportSheetErrors(db, found, {}, prompter);
    return found;
}

bool CheckSheetsBeforeCalc(xbase::Database& db, const std::string& intervalLetter, int taxWeek,
                           Prompter& prompter) {
    const SheetCheckScope scope{intervalLetter, taxWeek};
    const SheetCheckResult found = FindSheetErrors(db, scope);
    // False lets the calculation go on. True is returned after reporting, even when the user chose
    // to correct.
    if (found.errors.empty()) return false;
    ReportSheetErrors(db, found, scope, prompter);
    return true;
}

}  // namespace tv
