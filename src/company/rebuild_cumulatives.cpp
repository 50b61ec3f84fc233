#include "company/rebuild_cumulatives.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "calc/prsi_rules.h"
#include "calc/sheet_calc.h"
#include "company/exclusion_order.h"
#include "company/written_order.h"
#include "data/company_action.h"
#include "data/payment_row.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"
#include "rules/prsi_classes.h"

namespace tv {

namespace {

// The datasets of one rebuild.
struct RebuildTables {
    xbase::Database& db;
    xbase::Cursor employee = db.cursor(tbl::Employee);
    xbase::Cursor empHist = db.cursor(tbl::EmpHist);
    xbase::Cursor classHist = db.cursor(tbl::ClassHist);
    // The employee's payments (read in written order), and the same table
    // by week and sheet for finding the payment that took a previous
    // employment.
    xbase::Cursor payments = db.cursor(tbl::Payment);
    xbase::Cursor paymentSheets = db.cursor(tbl::Payment);
    xbase::Cursor weekly = db.cursor(tbl::Weekly);
    xbase::Cursor previous = db.cursor(tbl::OldEmpP45);
    const FirstPayslipNumbers firstPayslips{db};

    explicit RebuildTables(xbase::Database& database) : db(database) {
        empHist.setTag(tag::EmpHistByEmployee);
        payments.setTag(tag::PaymentByEmployee);
        paymentSheets.setTag(tag::PaymentByEmployeeWeek);
        weekly.setTag(tag::WeeklyByWeekEmployee);
        previous.setTag(tag::OldEmpP45ByEmployee);
    }
};

// Adds weeks to the employee's CLASSHIST row of the class, inserting the
// row when it is missing.  No weeks change nothing: a row inserted for them
// would only be deleted again as empty, leaving one more deleted record in
// the file on every rebuild.  `classHist` is ordered by Tag1.
void AddClassWeeks(xbase::Cursor& classHist, std::string_view prsiClass, std::int64_t empNo,
                   std::int64_t weeks) {
    if (weeks == 0) return;
    const std::string cls = TrimBlanks(prsiClass);
    if (classHist.seek(key::ClassHistByClassEmployee(cls, empNo).key)) {
        classHist.edit();
        classHist.setInt(fld::NOWEEKS, classHist.getInt(fld::NOWEEKS) + weeks);
    } else {
        classHist.append();
        classHist.setString(fld::CLASS, cls);
        classHist.setInt(fld::EMPNO, empNo);
        classHist.setInt(fld::NOWEEKS, weeks);
    }
    classHist.post();
}

// Step 1: valid classes start again from 0 weeks, invalid rows go.
void ResetClassHistory(xbase::Database& db) {
    xbase::Cursor classHist = db.cursor(tbl::ClassHist);
    std::vector<std::uint32_t> invalid;
    for (bool ok = classHist.first(); ok; ok = classHist.next()) {
        if (IsValidPRSIClass(classHist.getString(fld::CLASS))) {
            classHist.edit();
            classHist.setInt(fld::NOWEEKS, 0);
            classHist.post();
        } else {
            invalid.push_back(classHist.recNo());
        }
    }
    for (std::uint32_t r : invalid)
        if (classHist.go(r)) classHist.deleteRecord();
}

// A processed previous-employment row and the payment that took it into
// the employee's figures (its WEEKNO and PayNdx).
struct TakenPreviousEmployment {
    int week = 0;
    std::string payNdx;
    Money pay, tax, uscPay, uscPaid;
};

// Adds previous-employment figures to the totals as processing takes them
// into the year to date.
void AddPreviousFigures(const TakenPreviousEmployment& r, YearTotals& s) {
    s.pay += r.pay;
    s.tax += r.tax;
    s.uscPaid += r.uscPaid;
    s.uscPay += r.uscPay;
    s.net += r.pay - r.tax - r.uscPaid;
    s.netTaxable += r.pay;
    s.taxable += r.pay;
}

// The processed previous-employment rows: a row that a payment of the
// employee took counts from that payment on (an RPN can bring a second
// employment mid-year, which the payments before it never saw); the
// others count from the start.  Returns the rows taken by a payment.
std::vector<TakenPreviousEmployment> AddPreviousEmployment(RebuildTables& t, std::int64_t empNo,
                                                           YearTotals& s) {
    std::vector<TakenPreviousEmployment> taken;
    ScopeBy(t.previous, key::OldEmpP45ByEmployee(empNo));
    for (bool ok = t.previous.first(); ok; ok = t.previous.next()) {
        if (!t.previous.getBool(fld::PROCESSED)) continue;
        TakenPreviousEmployment r;
        r.week = static_cast<int>(t.previous.getInt(fld::WEEKNO));
        r.payNdx = t.previous.getRaw(fld::PayNdx);
        r.pay = t.previous.getMoney(fld::P45PAY);
        r.tax = t.previous.getMoney(fld::P45TAX);
        r.uscPay = t.previous.getMoney(fld::P45_USCGRS);
        r.uscPaid = t.previous.getMoney(fld::P45_USCPD);
        if (r.week > 0 &&
            SeekBy(t.paymentSheets, key::PaymentByEmployeeWeek(empNo, r.week, r.payNdx)))
            taken.push_back(std::move(r));
        else
            AddPreviousFigures(r, s);
    }
    return taken;
}

// The mid-year start figures, added to what the year holds as processing
// adds them to the figures it opens the first period paid with.
void AddMidYearStart(RebuildTables& t, std::int64_t empNo, YearTotals& s) {
    xbase::Cursor& h = t.empHist;
    if (!h.seek(key::EmpHistByEmployee(empNo).key) || !h.getBool(fld::PROCESSED)) return;
    const Money grossPay = h.getMoney(fld::MYS_GRSPAY);
    const Money thisEmpPay = h.getMoney(fld::THISEMPPAY);
    const Money tax = h.getMoney(fld::THISEMPTAX);
    const Money totalEe = h.getMoney(fld::TOTALEE);
    const Money uscPaid = h.getMoney(fld::MYS_USCPD);
    s.pay += grossPay;
    s.netTaxable += thisEmpPay;
    s.taxable += grossPay;
    s.tax += tax;
    s.eePrsi += totalEe;
    s.erPrsi += h.getMoney(fld::TOTALER);
    s.nonTaxable += grossPay - thisEmpPay;
    s.uscPay += h.getMoney(fld::GROSS_LEVY);
    s.uscPaid += uscPaid;
    s.lptPaid += h.getMoney(fld::MYS_LPT);
    s.net += grossPay - tax - totalEe - uscPaid;
    for (int i = 1; i <= 5; ++i) {
        const std::string cls = h.getString(fld::PrsiClass(i));
        if (IsBlankText(cls)) continue;
        const std::int64_t weeks = h.getInt(fld::InsWeeks(i));
        AddClassWeeks(t.classHist, cls, empNo, weeks);
        s.insWeeks += weeks;
    }
}

// The period's holiday periods paid in advance with the sheet.
int HolidayPeriods(xbase::Cursor& weekly, const xbase::Cursor& payment) {
    const TagKey sheet = key::WeeklyByWeekEmployee(
        payment.getInt(fld::WEEKNO), payment.getInt(fld::EMPNO), payment.getRaw(fld::PayNdx));
    if (!weekly.seek(sheet.key) || !weekly.getBool(fld::INCLHOLS)) return 0;
    return static_cast<int>(weekly.getInt(fld::HOLPERS));
}

// The payment's pay interval as processing numbers it: 0 weekly, 1
// fortnightly, 2 monthly.
int PayIntervalOf(std::string_view payType) {
    if (payType == "F") return 1;
    if (payType == "M") return 2;
    return 0;
}

// What processing derived for the sheet from its run and holiday periods:
// the tax periods to date and the weeks the holidays cover.
struct SheetPeriods {
    int periodsToDate = 0;
    int holidayWeeks = 0;
};

SheetPeriods PeriodsOf(const xbase::Cursor& p, int holidays) {
    PrsiSheet sheet;
    sheet.payInterval = PayIntervalOf(p.getString(fld::PAYTYPE));
    sheet.taxMonth = static_cast<int>(p.getInt(fld::MONTHNO));
    sheet.inclHols = holidays > 0;
    sheet.holPers = holidays;
    PeriodBasisInput basis;
    basis.payInterval = sheet.payInterval;
    basis.taxWeek = static_cast<int>(p.getInt(fld::WEEKNO));
    basis.taxMonth = sheet.taxMonth;
    basis.taxBasis = p.getString(fld::TAXBASIS);
    basis.holidayPeriods = holidays;
    basis.nHolWeeks = CalcInsurableWeeks(sheet).nHolWeeks;
    return {DerivePeriodFigures(basis).taxMultiple, basis.nHolWeeks};
}

struct CutOffs {
    Money period, cumulative;
};

// The period and cumulative standard-rate cut-offs of a payment, as
// processing gave them; `prior` is the cumulative cut-off of the
// employee's previous payment.  On the cumulative basis the cut-off to
// date follows the tax periods to date (a supplementary sheet of a period
// adds nothing, a holiday advance its periods once); on week 1 basis each
// sheet adds its own period and holiday periods; on the emergency basis
// the sheet's cut-off is the emergency one and nothing is carried.
CutOffs PaymentCutOffs(const xbase::Cursor& p, const SheetPeriods& periods, int holidays,
                       Money prior) {
    const Money stdCut = p.getMoney(fld::STDCUTOFF);
    const std::string basis = p.getString(fld::TAXBASIS);
    CutOffs c;
    if (!PaysTaxPeriod(p)) {
        // An adjustment reported to the revenue service, or a payment with
        // no pay (a cessation's), is no tax period: it uses no cut-off and
        // the next sheet's builds on the one before.
        c.cumulative = prior;
    } else if (basis == "C") {
        c.cumulative = stdCut * periods.periodsToDate;
        c.period = c.cumulative - prior;
    } else if (basis == "W") {
        c.period = stdCut * (holidays + 1);
        c.cumulative = prior + c.period;
    } else {
        c.period = stdCut;
        c.cumulative = prior;
    }
    return c;
}

// Adds one payment to the employee's figures to date, as it was processed:
// under the exclusion order and contract flag it keeps; the employee's
// CONTRACT of today stands in only for a payment from before the flag was
// kept.  The payment receives its running totals.
void AddPaymentFigures(RebuildTables& t, xbase::Cursor& p, bool contractToday, YearTotals& s) {
    const std::int64_t empNo = p.getInt(fld::EMPNO);
    const int week = static_cast<int>(p.getInt(fld::WEEKNO));
    const Money prsaEr = p.getMoney(fld::PRSA_ER);
    if (prsaEr > Money() || p.getMoney(fld::PRSA_EE) > Money())
        FillPRSAEmployerContribution(t.db, empNo, week, prsaEr);

    const Money eePrsi = p.getMoney(fld::EE_RSI);
    const Money erPrsi = p.getMoney(fld::ER_RSI);
    const Money grossPay = p.getMoney(fld::GROSS_PAY);
    s.erPrsa += prsaEr;
    s.eePrsi += eePrsi;
    s.erPrsi += erPrsi;
    s.net += p.getMoney(fld::NETPAYPER);
    s.actual += p.getMoney(fld::ACTPAY);
    s.netTaxable += p.getMoney(fld::TXLPAYPER);
    s.taxable += grossPay - p.getMoney(fld::NONTXPYPER);
    s.pay += grossPay;
    s.tax += p.getMoney(fld::TAXPDPER);
    s.nonTaxable += p.getMoney(fld::NonTaxDeds);
    s.nonGross += p.getMoney(fld::NonGrPay);
    s.dbNonTax += p.getMoney(fld::DB_NONTAX);
    s.medInsBik += p.getMoney(fld::MEDINSBIK);
    s.uscPay += p.getMoney(fld::GL_GROSS);
    s.uscPaid += p.getMoney(fld::USCPAID);
    s.lptPaid += p.getMoney(fld::LPT_PAID);
    s.taxCredit += p.getMoney(fld::TAXCREDIT);
    // Pay earned under an exclusion order stays out of the income tax
    // and USC figures to date, as processing leaves it out.
    if (PaidUnderExclusionOrder(t.db, p)) {
        s.netTaxable -= p.getMoney(fld::TXLPAYPER);
        s.taxable -= grossPay - p.getMoney(fld::NONTXPYPER);
        s.uscPay -= p.getMoney(fld::GL_GROSS);
    }

    const int holidays = HolidayPeriods(t.weekly, p);
    const SheetPeriods periods = PeriodsOf(p, holidays);
    // The last period paid: an adjustment (dated in whatever week it was
    // sent) and a payment with no pay pay none.
    if (PaysTaxPeriod(p)) s.lastProc = std::max(s.lastProc, week + periods.holidayWeeks);
    CutOffs cut = PaymentCutOffs(p, periods, holidays, s.cutOff);
    if (StoredContract(p).value_or(contractToday)) {
        // A contract employee pays no tax here: processing keeps no tax,
        // credit or cut-off to date for the next sheet.
        s.tax = Money();
        s.taxCredit = Money();
        cut.cumulative = Money();
    }
    s.cutOff = cut.cumulative;

    p.edit();
    p.setMoney(fld::EE_RSI_TD, s.eePrsi);
    p.setMoney(fld::ER_RSI_TD, s.erPrsi);
    p.setMoney(fld::TOT_RSI_TD, s.eePrsi + s.erPrsi);
    p.setMoney(fld::NETPAYTD, s.net);
    p.setMoney(fld::ACTPAYTD, s.actual);
    p.setMoney(fld::CUMTXPD, s.tax);
    p.setMoney(fld::CUMNONTAX, s.nonTaxable);
    p.setMoney(fld::TC_TODATE, s.taxCredit);
    p.setMoney(fld::PERCUTOFF, cut.period);
    p.setMoney(fld::CUMCUTOFF, cut.cumulative);
    p.setMoney(fld::CUMPDLEVY, s.uscPaid);
    p.setMoney(fld::NonGPTD, s.nonGross);
    p.setMoney(fld::NetTxlPayTD, s.netTaxable);
    p.post();

    const std::int64_t weeks = p.getInt(fld::INSWEEKS);
    AddClassWeeks(t.classHist, p.getString(fld::PRSICLASS), empNo, weeks);
    s.insWeeks += weeks;
    for (int i = 2; i <= 4; ++i) {
        const std::string cls = p.getString(fld::PrsiCl(i));
        const std::int64_t more = p.getInt(fld::InsWks(i));
        if (IsBlankText(cls) || more == 0) continue;
        AddClassWeeks(t.classHist, cls, empNo, more);
        s.insWeeks += more;
    }
}

// Each payment of the employee receives the figures to date it was
// written with, in the order it was written (written_order.h): an
// adjustment sent before its period's run counts before that period's
// main sheet, though it is a supplementary sheet of it, and a payment a
// recall made anew counts where it was first written.  The mid-year start
// figures count from the first payment that paid a period, which took
// them: an adjustment or a cessation written before it was written
// without them.
void AddPayments(RebuildTables& t, std::int64_t empNo, bool contractToday, YearTotals& s,
                 const std::vector<TakenPreviousEmployment>& taken) {
    xbase::Cursor& p = t.payments;
    bool startTaken = false;
    for (const std::uint32_t recNo : PaymentsInWrittenOrder(p, empNo, t.firstPayslips)) {
        if (!p.go(recNo)) throw std::runtime_error("A payment went missing in the rebuild.");
        if (!CountsInYear(p)) continue;
        const int week = static_cast<int>(p.getInt(fld::WEEKNO));
        if (!startTaken && PaysTaxPeriod(p)) {
            AddMidYearStart(t, empNo, s);
            startTaken = true;
        }
        for (const TakenPreviousEmployment& r : taken)
            if (r.week == week && r.payNdx == p.getRaw(fld::PayNdx)) AddPreviousFigures(r, s);
        AddPaymentFigures(t, p, contractToday, s);
    }
    if (!startTaken) AddMidYearStart(t, empNo, s);
}

void WriteEmployeeTotals(xbase::Cursor& e, const YearTotals& s) {
    e.edit();
    e.setMoney(fld::CUMPAY, s.pay);
    e.setMoney(fld::CUMTAX, s.tax);
    e.setMoney(fld::CUMNETT, s.net);
    e.setMoney(fld::CUMACTPAY, s.actual);
    e.setMoney(fld::CUMEERSI, s.eePrsi);
    e.setMoney(fld::CUMERRSI, s.erPrsi);
    e.setMoney(fld::CUMRSI, s.eePrsi + s.erPrsi);
    e.setMoney(fld::CUMNONTAX, s.nonTaxable);
    e.setMoney(fld::CumNonGP, s.nonGross);
    e.setMoney(fld::CumNetTxlPay, s.netTaxable);
    e.setMoney(fld::CumTaxable, s.taxable);
    e.setMoney(fld::CUMTXCRD, s.taxCredit);
    e.setMoney(fld::CUMGSLEVY, s.uscPay);
    e.setMoney(fld::CUMUSCPaid, s.uscPaid);
    e.setMoney(fld::LPT_PAID, s.lptPaid);
    e.setMoney(fld::CUMDBNTX, s.dbNonTax);
    e.setMoney(fld::CumERPSA, s.erPrsa);
    e.setMoney(fld::MEDINSBIK, s.medInsBik);
    // The next sheet's cumulative cut-off builds on this one.
    e.setMoney(fld::CUMCUTOFF, s.cutOff);
    e.setInt(fld::INSWEEKS, s.insWeeks);
    e.setInt(fld::LASTPROC, s.lastProc);
    e.post();
}

}  // namespace

void RebuildCumulatives(CompanyAction& action, const RebuildProgress& progress) {
    xbase::Database& db = action.db();
    ResetClassHistory(db);

    RebuildTables t(db);
    t.classHist.setTag(tag::ClassHistByClassEmployee);
    const int total = static_cast<int>(t.employee.count());
    if (progress) progress(0, total);
    int done = 0;
    for (bool ok = t.employee.first(); ok; ok = t.employee.next()) {
        const std::int64_t empNo = t.employee.getInt(fld::EMPNO);
        YearTotals s;
        const std::vector<TakenPreviousEmployment> taken = AddPreviousEmployment(t, empNo, s);
        AddPayments(t, empNo, t.employee.getBool(fld::CONTRACT), s, taken);
        DeleteEmptyClassHist(db, empNo);
        WriteEmployeeTotals(t.employee, s);
        if (progress) progress(++done, total);
    }
    action.audit("Uti", "Rebuld Cumulatives", "", "G");
}

void RebuildCumulatives(xbase::Database& db, const RebuildProgress& progress) {
    CompanyAction action(db);
    RebuildCumulatives(action, progress);
    action.commit();
}

bool IsAdjustmentPayment(const xbase::Cursor& payment) {
    return payment.getString(fld::PS_Note) == kAdjustmentNote;
}

bool CountsInYear(const xbase::Cursor& payment) {
    return !(IsAdjustmentPayment(payment) && payment.getString(fld::SubmitCfm) == "A");
}

bool IsPaymentWithoutPay(const xbase::Cursor& payment) {
    return payment.getMoney(fld::GROSS_PAY).isZero() && payment.getInt(fld::INSWEEKS) == 0 &&
           payment.getMoney(fld::STD_RATE).isZero() && payment.getMoney(fld::STDCUTOFF).isZero();
}

bool PaysTaxPeriod(const xbase::Cursor& payment) {
    return !IsAdjustmentPayment(payment) && !IsPaymentWithoutPay(payment);
}

YearTotals ReadYearTotals(const xbase::Cursor& e) {
    YearTotals s;
    s.pay = e.getMoney(fld::CUMPAY);
    s.tax = e.getMoney(fld::CUMTAX);
    s.net = e.getMoney(fld::CUMNETT);
    s.actual = e.getMoney(fld::CUMACTPAY);
    s.eePrsi = e.getMoney(fld::CUMEERSI);
    s.erPrsi = e.getMoney(fld::CUMERRSI);
    s.nonTaxable = e.getMoney(fld::CUMNONTAX);
    s.nonGross = e.getMoney(fld::CumNonGP);
    s.netTaxable = e.getMoney(fld::CumNetTxlPay);
    s.taxable = e.getMoney(fld::CumTaxable);
    s.taxCredit = e.getMoney(fld::CUMTXCRD);
    s.uscPay = e.getMoney(fld::CUMGSLEVY);
    s.uscPaid = e.getMoney(fld::CUMUSCPaid);
    s.lptPaid = e.getMoney(fld::LPT_PAID);
    s.dbNonTax = e.getMoney(fld::CUMDBNTX);
    s.erPrsa = e.getMoney(fld::CumERPSA);
    s.medInsBik = e.getMoney(fld::MEDINSBIK);
    s.cutOff = e.getMoney(fld::CUMCUTOFF);
    s.insWeeks = e.getInt(fld::INSWEEKS);
    s.lastProc = static_cast<int>(e.getInt(fld::LASTPROC));
    return s;
}

void AddPaymentToYear(xbase::Database& db, xbase::Cursor& payment, bool contractToday,
                      YearTotals& totals) {
    RebuildTables t(db);
    t.classHist.setTag(tag::ClassHistByClassEmployee);
    AddPaymentFigures(t, payment, contractToday, totals);
}

void WriteYearTotals(xbase::Cursor& employee, const YearTotals& totals) {
    WriteEmployeeTotals(employee, totals);
}

bool RebuildCumulativesSilent(xbase::Database& db, Prompter& prompter) {
    try {
        RebuildCumulatives(db);
        return true;
    } catch (const std::exception& e) {
        prompter.error(e.what());
        return false;
    }
}

bool CumulativesMatchPayments(xbase::Database& db) {
    xbase::Cursor employee = db.cursor(tbl::Employee);
    xbase::Cursor payments = db.cursor(tbl::Payment);
    payments.setTag(tag::PaymentByEmployeeWeek);
    for (bool ok = employee.first(); ok; ok = employee.next()) {
        const Money cumPay = employee.getMoney(fld::CUMPAY);
        const std::int64_t empNo = employee.getInt(fld::EMPNO);
        ScopeBy(payments, key::PaymentByEmployeeWeek(empNo));
        if (!payments.last()) {
            if (!cumPay.isZero()) return false;
            continue;
        }
        if (payments.getMoney(fld::GP_TODATE) == cumPay) continue;
        ScopeBy(payments, key::PaymentByEmployeeWeek(empNo, payments.getInt(fld::WEEKNO)));
        bool match = false;
        for (bool more = payments.first(); more && !match; more = payments.next())
            match = payments.getMoney(fld::GP_TODATE) == cumPay;
        if (!match) return false;
    }
    return true;
}

void FillPRSAEmployerContribution(xbase::Database& db, std::int64_t empNo, int week, Money amount) {
    // Nothing to fill: the line keeps the nominal codes it was processed
    // with, whatever the employee's deduction record holds today.
    if (amount.isZero()) return;
    xbase::Cursor deductions = db.cursor(tbl::Deduction);
    std::string nomPrsa, nomPrsaEr;
    if (SeekBy(deductions, key::DeductionByEmployee(empNo))) {
        nomPrsa = deductions.getString(fld::NOMPRSA);
        nomPrsaEr = deductions.getString(fld::NOMPRSAER);
    }
    // Only the PRSA line ("S") of the week may receive the PRSA employer
    // contribution; the other lines (pension, health, ...) keep their own
    // codes and contributions.
    xbase::Cursor lines = db.cursor(tbl::PayDed);
    if (!SeekBy(lines, key::PayDedByEmployeeWeekType(empNo, week, "S"))) return;
    if (!lines.getMoney(fld::ERCONT).isZero()) return;
    lines.edit();
    lines.setMoney(fld::ERCONT, amount);
    lines.setString(fld::NOMCODE, nomPrsa);
    lines.setString(fld::NOMER, nomPrsaEr);
    lines.setBool(fld::NOTAX, true);
    lines.post();
}

void DeleteEmptyClassHist(xbase::Database& db, std::int64_t empNo) {
    xbase::Cursor classHist = db.cursor(tbl::ClassHist);
    ScopeBy(classHist, key::ClassHistByEmployee(empNo));
    std::vector<std::uint32_t> empty;
    for (bool ok = classHist.first(); ok; ok = classHist.next())
        if (classHist.getInt(fld::NOWEEKS) == 0) empty.push_back(classHist.recNo());
    for (std::uint32_t r : empty)
        if (classHist.go(r)) classHist.deleteRecord();
}

}  // namespace tv
