#include "company/rebuild_cumulatives.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/company_action.h"
#include "platform/index_key_numbers.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"
#include "rules/prsi_classes.h"
#include "rules/tax_calendar.h"

namespace tv {

namespace {

// Limits a cursor ordered by a numeric EMPNO tag to one employee.
void ScopeToEmployee(xbase::Cursor& c, std::int64_t empNo) {
    const std::string key = std::to_string(empNo);
    c.setScope(key, key);
}

// The running totals of one employee while its rows are read.
struct Totals {
    Money pay, tax, net, actual, eePrsi, erPrsi, nonTaxable, nonGross, netTaxable, taxable,
        taxCredit;
    Money uscPay, uscPaid, lptPaid, dbNonTax, erPrsa, medInsBik;
    std::int64_t insWeeks = 0;
    int lastProc = 0;
};

// The datasets of one rebuild.
struct RebuildTables {
    xbase::Database& db;
    xbase::Cursor employee = db.cursor("EMPLOYEE");
    xbase::Cursor empHist = db.cursor("EMPHIST");
    xbase::Cursor classHist = db.cursor("CLASSHIST");
    xbase::Cursor payments = db.cursor("PAYMENT");
    xbase::Cursor weekly = db.cursor("WEEKLY");
    xbase::Cursor previous = db.cursor("OLDEMPP45");

