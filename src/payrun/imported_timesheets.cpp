/*
 * Serves the time-sheet form's import. It derives a status flag for each listed employee, by the
 * rules the time-sheet list uses. It turns imported rows into employees' main sheets ("01") with
 * pay lines. It also sums the payments already processed in a tax week. On import, pay rates and
 * run employees are read once. Rows are cut into groups of consecutive equal employee numbers, and
 * each group passes a chain of checks before its sheet joins `made`. The sheets in `made` go to
 * one WriteSheets call, and every refusal lands in the result, which then builds the closing
 * message.
 */
#include "payrun/imported_timesheets.h"

#include <algorithm>
#include <set>

#include "calc/sheet_input.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "payrun/run_period.h"
#include "payrun/sheet_figures.h"
#include "payrun/sheet_list_rules.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"
#include "rules/pay_interval.h"

namespace tv {

namespace {

// Copies each stored sheet's pay index, processed flag, holiday fields and computed net and actual
// pay into the form DeriveListFlags takes, keeping the sheets' order.
std::vector<PeriodSheet> PeriodSheetsOf(const std::vector<StoredSheet>& sheets) {
    std::vector<PeriodSheet> out;
    for (const StoredSheet& s : sheets)
        out.push_back({s.payNdx, s.processed, s.inclHols, s.holPers, s.cNetPay, s.cActPay});
    return out;
}

void Refuse(ImportedSheetsResult& result, int empNo, const std::string& why) {
    // Example: empNo 12 with "not in this pay run" adds "Emp. No. 12: not in this pay run".
    result.refusals.push_back("Emp. No. " + std::to_string(empNo) + ": " + why);
}

// The pay lines of one employee's imported rows.  A row whose rate is
// missing, whose expense code is used twice on the sheet or whose amount is
// too large is refused with its reason (the expense one also kept in
// `expenseRefusal`).
std::vector<PayLine> ImportedLines(std::span<const ImportedTimeSheetRow> group,
                                   const PayRateTable& rates, const RunEmployee& emp,
                                   ImportedSheetsResult& result, std::string& expenseRefusal) {
    std::vector<PayLine> lines;
    std::vector<std::string> usedCodes;
    for (const ImportedTimeSheetRow& r : group) {
        // Rates are found by the row's description. A missing rate refuses only this row, and the
        // group's other rows can still make lines.
        const PayRate* rate = rates.find(r.rateDesc);
        if (!rate) {
            Refuse(result, emp.empNo, "no pay rate \"" + TrimBlanks(r.rateDesc) + "\"");
            continue;
        }
        // Only expense items are checked for repeats, by trimmed rate code, and `usedCodes` lives
        // for one call, so one employee's group. The first use of a code makes a line and each
        // later use is refused.
        const bool expense = IsExpenseItem(*rate, LineSource::Automatic, emp.extPrsi);
        if (expense) {
            const std::string code = TrimBlanks(rate->rateCode);
            if (std::find(usedCodes.begin(), usedCodes.end(), code) != usedCodes.end()) {
                expenseRefusal = "Expense/benefit <" + TrimBlanks(rate->desc) +
                                 "> cannot be used more than once per payslip";
                Refuse(result, emp.empNo, expenseRefusal);
                continue;
            }
            usedCodes.push_back(code);
        }
        DerivedLine d =
            DerivePayLine(*rate, r.units, Money(), emp.lineEmployee(), LineSource::Automatic);
        // A line too large for its fields refuses just this row, with the text DerivePayLine
        // returned.
        if (d.tooLarge) {
            Refuse(result, emp.empNo, TooLargeMessage(d.refusedText));
            continue;
        }
        // Lines of item type "M" also carry the row's units as hours. Every line takes the
        // imported description as given, untrimmed.
        if (d.line.itemType == "M") d.line.hours = r.units;
        d.line.desc = r.rateDesc;
        lines.push_back(d.line);
    }
    return lines;
}

// The closing message: how many were added, then every refusal (or, with
// none, the last expense refusal).
void ComposeImportMessage(ImportedSheetsResult& result, const std::string& expenseRefusal) {
    // Example: 3 added with refusals gives "Time Sheets added: 3", a blank line, "Not imported:"
    // and one line per refusal. With none added the text starts "No Time Sheets added ", trailing
    // blank included.
    result.message = result.added > 0 ? "Time Sheets added: " + std::to_string(result.added)
                                      : std::string("No Time Sheets added ");
    if (!result.refusals.empty()) {
        result.message += "\r\n\r\nNot imported:";
        for (const std::string& r : result.refusals) result.message += "\r\n" + r;
    } else if (!expenseRefusal.empty()) {
        result.message += "\r\n" + expenseRefusal;
    }
}

}  // namespace

std::vector<ImportStatusRow> BuildImportStatus(std::span<const ImportStatusInput> listed) {
    std::vector<ImportStatusRow> out;
    for (const ImportStatusInput& in : listed) {
        // The default row allows the import with a blank code. Allowed but the period already has
        // lines gives '2'. Not allowed gives '1' with a blank existing frequency, else '3'. For
        // example, okToUpdate false and existPayFreq "F" gives '3'.
        ImportStatusRow row{in.empNo, true, ' '};
        if (in.okToUpdate) {
            if (in.periodHasLines) row = {in.empNo, false, '2'};
        } else {
            row = {in.empNo, false, TrimBlanks(in.existPayFreq).empty() ? '1' : '3'};
        }
        out.push_back(row);
    }
    return out;
}

std::vector<ImportStatusRow> BuildImportStatus(xbase::Database& db, const PayRunSpec& run,
                                               std::span<const int> listedEmpNos) {
    // The list flags by the same rules the time-sheet list applies.
    std::map<int, RunEmployee> employees;
    // Only employees read for the run's interval letter enter the map, keyed by employee number.
    for (RunEmployee& e : ReadRunEmployees(db, IntervalLetter(run.interval)))
        employees.emplace(e.empNo, std::move(e));
    SheetReader reader(db);
    std::vector<ImportStatusInput> inputs;
    for (int empNo : listedEmpNos) {
        ImportStatusInput in;
        in.empNo = empNo;
        const auto it = employees.find(empNo);
        // A listed employee missing from the map keeps the default input (okToUpdate false,
        // existPayFreq empty), and so gets status '1'.
        if (it != employees.end()) {
            const RunEmployee& e = it->second;
            const std::vector<StoredSheet> sheets = reader.periodSheets(empNo, run.taxWeek);
            // The last main payment week is looked up only when the employee was processed up to
            // or past the run's week; otherwise 0 is passed.
            const int lastMain =
                e.lastProc >= run.taxWeek ? LastMainPaymentWeek(reader.paymentKeys(empNo)) : 0;
            ListFlags flags =
                DeriveListFlags(e.lastProc, run.taxWeek, lastMain, PeriodSheetsOf(sheets));
            const FrequencyConflict conflict = CheckOtherFrequencyPayments(
                run.interval, run.taxWeek, run.taxMonth,
                reader.paymentsInWeeks(empNo, OtherFrequencyWindow(run.taxWeek, run.taxMonth)));
            // The conflict with payments of another frequency may change the flags, so okToUpdate
            // is read only after it is applied.
            ApplyConflict(conflict, flags);
            in.okToUpdate = flags.okToUpdate;
            in.existPayFreq = conflict.existPayFreq;
            // The pay index passed here is empty, where the import passes "01" when it asks about
            // lines on the main sheet.
            in.periodHasLines = reader.sheetHasLines(empNo, run.taxWeek, "");
        }
        inputs.push_back(in);
    }
    return BuildImportStatus(inputs);
}

ImportedSheetsResult AddImportedTimeSheets(xbase::Database& db, const PayRunSpec& run,
                                           std::span<const int> listedEmpNos,
                                           std::span<const ImportedTimeSheetRow> rows,
                                           Prompter& prompter) {
    ImportedSheetsResult result;
    const PayRateTable rates = ReadPayRates(db);
    std::map<int, RunEmployee> employees;
    for (RunEmployee& e : ReadRunEmployees(db, IntervalLetter(run.interval)))
        employees.emplace(e.empNo, std::move(e));
    // A set, so the membership test is a lookup and duplicate numbers in the list don't matter.
    const std::set<int> listed(listedEmpNos.begin(), listedEmpNos.end());
    SheetReader sheetReader(db);
    PreviewReader previewReader(db);
    const PreviewRun previewRun{run.interval, run.taxWeek, run.taxMonth, run.payDate, false};

    struct Made {
        StoredSheet sheet;
        std::vector<PayLine> lines;
    };
    std::vector<Made> made;
    std::string expenseRefusal;  // the last one, as the closing message holds it
    bool belowZero = false;      // a sheet was refused for a gross pay below zero
    auto refuse = [&](int empNo, const std::string& why) { Refuse(result, empNo, why); };

    // `i` moves to the group's end before any check, so each `continue` goes on to the next group.
    // Rows of one employee that are not adjacent form separate groups. For example, rows for 5, 5,
    // 7, 5 make three groups, and once the first group of 5 is accepted, the last group is refused
    // because `made` already holds employee 5.
    for (std::size_t i = 0; i < rows.size();) {
        const int empNo = rows[i].empNo;
        std::size_t end = i;
        while (end < rows.size() && rows[end].empNo == empNo) ++end;
        const std::span<const ImportedTimeSheetRow> group = rows.subspan(i, end - i);
        i = end;

        const auto emp = employees.find(empNo);
        // Refused when not in the list passed in, or not a run employee of this interval.
        if (!listed.count(empNo) || emp == employees.end()) {
            refuse(empNo, "not in this pay run");
            continue;
        }
        // The main sheet counts as having lines when the stored one has lines, or when a sheet for
        // this employee was made earlier in this import.
        if (sheetReader.sheetHasLines(empNo, run.taxWeek, "01") ||
            std::any_of(made.begin(), made.end(),
                        [&](const Made& m) { return m.sheet.empNo == empNo; })) {
            refuse(empNo, "the main time sheet already has pay lines");
            continue;
        }
        Made m;
        const std::vector<StoredSheet> existing = sheetReader.periodSheets(empNo, run.taxWeek);
        const auto main = std::find_if(existing.begin(), existing.end(),
                                       [](const StoredSheet& s) { return s.payNdx == "01"; });
        // An existing unprocessed main sheet is reused with all its stored fields. Otherwise a new
        // one gets just the run's week, the employee and pay index "01".
        if (main != existing.end()) {
            if (main->processed) {
                refuse(empNo, "the main time sheet is processed");
                continue;
            }
            m.sheet = *main;
        } else {
            m.sheet.week = run.taxWeek;
            m.sheet.empNo = empNo;
            m.sheet.payNdx = "01";
        }
        m.lines = ImportedLines(group, rates, emp->second, result, expenseRefusal);
        // When every row was refused, no sheet is made and no further refusal is added, since each
        // row's reason is already recorded.
        if (m.lines.empty()) continue;
        // The hours check runs on the hours summed over the new lines, against the run's interval
        // and tax month.
        if (const std::string why = SheetHoursRefusal(
                run.interval, run.taxMonth, SheetHours(m.lines), "The imported time sheet");
            !why.empty()) {
            refuse(empNo, why);
            continue;
        }
        m.sheet.netToGross = false;
        // Totals come from the new lines, with each line's rate found by description, the
        // employee's PRSI exemption flag and the sheet's stored dbNonTax.
        m.sheet.totals = RefreshSheetTotals(
            std::span<const PayLine>(m.lines), [&](std::string_view d) { return rates.find(d); },
            emp->second.extPrsi, m.sheet.dbNonTax);
        if (const std::string why = NegativeGrossRefusal(
                m.sheet.totals.grossPay,
                SheetName(empNo, emp->second.fName + " " + emp->second.lName, "01",
                          RunDescription(run.interval, run.taxWeek, run.taxMonth)));
            !why.empty()) {
            refuse(empNo, why);
            // Recorded so the closing message gets the negative-gross advice appended once,
            // however many sheets fell below zero.
            belowZero = true;
            continue;
        }
        // The preview reads the sheet as it would be stored, and its net and actual pay are
        // rounded to the nearest cent before the field-size check.
        const PreviewResult p =
            PreviewCalculatedPay(previewReader.read(previewRun, empNo, m.sheet));
        m.sheet.cNetPay = RoundToNearestCent(p.netPay);
        m.sheet.cActPay = RoundToNearestCent(p.actualPay);
        // Lines that each fit may sum to more than the sheet's fields hold.
        if (const std::string why = SheetFiguresRefusal(m.sheet, ""); !why.empty()) {
            refuse(empNo, why);
            continue;
        }
        made.push_back(std::move(m));
    }

    // All accepted sheets are written in one call. If it throws, `added` stays 0, the refusals are
    // cleared, the error is shown and no closing message is composed or shown.
    if (!made.empty()) {
        std::vector<SheetWrite> writes;
        for (Made& m : made) writes.push_back({&m.sheet, &m.lines, {}, false});
        try {
            WriteSheets(
                db, writes, "Add", "Import Time Sheets",
                "Tax Week " + std::to_string(run.taxWeek) + ": " + std::to_string(made.size()));
            result.added = static_cast<int>(made.size());
        } catch (const std::exception& ex) {
            prompter.error(std::string("The time sheets could not be added.\r\n") + ex.what());
            result.refusals.clear();
            return result;
        }
    }
    ComposeImportMessage(result, expenseRefusal);
    if (belowZero) result.message += "\r\n\r\n" + std::string(kNegativeGrossAdvice);
    prompter.information(result.message, "Import Time Sheets");
    return result;
}

ProcessedPeriodTotals SumProcessedPayments(std::span<const ProcessedPayment> payments) {
    ProcessedPeriodTotals t;
    // The classes are kept in first-met order, so the class text lists them in the order the
    // payments came. Weeks are summed per trimmed class.
    std::vector<std::pair<std::string, int>> classes;  // in the order first met
    for (const ProcessedPayment& p : payments) {
        // An empty span leaves every total zero and `any` false.
        t.any = true;
        t.totGrossPay += p.grossPay;
        t.nonGrossPay += p.nonGrPay;
        t.gpIncTax += p.txlPayPer;
        t.pdIncTax += p.taxPdPer;
        t.gpEePrsi += p.eePGross;
        t.eePrsi += p.eeRsi;
        t.gpErPrsi += p.erPGross;
        t.erPrsi += p.erRsi;
        t.gpUsc += p.glGross;
        t.pdUsc += p.uscPaid;
        t.netPayDisp += p.netPayPer;
        t.actualPayDisp += p.actPay;
        const std::string cls = TrimBlanks(p.prsiClass);
        auto c = std::find_if(classes.begin(), classes.end(),
                              [&](const auto& x) { return x.first == cls; });
        if (c == classes.end())
            classes.emplace_back(cls, p.insWeeks);
        else
            c->second += p.insWeeks;
    }
    // Only classes whose summed weeks are non-zero are listed. Example: A1 with 1 week, J with 0,
    // then A1 with 1 gives A1 = 2 and J = 0, so the text is "A1 ".
    for (const auto& [cls, weeks] : classes)
        if (weeks != 0) t.prsiClassText += cls + " ";
    return t;
}

std::map<int, ProcessedPeriodTotals> LoadProcessedPeriodTotals(xbase::Database& db, int taxWeek,
                                                               std::span<const int> listedEmpNos) {
    std::map<int, ProcessedPeriodTotals> out;
    xbase::Cursor p = db.cursor(tbl::Payment);
    p.setTag(tag::PaymentByEmployeeWeek);
    for (int empNo : listedEmpNos) {
        // One cursor is reused; its scope is reset for each employee to the sheet keys from pay
        // index "01" to "99" of that week. Every listed employee gets an entry, all zero when
        // there are no payments.
        p.setScope(SheetKey(empNo, taxWeek, "01"), SheetKey(empNo, taxWeek, "99"));
        std::vector<ProcessedPayment> payments;
        for (bool ok = p.first(); ok && !p.eof(); ok = p.next()) {
            ProcessedPayment x;
            x.grossPay = p.getMoney(fld::GROSS_PAY);
            x.nonGrPay = p.getMoney(fld::NonGrPay);
            x.txlPayPer = p.getMoney(fld::TXLPAYPER);
            x.taxPdPer = p.getMoney(fld::TAXPDPER);
            x.eePGross = p.getMoney(fld::EE_PGROSS);
            x.eeRsi = p.getMoney(fld::EE_RSI);
            x.erPGross = p.getMoney(fld::ER_PGROSS);
            x.erRsi = p.getMoney(fld::ER_RSI);
            x.glGross = p.getMoney(fld::GL_GROSS);
            x.uscPaid = p.getMoney(fld::USCPAID);
            x.netPayPer = p.getMoney(fld::NETPAYPER);
            x.actPay = p.getMoney(fld::ACTPAY);
            x.prsiClass = p.getString(fld::PRSICLASS);
            x.insWeeks = static_cast<int>(p.getInt(fld::INSWEEKS));
            payments.push_back(std::move(x));
        }
        out.emplace(empNo, SumProcessedPayments(payments));
    }
    return out;
}

}  // namespace tv
