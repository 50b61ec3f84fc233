/*
 * Fills the survey's calculated cells from employee and payment rows, and reads those rows from
 * the company's tables. ReadEhecsRows gathers every employee and, month by month through the
 * quarter, each payment with its WEEKLY flag, GROSS lines and pension deductions. CalculateEhecs
 * counts heads on the first day, on the last day and as hires. It then adds each payment's
 * contributions, insured weeks and line amounts into cells keyed by group and category. Amounts
 * and hours go into separate Totals tables, so hours can be rounded once at the end. Both
 * functions validate the year and quarter through EhecsQuarterOf before any work.
 */
#include "output/ehecs/ehecs_calculation.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"
#include "rules/edition.h"

namespace tv {

namespace {

// Products of two four-decimal amounts need more than 64 bits.
__extension__ typedef __int128 Wide;

// C, H, E and T are in both the regular and the benefit lists. A full- or part-time line of one of
// those kinds therefore feeds its benefit cell and regular wages.
constexpr std::string_view kRegularKinds = "RBSCHET";
constexpr std::string_view kIrregularKinds = "IA";
constexpr std::string_view kBenefitKinds = "CDHET";

// A blank field gives 0 from Letter, and the zero test keeps that from ever counting as a member.
bool OneOf(char c, std::string_view letters) {
    return c != 0 && letters.find(c) != std::string_view::npos;
}

// The first character after trimming and upper-casing, or 0 for blank text.
char Letter(std::string_view text) {
    const std::string t = UpperAscii(TrimBlanks(text));
    return t.empty() ? 0 : t.front();
}

// a / b rounded to four decimals, a half away from zero, in units.
std::int64_t DivideToUnits(Wide numerator, Wide denominator) {
    const bool negative = (numerator < 0) != (denominator < 0);
    if (numerator < 0) numerator = -numerator;
    if (denominator < 0) denominator = -denominator;
    Wide q = numerator / denominator;
    if ((numerator % denominator) * 2 >= denominator) ++q;
    return static_cast<std::int64_t>(negative ? -q : q);
}

// GROSS_PAY / NETPAYPER of a net-to-gross payment as the factor its lines
// are grossed up by, in units of 1/10000: first a percentage rounded to
// four decimals, then divided by 100 and rounded again.
std::int64_t LineFactor(const EhecsPayment& p) {
    // A plain payment, or a zero gross or net, keeps the factor at one whole (kScale). This also
    // avoids dividing by zero.
    if (!p.netToGross || p.row.grossPay.isZero() || p.row.netPayPer.isZero()) return Money::kScale;
    // Example at four decimals: gross 150 over net 120 gives 1500000 * 100 * 10000 / 1200000 =
    // 1250000, which is 125.0000 percent. Dividing by 100 gives 12500, a factor of 1.25.
    const std::int64_t percent = DivideToUnits(
        static_cast<Wide>(p.row.grossPay.units()) * 100 * Money::kScale, p.row.netPayPer.units());
    return DivideToUnits(percent, 100);
}

Money Scaled(Money amount, std::int64_t factor) {
    // A factor of exactly one returns the amount untouched, with no rounding.
    if (factor == Money::kScale) return amount;
    return Money::fromUnits(
        DivideToUnits(static_cast<Wide>(amount.units()) * factor, Money::kScale));
}

// Insured weeks / 13 as a whole number, a half to the even number (13 is
// odd, so no count lies exactly half way).
std::int64_t AverageOfWeeks(std::int64_t weeks) {
    // Example: 20 weeks gives 1 remainder 7, and 14 > 13 rounds up to 2. 19 weeks gives remainder
    // 6 and stays at 1.
    if (weeks < 1) return 0;
    const std::int64_t whole = weeks / 13;
    return weeks % 13 * 2 > 13 ? whole + 1 : whole;
}

// Sums by cell index. A group, category or name that has no cell index is dropped, so it adds
// nothing.
class Totals {
public:
    void add(std::string_view group, char category, Money amount) {
        const auto at = EhecsCellIndex(group, category);
        if (at) sums_[*at] += amount;
    }
    void addAlone(std::string_view name, Money amount) {
        const auto at = EhecsCellIndex(name);
        if (at) sums_[*at] += amount;
    }
    Money& operator[](int index) { return sums_[index]; }

private:
    std::array<Money, kEhecsCellCount> sums_{};
};

// Type F, P, A or O with category M, C or P. Type X and blanks fail.
bool ValidKey(char type, char category) {
    return OneOf(type, "FPAO") && OneOf(category, "MCP");
}

void CountEmployees(const std::vector<EmployeeRow>& employees, const EhecsQuarter& q,
                    Totals& totals) {
    for (const EmployeeRow& e : employees) {
        const char type = Letter(e.csoType);
        const char category = Letter(e.csoCate);
        // Only full- and part-time employees are headcounted. Types A and O enter the survey
        // through insured weeks instead.
        if (type != 'F' && type != 'P') continue;
        if (!ValidKey(type, category)) continue;
        // A blank finish date means the employee is still there.
        const bool leftBefore = !e.finishDate.isBlank() && e.finishDate < q.first;
        if (leftBefore) continue;
        const bool ft = type == 'F';
        const Money one = Money::fromEuros(1);
        // Someone who started on the first day counts both at the first day and as hired.
        const bool startedByFirst = e.startDate.isBlank() || e.startDate <= q.first;
        const bool hired =
            !e.startDate.isBlank() && e.startDate >= q.first && e.startDate <= q.last;
        if (hired) totals.add(ft ? "HireFt" : "HirePt", category, one);
        if (startedByFirst) totals.add(ft ? "FstFt" : "FstPt", category, one);
        // Everyone employed on the last day: started by it, not gone before it.
        const bool startedByLast = e.startDate.isBlank() || e.startDate <= q.last;
        const bool stillThere = e.finishDate.isBlank() || e.finishDate >= q.last;
        if (startedByLast && stillThere) totals.add(ft ? "LstFt" : "LstPt", category, one);
    }
}

}  // namespace

EhecsQuarter EhecsQuarterOf(int year, int quarter) {
    if (year != kTaxYear)
        throw std::invalid_argument("the survey is of the tax year " + std::to_string(kTaxYear));
    if (quarter < 1 || quarter > 4) throw std::invalid_argument("the quarter is 1 to 4");
    EhecsQuarter q;
    // Quarter 2 gives months 4 to 6, and its last day is the 1st of month 7 less one day. Quarter
    // 4 is handled apart because month 13 does not exist.
    q.firstMonth = 3 * quarter - 2;
    q.lastMonth = 3 * quarter;
    q.first = Date::fromYmd(year, q.firstMonth, 1);
    q.last = quarter == 4 ? Date::fromYmd(year, 12, 31)
                          : Date::fromYmd(year, q.lastMonth + 1, 1).addDays(-1);
    return q;
}

Money EhecsFigures::at(std::string_view name) const {
    const auto i = EhecsCellIndex(name);
    // An unknown name, or a cell Calculate left empty, reads as zero.
    return i && cells[*i] ? *cells[*i] : Money{};
}

EhecsFigures CalculateEhecs(const EhecsRows& rows, int year, int quarter) {
    const EhecsQuarter q = EhecsQuarterOf(year, quarter);
    Totals amounts;  // amounts and counts, four decimals
    Totals hours;    // exact hours, rounded once at the end
    std::map<char, std::int64_t> appWeeks, otherWeeks;
    std::map<char, Money> pension;

    CountEmployees(rows.employees, q, amounts);

    std::vector<const EhecsPayment*> payments;
    for (const EhecsPayment& p : rows.payments)
        if (p.row.monthNo >= q.firstMonth && p.row.monthNo <= q.lastMonth) payments.push_back(&p);
    // stable_sort keeps the read order of payments within each month.
    std::stable_sort(payments.begin(), payments.end(),
                     [](const auto* a, const auto* b) { return a->row.monthNo < b->row.monthNo; });

    for (const EhecsPayment* pp : payments) {
        const EhecsPayment& p = *pp;
        const std::string key = UpperAscii(TrimBlanks(p.csoKey));
        // After trimming and upper-casing, the key must be exactly two valid letters. Any other
        // key makes the whole payment, refund included, count nowhere.
        if (key.size() != 2 || !ValidKey(key[0], key[1])) continue;
        const char t = key[0];
        const char c = key[1];
        const bool ftPt = t == 'F' || t == 'P';
        // A refund is taken once per payment, whatever its type, when dbNonTax is positive and
        // keptSwCheque is false.
        if (p.row.dbNonTax > Money{} && !p.row.keptSwCheque)
            amounts.addAlone("Rfund", p.row.dbNonTax);
        // Type A adds its employer contribution to SSecAp and its insured weeks to appWeeks. Type
        // O adds only weeks. F and P add the contribution to PRSI.
        if (t == 'A') {
            amounts.add("SSecAp", c, p.row.erRsi);
            appWeeks[c] += p.row.insWeeks;
        } else if (t == 'O') {
            otherWeeks[c] += p.row.insWeeks;
        } else {
            amounts.add("PRSI", c, p.row.erRsi);
        }
        // The factor is fixed for the payment and applied to every one of its lines.
        const std::int64_t factor = LineFactor(p);
        for (const EhecsPayLine& line : p.lines) {
            const Money amount = Scaled(line.total, factor);
            const char kind = Letter(line.csoType);
            const bool regular = OneOf(kind, kRegularKinds);
            const bool irregular = OneOf(kind, kIrregularKinds);
            const bool overtime = kind == 'O';
            // Because of the break, only the first LineKind cell matching the line's kind and the
            // payment's category takes the amount.
            if (ftPt && OneOf(kind, kBenefitKinds)) {
                for (const EhecsCell& cell : EhecsCells())
                    if (cell.source == EhecsSource::LineKind && cell.lineKind == kind &&
                        cell.category == c) {
                        amounts.add(cell.group, c, amount);
                        break;
                    }
            }
            if (ftPt) {
                const bool ft = t == 'F';
                // Regular and overtime lines add their exact hours. Irregular lines add no hours.
                if (regular) {
                    amounts.add(ft ? "RegWgFt" : "RegWgPt", c, amount);
                    hours.add(ft ? "CHrsFt" : "CHrsPt", c, line.hours);
                } else if (overtime) {
                    amounts.add(ft ? "OvrtFt" : "OvrtPt", c, amount);
                    hours.add(ft ? "OTHrFt" : "OTHrPt", c, line.hours);
                } else if (irregular) {
                    amounts.add(ft ? "IrrBFt" : "IrrBPt", c, amount);
                }
            } else if (t == 'A') {
                amounts.add("AppWg", c, amount);
                if (regular) hours.add("CHrsAp", c, line.hours);
                if (overtime) hours.add("OTHrAp", c, line.hours);
            }
        }
        for (Money erCont : p.pensionErCont) pension[c] += erCont;
    }

    // The map lookups insert zero for a category with no data, so every category's App, OtPer and
    // Pen cells receive an entry, 0 when there were no weeks or pension.
    for (char c : kEhecsCategories) {
        amounts.add("App", c, Money::fromEuros(AverageOfWeeks(appWeeks[c])));
        amounts.add("OtPer", c, Money::fromEuros(AverageOfWeeks(otherWeeks[c])));
        amounts.add("Pen", c, RoundMoney(pension[c], 0, Rounding::HalfEven));
    }

    EhecsFigures figures;
    const auto cells = EhecsCells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const EhecsCell& cell = cells[i];
        // Typed cells stay empty, so calculate leaves what the user typed in them.
        if (cell.typed()) continue;
        const int at = static_cast<int>(i);
        const bool isHours =
            cell.source == EhecsSource::RegularHours || cell.source == EhecsSource::OvertimeHours;
        // Hours are rounded half to even to whole hours only here, after exact summing. Every
        // other cell takes the amounts table as summed.
        figures.cells[i] = isHours ? RoundMoney(hours[at], 0, Rounding::HalfEven) : amounts[at];
    }
    return figures;
}

