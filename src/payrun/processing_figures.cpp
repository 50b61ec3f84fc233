/*
 * Walks every figure the writer stores for one computed sheet: the payment, the employee's totals
 * to date, the deduction lines, the PRSA details when there are any, the expenses and the weeks
 * each PRSI class will hold. The walk is EachFigure, and it hands each figure to a sink together
 * with its table, field, label and how it was worked out. ListingSink turns them into StoredFigure
 * rows for ProcessedFigures, with each payment field followed by its audit copies. CheckingSink
 * weighs them against their fields for ProcessedFiguresRefusal and stops at the first refusal.
 * Both sinks see one order, and CheckingSink relies on that order repeating from sheet to sheet to
 * find each field's details by its place in the walk.
 */
#include "payrun/processing_figures.h"

#include <algorithm>
#include <map>
#include <utility>

#include "data/audit_trail.h"
#include "data/table_names.h"
#include "payrun/sheet_figures.h"
#include "platform/index_key_numbers.h"

namespace tv {

namespace {

// These texts say how a figure came about. They travel unchanged into each listed figure and into
// a refusal.
constexpr std::string_view kOfSheet = "worked out from this time sheet";
constexpr std::string_view kOfPeriod =
    "this time sheet with the employee's other time sheets of "
    "the period";
constexpr std::string_view kToDate = "the employee's figure to date with this time sheet";
constexpr std::string_view kOfEmployee = "from the employee's details and this time sheet";

// Counts such as weeks or payslip numbers are handed on as Money::fromEuros(n), so that every
// figure reaches the sink as one value type.
Money Count(std::int64_t n) {
    return Money::fromEuros(n);
}

// The number piece of an indexed label, taken in step with the field arrays of the loops below.
constexpr std::string_view kDigits[] = {"1", "2", "3", "4"};

// How the clerk calls a figure, in up to three pieces ("USC cut-off ",
// "2", " to date"), spelt out only for a figure that is refused or listed.
struct Label {
    template <std::size_t N>
    Label(const char (&whole)[N]) : head(whole, N - 1) {}  // NOLINT(google-explicit-constructor)
    // The pieces are views. The description or class they point at must outlive the Label, and it
    // does, because each Label lives only for the call of add that builds it.
    Label(std::string_view h, std::string_view s, std::string_view t = {})
        : head(h), subject(s), tail(t) {}
    std::string_view head, subject, tail;
    // The pieces are joined only when text is called. ListingSink calls it for every figure;
    // CheckingSink calls it only through the lambda it hands to the refusal.
    std::string text() const {
        std::string out;
        out.reserve(head.size() + subject.size() + tail.size());
        out.append(head).append(subject).append(tail);
        return out;
    }
};

// Hands the figures of one table one by one to `Sink`, which takes
// (table, field, label, how it was worked out, value) in the order
// ProcessedFigures lists them.
template <typename Sink>
class FigureList {
public:
    // Binds one table, so each add names only the field.
    FigureList(std::string_view table, Sink& out) : table_(table), out_(out) {}
    void add(std::string_view field, const Label& label, std::string_view madeBy, Money value) {
        out_.take(table_, field, label, madeBy, value);
    }

private:
    std::string_view table_;
    Sink& out_;
};

template <typename Sink>
void AddPayment(Sink& out, const SheetPayment& p) {
    FigureList<Sink> f(tbl::Payment, out);
    // The sheet's own figures, those its payslip shows first.
    f.add(fld::GROSS_PAY, "Gross pay", kOfSheet, p.grossPay);
    f.add(fld::TXLPAYPER, "Net taxable pay", kOfSheet, p.netTaxablePay);
    f.add(fld::NONTXPYPER, "Non-taxable pay", kOfSheet, p.nonTaxablePay);
    f.add(fld::NonGrPay, "Pay outside gross pay", kOfSheet, p.nonGrossPay);
    f.add(fld::NonTaxDeds, "Tax-relieved deductions", kOfSheet, p.taxRelief);
    f.add(fld::TAXPDPER, "Income tax", kOfSheet, p.tax);
    f.add(fld::USCPAID, "USC", kOfSheet, p.usc);
    f.add(fld::EE_RSI, "Employee PRSI", kOfSheet, p.eePrsi);
    f.add(fld::ER_RSI, "Employer PRSI", kOfSheet, p.erPrsi);
    f.add(fld::TOT_RSI, "Total PRSI", kOfSheet, p.totalPrsi);
    f.add(fld::NETPAYPER, "Net pay", kOfSheet, p.netPay);
    f.add(fld::ACTPAY, "Actual pay", kOfSheet, p.actualPay);
    // How they were worked out.
    f.add(fld::PERLORATE, "Tax at the standard rate", kOfSheet, p.standardRateTax);
    f.add(fld::PERHIRATE, "Tax at the higher rate", kOfSheet, p.higherRateTax);
    f.add(fld::TAXCREDIT, "Tax credit", kOfSheet, p.taxCredit);
    f.add(fld::PERCUTOFF, "Standard rate cut-off", kOfSheet, p.sheetCutOff);
    f.add(fld::STDTXCRD, "Tax credit of the period", kOfEmployee, p.periodCredit);
    f.add(fld::STDCUTOFF, "Cut-off of the period", kOfEmployee, p.periodCutOff);
    f.add(fld::STD_RATE, "Standard rate of tax", kOfEmployee, p.standardRate);
    f.add(fld::HI_RATE, "Higher rate of tax", kOfEmployee, p.higherRate);
    f.add(fld::GL_GROSS, "Pay subject to USC", kOfSheet, p.uscGross);
    static constexpr std::string_view kUscRates[] = {fld::USCRATE1, fld::USCRATE2, fld::USCRATE3,
                                                     fld::USCRATE4};
    // The loop runs over as many rates as the result holds, naming them "USC rate 1", "USC rate 2"
    // and so on.
    for (std::size_t i = 0; i < p.uscRates.size(); ++i)
        f.add(kUscRates[i], {"USC rate ", kDigits[i]}, kOfEmployee, p.uscRates[i]);
    f.add(fld::EE_PGROSS, "Pay subject to employee PRSI", kOfSheet, p.eePrsiBasis);
    f.add(fld::ER_PGROSS, "Pay subject to employer PRSI", kOfSheet, p.erPrsiBasis);
    f.add(fld::EERSIRATE, "Employee PRSI rate", kOfSheet, p.eePrsiRate);
    f.add(fld::ERRSIRATE, "Employer PRSI rate", kOfSheet, p.erPrsiRate);
    f.add(fld::PRSI_ALLOW, "PRSI allowance", kOfSheet, p.prsiAllowance);
    f.add(fld::EE_RATE2, "Second employee PRSI rate", kOfSheet, p.eeRate2);
    f.add(fld::INSWEEKS, "Insurable weeks", kOfSheet, Count(p.insWeeks));
    // INSWKS2 is added only when there are second weeks. Every figure after it then sits one place
    // later in the walk, and for those figures KnownFields::at misses its quick match and falls
    // back to find.
    if (p.secondWeeks)
        f.add(fld::INSWKS2, "Insurable weeks of the class replaced", kOfSheet,
              Count(*p.secondWeeks));
    f.add(fld::LPT_PAID, "Local property tax", kOfSheet, p.lpt);
    f.add(fld::PENSION, "Pension", kOfSheet, p.pension);
    f.add(fld::HEALTH, "Health insurance", kOfSheet, p.health);
    static constexpr std::string_view kDeductions[] = {fld::DEDUCT1, fld::DEDUCT2, fld::DEDUCT3};
    for (std::size_t i = 0; i < p.general.size(); ++i)
        f.add(kDeductions[i], {"Deduction ", kDigits[i]}, kOfSheet, p.general[i]);
    f.add(fld::PRSA_EE, "PRSA employee contribution", kOfSheet, p.prsaEe);
    f.add(fld::PRSA_ER, "PRSA employer contribution", kOfSheet, p.prsaEr);
    f.add(fld::RAC_AMT, "Retirement annuity", kOfSheet, p.rac);
    f.add(fld::PRD_AMT, "Additional superannuation contribution", kOfSheet, p.prd);
    f.add(fld::BASICPAY, "Basic pay", kOfEmployee, p.basicPay);
    // Copied from the sheet's totals.
    f.add(fld::BIK_AMT, "Benefit in kind", kOfSheet, p.bik);
    f.add(fld::MEDINSBIK, "Medical insurance benefit", kOfSheet, p.medInsBik);
    f.add(fld::SBR_AMT, "Share based remuneration", kOfSheet, p.sbr);
    f.add(fld::PHI_AMT, "Health insurance benefit", kOfSheet, p.phi);
    f.add(fld::LS_TAX, "Taxable lump sums", kOfSheet, p.lumpSumTaxable);
    f.add(fld::LS_NONTAX, "Non-taxable lump sums", kOfSheet, p.lumpSumNonTaxable);
    f.add(fld::DB_NONTAX, "Social welfare payment not taxed", kOfSheet, p.dbNonTax);
    f.add(fld::USC_EXMPT, "Taxable pay exempt from USC", kOfSheet, p.uscExempt);
    f.add(fld::PRSI_EXMPT, "Taxable pay exempt from PRSI", kOfSheet, p.prsiExempt);
    f.add(fld::NTUSC_EXM, "Non-taxable pay exempt from USC", kOfSheet, p.nonTaxableUscExempt);
    f.add(fld::NTPRSI_EXM, "Non-taxable pay exempt from PRSI", kOfSheet, p.nonTaxablePrsiExempt);
    f.add(fld::PSeqNum, "Payslip number", kOfSheet, Count(p.payslipNo));

    // The period's totals.
    f.add(fld::PT_TxlPay, "Taxable pay of the period", kOfPeriod, p.periodTaxablePay);
    f.add(fld::PT_TaxPaid, "Income tax of the period", kOfPeriod, p.periodTaxPaid);
    f.add(fld::PT_USCPaid, "USC of the period", kOfPeriod, p.periodUscPaid);
    f.add(fld::PT_EEPrsi, "Employee PRSI of the period", kOfPeriod, p.periodEePrsi);
    f.add(fld::PT_ERPrsi, "Employer PRSI of the period", kOfPeriod, p.periodErPrsi);

    // The figures to date the payslip shows.
    f.add(fld::GP_TODATE, "Gross pay to date", kToDate, p.grossPayToDate);
    f.add(fld::NetTxlPayTD, "Net taxable pay to date", kToDate, p.netTaxableToDate);
    f.add(fld::NonGPTD, "Pay outside gross pay to date", kToDate, p.nonGrossPayToDate);
    f.add(fld::CUMNONTAX, "Tax-relieved deductions to date", kToDate, p.taxReliefToDate);
    f.add(fld::CUMTXPD, "Income tax to date", kToDate, p.taxToDate);
    f.add(fld::TC_TODATE, "Tax credits to date", kToDate, p.creditToDate);
    f.add(fld::CUMCUTOFF, "Standard rate cut-off to date", kToDate, p.cutOffToDate);
    f.add(fld::CUMPDLEVY, "USC to date", kToDate, p.uscPaidToDate);
    static constexpr std::string_view kUscCutOffs[] = {fld::USCCO1, fld::USCCO2, fld::USCCO3};
    for (std::size_t i = 0; i < p.uscCutOffToDate.size(); ++i)
        f.add(kUscCutOffs[i], {"USC cut-off ", kDigits[i], " to date"}, kToDate,
              p.uscCutOffToDate[i]);
    f.add(fld::EE_RSI_TD, "Employee PRSI to date", kToDate, p.eePrsiToDate);
    f.add(fld::ER_RSI_TD, "Employer PRSI to date", kToDate, p.erPrsiToDate);
    f.add(fld::TOT_RSI_TD, "Total PRSI to date", kToDate, p.prsiToDate);
    f.add(fld::NETPAYTD, "Net pay to date", kToDate, p.netPayToDate);
    f.add(fld::ACTPAYTD, "Actual pay to date", kToDate, p.actualPayToDate);
}

template <typename Sink>
void AddEmployee(Sink& out, const SheetEmployeeUpdate& e, const YearToDate& y) {
    FigureList<Sink> f(tbl::Employee, out);
    f.add(fld::CUMPAY, "Gross pay to date", kToDate, y.pay);
    f.add(fld::CumTaxable, "Taxable pay to date", kToDate, y.taxable);
    f.add(fld::CumNetTxlPay, "Net taxable pay to date", kToDate, y.netTaxable);
    f.add(fld::CumNonGP, "Pay outside gross pay to date", kToDate, y.nonGrossPay);
    f.add(fld::CUMNONTAX, "Tax-relieved deductions to date", kToDate, y.nonTax);
    f.add(fld::CUMTAX, "Income tax to date", kToDate, y.tax);
    f.add(fld::CUMTXCRD, "Tax credits to date", kToDate, y.creditUsed);
    f.add(fld::CUMCUTOFF, "Standard rate cut-off to date", kToDate, y.cutOffUsed);
    f.add(fld::CUMGSLEVY, "Pay subject to USC to date", kToDate, y.uscGross);
    f.add(fld::CUMUSCPaid, "USC to date", kToDate, y.uscPaid);
    f.add(fld::CUMEERSI, "Employee PRSI to date", kToDate, y.eePrsi);
    f.add(fld::CUMERRSI, "Employer PRSI to date", kToDate, y.erPrsi);
    f.add(fld::CUMRSI, "Total PRSI to date", kToDate, y.prsi);
    f.add(fld::LPT_PAID, "Local property tax to date", kToDate, y.lptPaid);
    f.add(fld::CumERPSA, "PRSA employer contributions to date", kToDate, y.erPrsa);
    f.add(fld::CUMDBNTX, "Social welfare payments not taxed to date", kToDate, y.dbNonTax);
    f.add(fld::CUMNETT, "Net pay to date", kToDate, y.net);
    f.add(fld::CUMACTPAY, "Actual pay to date", kToDate, y.actualPay);
    f.add(fld::MEDINSBIK, "Medical insurance benefit to date", kToDate, e.medInsBik);
    f.add(fld::INSWEEKS, "Insurable weeks to date", kToDate, Count(e.insWeeks));
    f.add(fld::LASTPROC, "Last week paid", kToDate, Count(e.lastProc));
    f.add(fld::EMERGWK, "Periods on the emergency basis", kToDate, Count(e.emergWk));
    f.add(fld::LastPSN, "Payslip number", kToDate, Count(e.lastPsn));
}

template <typename Sink>
void AddDeductionLines(Sink& out, const std::vector<SheetDeductionLine>& lines) {
    FigureList<Sink> f(tbl::PayDed, out);
    for (const SheetDeductionLine& d : lines) {
        // Each line gives one AMT labelled by its description, so a line described "Union" is told
        // as "Union deduction". An employer's contribution is added only when the line has one.
        f.add(fld::AMT, {"", d.desc, " deduction"}, kOfSheet, d.amount);
        if (d.erCont)
            f.add(fld::ERCONT, {"Employer's contribution to ", d.desc}, kOfSheet, *d.erCont);
    }
}

template <typename Sink>
void AddPrsaInfo(Sink& out, const SheetPrsaInfo& p) {
    FigureList<Sink> f(tbl::PrsaInfo, out);
    f.add(fld::PRSAEE, "PRSA employee contribution", kOfSheet, p.prsaEe);
    f.add(fld::PRSAER, "PRSA employer contribution", kOfSheet, p.prsaEr);
    f.add(fld::PRSAALLOW, "PRSA allowance", kOfSheet, p.allowance);
    f.add(fld::ANNUALEARN, "Annual salary", kOfEmployee, p.annualEarnings);
    f.add(fld::PERCENT, "PRSA age-related percentage", kOfEmployee, p.percent);
    f.add(fld::PENS_AMT, "Pension", kOfSheet, p.pension);
    f.add(fld::RAC_AMT, "Retirement annuity", kOfSheet, p.relievedRac);
    f.add(fld::END_WEEK, "Last week paid", kOfSheet, Count(p.endWeek));
    f.add(fld::SRT_WEEK, "First week of the PRSA period", kOfSheet, Count(p.startWeek));
}

template <typename Sink>
void AddExpenses(Sink& out, const SheetSnapshot& sheet) {
    FigureList<Sink> f(tbl::ExpBenefit, out);
    for (const SheetSnapshot::ExpenseLine& line : sheet.expenseLines) {
        f.add(fld::AMOUNT, {"Expense ", line.desc}, kOfSheet, line.total);
        // Only lines of code "0200" also store a day count. It is the whole part of the line's
        // units, units() divided by Money::kScale, so any fraction is dropped.
        if (line.expCode == "0200")
            f.add(fld::NUMDAYS, {"Days of ", line.desc}, kOfSheet,
                  Count(line.units.units() / Money::kScale));
    }
}

// The weeks each class will hold: what the class history holds now plus
// the moves of the sheet, in the order the writer makes them.
template <typename Sink>
void AddClassWeeks(Sink& out, ProcessingTables& tables, int empNo, const SheetResult& r) {
    std::vector<std::pair<std::string, std::int64_t>> weeks;  // by class, as met
    xbase::Cursor& hist = tables.classHistory;
    FigureList<Sink> f(tbl::ClassHist, out);
    for (const std::vector<ClassMove>* moves : {&r.historyClassMoves, &r.classMoves})
        for (const ClassMove& m : *moves) {
            std::string cls = m.prsiClass;
            // The class is padded or cut to two characters to fit the history key, but the label
            // shows the class as given.
            cls.resize(2, ' ');
            auto at = std::find_if(weeks.begin(), weeks.end(),
                                   [&](const auto& w) { return w.first == cls; });
            if (at == weeks.end()) {
                // Each seek moves the run's shared class history cursor.
                const bool held = hist.seek(cls + StrKey(empNo, 5));
                at = weeks.emplace(weeks.end(), cls, held ? hist.getInt(fld::NOWEEKS) : 0);
            }
            at->second += m.weeks;
            f.add(fld::NOWEEKS, {"Insurable weeks of class ", m.prsiClass}, kToDate,
                  Count(at->second));
        }
}

// The fields met, each found in the catalogue once.  Every sheet of a run
// lists the same fields in the same order but for its deduction lines,
// expenses and classes, so the field met at each place in the list is
// kept too, and a sheet finds it there at the cost of comparing two
// addresses: every table and field here is named by the catalogue's
// constants, whose text stays where it is for the life of the program, so
// the same address is the same name.  A place that meets another name
// looks it up by its letters.
class KnownFields {
public:
    const FigureFields& at(std::size_t place, std::string_view table, std::string_view field) {
        // The quick match compares the addresses and sizes of the names, not their letters. Any
        // miss, or a place past the end, goes to find.
        if (place < byPlace_.size()) {
            const Seen& seen = byPlace_[place];
            if (seen.field.data() == field.data() && seen.table.data() == table.data() &&
                seen.field.size() == field.size() && seen.table.size() == table.size())
                return *seen.known;
        }
        return find(place, table, field);
    }

private:
    struct Seen {
        std::string_view table, field;  // as last named at this place
        // Null until find fills the place.
        const FigureFields* known = nullptr;
    };

