/*
 * Fills and runs the two payslip selection lists. PrintPayslipsController works out the tax period
 * from the run date and interval using the tax calendar. It then loads one row per payment of that
 * week and pay type, walking employees in surname order. EmployeePayslipsController loads every
 * payment of one employee. Both lists share the "Process" tick column that PayslipTicks counts and
 * sets, and each passes the list itself to RunPayslips as the selection, so the run reads ticks
 * and row values straight from it. Changing the date or interval reloads the list, which drops any
 * ticks the user set.
 */
#include "output/payslips/payslip_selection.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "data/employees_by_surname.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/index_key_numbers.h"
#include "rules/pay_interval.h"
#include "rules/pay_periods.h"
#include "rules/tax_calendar.h"

namespace tv {

namespace {

// A row counts as ticked only when its value holds a bool that is true; a null or a value of
// another type counts as unticked.
bool IsTicked(const ClientValue& v) {
    return std::holds_alternative<bool>(v) && std::get<bool>(v);
}

// Puts the list in ascending order of a field for the run and back after.
class OrderForRun {
public:
    // The index name is the field upper-cased plus "__IdxA", so a field named EmpNo gives
    // "EMPNO__IdxA". The index is added only when no definition of that name exists yet, so
    // repeated runs never add a duplicate. When the list already uses it, nothing changes.
    OrderForRun(ClientDataSet& list, std::string_view field)
        : list_(list), saved_(list.indexName()) {
        std::string upper;
        for (char c : field)
            upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::string name = upper + "__IdxA";
        if (saved_ == name) return;
        bool have = false;
        for (const ClientIndexDef& d : list.indexDefs()) have = have || d.name == name;
        if (!have) list.addIndex({name, std::string(field), false});
        list.setIndexName(name);
    }
    // Restores whatever index was active before, including an empty name, once the object goes out
    // of scope.
    ~OrderForRun() { list_.setIndexName(saved_); }
    OrderForRun(const OrderForRun&) = delete;
    OrderForRun& operator=(const OrderForRun&) = delete;

private:
    ClientDataSet& list_;
    std::string saved_;
};

}  // namespace

// Rescans every row on each call, so the count follows edits made through setValue elsewhere.
int PayslipTicks::count() const {
    int n = 0;
    for (int r = 0; r < list_.rowCount(); ++r) n += IsTicked(list_.value(r, "Process")) ? 1 : 0;
    return n;
}

void PayslipTicks::setTick(int row, bool ticked) {
    list_.setValue(row, "Process", ticked);
}

void PayslipTicks::selectAll() {
    for (int r = 0; r < list_.rowCount(); ++r) setTick(r, true);
}

void PayslipTicks::unselectAll() {
    for (int r = 0; r < list_.rowCount(); ++r) setTick(r, false);
}

PrintPayslipsController::PrintPayslipsController(xbase::Database& db,
                                                 std::filesystem::path companyFolder)
    : db_(db), companyFolder_(std::move(companyFolder)) {
    // The field order here must match the order of values passed to appendRow in load(), with the
    // tick first.
    list_.addField({"Process", ClientFieldType::Boolean, 0, 0, "Print"});
    list_.addField({std::string(fld::EMPNO), ClientFieldType::Integer, 0, 0, "Emp No"});
    list_.addField({std::string(fld::FNAME), ClientFieldType::String, 25, 0, "First Name"});
    list_.addField({std::string(fld::LNAME), ClientFieldType::String, 25, 0, "Last Name"});
    list_.addField({"Date", ClientFieldType::Date, 0, 0, "Date"});
    list_.addField({std::string(fld::PSeqNum), ClientFieldType::Integer, 0, 0, "Payslip No"});
    list_.addField({std::string(fld::SND_PS_EM), ClientFieldType::Boolean, 0, 0, "Email?"});
    list_.addField({std::string(fld::PayNdx), ClientFieldType::String, 2, 0, "PayNdx"});
    list_.createDataSet();
}

void PrintPayslipsController::start(Date runDate, int interval) {
    // A negative interval only stores the clamped date; the period, the list and the ticks are
    // left as they are.
    runDate_ = ClampToTaxYear(runDate);
    interval_ = interval;
    if (interval_ >= 0) workOutPeriod();
}

void PrintPayslipsController::setRunDate(Date date) {
    runDate_ = ClampToTaxYear(date);
    if (interval_ >= 0) workOutPeriod();
}

void PrintPayslipsController::setInterval(int interval) {
    interval_ = interval;
    if (interval_ >= 0) workOutPeriod();
}

std::string PrintPayslipsController::payType() const {
    return std::string(IntervalLetter(interval_));
}

std::string PrintPayslipsController::periodLabel() const {
    // Any interval other than 1 or 2, including -1, falls through to the weekly label and number.
    switch (interval_) {
        case 1:
            return "Tax Fortnight";
        case 2:
            return "Tax Month";
        default:
            return "Tax Week";
    }
}

int PrintPayslipsController::periodNumber() const {
    switch (interval_) {
        case 1:
            // taxFortnight_ is set only by workOutPeriod while the interval is 1, so it may be
            // stale after switching interval.
            return taxFortnight_;
        case 2:
            return taxMonth_;
        default:
            return taxWeek_;
    }
}

void PrintPayslipsController::workOutPeriod() {
    auto cal = db_.cursor(tbl::TaxCal);
    cal.setTag(tag::TaxCalByStartDate);
    cal.seekNearest(key::TaxCalByStartDate(runDate_).key);
    // seekNearest lands on the first start date at or after the run date. Past the end it takes
    // the last row, and on a row starting after the run date it steps back. Either way the period
    // is the calendar row whose start date is at or before the run date.
    if (cal.eof())
        cal.last();
    else if (cal.getDate(fld::DATE_START) > runDate_)
        cal.prior();
    // When no calendar row is under the cursor, the week defaults to 1.
    taxWeek_ = cal.recNo() != 0 ? static_cast<int>(cal.getInt(fld::WEEKNO)) : 1;
    if (interval_ == 1) {
        taxWeek_ = FortnightEndWeek(taxWeek_);
        taxFortnight_ = WeekToFortnight(taxWeek_);
    }
    // The month is the run date's calendar month, not a value read from the calendar table.
    taxMonth_ = runDate_.month();

    const std::string_view flag = interval_ == 2   ? fld::MTH_UPDATE
                                  : interval_ == 1 ? fld::FN_UPDATE
                                                   : fld::WEEK_UPD;
    auto all = db_.cursor(tbl::TaxCal);
    all.setTag(tag::TaxCalByWeek);
    lastRun_ = 0;
    // Every row flagged as updated for the interval overwrites lastRun_, so in week order the last
    // flagged period wins, and 0 remains when none is flagged.
    for (bool ok = all.first(); ok; ok = all.next()) {
        if (!all.getBool(flag)) continue;
        const int week = static_cast<int>(all.getInt(fld::WEEKNO));
        lastRun_ = interval_ == 2   ? static_cast<int>(all.getInt(fld::MONTHNO))
                   : interval_ == 1 ? WeekToFortnight(week)
                                    : week;
    }
    // For monthly runs this replaces the week found above, after the loop that uses its own row
    // weeks, so load() reads payments of the month's last week.
    if (interval_ == 2) taxWeek_ = LastWeekOfMonth(taxMonth_);
    load();
}

void PrintPayslipsController::load() {
    list_.emptyDataSet();
    auto emp = db_.cursor(tbl::Employee);
    auto pay = db_.cursor(tbl::Payment);
    pay.setTag(tag::PaymentByWeekEmployee);
    const std::string type = payType();
    // An employee record that cannot be reached is skipped. An employee with several payments of
    // the week and pay type gets one row per payment, each ticked.
    for (std::uint32_t record : EmployeeRecordsBySurname(db_)) {
        if (!emp.go(record)) continue;
        const int empNo = static_cast<int>(emp.getInt(fld::EMPNO));
        const std::string prefix = key::PaymentByWeekEmployee(taxWeek_, empNo).key;
        pay.setScope(prefix, prefix);
        for (bool p = pay.first(); p; p = pay.next()) {
            // Only payments whose pay type equals the interval letter are listed; with no interval
            // the letter comes from IntervalLetter(-1).
            if (pay.getString(fld::PAYTYPE) != type) continue;
            list_.appendRow({true, std::int64_t(empNo), emp.getString(fld::FNAME),
                             emp.getString(fld::LNAME), pay.getDate(fld::PAYDATE),
                             pay.getInt(fld::PSeqNum), emp.getBool(fld::SND_PS_EM),
                             pay.getString(fld::PayNdx)});
        }
        pay.clearScope();
    }
    // The last-name sort applies only while no index is set, so an order the user chose survives a
    // reload.
    if (list_.indexName().empty()) SortClientDataSetByField(list_, fld::LNAME);
}

void PrintPayslipsController::selectAllNonEmail() {
    for (int r = 0; r < list_.rowCount(); ++r) {
        const ClientValue& email = list_.value(r, fld::SND_PS_EM);
        // Rows with a true e-mail flag are unticked; rows with a false or missing flag are ticked.
        ticks_.setTick(r, !IsTicked(email));
    }
}

PayslipOutcome PrintPayslipsController::run(PayslipRunContext context, char mode, char output) {
    // The context is taken by value, so these fields are set on the copy and the caller's context
    // is untouched.
    context.db = &db_;
    context.companyFolder = companyFolder_;
    // The run walks the list as it is shown: in employee-number order.
    OrderForRun order(list_, fld::EMPNO);
    PayslipRunRequest request;
    request.selection = &list_;
    request.payFreq = payType();
    // The period's run date names the files of this single-period list.
    request.payDateYmd = runDate_.toDtos();
    request.taxWeek = std::to_string(taxWeek_);
    request.mode = mode;
    request.output = output;
    // The run reads "EmpNo" without regard to case.
    return RunPayslips(context, request);
}

EmployeePayslipsController::EmployeePayslipsController(xbase::Database& db, int empNo)
    : db_(db), empNo_(empNo) {
    list_.addField({"Process", ClientFieldType::Boolean, 0, 0, "Print"});
    list_.addField({"Date", ClientFieldType::Date, 0, 0, "Date"});
    list_.addField({std::string(fld::WEEKNO), ClientFieldType::Integer, 0, 0, "Week No"});
    list_.addField({std::string(fld::PAYTYPE), ClientFieldType::String, 1, 0, "Pay Type"});
    list_.addField({std::string(fld::PayNdx), ClientFieldType::String, 2, 0, "Index"});
    // The seven amounts become numeric columns with two decimals, in the order their values follow
    // in load().
    const std::pair<std::string_view, const char*> amounts[] = {
        {fld::GROSS_PAY, "Gross Pay"}, {fld::TAXPDPER, "Income Tax"},
        {fld::USCPAID, "USC"},         {fld::EE_RSI, "EE PRSI"},
        {fld::NETPAYPER, "Net Pay"},   {fld::NonGrPay, "Non Gross Pay"},
        {fld::ACTPAY, "Actual Pay"}};
    for (const auto& [name, label] : amounts)
        list_.addField({std::string(name), ClientFieldType::Number, 0, 2, label});
    list_.addField({std::string(fld::PRSICLASS), ClientFieldType::String, 2, 0, "PRSI Class"});
    list_.addField({std::string(fld::INSWEEKS), ClientFieldType::Integer, 0, 0, "Ins Weeks"});
    list_.addField({std::string(fld::PAYFREQ), ClientFieldType::String, 1, 0, "PayFreq"});
    list_.addField({std::string(fld::EMPNO), ClientFieldType::Integer, 0, 0, "EMPNO"});
    list_.addField({std::string(fld::SND_PS_EM), ClientFieldType::Boolean, 0, 0, "snd_ps_em"});
    list_.createDataSet();
}

void EmployeePayslipsController::load() {
    list_.emptyDataSet();
    bool email = false;
    {
        auto emp = db_.cursor(tbl::Employee);
        if (SeekBy(emp, key::EmployeeByNumber(empNo_))) email = emp.getBool(fld::SND_PS_EM);
    }
    auto pay = db_.cursor(tbl::Payment);
    ScopeBy(pay, key::PaymentByEmployeeDate(empNo_));
    for (bool ok = pay.first(); ok; ok = pay.next()) {
        const std::string ndx = pay.getString(fld::PayNdx);
        // The "Pay Type" column holds "P" for pay index "01" and "S" for any other index. The
        // payment's own PAYTYPE goes into the PayFreq column, which run() reads as the frequency.
        list_.appendRow({true, pay.getDate(fld::PAYDATE), pay.getInt(fld::WEEKNO),
                         std::string(ndx == "01" ? "P" : "S"), ndx, pay.getMoney(fld::GROSS_PAY),
                         pay.getMoney(fld::TAXPDPER), pay.getMoney(fld::USCPAID),
                         pay.getMoney(fld::EE_RSI), pay.getMoney(fld::NETPAYPER),
                         pay.getMoney(fld::NonGrPay), pay.getMoney(fld::ACTPAY),
                         pay.getString(fld::PRSICLASS), pay.getInt(fld::INSWEEKS),
                         pay.getString(fld::PAYTYPE), std::int64_t(empNo_), email});
    }
}

PayslipOutcome EmployeePayslipsController::run(PayslipRunContext context, int currentRow, char mode,
                                               char output) {
    context.db = &db_;
    PayslipRunRequest request;
    request.selection = &list_;
    // Frequency and week come only from an in-range current row whose values have the expected
    // types; otherwise both stay empty.
    if (currentRow >= 0 && currentRow < list_.rowCount()) {
        const ClientValue& f = list_.value(currentRow, fld::PAYFREQ);
        if (std::holds_alternative<std::string>(f)) request.payFreq = std::get<std::string>(f);
        const ClientValue& w = list_.value(currentRow, fld::WEEKNO);
        if (std::holds_alternative<std::int64_t>(w))
            request.taxWeek = std::to_string(std::get<std::int64_t>(w));
    }
    // Every row names its files by its own pay date.
    request.payDateYmd.clear();
    request.mode = mode;
    request.output = output;
    return RunPayslips(context, request);
}

}  // namespace tv