EhecsRows ReadEhecsRows(xbase::Database& db, int year, int quarter) {
    const EhecsQuarter q = EhecsQuarterOf(year, quarter);
    EhecsRows rows;
    {
        // The employee cursor lives in its own block, so its scope ends before the payment cursors
        // are opened.
        xbase::Cursor employee = db.cursor(tbl::Employee);
        employee.setTag(tag::EmployeeByNumber);
        xbase::FieldPlaces places;
        for (bool more = employee.first(); more; more = employee.next())
            rows.employees.push_back(ReadEmployeeRow(employee, places));
    }
    xbase::Cursor payment = db.cursor(tbl::Payment);
    xbase::Cursor weekly = db.cursor(tbl::Weekly);
    xbase::Cursor gross = db.cursor(tbl::Gross);
    xbase::Cursor payDed = db.cursor(tbl::PayDed);
    for (int month = q.firstMonth; month <= q.lastMonth; ++month) {
        ScopeBy(payment, key::PaymentByMonth(month));
        for (bool more = payment.first(); more; more = payment.next()) {
            EhecsPayment p;
            p.row = ReadPaymentRow(payment);
            p.csoKey = payment.getString(fld::CSOKEY);
            const int emp = p.row.empNo;
            const int week = p.row.weekNo;
            // When no WEEKLY sheet is found, netToGross stays false and the payment's lines are
            // not grossed up.
            if (SeekBy(weekly, key::WeeklyByEmployeeWeek(emp, week, p.row.payNdx)))
                p.netToGross = weekly.getBool(fld::NETTOGROSS);
            // The employee, week and pay index select the payment's GROSS lines, and below its
            // PAYDED lines.
            ScopeBy(gross, key::GrossByEmployeeWeek(emp, week, p.row.payNdx));
            for (bool line = gross.first(); line; line = gross.next())
                p.lines.push_back({gross.getMoney(fld::TOTAL), gross.getMoney(fld::HOURS),
                                   gross.getString(fld::CSOTYPE)});
            // The scope is cleared before the same cursor is scoped to the next payment.
            gross.clearScope();
            ScopeBy(payDed, key::PayDedByEmployeeWeek(emp, week, p.row.payNdx));
            for (bool line = payDed.first(); line; line = payDed.next())
                if (UpperAscii(TrimBlanks(payDed.getString(fld::TYPE))) == "P")
                    p.pensionErCont.push_back(payDed.getMoney(fld::ERCONT));
            payDed.clearScope();
            rows.payments.push_back(std::move(p));
        }
        payment.clearScope();
    }
    return rows;
}

}  // namespace tv
