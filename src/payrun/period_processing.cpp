#include "payrun/period_processing.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "calc/calc_routines.h"
#include "data/company_action.h"
#include "data/employee_row.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "payrun/calc_tables.h"
#include "payrun/processing_figures.h"
#include "platform/index_key_numbers.h"
#include "rules/time_sheet_key.h"

namespace tv {

namespace {

// The engine's year-to-date figures from the row's cumulatives.  The two
// stay two types: the data layer, which reads the row, may not depend on
// the calculation, and the calculation links only rules and values.
YearToDate YearToDateOf(const EmployeeCumulatives& c) {
    YearToDate y;
    y.creditUsed = c.taxCredit;
    y.pay = c.pay;
    y.taxable = c.taxable;
    y.netTaxable = c.netTaxable;
    y.nonGrossPay = c.nonGrossPay;
    y.tax = c.tax;
    y.cutOffUsed = c.cutOff;
    y.nonTax = c.nonTax;
    y.prsi = c.prsi;
    y.net = c.net;
    y.actualPay = c.actualPay;
    y.eePrsi = c.eePrsi;
    y.erPrsi = c.erPrsi;
    y.dbNonTax = c.dbNonTax;
    y.uscGross = c.uscGross;
    y.uscPaid = c.uscPaid;
    y.lptPaid = c.lptPaid;
    y.erPrsa = c.erPrsa;
    return y;
}

// The engine's view of the employee's row.
EmployeeSnapshot ReadEmployee(const xbase::Cursor& e, xbase::FieldPlaces& places) {
    const EmployeeRow r = ReadEmployeeRow(e, places);
    EmployeeSnapshot s;
    s.empNo = r.empNo;
    s.firstName = r.firstName;
    s.lastName = r.lastName;
    s.taxBasis = r.taxBasis;
    s.rsiNo = r.rsiNo;
    s.prsiFlags.director = r.director;
    s.prsiFlags.fasScheme = r.fasScheme;
    s.prsiFlags.minor = r.minor;
    s.prsiFlags.retired = r.retired;
    s.prsiFlags.classJ = r.classJ;
    s.prsiFlags.contract = r.contract;
    s.ceased = r.ceased;
    s.finishDate = r.finishDate;
    s.extPrsi = r.extPrsi;
    s.extFmUsc = r.extFmUsc;
    s.exlOrd = r.exlOrd;
    s.uscW53 = r.uscW53;
    s.emergWk = r.emergWk;
    s.lastPsn = r.lastPsn;
    s.lastProc = r.lastProc;
    s.insWeeks = r.insWeeks;
    s.medInsBik = r.medInsBik;
    s.aTaxCredit = r.aTaxCredit;
    s.aCutOff1 = r.aCutOff1;
    s.aUscCutOff = r.aUscCutOff;
    s.uscRates = r.uscRates;
    s.lptAmt = r.lptAmt;
    s.prsa.prsaCertType = r.prsaCertType;
    s.prsa.annSalary = r.annSalary;
    s.prsa.dob = r.dob;
    s.prsa.startDate = r.startDate;
    s.prsa.racOth = r.racOth;
    s.provId = r.provId;
    s.prsaScheme = r.prsaScheme;
    s.psNote = r.psNote;
    s.csoType = r.csoType;
    s.csoCate = r.csoCate;
    s.nesCode = r.nesCode;
    s.rpnNum = r.rpnNum;
    s.basicPay = r.basicPay;
    s.ytd = YearToDateOf(r.cumulatives);
    return s;
}

// The fields of the three general deductions, named once: a run reads
// every employee's.
struct GeneralDeductionFields {
    std::string amount, active, noTax, noRsi, noLevy, desc, nomEe, nomEr, erCont;
};

const std::array<GeneralDeductionFields, 3>& GeneralDeductionFieldNames() {
    static const std::array<GeneralDeductionFields, 3> names = [] {
        std::array<GeneralDeductionFields, 3> out;
        for (int n = 1; n <= 3; ++n)
            out[static_cast<std::size_t>(n - 1)] = {
                fld::Deduct(n),   fld::DedActive(n), fld::DedNoTax(n),
                fld::DedNoRsi(n), fld::DedNoLevy(n), fld::DedDesc(n),
                fld::NomEe(n),    fld::NomEr(n),     fld::DedErCont(n)};
        return out;
    }();
    return names;
}

StandingDeductions ReadDeductions(const xbase::Cursor& d, xbase::FieldPlaces& places) {
    places.start(d.table());
    auto key = [&](std::string_view name) { return xbase::FieldKey(places.next(name)); };
    StandingDeductions s;
    s.pension = d.getMoney(key(fld::PENSION));
    s.penActive = d.getBool(key(fld::PENACTIVE));
    s.penNoTax = d.getBool(key(fld::PENNOTAX));
    s.penDesc = d.getString(key(fld::PENDESC));
    s.nomPen = d.getString(key(fld::NOMPEN));
    s.nomPenEr = d.getString(key(fld::NOMPENER));
    s.erPenCont = d.getMoney(key(fld::ERPENCONT));
    s.health = d.getMoney(key(fld::HEALTHINS));
    s.healthAct = d.getBool(key(fld::HEALTHACT));
    s.hlthNoTax = d.getBool(key(fld::HLTHNOTAX));
    s.hlthNoRsi = d.getBool(key(fld::HLTHNORSI));
    s.healthDesc = d.getString(key(fld::HEALTHDESC));
    s.nomHlth = d.getString(key(fld::NOMHLTH));
    s.nomHlthEr = d.getString(key(fld::NOMHLTHER));
    s.hlthErCont = d.getMoney(key(fld::HLTHERCONT));
    for (std::size_t i = 0; i < s.general.size(); ++i) {
        auto& g = s.general[i];
        const GeneralDeductionFields& f = GeneralDeductionFieldNames()[i];
        g.amount = d.getMoney(key(f.amount));
        g.active = d.getBool(key(f.active));
        g.noTax = d.getBool(key(f.noTax));
        g.noRsi = d.getBool(key(f.noRsi));
        g.noLevy = d.getBool(key(f.noLevy));
        g.desc = d.getString(key(f.desc));
        g.nomEe = d.getString(key(f.nomEe));
        g.nomEr = d.getString(key(f.nomEr));
        g.erCont = d.getMoney(key(f.erCont));
    }
    s.prsaEe = d.getMoney(key(fld::PRSAEE));
    s.prsaEr = d.getMoney(key(fld::PRSAER));
    s.prsaActive = d.getBool(key(fld::PRSA_ACTIV));
    s.nomPrsa = d.getString(key(fld::NOMPRSA));
    s.nomPrsaEr = d.getString(key(fld::NOMPRSAER));
    s.racAmt = d.getMoney(key(fld::RAC_AMT));
    s.racActive = d.getBool(key(fld::RAC_ACTIV));
    s.racNoTax = d.getBool(key(fld::RAC_NOTAX));
    s.nomRac = d.getString(key(fld::NOMRAC));
    s.prdAmt = d.getMoney(key(fld::PRD_AMT));
    s.prdActive = d.getBool(key(fld::PRDACTIVE));
    s.nomPrd = d.getString(key(fld::NOM_PRD));
    s.nomLpt = d.getString(key(fld::NOM_LPT));
    return s;
}

// The employee's other processed sheets of the period, from their payments.
// Only payments processing wrote are pay of the period: an adjustment sent
// in the period corrects the year's figures and carries its own PRSI (the
// cumulative basis sees it through the figures to date), and a cessation's
// payment is empty; neither is taxed or charged again with this sheet.
OtherSheets ReadOtherSheets(xbase::Cursor& pay, xbase::Cursor& weekly, int taxWeek, int empNo,
                            std::string_view payNdx) {
    OtherSheets o;
    const std::string prefix = StrKey(taxWeek, 2) + StrKey(empNo, 5);
    pay.setScope(prefix + "01", prefix + "99");
    std::vector<std::pair<std::string, int>> classes;  // in the order met
    auto addWeeks = [&](const std::string& cls, int weeks) {
        if (cls.empty()) return;
        for (auto& c : classes)
            if (c.first == cls) {
                c.second += weeks;
                return;
            }
        classes.emplace_back(cls, weeks);
    };
    for (bool ok = pay.first(); ok; ok = pay.next()) {
        const std::string ndx = pay.getString(fld::PayNdx);
        if (ndx == payNdx || !WrittenByProcessing(pay, weekly)) continue;
        o.any = true;
        o.grossPay += pay.getMoney(fld::GROSS_PAY);
        o.totals.O_USC_Pd += pay.getMoney(fld::USCPAID);
        o.erPrsi += pay.getMoney(fld::ER_RSI);
        o.totals.O_EE_PRSI += pay.getMoney(fld::EE_RSI);
        o.totals.O_TaxPaid += pay.getMoney(fld::TAXPDPER);
        o.totals.O_G_TxlPay += pay.getMoney(fld::TXLPAYPER);
        o.totals.O_G_USC += pay.getMoney(fld::GL_GROSS);
        o.erPrsiBasis += pay.getMoney(fld::ER_PGROSS);
        o.totals.O_G_EE_PRSI += pay.getMoney(fld::EE_PGROSS);
        const bool main = ndx == "01";
        if (main) {
            o.priorPrimary = true;
            const std::string basis = pay.getString(fld::TAXBASIS);
            o.ptTaxBasis = basis.empty() ? ' ' : basis[0];
        }
        const std::string cls = pay.getString(fld::PRSICLASS);
        const int weeks = static_cast<int>(pay.getInt(fld::INSWEEKS));
        if ((main || cls != "M") && weeks != 0) {
            addWeeks(cls, weeks);
            for (int slot = 2; slot <= 4; ++slot)
                addWeeks(pay.getString(fld::PrsiCl(slot)),
                         static_cast<int>(pay.getInt(fld::InsWks(slot))));
        }
    }
    pay.dropScope();
    for (const auto& c : classes)
        if (c.second != 0) {
            o.ptClass1 = c.first;
            o.ptInsWk1 = c.second;
            break;
        }
    return o;
}

// A sheet with a gross pay below zero is not paid: a payslip that takes pay
// back belongs to the period it corrects.
void RefuseGrossBelowZero(Money grossPay) {
    if (const std::string why = NegativeGrossRefusal(grossPay, "This time sheet"); !why.empty())
        throw std::runtime_error(why + "\r\n" + std::string(kNegativeGrossAdvice));
}

}  // namespace

namespace {

// The sheet's pay lines with the hours they add up to (each line's hours
// taken whatever their sign), in one pass over them.
std::vector<TimeSheetLine> ReadLinesAndHours(ProcessingTables& tables, int taxWeek, int empNo,
                                             std::string_view payNdx, Money& hours) {
    std::vector<TimeSheetLine> lines;
    xbase::Cursor& gross = tables.payLines;
    const std::string key = StrKey(taxWeek, 2) + StrKey(empNo, 5) + std::string(payNdx);
    gross.setScope(key, key);
    xbase::Cursor& rates = tables.rates;
    xbase::FieldPlaces& linePlaces = tables.payLineFields;
    xbase::FieldPlaces& ratePlaces = tables.rateFields;
    auto line = [&](std::string_view name) { return xbase::FieldKey(linePlaces.next(name)); };
    auto rate = [&](std::string_view name) { return xbase::FieldKey(ratePlaces.next(name)); };
    for (bool ok = gross.first(); ok; ok = gross.next()) {
        linePlaces.start(gross.table());
        TimeSheetLine l;
        l.line.total = gross.getMoney(line(fld::TOTAL));
        l.line.taxable = gross.getBool(line(fld::TAXABLE));
        l.line.bik = gross.getBool(line(fld::BIK));
        l.line.phiBik = gross.getBool(line(fld::PHI_BIK));
        l.line.medIns = gross.getBool(line(fld::MEDINS));
        l.line.sbrBik = gross.getBool(line(fld::SBR_BIK));
        l.line.prsiEx = gross.getBool(line(fld::PRSIEx));
        l.line.incLevEx = gross.getBool(line(fld::IncLevEx));
        l.line.lumpSum = gross.getBool(line(fld::LumpSum));
        l.line.exFmGP = gross.getBool(line(fld::ExFmGP));
        hours += gross.getMoney(line(fld::HOURS)).abs();
        std::string desc = gross.getString(line(fld::DESC));
        desc.resize(15, ' ');
        auto known = tables.rateFlags.find(desc);
        if (known == tables.rateFlags.end()) {
            std::optional<PayRateFlags> flags;
            if (rates.seek(desc)) {
                ratePlaces.start(rates.table());
                PayRateFlags r;
                r.rateType = rates.getString(rate(fld::RATETYPE));
                r.expCode = rates.getString(rate(fld::ExpCode));
                r.taxable = rates.getBool(rate(fld::TAXABLE));
                r.bik = rates.getBool(rate(fld::BIK));
                r.medIns = rates.getBool(rate(fld::MEDINS));
                r.sbrBik = rates.getBool(rate(fld::SBR_BIK));
                r.phi = rates.getBool(rate(fld::PHI));
                r.incLevEx = rates.getBool(rate(fld::IncLevEx));
                r.prsiEx = rates.getBool(rate(fld::PRSIEx));
                r.exFmGP = rates.getBool(rate(fld::ExFmGP));
                flags = r;
            }
            known = tables.rateFlags.emplace(desc, flags).first;
        }
        l.rate = known->second;
        lines.push_back(std::move(l));
    }
    gross.dropScope();
    return lines;
}

}  // namespace

std::vector<TimeSheetLine> ReadTimeSheetLines(ProcessingTables& tables, int taxWeek, int empNo,
                                              std::string_view payNdx) {
    Money hours;
    return ReadLinesAndHours(tables, taxWeek, empNo, payNdx, hours);
}

SheetInput ReadSheetInput(xbase::Database& db, const PayRun& run, int empNo,
                          std::string_view payNdx) {
    ProcessingTables tables(db);
    return ReadSheetInput(tables, run, empNo, payNdx);
}

SheetInput ReadSheetInput(ProcessingTables& tables, const PayRun& run, int empNo,
                          std::string_view payNdx) {
    xbase::Database& db = tables.db;
    SheetInput in;
    in.run = run;
    xbase::Cursor& emp = tables.employee;
    if (!emp.seek(double(empNo))) throw std::runtime_error("Employee not found");
    in.employee = ReadEmployee(emp, tables.employeeRowFields);

    xbase::Cursor& ded = tables.deduction;
    if (ded.seek(double(empNo))) {
        in.deductions = ReadDeductions(ded, tables.deductionFields);
        in.employee.prsa.prsaActive = in.deductions->prsaActive;
    }

    xbase::Cursor& weekly = tables.weekly;
    const std::string key = TimeSheetKey(run.taxWeek, empNo, payNdx);
    if (!weekly.seek(key)) throw std::runtime_error(std::string(kTimeSheetNotFound));
    SheetSnapshot& s = in.sheet;
    s.empNo = empNo;
    s.payNdx = std::string(payNdx);
    s.dbNonTax = weekly.getMoney(fld::DB_NONTAX);
    s.eekPsChq = weekly.getBool(fld::EEKPSCHQ);
    s.dbMater = weekly.getBool(fld::DB_MATER);
    s.inclHols = weekly.getBool(fld::INCLHOLS);
    s.holPers = static_cast<int>(weekly.getInt(fld::HOLPERS));
    s.netToGross = weekly.getBool(fld::NETTOGROSS);
    s.spInsWks = static_cast<int>(weekly.getInt(fld::SpInsWks));

    // The totals come from the pay lines, through the one classifier the
    // time-sheet form and the integrity check use.
    Money hours;
    const std::vector<TimeSheetLine> lines =
        ReadLinesAndHours(tables, run.taxWeek, empNo, payNdx, hours);
    s.totals = RecalcTimeSheetTotals(lines, in.employee.extPrsi.starts_with("Y"), s.dbNonTax);

    xbase::Cursor& gross = tables.expenseLines;
    gross.setScope(key + "0000", key + "9999");
    for (bool ok = gross.first(); ok; ok = gross.next()) {
        const std::string expCode = gross.getString(fld::ExpCode);
        if (expCode.empty()) continue;
        s.expenseLines.push_back({gross.getString(fld::RateCode), expCode,
                                  gross.getString(fld::DESC), gross.getMoney(fld::TOTAL),
                                  gross.getMoney(fld::UNITS)});
    }
    gross.dropScope();

    // A sheet may have come in with more hours than its period has, or with
    // a gross pay below zero (typed before the checks existed, or written by
    // another program): it is not paid until corrected.  A net-to-gross
    // sheet's totals hold the net wanted, not its gross: its gross is known
    // once computed (ProcessOneSheet).
    if (const std::string why =
            SheetHoursRefusal(run.payInterval, run.taxMonth, hours, "This time sheet");
        !why.empty())
        throw std::runtime_error(why);
    if (!s.netToGross) RefuseGrossBelowZero(s.totals.grossPay);

    in.others = ReadOtherSheets(tables.payment, tables.weekly, run.taxWeek, empNo, payNdx);

    // An earlier employment this year is taken by the first period paid,
    // once: a row already taken is in the employee's figures to date.
    if (in.employee.lastProc <= 0) {
        xbase::Cursor& hist = tables.history;
        if (hist.seek(double(empNo)) && !hist.getBool(fld::PROCESSED)) {
            EmploymentHistory h;
            h.mysGrsPay = hist.getMoney(fld::MYS_GRSPAY);
            h.thisEmpPay = hist.getMoney(fld::THISEMPPAY);
            h.thisEmpTax = hist.getMoney(fld::THISEMPTAX);
            h.mysUscPd = hist.getMoney(fld::MYS_USCPD);
            h.grossLevy = hist.getMoney(fld::GROSS_LEVY);
            h.mysLpt = hist.getMoney(fld::MYS_LPT);
            h.totalEe = hist.getMoney(fld::TOTALEE);
            h.totalEr = hist.getMoney(fld::TOTALER);
            for (int i = 0; i < 5; ++i) {
                h.prsiClass[static_cast<std::size_t>(i)] = hist.getString(fld::PrsiClass(i + 1));
                h.insWeeks[static_cast<std::size_t>(i)] =
                    static_cast<int>(hist.getInt(fld::InsWeeks(i + 1)));
            }
            in.history = h;
        }
    }

    xbase::Cursor& p45 = tables.previousEmployment;
    const std::string empText = std::to_string(empNo);
    p45.setScope(empText, empText);
    for (bool ok = p45.first(); ok; ok = p45.next()) {
        if (p45.getBool(fld::PROCESSED)) continue;
        in.previousEmployments.push_back({p45.recNo(), p45.getMoney(fld::P45PAY),
                                          p45.getMoney(fld::P45TAX), p45.getMoney(fld::P45_USCGRS),
                                          p45.getMoney(fld::P45_USCPD)});
    }
    p45.dropScope();

    if (in.deductions && in.deductions->prsaActive && in.sheet.mainSheet())
        in.priorPrsaRelief = PriorPrsaReliefOfEmployee(db, empNo);
    if (in.employee.prsiFlags.fasScheme)
        in.uscGrossOfClassesA8A9 = UscGrossOfClassesA8A9(db, empNo);
    return in;
}

namespace {

// Why a sheet of the run's week is not processed once the employee has
// been paid to `lastProc`.  A week paid that no payment reaches (left by
// an older version, which counted an adjustment's week as paid) is set
// again from the payments by the rebuild.
std::string PaidBeyondText(int lastProc, int taxWeek) {
    const std::string paid = std::to_string(lastProc);
    return "The employee has been paid to week " + paid + ", beyond week " +
           std::to_string(taxWeek) + " of this run, so this time sheet is not processed. " +
           "Where no pay reaches week " + paid +
           ", Utilities > Maintenance > Rebuild Cumulatives sets the week paid again from the "
           "payments.";
}

}  // namespace

std::string WaitsForSheetText(std::string_view first) {
    return "Waits for the employee's time sheet " + std::string(first) +
           ", which is processed first: press \"Calculate Pay\" again to process it.";
}

std::vector<ProcessSheet> ListPeriodSheets(xbase::Database& db, const PayRun& run) {
    const std::string interval(PayIntervalLetter(run.payInterval));
    std::vector<ProcessSheet> list;
    xbase::Cursor weekly = db.cursor(tbl::Weekly);
    weekly.setTag(tag::WeeklyByWeekEmployee);
    const std::string week = StrKey(run.taxWeek, 2);
    weekly.setScope(week, week);
    xbase::Cursor emp = db.cursor(tbl::Employee);
    emp.setTag(tag::EmployeeByNumber);

    bool haveRow = weekly.first();
    while (haveRow) {
        const int empNo = static_cast<int>(weekly.getInt(fld::EMPNO));
        const bool known = emp.seek(double(empNo)) && emp.getString(fld::PAYPERIOD) == interval;
        const int lastProc = known ? static_cast<int>(emp.getInt(fld::LASTPROC)) : 0;
        bool mainMayGo = true, someProcessed = false, chosen = false;
        bool firstOfEmployee = true;
        bool mainAlreadyPaid = false;  // the period's main sheet was processed
        std::size_t chosenRow = 0;
        for (; haveRow && weekly.getInt(fld::EMPNO) == empNo; haveRow = weekly.next()) {
            if (!known) continue;
            ProcessSheet s;
            s.empNo = empNo;
            s.payNdx = weekly.getString(fld::PayNdx);
            s.firstName = emp.getString(fld::FNAME);
            s.lastName = emp.getString(fld::LNAME);
            s.processed = weekly.getBool(fld::PROCESSED);
            const bool main = s.payNdx == "01";
            if (firstOfEmployee && main && s.processed) {
                mainMayGo = false;
                mainAlreadyPaid = true;
            }
            firstOfEmployee = false;
            bool candidate = !s.processed;
            if (s.processed) someProcessed = true;
            const int holPers = static_cast<int>(weekly.getInt(fld::HOLPERS));
            const int reach =
                weekly.getBool(fld::INCLHOLS) && holPers > 0
                    ? run.taxWeek + HolidayInsurableWeeks(holPers, run.taxMonth, interval)
                    : run.taxWeek;
            const bool tooLate = reach < lastProc;
            if (tooLate) {
                candidate = false;
                mainMayGo = false;
            } else if (run.taxWeek < lastProc) {
                mainMayGo = false;
            }
            if (candidate && !chosen && (!main || mainMayGo)) {
                s.okToProcess = true;
                chosen = true;
                chosenRow = list.size();
            } else if (!s.processed) {
                // Never passed over without a word.
                if (tooLate || (main && run.taxWeek < lastProc)) {
                    s.blocked = true;
                    s.notChosen = PaidBeyondText(lastProc, run.taxWeek);
                } else if (main && mainAlreadyPaid) {
                    s.blocked = true;
                    s.notChosen =
                        "The employee's main time sheet of this period is already "
                        "processed.";
                } else {
                    s.notChosen = WaitsForSheetText(list[chosenRow].payNdx);
                }
            }
            s.otherProc = someProcessed;
            list.push_back(std::move(s));
        }
        if (chosen && someProcessed && chosenRow + 1 < list.size())
            list[chosenRow].otherProc = true;
    }
    return list;
}

int PeriodOutcome::processedCount() const {
    return static_cast<int>(std::count_if(sheets.begin(), sheets.end(),
                                          [](const SheetOutcome& s) { return s.processed; }));
}

int PeriodOutcome::failedCount() const {
    return static_cast<int>(sheets.size()) - processedCount();
}

namespace {

// Computes and writes one sheet into the open write group.
Money ProcessOneSheet(CompanyAction& action, ProcessingTables& tables, const PayRun& run,
                      const ProcessSheet& sheet, const PostObserver& afterPost) {
    const SheetInput in = ReadSheetInput(tables, run, sheet.empNo, sheet.payNdx);
    const SheetResult result = ComputeSheet(in);
    // Whatever the sheet's kind, no payment is stored with a gross below zero.
    RefuseGrossBelowZero(result.payment.grossPay);
    // Every figure is checked against its field before the first write.
    if (const std::string why = ProcessedFiguresRefusal(tables, in, result); !why.empty())
        throw std::runtime_error(why);
    WriteSheetRecords(action, tables, in, result, afterPost);
    return result.netPay;
}

std::string FailureText(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown failure";
    }
}

}  // namespace

