/*
 * Reads and writes a company's time sheets on the xbase tables: WEEKLY rows become StoredSheet,
 * GROSS rows become PayLine, RATES1 becomes a PayRateTable, and EMPLOYEE, DEDUCTION, history and
 * P45 rows become the preview's input. Sheets and lines are found by the SheetKey text, employee
 * number then week then PayNdx, scoped on each cursor's tag. SheetReader and PreviewReader open
 * their cursors and set their tags once; each method then only moves the scope of those shared
 * cursors. WriteSheets runs every SheetWrite and the audit row inside one CompanyAction, and on
 * failure puts back the record numbers it handed out before rethrowing.
 */
#include "payrun/timesheet_store.h"

#include <algorithm>

#include "data/company_action.h"
#include "data/employee_row.h"
#include "data/null_init.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "payrun/calc_tables.h"
#include "platform/index_key_numbers.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"

namespace tv {

namespace {

// Only trailing spaces go, so "Overtime   " and "Overtime" give the same rate key, while leading
// blanks still count.
std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A "Y"/"N" flag field's text: set when it starts with Y, in either case.
bool IsYes(std::string_view v) {
    // An empty field is "no"; "yes" or "Yes" is "yes".
    return !v.empty() && (v.front() == 'Y' || v.front() == 'y');
}

// Narrows the table's integer reading to int for the week, employee and count fields.
int Int(const xbase::Cursor& c, std::string_view field) {
    return static_cast<int>(c.getInt(field));
}

// The record number is kept so that a later write can go back to this same row instead of
// appending one.
StoredSheet ReadSheet(const xbase::Cursor& w) {
    StoredSheet s;
    s.recNo = w.recNo();
    s.week = Int(w, fld::WEEKNO);
    s.empNo = Int(w, fld::EMPNO);
    s.payNdx = w.getString(fld::PayNdx);
    s.processed = w.getBool(fld::PROCESSED);
    s.inclHols = w.getBool(fld::INCLHOLS);
    s.holPers = Int(w, fld::HOLPERS);
    s.netToGross = w.getBool(fld::NETTOGROSS);
    s.totals = ReadSheetTotals(w);
    s.dbNonTax = w.getMoney(fld::DB_NONTAX);
    s.eekpschq = w.getBool(fld::EEKPSCHQ);
    s.dbMater = w.getBool(fld::DB_MATER);
    s.modInsWks = w.getBool(fld::ModInsWks);
    s.spInsWks = Int(w, fld::SpInsWks);
    s.cNetPay = w.getMoney(fld::CNETPAY);
    s.cActPay = w.getMoney(fld::CACTPAY);
    return s;
}

// Mirrors ReadSheet field for field but leaves recNo alone; the caller decides whether the row is
// edited or appended.
void WriteSheetFields(xbase::Cursor& w, const StoredSheet& s) {
    w.setInt(fld::WEEKNO, s.week);
    w.setInt(fld::EMPNO, s.empNo);
    w.setString(fld::PayNdx, s.payNdx);
    w.setBool(fld::PROCESSED, s.processed);
    w.setBool(fld::INCLHOLS, s.inclHols);
    w.setInt(fld::HOLPERS, s.holPers);
    w.setBool(fld::NETTOGROSS, s.netToGross);
    WriteSheetTotals(w, s.totals);
    w.setMoney(fld::DB_NONTAX, s.dbNonTax);
    w.setBool(fld::EEKPSCHQ, s.eekpschq);
    w.setBool(fld::DB_MATER, s.dbMater);
    w.setBool(fld::ModInsWks, s.modInsWks);
    w.setInt(fld::SpInsWks, s.spInsWks);
    w.setMoney(fld::CNETPAY, s.cNetPay);
    w.setMoney(fld::CACTPAY, s.cActPay);
}

// recNo here is what WriteOneSheet and RemoveLine later go to.
PayLine ReadLine(const xbase::Cursor& g) {
    PayLine l;
    l.recNo = g.recNo();
    l.desc = g.getString(fld::DESC);
    l.units = g.getMoney(fld::UNITS);
    l.hours = g.getMoney(fld::HOURS);
    l.total = g.getMoney(fld::TOTAL);
    l.taxable = g.getBool(fld::TAXABLE);
    l.bik = g.getBool(fld::BIK);
    l.medIns = g.getBool(fld::MEDINS);
    l.phiBik = g.getBool(fld::PHI_BIK);
    l.sbrBik = g.getBool(fld::SBR_BIK);
    l.incLevEx = g.getBool(fld::IncLevEx);
    l.prsiEx = g.getBool(fld::PRSIEx);
    l.lumpSum = g.getBool(fld::LumpSum);
    l.exFmGP = g.getBool(fld::ExFmGP);
    l.csoType = g.getString(fld::CSOTYPE);
    l.rateCode = g.getString(fld::RateCode);
    l.expCode = g.getString(fld::ExpCode);
    l.itemType = g.getString(fld::ItemType);
    return l;
}

// The key fields come from the sheet, not the line, so every written line carries its sheet's
// current key even if the sheet's week, employee or PayNdx changed.
void WriteLineFields(xbase::Cursor& g, const StoredSheet& s, const PayLine& l) {
    g.setInt(fld::WEEKNO, s.week);
    g.setInt(fld::EMPNO, s.empNo);
    g.setString(fld::PayNdx, s.payNdx);
    g.setString(fld::DESC, l.desc);
    g.setMoney(fld::UNITS, l.units);
    g.setMoney(fld::HOURS, l.hours);
    g.setMoney(fld::TOTAL, l.total);
    g.setBool(fld::TAXABLE, l.taxable);
    g.setBool(fld::BIK, l.bik);
    g.setBool(fld::MEDINS, l.medIns);
    g.setBool(fld::PHI_BIK, l.phiBik);
    g.setBool(fld::SBR_BIK, l.sbrBik);
    g.setBool(fld::IncLevEx, l.incLevEx);
    g.setBool(fld::PRSIEx, l.prsiEx);
    g.setBool(fld::LumpSum, l.lumpSum);
    g.setBool(fld::ExFmGP, l.exFmGP);
    g.setString(fld::CSOTYPE, l.csoType);
    g.setString(fld::RateCode, l.rateCode);
    g.setString(fld::ExpCode, l.expCode);
    g.setString(fld::ItemType, l.itemType);
}

// Takes the line out of its sheet, then deletes it.
void RemoveLine(xbase::Cursor& gross, std::uint32_t recNo) {
    // recNo 0 marks a line never written, so there is nothing to remove; a number that no longer
    // exists is skipped the same way. WEEKNO is zeroed before deletion so this line stops carrying
    // its sheet's key.
    if (recNo == 0 || !gross.go(recNo)) return;
    gross.edit();
    gross.setInt(fld::WEEKNO, 0);
    gross.post();
    gross.deleteRecord();
}

// Writes one SheetWrite on the action's cursors. It deletes the whole sheet, or updates or appends
// the WEEKLY row, then removes and writes the lines, storing new record numbers back into the
// caller's sheet and lines.
void WriteOneSheet(xbase::Cursor& weekly, xbase::Cursor& gross, SheetWrite& write) {
    StoredSheet& s = *write.sheet;
    if (write.deleteSheet) {
        // The sheet's line numbers are gathered first and removed only afterwards: each removal
        // changes WEEKNO, a part of this tag's key, so editing while walking the scoped tag would
        // move rows out from under the walk.
        gross.setTag(tag::GrossByEmployeeWeek);
        const std::string key = SheetKey(s.empNo, s.week, s.payNdx);
        gross.setScope(key, key);
        std::vector<std::uint32_t> lines;
        for (bool ok = gross.first(); ok && !gross.eof(); ok = gross.next())
            lines.push_back(gross.recNo());
        gross.clearScope();
        // Scope and tag are cleared before the removals, which reach each line by record number.
        gross.setTag("");
        for (std::uint32_t recNo : lines) RemoveLine(gross, recNo);
        // Lines go before the WEEKLY row; a sheet never written (recNo 0) has no row to delete.
        if (s.recNo && weekly.go(s.recNo)) weekly.deleteRecord();
        return;
    }
    // A record number that can no longer be reached falls through to append, so the sheet is
    // written again as a new row.
    if (s.recNo && weekly.go(s.recNo)) {
        weekly.edit();
        WriteSheetFields(weekly, s);
        weekly.post();
    } else {
        weekly.append();
        WriteSheetFields(weekly, s);
        // Runs after the sheet's own fields are set, so only the fields they leave untouched are
        // affected.
        ZeroNullFields(weekly);
        // The new number is written back into the caller's StoredSheet; WriteSheets restores the
        // old value if the group later fails.
        s.recNo = weekly.recNo();
    }
    // Removals run even when lines is nullptr, so a caller can drop single lines without passing
    // the sheet's remaining lines.
    for (std::uint32_t recNo : write.removedLines) RemoveLine(gross, recNo);
    if (!write.lines) return;
    for (PayLine& l : *write.lines) {
        if (l.recNo && gross.go(l.recNo)) {
            gross.edit();
            WriteLineFields(gross, s, l);
            gross.post();
        } else {
            gross.append();
            // REFERENCE is set only on a new line; an edited line keeps its stored value.
            gross.setInt(fld::REFERENCE, 0);
            WriteLineFields(gross, s, l);
            ZeroNullFields(gross);
            // As for the sheet, the caller's line learns its row number here, reverted by
            // WriteSheets on failure.
            l.recNo = gross.recNo();
        }
    }
}

}  // namespace

// Totals are read and written by the same pair of functions, so the two field lists must stay in
// step.
TimeSheetTotals ReadSheetTotals(const xbase::Cursor& w) {
    TimeSheetTotals t;
    t.grossPay = w.getMoney(fld::GROSSPAY);
    t.taxable = w.getMoney(fld::TAXABLE);
    t.nonTaxable = w.getMoney(fld::NONTAXABLE);
    t.bikAmt = w.getMoney(fld::BIK_AMT);
    t.medInsBik = w.getMoney(fld::MEDINSBIK);
    t.uscExmpt = w.getMoney(fld::USC_EXMPT);
    t.prsiExmpt = w.getMoney(fld::PRSI_EXMPT);
    t.ntUscExm = w.getMoney(fld::NTUSC_EXM);
    t.ntPrsiExm = w.getMoney(fld::NTPRSI_EXM);
    t.sbrAmt = w.getMoney(fld::SBR_AMT);
    t.lsTax = w.getMoney(fld::LS_TAX);
    t.lsNonTax = w.getMoney(fld::LS_NONTAX);
    t.nonGrPay = w.getMoney(fld::NonGrPay);
    t.phiAmt = w.getMoney(fld::PHI_AMT);
    t.smBnExmpt = w.getMoney(fld::SmBnExmpt);
    return t;
}

void WriteSheetTotals(xbase::Cursor& w, const TimeSheetTotals& t) {
    w.setMoney(fld::GROSSPAY, t.grossPay);
    w.setMoney(fld::TAXABLE, t.taxable);
    w.setMoney(fld::NONTAXABLE, t.nonTaxable);
    w.setMoney(fld::BIK_AMT, t.bikAmt);
    w.setMoney(fld::MEDINSBIK, t.medInsBik);
    w.setMoney(fld::USC_EXMPT, t.uscExmpt);
    w.setMoney(fld::PRSI_EXMPT, t.prsiExmpt);
    w.setMoney(fld::NTUSC_EXM, t.ntUscExm);
    w.setMoney(fld::NTPRSI_EXM, t.ntPrsiExm);
    w.setMoney(fld::SBR_AMT, t.sbrAmt);
    w.setMoney(fld::LS_TAX, t.lsTax);
    w.setMoney(fld::LS_NONTAX, t.lsNonTax);
    w.setMoney(fld::NonGrPay, t.nonGrPay);
    w.setMoney(fld::PHI_AMT, t.phiAmt);
    w.setMoney(fld::SmBnExmpt, t.smBnExmpt);
}

// Example: empNo 3, name " Mary Byrne ", payNdx "01", period "Tax Week 7" gives "The time sheet 01
// of Mary Byrne (Employee No 3), Tax Week 7,"; a blank name gives "The time sheet 01 of Employee
// No 3" with no period part when period is empty.
std::string SheetName(int empNo, std::string_view name, std::string_view payNdx,
                      std::string_view period) {
    std::string text = "The time sheet " + std::string(payNdx) + " of ";
    const std::string who = TrimBlanks(name);
    text += who.empty() ? "Employee No " + std::to_string(empNo)
                        : who + " (Employee No " + std::to_string(empNo) + ")";
    if (!period.empty()) text += ", " + std::string(period) + ",";
    return text;
}

// With payNdx left empty the key stops after the week, which periodSheets uses to take every sheet
// of the employee's week.
std::string SheetKey(int empNo, int week, std::string_view payNdx) {
    return StrKey(empNo, 5) + StrKey(week, 2) + std::string(payNdx);
}

PayRateTable::PayRateTable(std::vector<PayRate> rates) : rates_(std::move(rates)) {
    // byDesc_ holds indexes into rates_, so rates_ must not change after construction; of two
    // descriptions equal after trimming, emplace keeps the first.
    for (std::size_t i = 0; i < rates_.size(); ++i) byDesc_.emplace(TrimRight(rates_[i].desc), i);
}

const PayRate* PayRateTable::find(std::string_view desc) const {
    // The query is trimmed the same way as the stored keys; an unknown description gives nullptr.
    const auto it = byDesc_.find(TrimRight(std::string(desc)));
    return it == byDesc_.end() ? nullptr : &rates_[it->second];
}

PayRateTable ReadPayRates(xbase::Database& db) {
    std::vector<PayRate> rates;
    xbase::Cursor r = db.cursor(tbl::Rates1);
    // Walking the description tag makes all() come out in description order.
    r.setTag(tag::RatesByDescription);
    for (bool ok = r.first(); ok && !r.eof(); ok = r.next()) {
        PayRate p;
        p.desc = r.getString(fld::DESC);
        p.rate = r.getMoney(fld::RATE);
        p.rateType = r.getString(fld::RATETYPE);
        p.taxable = r.getBool(fld::TAXABLE);
        p.bik = r.getBool(fld::BIK);
        p.medIns = r.getBool(fld::MEDINS);
        p.phi = r.getBool(fld::PHI);
        p.sbrBik = r.getBool(fld::SBR_BIK);
        p.incLevEx = r.getBool(fld::IncLevEx);
        p.prsiEx = r.getBool(fld::PRSIEx);
        p.lumpSum = r.getBool(fld::LumpSum);
        p.exFmGP = r.getBool(fld::ExFmGP);
        p.csoType = r.getString(fld::CSOTYPE);
        p.rateCode = r.getString(fld::RateCode);
        p.expCode = r.getString(fld::ExpCode);
        rates.push_back(std::move(p));
    }
    return PayRateTable(std::move(rates));
}

// EXTPRSI and USC_W53 are text flags here and go through IsYes; the automatic rates are copied
// place by place for each of RunEmployee's slots.
RunEmployee ReadRunEmployee(const xbase::Cursor& e) {
    const EmployeeRow row = ReadEmployeeRow(e);
    RunEmployee r;
    r.empNo = row.empNo;
    r.fName = row.firstName;
    r.lName = row.lastName;
    r.rpnNum = row.rpnNum;
    r.prsiExRs = row.prsiExRs;
    r.ceased = row.ceased;
    r.autoUpd = row.autoUpd;
    r.autoN2G = row.autoN2G;
    r.lastProc = row.lastProc;
    r.basicPay = row.basicPay;
    r.hrsFact = row.hrsFact;
    r.extPrsi = IsYes(row.extPrsi);
    r.uscW53 = IsYes(row.uscW53);
    for (std::size_t i = 0; i < r.autoRates.size(); ++i) {
        const EmployeeAutoRate& a = row.autoRates[i];
        r.autoRates[i] = {a.rate, a.units, a.hours};
    }
    return r;
}

// The tag orders by pay period, so the result is re-sorted by number; stable_sort keeps the tag's
// order between rows that share a number.
std::vector<RunEmployee> ReadRunEmployees(xbase::Database& db, std::string_view letter) {
    std::vector<RunEmployee> out;
    xbase::Cursor e = db.cursor(tbl::Employee);
    e.setTag(tag::EmployeeByPayPeriod);
    e.setScope(letter, letter);
    for (bool ok = e.first(); ok && !e.eof(); ok = e.next()) out.push_back(ReadRunEmployee(e));
    std::stable_sort(out.begin(), out.end(),
                     [](const RunEmployee& a, const RunEmployee& b) { return a.empNo < b.empNo; });
    return out;
}

// Tags are set once here; every SheetReader method only resets the scope on these cursors.
struct SheetReader::Cursors {
    explicit Cursors(xbase::Database& db)
        : weekly(db.cursor(tbl::Weekly)),
          gross(db.cursor(tbl::Gross)),
          payment(db.cursor(tbl::Payment)) {
        weekly.setTag(tag::WeeklyByEmployeeWeek);
        gross.setTag(tag::GrossByEmployeeWeek);
        payment.setTag(tag::PaymentByEmployeeWeek);
    }
    xbase::Cursor weekly, gross, payment;
};

SheetReader::SheetReader(xbase::Database& db) : cursors_(std::make_unique<Cursors>(db)) {}

SheetReader::~SheetReader() = default;

// The scope is the employee-and-week prefix, so all PayNdx values of that week come back in the
// tag's order.
std::vector<StoredSheet> SheetReader::periodSheets(int empNo, int week) {
    std::vector<StoredSheet> out;
    xbase::Cursor& w = cursors_->weekly;
    const std::string key = SheetKey(empNo, week);
    w.setScope(key, key);
    for (bool ok = w.first(); ok && !w.eof(); ok = w.next()) out.push_back(ReadSheet(w));
    return out;
}

std::vector<PayLine> SheetReader::sheetLines(int empNo, int week, std::string_view payNdx) {
    std::vector<PayLine> out;
    xbase::Cursor& g = cursors_->gross;
    const std::string key = SheetKey(empNo, week, payNdx);
    g.setScope(key, key);
    for (bool ok = g.first(); ok && !g.eof(); ok = g.next()) out.push_back(ReadLine(g));
    // Sorting by record number gives the table order the lines were appended in, independent of
    // the tag.
    std::sort(out.begin(), out.end(),
              [](const PayLine& a, const PayLine& b) { return a.recNo < b.recNo; });
    return out;
}

bool SheetReader::sheetHasLines(int empNo, int week, std::string_view payNdx) {
    // A scope reads only the keys of this sheet (a seek would walk past
    // every deleted line that follows).
    xbase::Cursor& g = cursors_->gross;
    const std::string key = SheetKey(empNo, week, payNdx);
    g.setScope(key, key);
    return g.first() && !g.eof();
}

// The scope is the five-character employee part alone, so every week and PayNdx of the employee's
// payments is read.
std::vector<PaymentKey> SheetReader::paymentKeys(int empNo) {
    std::vector<PaymentKey> out;
    xbase::Cursor& p = cursors_->payment;
    const std::string key = StrKey(empNo, 5);
    p.setScope(key, key);
    for (bool ok = p.first(); ok && !p.eof(); ok = p.next())
        out.push_back({Int(p, fld::WEEKNO), p.getString(fld::PayNdx)});
    return out;
}

std::vector<OtherPayment> SheetReader::paymentsInWeeks(int empNo, FrequencyWindow weeks) {
    std::vector<OtherPayment> out;
    xbase::Cursor& p = cursors_->payment;
    // Bounds run from PayNdx "01" of the first week to "99" of the last, so every payment in weeks
    // from..to falls inside, e.g. weeks 1 to 4 cover the keys of week 1 "01" through week 4 "99".
    p.setScope(SheetKey(empNo, weeks.from, "01"), SheetKey(empNo, weeks.to, "99"));
    for (bool ok = p.first(); ok && !p.eof(); ok = p.next())
        out.push_back({Int(p, fld::WEEKNO), Int(p, fld::MONTHNO), p.getString(fld::PAYTYPE)});
    return out;
}

// Opens fresh cursors for a single read; loops over many employees use SheetReader instead.
std::vector<StoredSheet> ReadPeriodSheets(xbase::Database& db, int empNo, int week) {
    return SheetReader(db).periodSheets(empNo, week);
}

std::vector<PayLine> ReadSheetLines(xbase::Database& db, int empNo, int week,
                                    std::string_view payNdx) {
    return SheetReader(db).sheetLines(empNo, week, payNdx);
}

void WriteSheets(xbase::Database& db, std::vector<SheetWrite>& writes, std::string_view auditAction,
                 std::string_view auditDet1, std::string_view auditDet2) {
    // Record numbers are handed back only once the group is durable.
    std::vector<StoredSheet> sheetsBefore;
    std::vector<std::vector<PayLine>> linesBefore;
    // The snapshots are taken before any write, since WriteOneSheet overwrites recNo as it
    // appends; a write without lines is kept as an empty list so indexes stay aligned.
    for (const SheetWrite& w : writes) {
        sheetsBefore.push_back(*w.sheet);
        linesBefore.push_back(w.lines ? *w.lines : std::vector<PayLine>{});
    }
    try {
        // All cursors come from the action, and the audit row is written inside it before commit,
        // so sheet changes and audit row stand or fall together.
        CompanyAction action(db);
        xbase::Cursor weekly = action.cursor(tbl::Weekly);
        xbase::Cursor gross = action.cursor(tbl::Gross);
        for (SheetWrite& w : writes) WriteOneSheet(weekly, gross, w);
        action.audit(auditAction, auditDet1, auditDet2, "P");
        action.commit();
    } catch (...) {
        // Restoring recNo means a sheet or line appended in the failed group is 0 again and is
        // appended on a retry instead of going to a row that was never kept. WriteOneSheet never
        // resizes lines, so linesBefore[i] matches it index for index.
        for (std::size_t i = 0; i < writes.size(); ++i) {
            writes[i].sheet->recNo = sheetsBefore[i].recNo;
            if (writes[i].lines)
                for (std::size_t j = 0; j < writes[i].lines->size(); ++j)
                    (*writes[i].lines)[j].recNo = linesBefore[i][j].recNo;
        }
        throw;
    }
}

// Nothing is written, not even an audit row, for an empty list; an employee number that cannot be
// found is skipped but still counted in the audit's "N employees" text.
void WriteUscWeek53Choices(xbase::Database& db, const std::vector<std::pair<int, bool>>& choices) {
    if (choices.empty()) return;
    CompanyAction action(db);
    xbase::Cursor e = action.cursor(tbl::Employee);
    e.setTag(tag::EmployeeByNumber);
    for (const auto& [empNo, yes] : choices) {
        if (!e.seek(static_cast<double>(empNo))) continue;
        e.edit();
        e.setString(fld::USC_W53, yes ? "Y" : "N");
        e.post();
    }
    action.audit("Edit", "USC Week 53", std::to_string(choices.size()) + " employees", "E");
    action.commit();
}

// Every cursor is positioned by seek or scope on the employee, so one reader can serve many sheets
// in turn.
struct PreviewReader::Cursors {
    explicit Cursors(xbase::Database& db)
        : employee(db.cursor(tbl::Employee)),
          deduction(db.cursor(tbl::Deduction)),
          history(db.cursor(tbl::EmpHist)),
          previous(db.cursor(tbl::OldEmpP45)) {
        employee.setTag(tag::EmployeeByNumber);
        deduction.setTag(tag::DeductionByEmployee);
        history.setTag(tag::EmpHistByEmployee);
        previous.setTag(tag::OldEmpP45ByEmployee);
    }
    xbase::Cursor employee, deduction, history, previous;
};

PreviewReader::PreviewReader(xbase::Database& db)
    : db_(db), cursors_(std::make_unique<Cursors>(db)) {}

PreviewReader::~PreviewReader() = default;

PreviewInput PreviewInputOf(xbase::Database& db, const PreviewRun& run, int empNo,
                            const StoredSheet& sheet) {
    return PreviewReader(db).read(run, empNo, sheet);
}

// The sheet part is filled first, so an employee that cannot be found still yields the run and the
// sheet's values with the rest left default.
PreviewInput PreviewReader::read(const PreviewRun& run, int empNo, const StoredSheet& sheet) {
    xbase::Database& db = db_;
    PreviewInput in;
    in.run = run;
    // Only sheet "01" is the main sheet, and only it reads the DEDUCTION row below.
    in.sheet.mainSheet = sheet.payNdx == "01";
    // Holiday periods count only when the sheet includes holidays; otherwise 0 whatever HOLPERS
    // holds.
    in.sheet.holidayPeriods = sheet.inclHols ? sheet.holPers : 0;
    in.sheet.netToGross = sheet.netToGross;
    in.sheet.totals = sheet.totals;
    in.sheet.dbNonTax = sheet.dbNonTax;
    in.sheet.eekpschq = sheet.eekpschq;

    xbase::Cursor& e = cursors_->employee;
    if (!e.seek(static_cast<double>(empNo))) return in;
    const EmployeeRow row = ReadEmployeeRow(e);
    PreviewEmployee& p = in.employee;
    p.empNo = empNo;
    p.taxBasis = row.taxBasis;
    p.ppsnBlank = row.rsiNo.empty();
    p.emergWk = row.emergWk;
    p.aTaxCredit = row.aTaxCredit;
    p.aCutOff1 = row.aCutOff1;
    p.aUscCutOff = row.aUscCutOff;
    p.uscRatePercent = row.uscRates;
    p.extPrsi = IsYes(row.extPrsi);
    p.extFmUsc = IsYes(row.extFmUsc);
    p.uscW53 = IsYes(row.uscW53);
    p.exclusionOrder = IsYes(row.exlOrd);
    p.classJ = row.classJ;
    p.minor = row.minor;
    p.contract = row.contract;
    p.retired = row.retired;
    p.director = row.director;
    p.fasScheme = row.fasScheme;
    p.lastProc = row.lastProc;
    p.cumNetTxlPay = row.cumulatives.netTaxable;
    p.cumTax = row.cumulatives.tax;
    p.cumGsLevy = row.cumulatives.uscGross;
    p.cumUscPaid = row.cumulatives.uscPaid;
    p.lptAmt = row.lptAmt;
    p.lptPaid = row.cumulatives.lptPaid;
    p.prsaCertType = row.prsaCertType;
    p.startDate = row.startDate;
    p.dob = row.dob;
    p.annSalary = row.annSalary;
    p.racOth = row.racOth;
    // This extra read is made only for employees in the scheme flagged by fasScheme.
    if (p.fasScheme) p.uscGrossOfClassesA8A9 = UscGrossOfClassesA8A9(db, empNo);

    if (in.sheet.mainSheet) {
        xbase::Cursor& d = cursors_->deduction;
        if (d.seek(static_cast<double>(empNo))) {
            PreviewDeductions s;
            s.prdAmt = d.getMoney(fld::PRD_AMT);
            s.prdActive = d.getBool(fld::PRDACTIVE);
            s.healthIns = d.getMoney(fld::HEALTHINS);
            s.healthAct = d.getBool(fld::HEALTHACT);
            s.hlthNoTax = d.getBool(fld::HLTHNOTAX);
            s.hlthNoRsi = d.getBool(fld::HLTHNORSI);
            s.pension = d.getMoney(fld::PENSION);
            s.penActive = d.getBool(fld::PENACTIVE);
            s.penNoTax = d.getBool(fld::PENNOTAX);
            s.racAmt = d.getMoney(fld::RAC_AMT);
            s.racActiv = d.getBool(fld::RAC_ACTIV);
            s.racNoTax = d.getBool(fld::RAC_NOTAX);
            for (int i = 0; i < 3; ++i) {
                const std::size_t k = std::size_t(i);
                s.deduct[k] = d.getMoney(fld::Deduct(i + 1));
                s.dActive[k] = d.getBool(fld::DedActive(i + 1));
                s.dNoTax[k] = d.getBool(fld::DedNoTax(i + 1));
                s.dNoRsi[k] = d.getBool(fld::DedNoRsi(i + 1));
                s.dNoLevy[k] = d.getBool(fld::DedNoLevy(i + 1));
            }
            s.prsaEe = d.getMoney(fld::PRSAEE);
            s.prsaActiv = d.getBool(fld::PRSA_ACTIV);
            // Prior PRSA relief is looked up only when the PRSA deduction is active, and only on
            // the main sheet.
            if (s.prsaActiv) p.priorPrsaRelief = PriorPrsaReliefOfEmployee(db, empNo);
            in.deductions = s;
        }
    }
    xbase::Cursor& h = cursors_->history;
    // Only the first history row found by seek is used, and only while it is not processed.
    if (h.seek(static_cast<double>(empNo)) && !h.getBool(fld::PROCESSED))
        in.history = PreviewEmploymentHistory{
            h.getMoney(fld::THISEMPPAY), h.getMoney(fld::THISEMPTAX), h.getMoney(fld::MYS_USCPD),
            h.getMoney(fld::GROSS_LEVY), h.getMoney(fld::MYS_LPT)};
    xbase::Cursor& o = cursors_->previous;
    // This key is the plain number, e.g. "3", not the padded five-character form of SheetKey;
    // processed rows within it are skipped.
    const std::string key = std::to_string(empNo);
    o.setScope(key, key);
    for (bool ok = o.first(); ok && !o.eof(); ok = o.next()) {
        if (o.getBool(fld::PROCESSED)) continue;
        in.previous.push_back({o.getMoney(fld::P45PAY), o.getMoney(fld::P45TAX),
                               o.getMoney(fld::P45_USCGRS), o.getMoney(fld::P45_USCPD)});
    }
    return in;
}

}  // namespace tv