    // Kept out of the line of `at`, which a run takes for every figure.
    [[gnu::noinline]] const FigureFields& find(std::size_t place, std::string_view table,
                                               std::string_view field) {
        if (place >= byPlace_.size()) byPlace_.resize(place + 1);
        Seen& seen = byPlace_[place];
        // On a miss, the details are looked up under "TABLE.FIELD", and created on the first
        // meeting. std::map keeps its elements where they are when others are inserted, so the
        // pointers kept in byPlace_ stay valid.
        if (!seen.known || seen.known->field() != field || seen.known->table() != table) {
            std::string name = std::string(table) + "." + std::string(field);
            auto found = byName_.find(name);
            if (found == byName_.end())
                found = byName_.try_emplace(std::move(name), table, field).first;
            seen.known = &found->second;
        }
        // The new address is kept, so that the next sheet meets the quick match at this place.
        seen.table = table;
        seen.field = field;
        return *seen.known;
    }

    std::map<std::string, FigureFields> byName_;  // by "TABLE.FIELD"
    std::vector<Seen> byPlace_;
};

// Lists every figure, a payment's followed by its audit copies.
class ListingSink {
public:
    explicit ListingSink(std::vector<StoredFigure>& out) : out_(out) {}
    void take(std::string_view table, std::string_view field, const Label& label,
              std::string_view madeBy, Money value) {
        // Each payment field is followed at once by one TransLog row for each audit copy
        // AuditCopiesOfPaymentField names, with the same label, source and value.
        out_.push_back({table, field, label.text(), madeBy, value});
        if (table == tbl::Payment)
            for (std::string_view copy : AuditCopiesOfPaymentField(field))
                out_.push_back({tbl::TransLog, copy, label.text(), madeBy, value});
    }

private:
    std::vector<StoredFigure>& out_;
};

// Weighs each figure against its fields (FigureRefusal), keeping why the
// first that they cannot hold is refused.
class CheckingSink {
public:
    void take(std::string_view table, std::string_view field, const Label& label,
              std::string_view madeBy, Money value) {
        // Once a refusal is settled, the remaining figures are passed over without looking up
        // their fields.
        if (refusal_.settled()) return;
        refusal_.weigh(
            fields_.at(place_++, table, field), [&label] { return label.text(); }, madeBy, value);
    }
    // The refusal is moved out of the sink, so it can be read only from an rvalue, as
    // ProcessedFiguresRefusal does.
    std::string refusal() && { return std::move(refusal_).text(); }

private:
    static KnownFields& Known() {
        // One cache per thread, shared by every CheckingSink on that thread, so the places learnt
        // on one sheet serve the next. Each sink starts again at place 0.
        thread_local KnownFields known;
        return known;
    }
    KnownFields& fields_ = Known();
    std::size_t place_ = 0;
    FigureRefusal refusal_;
};

template <typename Sink>
void EachFigure(Sink& out, ProcessingTables& tables, const SheetInput& in, const SheetResult& r) {
    AddPayment(out, r.payment);
    AddEmployee(out, r.employee, r.ytd);
    AddDeductionLines(out, r.deductionLines);
    if (r.prsaInfo) AddPrsaInfo(out, *r.prsaInfo);
    AddExpenses(out, in.sheet);
    AddClassWeeks(out, tables, in.employee.empNo, r);
}

}  // namespace

std::vector<StoredFigure> ProcessedFigures(ProcessingTables& tables, const SheetInput& in,
                                           const SheetResult& r) {
    // Every figure is listed, with no check of whether its field can hold it.
    std::vector<StoredFigure> out;
    ListingSink sink(out);
    EachFigure(sink, tables, in, r);
    return out;
}

std::string ProcessedFiguresRefusal(ProcessingTables& tables, const SheetInput& in,
                                    const SheetResult& r) {
    // The sheet's own totals first: they are what the clerk typed.
    StoredSheet sheet;
    sheet.totals = in.sheet.totals;
    sheet.cNetPay = r.netPay;
    sheet.cActPay = r.actualPay;
    // A refusal of the sheet's own totals, checked with the computed net and actual pay, is
    // returned before any computed figure is weighed. Otherwise the result is whatever the
    // checking sink settled on.
    if (std::string why = SheetFiguresRefusal(sheet, {}); !why.empty()) return why;
    CheckingSink sink;
    EachFigure(sink, tables, in, r);
    return std::move(sink).refusal();
}

}  // namespace tv