PeriodOutcome ProcessPayPeriod(xbase::Database& db, const PayRun& run,
                               const ProcessProgress& progress, const ProcessOptions& options) {
    PeriodOutcome outcome;
    std::vector<ProcessSheet> chosen;
    for (ProcessSheet& s : ListPeriodSheets(db, run))
        if (s.okToProcess) chosen.push_back(std::move(s));
    const int total = static_cast<int>(chosen.size());
    const std::size_t groupSize =
        static_cast<std::size_t>(std::max(1, options.sheetsPerWriteGroup));
    ProcessingTables tables(db);

    // One sheet in a group of its own.
    auto processAlone = [&](const ProcessSheet& s) {
        SheetOutcome o{s.empNo, s.payNdx, false, {}, {}};
        {
            CompanyAction action(db);
            try {
                o.netPay = ProcessOneSheet(action, tables, run, s, options.afterPost);
                MarkTaxCalendar(tables, run);
                action.commit();
                ++outcome.writeGroups;
                o.processed = true;
            } catch (...) {
                o.error = FailureText(std::current_exception());
                tables.cancelEdits();
                action.rollback();
            }
        }
        if (!o.processed && options.sheetFailed) options.sheetFailed(o);
        outcome.sheets.push_back(std::move(o));
        if (progress) progress(static_cast<int>(outcome.sheets.size()), total);
    };

    for (std::size_t begin = 0; begin < chosen.size(); begin += groupSize) {
        const std::size_t end = std::min(chosen.size(), begin + groupSize);
        if (end - begin == 1) {
            processAlone(chosen[begin]);
            continue;
        }
        std::vector<SheetOutcome> batch;
        bool failed = false;
        {
            CompanyAction action(db);
            try {
                for (std::size_t i = begin; i < end; ++i) {
                    const Money net =
                        ProcessOneSheet(action, tables, run, chosen[i], options.afterPost);
                    batch.push_back({chosen[i].empNo, chosen[i].payNdx, true, {}, net});
                    // Reported as each sheet is done, so that the form moves
                    // on during a long group; a failed group is reported
                    // again as its sheets are redone one by one.
                    if (progress)
                        progress(static_cast<int>(outcome.sheets.size() + batch.size()), total);
                }
                MarkTaxCalendar(tables, run);
                action.commit();
                ++outcome.writeGroups;
            } catch (...) {
                failed = true;
                tables.cancelEdits();
                action.rollback();
            }
        }
        if (failed) {
            // Nothing of the batch was kept: each sheet again in its own group.
            for (std::size_t i = begin; i < end; ++i) processAlone(chosen[i]);
            continue;
        }
        for (SheetOutcome& o : batch) outcome.sheets.push_back(std::move(o));
    }

    // Sheets processing paid in an unmarked period are what a run stopped
    // between its sheets and their mark leaves (a program that wrote the two
    // apart): the period is marked as the run that paid them would have
    // marked it.  Another kind of payment there (a cessation's) marks nothing.
    if (PeriodPaidButUnmarked(db, run)) {
        CompanyAction action(db);
        MarkTaxCalendar(tables, run);
        action.commit();
        ++outcome.writeGroups;
    }
    return outcome;
}

}  // namespace tv