    explicit RebuildTables(xbase::Database& database) : db(database) {
        empHist.setTag("Tag1");
        payments.setTag("Tag3");
        weekly.setTag("Tag1");
        previous.setTag("Tag1");
    }
};

// Adds weeks to the employee's CLASSHIST row of the class, inserting the
// row when it is missing.  `classHist` is ordered by Tag1.
void AddClassWeeks(xbase::Cursor& classHist, std::string_view prsiClass, std::int64_t empNo,
                   std::int64_t weeks) {
    const std::string cls = LeftJustify(TrimBlanks(prsiClass), 2);
    if (classHist.seek(cls + StrKey(empNo, 5))) {
        classHist.edit();
        classHist.setInt("NoWeeks", classHist.getInt("NoWeeks") + weeks);
    } else {
        classHist.append();
        classHist.setString("Class", cls);
        classHist.setInt("EmpNo", empNo);
        classHist.setInt("NoWeeks", weeks);
    }
    classHist.post();
}

// Step 1: valid classes start again from 0 weeks, invalid rows go.
void ResetClassHistory(xbase::Database& db) {
    xbase::Cursor classHist = db.cursor("CLASSHIST");
    std::vector<std::uint32_t> invalid;
    for (bool ok = classHist.first(); ok; ok = classHist.next()) {
        if (IsValidPRSIClass(classHist.getString("Class"))) {
            classHist.edit();
            classHist.setInt("NoWeeks", 0);
            classHist.post();
        } else {
            invalid.push_back(classHist.recNo());
        }
    }
    for (std::uint32_t r : invalid)
        if (classHist.go(r)) classHist.deleteRecord();
}

void AddPreviousEmployment(RebuildTables& t, std::int64_t empNo, Totals& s) {
    ScopeToEmployee(t.previous, empNo);
    for (bool ok = t.previous.first(); ok; ok = t.previous.next()) {
        if (!t.previous.getBool("Processed")) continue;
        const Money pay = t.previous.getMoney("P45Pay");
        const Money tax = t.previous.getMoney("P45Tax");
        const Money uscPaid = t.previous.getMoney("P45_USCPd");
        s.pay += pay;
        s.tax += tax;
        s.uscPaid += uscPaid;
        s.uscPay += t.previous.getMoney("P45_USCGrs");
        s.net += pay - tax - uscPaid;
        s.netTaxable = s.pay;
        s.taxable = s.pay;
    }
}

void AddMidYearStart(RebuildTables& t, std::int64_t empNo, Totals& s) {
    xbase::Cursor& h = t.empHist;
    if (!h.seek(static_cast<double>(empNo)) || !h.getBool("Processed")) return;
    const Money grossPay = h.getMoney("MYS_GRSPAY");
    const Money thisEmpPay = h.getMoney("THISEMPPAY");
    const Money totalEe = h.getMoney("TOTALEE");
    s.pay += grossPay;
    s.netTaxable += thisEmpPay;
    s.taxable = s.pay;
    s.tax += h.getMoney("THISEMPTAX");
    s.eePrsi += totalEe;
    s.erPrsi += h.getMoney("TOTALER");
    s.nonTaxable = grossPay - thisEmpPay;
    s.uscPay += h.getMoney("GROSS_LEVY");
    s.uscPaid += h.getMoney("MYS_USCPD");
    s.lptPaid += h.getMoney("MYS_LPT");
    s.net = s.pay - s.tax - totalEe - s.uscPaid;
    for (int i = 1; i <= 5; ++i) {
        const std::string cls = h.getString("PRSICLASS" + std::to_string(i));
        if (IsBlankText(cls)) continue;
        const std::int64_t weeks = h.getInt("INSWEEKS" + std::to_string(i));
        AddClassWeeks(t.classHist, cls, empNo, weeks);
        s.insWeeks += weeks;
    }
}

// The period's holiday periods paid in advance with the sheet.
int HolidayPeriods(xbase::Cursor& weekly, const xbase::Cursor& payment) {
    const std::string key = StrKey(payment.getInt("WEEKNO"), 2) +
                            StrKey(payment.getInt("EMPNO"), 5) + payment.getRaw("PayNdx");
    if (!weekly.seek(key) || !weekly.getBool("InclHols")) return 0;
    return static_cast<int>(weekly.getInt("HolPers"));
}

int LastProcessedWeek(std::string_view payType, int week, int month, int holidays) {
    if (payType == "F" && holidays > 0) return week + 2 * holidays;
    if (payType == "M" && holidays > 0)
        return month + holidays >= 13 ? 53 : LastWeekOfMonth(month + holidays);
    return week + holidays;
}

struct CutOffs {
    Money period, cumulative;
};

// The period and cumulative standard-rate cut-offs of a payment; `prior`
// is the cumulative cut-off of the employee's previous payment.
CutOffs PaymentCutOffs(const xbase::Cursor& p, int holidays, Money prior) {
    const Money stdCut = p.getMoney("StdCutOff");
    const std::int64_t w = p.getInt("InsWeeks");
    const std::int64_t week = p.getInt("WeekNo");
    const std::string basis = p.getString("TaxBasis");
    const std::string payType = p.getString("PayType");
    CutOffs c;
    if (basis == "C") {
        if (payType == "F") {
            c.period = week == 1 && w == 2 ? stdCut / 2 : stdCut / 2 * w;
            c.cumulative = prior + c.period;
        } else {
            c.cumulative = payType == "W" ? stdCut * (week + w - 1)
                                          : stdCut * (p.getInt("MonthNo") + holidays);
            c.period = c.cumulative - prior;
        }
        return c;
    }
    if (payType == "F")
        c.period = stdCut * w / 2;
    else if (payType == "W")
        c.period = stdCut * w;
    else
        c.period = stdCut * (holidays + 1);
    c.cumulative = basis == "E" ? Money() : prior + c.period;
    return c;
}

void AddPayments(RebuildTables& t, std::int64_t empNo, Totals& s) {
    xbase::Cursor& p = t.payments;
    ScopeToEmployee(p, empNo);
    Money priorCutOff;
    for (bool ok = p.first(); ok; ok = p.next()) {
        const int week = static_cast<int>(p.getInt("WeekNo"));
        const Money prsaEr = p.getMoney("PRSA_ER");
        if (prsaEr > Money() || p.getMoney("PRSA_EE") > Money())
            FillPRSAEmployerContribution(t.db, empNo, week, prsaEr);

        const Money eePrsi = p.getMoney("ee_rsi");
        const Money erPrsi = p.getMoney("er_rsi");
        const Money grossPay = p.getMoney("gross_pay");
        s.erPrsa += prsaEr;
        s.eePrsi += eePrsi;
        s.erPrsi += erPrsi;
        s.net += p.getMoney("NetPayPer");
        s.actual += p.getMoney("ActPay");
        s.netTaxable += p.getMoney("TxlPayPer");
        s.taxable += grossPay - p.getMoney("NonTxPyPer");
        s.pay += grossPay;
        s.tax += p.getMoney("TaxPdPer");
        s.nonTaxable += p.getMoney("NonTaxDeds");
        s.nonGross += p.getMoney("NonGrPay");
        s.dbNonTax += p.getMoney("DB_NonTax");
        s.medInsBik += p.getMoney("MedInsBIK");
        s.uscPay += p.getMoney("GL_GROSS");
        s.uscPaid += p.getMoney("USCPaid");
        s.lptPaid += p.getMoney("LPT_Paid");
        s.taxCredit += p.getMoney("TaxCredit");

        const int holidays = HolidayPeriods(t.weekly, p);
        s.lastProc = LastProcessedWeek(p.getString("PayType"), week,
                                       static_cast<int>(p.getInt("MonthNo")), holidays);
        const CutOffs cut = PaymentCutOffs(p, holidays, priorCutOff);
        priorCutOff = cut.cumulative;

        p.edit();
        p.setMoney("ee_rsi_td", s.eePrsi);
        p.setMoney("er_rsi_td", s.erPrsi);
        p.setMoney("tot_rsi_td", s.eePrsi + s.erPrsi);
        p.setMoney("NetPayTd", s.net);
        p.setMoney("ActPayTD", s.actual);
        p.setMoney("CumTxPd", s.tax);
        p.setMoney("CumNonTax", s.nonTaxable);
        p.setMoney("tc_todate", s.taxCredit);
        p.setMoney("PerCutOff", cut.period);
        p.setMoney("CumCutOff", cut.cumulative);
        p.setMoney("CumPdLevy", s.uscPaid);
        p.setMoney("NonGPTD", s.nonGross);
        p.setMoney("NetTxlPayTD", s.netTaxable);
        p.post();

        const std::int64_t weeks = p.getInt("InsWeeks");
        AddClassWeeks(t.classHist, p.getString("prsiclass"), empNo, weeks);
        s.insWeeks += weeks;
        for (int i = 2; i <= 4; ++i) {
            const std::string cls = p.getString("PRSICL" + std::to_string(i));
            const std::int64_t more = p.getInt("InsWks" + std::to_string(i));
            if (IsBlankText(cls) || more == 0) continue;
            AddClassWeeks(t.classHist, cls, empNo, more);
            s.insWeeks += more;
        }
    }
}

void WriteEmployeeTotals(xbase::Cursor& e, const Totals& s) {
    e.edit();
    e.setMoney("CumPay", s.pay);
    e.setMoney("CumTax", s.tax);
    e.setMoney("CumNett", s.net);
    e.setMoney("CumActPay", s.actual);
    e.setMoney("CumEeRsi", s.eePrsi);
    e.setMoney("CumErRsi", s.erPrsi);
    e.setMoney("CumRsi", s.eePrsi + s.erPrsi);
    e.setMoney("CumNonTax", s.nonTaxable);
    e.setMoney("CumNonGP", s.nonGross);
    e.setMoney("CumNetTxlPay", s.netTaxable);
    e.setMoney("CumTaxable", s.taxable);
    e.setMoney("CumTxCrd", s.taxCredit);
    e.setMoney("CumGSLevy", s.uscPay);
    e.setMoney("CumUSCPaid", s.uscPaid);
    e.setMoney("LPT_Paid", s.lptPaid);
    e.setMoney("CumDBNTx", s.dbNonTax);
    e.setMoney("CumERPSA", s.erPrsa);
    e.setMoney("MedInsBIK", s.medInsBik);
    e.setInt("InsWeeks", s.insWeeks);
    e.setInt("LastProc", s.lastProc);
    e.post();
}

}  // namespace

void RebuildCumulatives(CompanyAction& action, const RebuildProgress& progress) {
    xbase::Database& db = action.db();
    ResetClassHistory(db);

    RebuildTables t(db);
    t.classHist.setTag("Tag1");
    const int total = static_cast<int>(t.employee.count());
    if (progress) progress(0, total);
    int done = 0;
    for (bool ok = t.employee.first(); ok; ok = t.employee.next()) {
        const std::int64_t empNo = t.employee.getInt("EMPNO");
        Totals s;
        AddPreviousEmployment(t, empNo, s);
        AddMidYearStart(t, empNo, s);
        AddPayments(t, empNo, s);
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

bool RebuildCumulativesSilent(xbase::Database& db) {
    try {
        RebuildCumulatives(db);
        return true;
    } catch (const std::exception& e) {
        CurrentPrompter().error(e.what());
        return false;
    }
}

bool CumulativesMatchPayments(xbase::Database& db) {
    xbase::Cursor employee = db.cursor("EMPLOYEE");
    xbase::Cursor payments = db.cursor("PAYMENT");
    payments.setTag("Tag5");
    for (bool ok = employee.first(); ok; ok = employee.next()) {
        const Money cumPay = employee.getMoney("CumPay");
        const std::string empKey = StrKey(employee.getInt("EMPNO"), 5);
        payments.setScope(empKey, empKey);
        if (!payments.last()) {
            if (!cumPay.isZero()) return false;
            continue;
        }
        if (payments.getMoney("GP_TODATE") == cumPay) continue;
        const std::string weekKey = empKey + StrKey(payments.getInt("WEEKNO"), 2);
        payments.setScope(weekKey, weekKey);
        bool match = false;
        for (bool more = payments.first(); more && !match; more = payments.next())
            match = payments.getMoney("GP_TODATE") == cumPay;
        if (!match) return false;
    }
    return true;
}

void FillPRSAEmployerContribution(xbase::Database& db, std::int64_t empNo, int week, Money amount) {
    xbase::Cursor deductions = db.cursor("DEDUCTION");
    deductions.setTag("Tag1");
    std::string nomPrsa, nomPrsaEr;
    if (deductions.seek(static_cast<double>(empNo))) {
        nomPrsa = deductions.getString("NomPRSA");
        nomPrsaEr = deductions.getString("NomPRSAER");
    }
    // Only the PRSA line ("S") of the week may receive the PRSA employer
    // contribution; the other lines (pension, health, ...) keep their own
    // codes and contributions.
    xbase::Cursor lines = db.cursor("PAYDED");
    lines.setTag("Tag4");
    if (!lines.seek(StrKey(empNo, 5) + StrKey(week, 2) + "S")) return;
    if (!lines.getMoney("ERCont").isZero()) return;
    lines.edit();
    lines.setMoney("ERCont", amount);
    lines.setString("NomCode", nomPrsa);
    lines.setString("NomER", nomPrsaEr);
    lines.setBool("NoTax", true);
    lines.post();
}

void DeleteEmptyClassHist(xbase::Database& db, std::int64_t empNo) {
    xbase::Cursor classHist = db.cursor("CLASSHIST");
    classHist.setTag("Tag2");
    ScopeToEmployee(classHist, empNo);
    std::vector<std::uint32_t> empty;
    for (bool ok = classHist.first(); ok; ok = classHist.next())
        if (classHist.getInt("NoWeeks") == 0) empty.push_back(classHist.recNo());
    for (std::uint32_t r : empty)
        if (classHist.go(r)) classHist.deleteRecord();
}

}  // namespace tv
