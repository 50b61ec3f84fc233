#include "employees/employee_cessation.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "company/identifier_tables.h"
#include "company/rebuild_cumulatives.h"
#include "company/supplementary_sheet.h"
#include "data/company_action.h"
#include "data/null_init.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "employees/employee_checks.h"
#include "employees/prsi_status.h"
#include "platform/file_names.h"
#include "platform/prompts.h"
#include "platform/values/number_text.h"
#include "platform/values/text.h"
#include "rules/edition.h"
#include "rules/pay_periods.h"

namespace tv {

namespace {

constexpr std::string_view kUnceaseCaption = "Un-cease this employment";
constexpr std::string_view kNotifyCaption = "Notify Cessation to ROS";
constexpr std::string_view kPaymentCaption = "Create a Cessation Notification";
constexpr std::string_view kCheckCaption = "Check ROS Status";

// The person's details a restarted employment takes over from the ceased
// one, in the order they are copied.
constexpr std::string_view kRestartFields[] = {
    fld::FNAME,    fld::LNAME,     fld::RSINO,     fld::ADDR1,     fld::ADDR2,     fld::ADDR3,
    fld::POSTCODE, fld::EIRCode,   fld::CTRYCode,  fld::COUNTY,    fld::PAYPERIOD, fld::DOB,
    fld::SEX,      fld::BIC,       fld::IBAN,      fld::BANKADDR3, fld::BANKADDR4, fld::SND_PS_EM,
    fld::PHONE,    fld::BANKNAME,  fld::ACCNAME,   fld::ACCNO,     fld::SORTCODE,  fld::BANKADDR1,
    fld::EPIN_PS,  fld::BANKADDR2, fld::MOBILE,    fld::NEXTOFKIN, fld::PPATHREF,  fld::EMAIL_GEN,
    fld::EMAIL_PS, fld::DEPT,      fld::CLASSJ,    fld::CSO_CATE,  fld::CSO_TYPE,  fld::HRSFACT,
    fld::TITLE,    fld::PAYMETHOD, fld::PRSI_Stat,
};

bool IsSubmitted(std::string_view submitCfm) {
    const std::string s = TrimBlanks(submitCfm);
    return s == "P" || s == "Y";
}

// Runs a save; when it is refused or fails (the write group then stored
// nothing), the record's buffer gets back what the action had set.
template <typename Save, typename PutBack>
bool SaveOrPutBack(Save save, PutBack putBack) {
    try {
        if (save()) return true;
    } catch (...) {
        putBack();
        throw;
    }
    putBack();
    return false;
}

}  // namespace

EmployeeCessation::EmployeeCessation(EmployeeController& employees, Date today,
                                     EmployeeRpnLookup lookup)
    : employees_(employees), today_(ClampToTaxYear(today)), lookup_(std::move(lookup)) {}

void EmployeeCessation::setToday(Date today) {
    today_ = ClampToTaxYear(today);
}

bool EmployeeCessation::ceased() const {
    return employees_.employee().loaded() && employees_.employee().flag(fld::CEASED);
}

std::string EmployeeCessation::currentStatusText() const {
    return ceased() ? "Ceased" : "Active";
}

std::string EmployeeCessation::ceaseCaption() const {
    return ceased() ? "Un-cease Employment" : "Cease Employment";
}

std::string EmployeeCessation::ceasedNoticeText() const {
    return "Employment Ceased :  " + employees_.employee().date(fld::FINISHDATE).toDmy();
}

// ---- the record refresh ----------------------------------------------------------

void EmployeeCessation::refresh() {
    lines_.clear();
    notified_ = 0;
    subPending_ = false;
    rosStatus_ = std::string(kRosStatusUnknown);
    rosCessDateText_.clear();
    rpnCessDate_ = Date();
    rpnTaxBasis_.clear();
    if (!employees_.employee().loaded()) {
        ceaseVisible_ = notifyEnabled_ = finishNotice_ = ceasedNotice_ = false;
        return;
    }
    if (employees_.employee().flag(fld::ROSReg)) rosStatus_ = std::string(kRosStatusCurrent);
    readLines();
    readLatestRpn();
    readLastPayment();
    deriveState();
}

// The employee's cessation lines, latest week first.  The first line,
// once submitted, tells whether the revenue service has the employment
// as ceased (a finish date was sent) or as current.
void EmployeeCessation::readLines() {
    xbase::Cursor c = employees_.db().cursor(tbl::PrsLines);
    ScopeBy(c, key::PrsLinesByEmployeeWeek(employees_.empNo()));
    for (bool ok = c.first(); ok && !c.eof(); ok = c.next()) {
        if (TrimBlanks(c.getString(fld::CeaseNt)) != "Y") continue;
        CessationLine l;
        l.finishDate = c.getDate(fld::FINISHDATE);
        l.lineItemId = TrimBlanks(c.getString(fld::LineItemID));
        l.submitCfm = TrimBlanks(c.getString(fld::SubmitCfm));
        l.weekNo = static_cast<int>(c.getInt(fld::WEEKNO));
        l.rosAction = TrimBlanks(c.getString(fld::ROSAction));
        l.rosDone = c.getBool(fld::ROSDone);
        l.rosNote = TrimBlanks(c.getString(fld::ROSNote));
        l.rosStatus = TrimBlanks(c.getString(fld::ROSStatus));
        l.prevItemId = TrimBlanks(c.getString(fld::PrevItemID));
        lines_.push_back(std::move(l));
    }
    // Latest week first; within a week the line written last first.
    std::reverse(lines_.begin(), lines_.end());
    std::stable_sort(
        lines_.begin(), lines_.end(),
        [](const CessationLine& a, const CessationLine& b) { return a.weekNo > b.weekNo; });
    if (!lines_.empty() && IsSubmitted(lines_.front().submitCfm))
        rosStatus_ =
            std::string(lines_.front().finishDate.isBlank() ? kRosStatusCurrent : kRosStatusCeased);
    notified_ = static_cast<int>(std::count_if(
        lines_.begin(), lines_.end(), [](const auto& l) { return !l.finishDate.isBlank(); }));
}

// The latest RPN is read after the lines: a cessation date on it is the
// revenue service's own word.
void EmployeeCessation::readLatestRpn() {
    rpnTaxBasis_.clear();
    rpnCessDate_ = Date();
    xbase::Cursor c = employees_.db().cursor(tbl::Rpn);
    ScopeBy(c, key::RpnByEmployeeNumber(employees_.empNo()));
    if (!c.last() || c.eof() || c.getInt(fld::EMPNO) != employees_.empNo()) return;
    rpnTaxBasis_ = TrimBlanks(c.getString(fld::TAXBASIS));
    rpnCessDate_ = c.getDate(fld::CessDate);
    if (!rpnCessDate_.isBlank()) {
        rosStatus_ = std::string(kRosStatusCeased);
        rosCessDateText_ = rpnCessDate_.toDmy();
    }
}

void EmployeeCessation::readLastPayment() {
    xbase::Cursor c = employees_.db().cursor(tbl::Payment);
    ScopeBy(c, key::PaymentByEmployee(employees_.empNo()));
    subPending_ = c.last() && !c.eof() && IsBlankText(c.getString(fld::LineItemID)) &&
                  TrimBlanks(c.getString(fld::SubmitCfm)) == "N";
}

void EmployeeCessation::deriveState() {
    const RecordBuffer& e = employees_.employee();
    const bool isCeased = e.flag(fld::CEASED);
    notifyEnabled_ =
        rosStatus_ != kRosStatusCeased && !subPending_ && !IsBlankText(e.get(fld::RPNNum));
    finishNotice_ = notifyEnabled_ && !e.date(fld::FINISHDATE).isBlank() && isCeased;
    ceaseVisible_ = !(rosStatus_ == kRosStatusCeased && !rpnCessDate_.isBlank() &&
                      rpnCessDate_ < today_ && isCeased);
    ceasedNotice_ = isCeased;
}

// ---- cease and un-cease -------------------------------------------------------------

bool EmployeeCessation::toggleCease() {
    if (!employees_.employee().loaded()) return false;
    RecordBuffer& e = employees_.employee();
    const std::string oldFinish = e.get(fld::FINISHDATE);
    const std::string oldCeased = e.get(fld::CEASED);
    const auto putBack = [&] {
        e.set(fld::FINISHDATE, oldFinish);
        e.set(fld::CEASED, oldCeased);
    };
    if (!e.flag(fld::CEASED)) {
        if (!employees_.prompter().yesNo("Cease this employment?", "Cease this employment"))
            return false;
        const Date finish = e.date(fld::FINISHDATE);
        if (finish.isBlank() || finish < Date::fromYmd(kTaxYear, 1, 1))
            e.setDate(fld::FINISHDATE, today_);
        e.setFlag(fld::CEASED, true);
        if (!SaveOrPutBack([&] { return employees_.save(); }, putBack)) return false;
        if (rosStatus_ != kRosStatusCeased)
            employees_.prompter().information(
                "Revenue will be notified of Cessation of this employment when the next Payslip "
                "is submitted");
        finishNotice_ = true;
        ceasedNotice_ = true;
        return true;
    }

    std::string question = "Un-cease this employment?";
    if (rosStatus_ != kRosStatusCeased && notified_ > 1)
        question =
            "The Finish Date for this employment has already been notified to ROS.\r\nTo complete "
            "the uncease process, the " +
            std::to_string(notified_) + " submissions " +
            " shown in the Cease Notifications to ROS panel will now be reset for "
            "resubmission.\r\nDo you wish to continue?";
    else if (notified_ == 1)
        question =
            "The Finish Date for this employment has already been notified to ROS.\r\nTo complete "
            "the uncease process, the  submission  shown in the Cease Notifications to ROS panel "
            "will now be reset for resubmission.\r\nDo you wish to continue?";
    if (!employees_.prompter().yesNo(question, kUnceaseCaption)) return false;
    e.setFlag(fld::CEASED, false);
    e.set(fld::FINISHDATE, "");
    int reset = 0;
    int removed = 0;
    if (!SaveOrPutBack(
            [&] {
                return employees_.saveWith([&](CompanyAction& action) {
                    reset = resetCessationLines(action);
                    removed = removeUnsentCessationPayments(action);
                });
            },
            putBack))
        return false;
    if (removed > 0) readLastPayment();
    if (reset > 0) subPending_ = true;
    finishNotice_ = false;
    ceasedNotice_ = false;
    return true;
}

int EmployeeCessation::resetCessationLines(CompanyAction& action) {
    xbase::Cursor payment = action.cursor(tbl::Payment);
    payment.setTag(tag::PaymentByLineItem);
    xbase::Cursor line = action.cursor(tbl::PrsLines);
    ScopeBy(line, key::PrsLinesByEmployeeWeek(employees_.empNo()));
    std::vector<std::uint32_t> toReset;
    for (bool ok = line.first(); ok && !line.eof(); ok = line.next()) {
        if (TrimBlanks(line.getString(fld::CeaseNt)) != "Y" ||
            line.getDate(fld::FINISHDATE).isBlank() || !IsSubmitted(line.getString(fld::SubmitCfm)))
            continue;
        toReset.push_back(line.recNo());
    }
    int count = 0;
    for (std::uint32_t recNo : toReset) {
        line.go(recNo);
        const std::string item = TrimBlanks(line.getString(fld::LineItemID));
        // A line without an item ID names no payment.
        if (item.empty() || !payment.seek(item)) continue;
        payment.edit();
        payment.setString(fld::SubmitCfm, "N");
        payment.post();
        line.edit();
        line.setString(fld::ROSAction, "R");
        line.setBool(fld::ROSDone, false);
        line.post();
        ++count;
    }
    return count;
}

// A cessation payment is the empty processed sheet and payment that
// createCessationPayment writes: a later sheet than "01" of the week, no pay
// lines, no pay and no insurable weeks.  Only one not yet sent (no line item,
// not confirmed) is taken back; a sent one is replaced through its line.
int EmployeeCessation::removeUnsentCessationPayments(CompanyAction& action) {
    const int empNo = employees_.empNo();
    xbase::Cursor payment = action.cursor(tbl::Payment);
    ScopeBy(payment, key::PaymentByEmployee(empNo));
    xbase::Cursor lines = action.cursor(tbl::Gross);
    std::vector<std::pair<std::uint32_t, std::pair<std::int64_t, std::string>>> found;
    for (bool ok = payment.first(); ok && !payment.eof(); ok = payment.next()) {
        const std::string sheet = payment.getRaw(fld::PayNdx);
        if (!IsBlankText(payment.getString(fld::LineItemID)) ||
            TrimBlanks(payment.getString(fld::SubmitCfm)) != "N" || TrimBlanks(sheet) == "01" ||
            !payment.getMoney(fld::GROSS_PAY).isZero() || payment.getInt(fld::INSWEEKS) != 0)
            continue;
        const std::int64_t week = payment.getInt(fld::WEEKNO);
        ScopeBy(lines, key::GrossByWeekEmployee(week, empNo, sheet));
        const bool hasLines = lines.first() && !lines.eof();
        lines.clearScope();
        if (hasLines) continue;
        found.push_back({payment.recNo(), {week, sheet}});
    }
    payment.clearScope();
    xbase::Cursor weekly = action.cursor(tbl::Weekly);
    for (const auto& [recNo, sheetKey] : found) {
        if (!payment.go(recNo)) throw std::runtime_error("cessation payment went missing");
        payment.deleteRecord();
        if (SeekBy(weekly, key::WeeklyByWeekEmployee(sheetKey.first, empNo, sheetKey.second)))
            weekly.deleteRecord();
    }
    return static_cast<int>(found.size());
}

// ---- the cessation payment ------------------------------------------------------------

bool EmployeeCessation::notifyCessation(bool* focusFinishDate) {
    if (focusFinishDate) *focusFinishDate = false;
    if (!employees_.employee().loaded()) return false;
    notifyEnabled_ = false;
    rosCessDateText_.clear();
    const Date finish = employees_.employee().date(fld::FINISHDATE);
    if (finish.isBlank() || finish.year() > kTaxYear) {
        employees_.prompter().warning(
            finish.isBlank() ? "A Finish Date is required to notify cessation to ROS.\r\n"
                             : "Finish Date cannot be post 2025",
            kNotifyCaption);
        if (focusFinishDate) *focusFinishDate = true;
        return false;
    }
    refreshRosStatus();
    if (rosStatus_ == kRosStatusCeased) return false;
    return createCessationPayment();
}

bool EmployeeCessation::createCessationPayment() {
    RecordBuffer& e = employees_.employee();
    Date d = ClampToTaxYear(today_);
    if (e.date(fld::FINISHDATE).isBlank()) {
        employees_.prompter().error("A Finish date is required to send a Cessation Notification",
                                    kPaymentCaption);
        return false;
    }
    const std::string payPeriod = TrimBlanks(e.get(fld::PAYPERIOD));
    int week = PeriodNumberForDate(payPeriod, d);

    // The employee's last time sheet: the cessation never goes before it.
    xbase::Cursor weekly = employees_.db().cursor(tbl::Weekly);
    ScopeBy(weekly, key::WeeklyByEmployeeWeek(employees_.empNo()));
    int lastWeek = 0;
    if (weekly.last() && !weekly.eof()) lastWeek = static_cast<int>(weekly.getInt(fld::WEEKNO));
    if (lastWeek > 0 && week < lastWeek) {
        week = lastWeek;
        // Week 53's seventh day is in the next year: the payment stays in
        // the tax year.
        d = ClampToTaxYear(DayNumberToDate(kTaxYear, 7 * week));
    }
    // Above every sheet of the week, an adjustment's payment (which has no
    // time sheet) among them.
    const int sheet = NextSupplementarySheet(employees_.db(), employees_.empNo(), week);
    if (sheet > kMostSheetsInPeriod) {
        employees_.prompter().error("Employee " + std::to_string(employees_.empNo()) +
                                        " already has " + std::to_string(kMostSheetsInPeriod) +
                                        " time sheets in week " + std::to_string(week) +
                                        ".\r\nNo further sheet can be added for the cessation; "
                                        "nothing was written.",
                                    kPaymentCaption);
        return false;
    }
    const std::string sheetNo = SheetText(sheet);

    const std::string oldPsn = e.get(fld::LastPSN);
    const int psn = e.integer(fld::LastPSN) + 1;
    e.setInt(fld::LastPSN, psn);
    const int empNo = employees_.empNo();
    const auto putBack = [&] { e.set(fld::LastPSN, oldPsn); };
    const bool saved = SaveOrPutBack(
        [&] {
            return employees_.saveWith([&](CompanyAction& action) {
                xbase::Cursor w = action.cursor(tbl::Weekly);
                w.append();
                w.setInt(fld::EMPNO, empNo);
                w.setString(fld::PayNdx, sheetNo);
                w.setInt(fld::WEEKNO, week);
                w.setBool(fld::PROCESSED, true);
                w.post();
                ZeroNullFields(w);
                xbase::Cursor p = action.cursor(tbl::Payment);
                p.append();
                p.setInt(fld::EMPNO, empNo);
                p.setInt(fld::WEEKNO, week);
                p.setDate(fld::PAYDATE, d);
                p.setInt(fld::MONTHNO, d.month());
                p.setString(fld::PayNdx, sheetNo);
                p.setString(fld::RPNNum, TrimBlanks(e.get(fld::RPNNum)));
                p.setString(fld::PAYTYPE, payPeriod);
                p.setString(fld::TAXBASIS, UpperAscii(TrimBlanks(e.get(fld::TAXBASIS))));
                p.setString(fld::EXTFMUSC, TrimBlanks(e.get(fld::EXTFMUSC)));
                p.setInt(fld::PSeqNum, psn);
                p.setString(fld::USC_W53, "N");
                p.setString(fld::PRSICLASS, "M");
                p.setInt(fld::INSWEEKS, 0);
                p.setString(fld::SubmitCfm, "N");
                p.post();
                ZeroNullFields(p);
                // The empty payment carries the employee's figures to date
                // (the cut-off to date among them) as a rebuild gives them
                // to it; it adds nothing to the employee's year.
                xbase::Cursor employee = action.cursor(tbl::Employee);
                if (!SeekBy(employee, key::EmployeeByNumber(empNo)))
                    throw std::runtime_error("Employee " + std::to_string(empNo) + " has gone.");
                YearTotals year = ReadYearTotals(employee);
                AddPaymentToYear(action.db(), p, employee.getBool(fld::CONTRACT), year);
                p.edit();
                p.setMoney(fld::GP_TODATE, year.pay);
                p.post();
            });
        },
        putBack);
    if (!saved) return false;
    subPending_ = true;
    notifyEnabled_ = false;
    employees_.prompter().information(
        "Cease Date will be reported in your next submission to Revenue", "Cessation Notification");
    return true;
}

// ---- the status at the revenue service -------------------------------------------------

bool EmployeeCessation::runLookup(int& result) {
    result = 255;
    if (!lookup_ || !employees_.employee().loaded()) return false;
    // The lookup writes the employee's row: what was typed is stored first.
    if (!employees_.canLeaveRecord()) return false;
    result = lookup_(employees_.empNo());
    if (result == 2) employees_.undo();  // re-reads the record as stored
    return true;
}

std::string EmployeeCessation::refreshRosStatus() {
    const std::string old = rosStatus_;
    int result = 255;
    if (!runLookup(result) || result != 2) return {};
    readLatestRpn();
    if (rpnCessDate_.isBlank()) {
        rosStatus_ = std::string(kRosStatusCurrent);
        rosCessDateText_.clear();
    }
    if (rosStatus_ != old)
        employees_.prompter().information("ROS Status changed to " + rosStatus_, kCheckCaption);
    return rosStatus_;
}

void EmployeeCessation::checkRosStatus() {
    if (!employees_.employee().loaded()) return;
    const RecordBuffer& e = employees_.employee();
    const std::string text = "PPSN: " + TrimBlanks(e.get(fld::RSINO)) + "\r\n" +
                             "Employment ID: " + TrimBlanks(e.get(fld::EMPL_ID));
    const std::string old = rosStatus_;
    int result = 255;
    if (!runLookup(result)) return;
    switch (result) {
        case 2: {
            readLatestRpn();
            employees_.prompter().information(rosStatus_ != old
                                                  ? "ROS Status changed to " + rosStatus_
                                                  : std::string("No change to ROS Status"),
                                              kCheckCaption);
            break;
        }
        case 1:
            employees_.prompter().information(text + "\r\n\r\n" + "No RPN available",
                                              kCheckCaption);
            break;
        case 0:
            employees_.prompter().information(text + "\r\n\r\n" + "Employment not found on ROS",
                                              kCheckCaption);
            break;
        default:
            break;  // the lookup has said why it made none
    }
}

// ---- restart ------------------------------------------------------------------------------

// Another employee with the same PPS number whose employment is current.
bool EmployeeCessation::otherCurrentEmployment() const {
    const std::string ppsn = TrimBlanks(employees_.employee().get(fld::RSINO));
    if (ppsn.empty()) return false;
    xbase::Cursor c = employees_.db().cursor(tbl::Employee);
    if (!SeekBy(c, key::EmployeeByPpsn(ppsn))) return false;
    for (; !c.eof() && TrimBlanks(c.getString(fld::RSINO)) == ppsn; c.next())
        if (c.getInt(fld::EMPNO) != employees_.empNo() && !c.getBool(fld::CEASED)) return true;
    return false;
}

std::optional<int> EmployeeCessation::restart() {
    if (!ceased()) return std::nullopt;
    // The ceased record is stored as it stands before anything is asked.
    if (!employees_.canLeaveRecord()) return std::nullopt;
    const std::string status = refreshRosStatus();
    std::string warning;
    if (status == kRosStatusCurrent)
        warning = "This employment is NOT Ceased on ROS\r\n\r\n";
    else if (otherCurrentEmployment())
        warning = "There is already a current employment for " +
                  TrimBlanks(employees_.employee().get(fld::RSINO)) + "\r\n\r\n";
    if (!warning.empty() &&
        !employees_.prompter().yesNo(warning + "Are you sure you wish to create a new employment?",
                                     "Create new employment record", true, PromptIcon::Warning))
        return std::nullopt;
    return restartEmployment();
}

std::optional<int> EmployeeCessation::restartEmployment() {
    const int oldNo = employees_.empNo();
    if (!employees_.prompter().confirm(
            "Create a new employee record for " + employees_.fullName() + " ?", "", false))
        return std::nullopt;
    int number = 0;
    const std::string refusal = writeRestart(oldNo, number);
    if (!refusal.empty()) {
        employees_.prompter().error(refusal, "Restart Employee");
        return std::nullopt;
    }
    employees_.load(number);
    refresh();
    employees_.prompter().information(
        "Restart record created, please ensure all details are correct.", "Restart Employee");
    return number;
}

std::string EmployeeCessation::writeRestart(int oldNo, int& number) {
    CompanyAction action(employees_.db());
    xbase::Database& db = action.db();
    xbase::Cursor old = action.cursor(tbl::Employee);
    if (!SeekBy(old, key::EmployeeByNumber(oldNo)))
        throw std::runtime_error("Employee " + std::to_string(oldNo) + " has gone.");
    xbase::Cursor account = action.cursor(tbl::Account);
    if (!account.first() || account.eof()) return "The company has no company record.";
    number = std::max({1, static_cast<int>(account.getInt(fld::NEXTEMP)), employees_.nextEmpNo()});
    xbase::Cursor emp = action.cursor(tbl::Employee);
    if (number > kHighestEmployeeNumber || SeekBy(emp, key::EmployeeByNumber(number)))
        // The next number must be free: an employee's rows are keyed by it.
        return "Employee number " + std::to_string(number) +
               " is already in use.\r\nNo employee was created.";
    const std::string ppsn = TrimBlanks(old.getString(fld::RSINO));
    const std::string emplId = NextUniqueEmplId(db, ppsn, TrimBlanks(old.getString(fld::EMPL_ID)),
                                                employees_.companyPrefix(), number);
    const int prsiStatus = static_cast<int>(old.getInt(fld::PRSI_Stat));

    // The new row is written in full here, so no other row is ever edited
    // in its place.
    emp.append();
    emp.setInt(fld::EMPNO, number);
    for (std::string_view f : kRestartFields) emp.copyField(f, old, f);
    emp.setString(fld::RPNNum, "");
    emp.setString(fld::TAXBASIS, "E");
    emp.clear(fld::RPN_ISSUE);
    emp.setString(fld::EXTFMUSC, "N");
    emp.setString(fld::EXL_ORD, "N");
    emp.setString(fld::USC_W53, "N");
    // The PRSI flags follow the status taken over, so a director or an
    // employee exempt from PRSI stays so, with the exemption's reason.
    const PrsiFlags flags = PrsiFlagsForStatus(prsiStatus);
    emp.setBool(fld::CLASSJ, flags.classJ);
    emp.setBool(fld::DIRECTOR, flags.director);
    emp.setBool(fld::MINOR, flags.minor);
    emp.setBool(fld::RETIRED, flags.retired);
    emp.setBool(fld::FASSCHEM, flags.fasScheme);
    emp.setBool(fld::CONTRACT, flags.contract);
    emp.setString(fld::EXT_PRSI, flags.exempt ? "Y" : "N");
    if (PrsiStatusNeedsReason(prsiStatus)) emp.copyField(fld::PRSIEX_RS, old, fld::PRSIEX_RS);
    emp.setString(fld::EMPL_ID, emplId);
    emp.setDate(fld::STARTDATE, today_);
    action.auditEmployee("Add", "Employee Details", "Restart " + std::to_string(oldNo), "E", emp);
    emp.post();
    ZeroNullFields(emp);
    account.edit();
    account.setInt(fld::NEXTEMP, number + 1);
    account.post();
    action.commit();
    return {};
}

}  // namespace tv
