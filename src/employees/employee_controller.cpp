/*
 * Edits one employee of a company database at a time: the EMPLOYEE row and its DEDUCTION and
 * EMPHIST rows sit in three record buffers, with the payslip password and the notification state
 * held beside them. `load` reads the account and the list of employee numbers in the chosen order,
 * and `show` loads the record at a position in that list. Every move goes through
 * `canLeaveRecord`, which saves a changed record first. `leaveField` checks each box as the user
 * leaves it. `saveWith` settles the automatic hours, fits the typed texts, validates, asks about
 * the works number and writes every row in one CompanyAction. `deleteCurrent` removes the
 * employee's rows from each catalogue table that holds EMPNO.
 */
#include "employees/employee_controller.h"

#include <algorithm>
#include <stdexcept>

#include "company/identifier_tables.h"
#include "data/audit_trail.h"
#include "data/catalogue.h"
#include "data/data_module.h"
#include "data/employees_by_surname.h"
#include "data/null_init.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "employees/auto_item_hours.h"
#include "employees/prsi_status.h"
#include "platform/index_key_numbers.h"
#include "platform/prompts.h"
#include "platform/typed_texts.h"
#include "platform/values/text.h"
#include "rules/edition.h"
#include "rules/iban_sepa.h"
#include "rules/identifiers.h"

namespace tv {

namespace {

// The description boxes whose texts are remembered, with their kind.
struct RememberedField {
    // True for a field of EMPLOYEE, false for one of DEDUCTION; `rememberDescriptions` picks the
    // buffer it reads by this.
    bool onEmployee;
    std::string_view field;
    // The LOOKUP TYPE its texts are stored under, and the key `rememberedDescriptions` lists them
    // by.
    std::string_view type;
};
// Seven boxes: the six DEDUCTION descriptions and the pension tracing number on EMPLOYEE. The
// three other deduction descriptions share the type "O", so a text remembered from one is offered
// in all three.
constexpr RememberedField kRememberedFields[] = {
    {false, fld::HEALTHDESC, "H"}, {false, fld::DED1DESC, "O"}, {false, fld::DED2DESC, "O"},
    {false, fld::DED3DESC, "O"},   {false, fld::PENDESC, "P"},  {false, fld::RAC_DESC, "R"},
    {true, fld::PENTRNUM, "T"},
};

// Upper-cases ASCII letters only; every other byte, UTF-8 ones included, stays as it is, so the
// case-blind match of remembered texts works only on ASCII letters.
std::string UpperText(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Row 1 of the automatic pay items uses the bare field name and later rows append their number:
// base "X" gives "X" for row 1 and "X3" for row 3.
std::string AutoField(std::string_view base, int row) {
    return row == 1 ? std::string(base) : std::string(base) + std::to_string(row);
}

// Unlike AutoField, the hours fields carry a number on every row: row 1 is "HRS1", row 4 is
// "HRS4".
std::string HoursField(int row) {
    return "HRS" + std::to_string(row);
}

// Whether the employee has a row in a table, found through a key on (or
// beginning with) the employee number.
bool HasEmployeeRows(xbase::Database& db, std::string_view table, const TagKey& key) {
    // A table the company does not have counts as holding no rows for the employee.
    if (!db.tableExists(table)) return false;
    xbase::Cursor c = db.cursor(table);
    return SeekBy(c, key);
}

// A table is cleared on delete when it has an EMPNO field. EMPLOYEE is left out because
// `deleteCurrent` audits and deletes that row itself; TRANSLOG is left out too.
bool IsEmployeeTableToClear(const CatalogueTable& t) {
    if (t.name == tbl::TransLog || t.name == tbl::Employee) return false;
    return std::any_of(t.fields.begin(), t.fields.end(),
                       [](const CatalogueField& f) { return f.name == fld::EMPNO; });
}

}  // namespace

// Index 0 holds PRSI class 1, and so on up to class 5, all read from the EMPHIST buffer as text.
std::array<std::string, 5> MidYearClasses(const RecordBuffer& history) {
    std::array<std::string, 5> classes;
    for (std::size_t i = 0; i < classes.size(); ++i)
        classes[i] = history.get(fld::PrsiClass(static_cast<int>(i + 1)));
    return classes;
}

// The notifications are set up for 1 January of kTaxYear.
EmployeeController::EmployeeController(xbase::Database& db, bool midYearStartup, Prompter& prompter)
    : db_(db),
      prompter_(prompter),
      midYear_(midYearStartup),
      notify_(Date::fromYmd(kTaxYear, 1, 1), prompter) {
    // Each list is cleared before it is read, so calling `readLists` again refreshes the lists
    // rather than adding to them.
    readLists();
}

// Each list keeps the order of the tag it is read through, with blanks trimmed from every text.
// The pay rates carry their taxable, PRSI-exempt and levy-exempt flags for the net-to-gross
// checks.
void EmployeeController::readLists() {
    payRates_.clear();
    xbase::Cursor rate = db_.cursor(tbl::Rates1);
    rate.setTag(tag::RatesByDescription);
    // `first()` is false on an empty table, and the eof test stops the loop after the last row.
    for (bool ok = rate.first(); ok && !rate.eof(); ok = rate.next())
        payRates_.push_back(
            {TrimBlanks(rate.getString(fld::DESC)),
             TrimBlanks(rate.getString(fld::RATETYPE)),
             {rate.getBool(fld::TAXABLE), rate.getBool(fld::PRSIEx), rate.getBool(fld::IncLevEx)}});
    departments_.clear();
    xbase::Cursor dept = db_.cursor(tbl::Depts);
    dept.setTag(tag::DeptsByName);
    for (bool ok = dept.first(); ok && !dept.eof(); ok = dept.next())
        departments_.push_back(TrimBlanks(dept.getString(fld::DEPARTMENT)));
    providers_.clear();
    xbase::Cursor prov = db_.cursor(tbl::PrsaProv);
    prov.setTag(tag::PrsaProvById);
    for (bool ok = prov.first(); ok && !prov.eof(); ok = prov.next())
        providers_.emplace_back(TrimBlanks(prov.getString(fld::ID)),
                                TrimBlanks(prov.getString(fld::PROVNAME)));
    remembered_.clear();
    xbase::Cursor lookup = db_.cursor(tbl::Lookup);
    lookup.setTag(tag::LookupByTypeDescription);
    for (bool ok = lookup.first(); ok && !lookup.eof(); ok = lookup.next())
        remembered_.emplace_back(TrimBlanks(lookup.getString(fld::TYPE)),
                                 TrimBlanks(lookup.getString(fld::DESC)));
    schemes_.clear();
    xbase::Cursor scheme = db_.cursor(tbl::PrsaSchem);
    scheme.setTag(tag::PrsaSchemByProvider);
    for (bool ok = scheme.first(); ok && !scheme.eof(); ok = scheme.next())
        schemes_.emplace_back(TrimBlanks(scheme.getString(fld::PROVID)),
                              TrimBlanks(scheme.getString(fld::SCHEMEREF)));
}

// Opens on employee `empNo`, or on the first one in the list when that number is not there; with
// no employees at all nothing is shown (index -1).
void EmployeeController::load(int empNo) {
    xbase::Cursor account = db_.cursor(tbl::Account);
    // With no ACCOUNT row, the next number and company prefix keep what they held before. A
    // NEXTEMP of 0 or below is read as 1.
    if (account.first() && !account.eof()) {
        nextEmpNo_ = std::max(1, static_cast<int>(account.getInt(fld::NEXTEMP)));
        compPrefix_ = TrimBlanks(account.getString(fld::COMP_ID));
    }
    readList();
    const auto at = std::find(order_.begin(), order_.end(), empNo);
    // For example, with order_ {3, 7, 12} and empNo 7 the position is 1; with empNo 9 it is 0.
    show(at != order_.end() ? static_cast<int>(at - order_.begin()) : (order_.empty() ? -1 : 0));
}

// In surname order the list comes from the record numbers EmployeeRecordsBySurname returns, and a
// record the cursor cannot go to is left out. Otherwise the employee-number tag gives the order.
void EmployeeController::readList() {
    order_.clear();
    xbase::Cursor emp = db_.cursor(tbl::Employee);
    if (orderBy_ == EmployeeOrder::LastName) {
        for (std::uint32_t record : EmployeeRecordsBySurname(db_))
            if (emp.go(record)) order_.push_back(static_cast<int>(emp.getInt(fld::EMPNO)));
        return;
    }
    emp.setTag(tag::EmployeeByNumber);
    for (bool ok = emp.first(); ok && !emp.eof(); ok = emp.next())
        order_.push_back(static_cast<int>(emp.getInt(fld::EMPNO)));
}

// 0 stands for no record shown.
int EmployeeController::empNo() const {
    return index_ < 0 ? 0 : order_[static_cast<std::size_t>(index_)];
}

// A position of -1 empties every buffer and the password, so `changed()` and the checks see
// nothing to do. Any other position reloads all three rows from the tables, dropping unsaved
// edits, and clears the last problem.
void EmployeeController::show(int index) {
    index_ = index;
    lastProblem_.reset();
    if (index_ < 0) {
        employee_ = {};
        deduction_ = {};
        history_ = {};
        payslipPassword.clear();
        loadedPassword_.clear();
        notify_.clear();
        return;
    }
    const int number = empNo();
    xbase::Cursor emp = db_.cursor(tbl::Employee);
    // The list is read before the record, so an employee deleted in between makes this throw
    // rather than show a stale row.
    if (!SeekBy(emp, key::EmployeeByNumber(number)))
        throw std::runtime_error("Employee " + std::to_string(number) + " has gone.");
    employee_.load(emp);

    // `byEmployee` is the table's tag in employee-number order.
    const auto loadSatellite = [&](std::string_view table, std::string_view byEmployee,
                                   RecordBuffer& buffer, bool& stored) {
        xbase::Cursor c = db_.cursor(table);
        c.setTag(byEmployee);
        stored = c.seek(static_cast<double>(number));
        if (stored) {
            buffer.load(c);
        } else {
            // Kept in memory until the record is saved.
            buffer.loadBlank(c);
            buffer.setInt(fld::EMPNO, number);
            // Marked saved so that the blank row alone does not make the record count as changed.
            buffer.markSaved();
        }
    };
    loadSatellite(tbl::Deduction, tag::DeductionByEmployee, deduction_, deductionStored_);
    loadSatellite(tbl::EmpHist, tag::EmpHistByEmployee, history_, historyStored_);

    // A blank basis is emergency until an RPN says otherwise.
    taxBasisDefaulted_ = IsBlankText(employee_.get(fld::TAXBASIS));
    if (taxBasisDefaulted_) employee_.set(fld::TAXBASIS, "E");
    // The stored password is unscrambled. The form edits `payslipPassword`, and a difference from
    // `loadedPassword_` is what counts as a password change.
    loadedPassword_ = ReadPayslipPassword(employee_.get(fld::EPIN_PS));
    payslipPassword = loadedPassword_;
    notify_.refresh(employee_);
}

// The record counts as changed when any buffer, the password or the notifications differ from what
// was loaded. A lone defaulted TAXBASIS does not count.
bool EmployeeController::changed() const {
    // The emergency basis shown for a blank one is stored with the next
    // change, not for its own sake.
    const std::vector<std::string> fields = employee_.changedFields();
    const bool onlyDefaultBasis =
        taxBasisDefaulted_ && fields.size() == 1 && fields[0] == fld::TAXBASIS;
    // An unreadable text counts as a change, so leaving the record tries a save and `saveWith`
    // refuses it.
    return (!fields.empty() && !onlyDefaultBasis) || deduction_.changed() || history_.changed() ||
           payslipPassword != loadedPassword_ || notify_.changed() || unreadableText();
}

// The first unreadable text, searched in EMPLOYEE, DEDUCTION and EMPHIST order.
std::optional<RecordBuffer::UnreadableText> EmployeeController::unreadableText() const {
    for (const RecordBuffer* b : {&employee_, &deduction_, &history_})
        if (auto u = b->firstUnreadable()) return u;
    return std::nullopt;
}

// First and last names, trimmed and joined by one space; empty when no row is loaded.
std::string EmployeeController::fullName() const {
    if (!employee_.loaded()) return {};
    return TrimBlanks(employee_.get(fld::FNAME)) + " " + TrimBlanks(employee_.get(fld::LNAME));
}

// A false answer means the save was refused and the user stays on the record.
bool EmployeeController::canLeaveRecord() {
    if (index_ < 0 || !changed()) return true;
    return save();
}

// The target is clamped into the list: with five employees, `moveTo(7)` goes to position 4 and
// `moveTo(-1)` to 0. On the first or last record, prior or next therefore saves and reloads the
// same record.
bool EmployeeController::moveTo(int index) {
    if (order_.empty()) return false;
    index = std::clamp(index, 0, count() - 1);
    if (!canLeaveRecord()) return false;
    show(index);
    return true;
}

bool EmployeeController::first() {
    return moveTo(0);
}
bool EmployeeController::prior() {
    return moveTo(index_ - 1);
}
bool EmployeeController::next() {
    return moveTo(index_ + 1);
}
bool EmployeeController::last() {
    return moveTo(count() - 1);
}

bool EmployeeController::hasEmployee(int number) const {
    return std::find(order_.begin(), order_.end(), number) != order_.end();
}

// False when the number is not in the list, or when the current record cannot be left.
bool EmployeeController::goToEmployee(int number) {
    const auto at = std::find(order_.begin(), order_.end(), number);
    if (at == order_.end()) return false;
    return moveTo(static_cast<int>(at - order_.begin()));
}

// Keeps the same employee under the new order. Only the position changes and the buffers are not
// reloaded. When the employee is missing from the new list, the position falls to 0, or to -1 on
// an empty list.
void EmployeeController::setOrder(EmployeeOrder order) {
    if (order == orderBy_) return;
    const int number = empNo();
    orderBy_ = order;
    readList();
    const auto at = std::find(order_.begin(), order_.end(), number);
    index_ = at == order_.end() ? (order_.empty() ? -1 : 0) : static_cast<int>(at - order_.begin());
}

// ---- checks ------------------------------------------------------------------------

bool EmployeeController::leaveField(std::string_view field) {
    // Returns false to keep the user in the box. Nothing is checked while no record is shown.
    if (index_ < 0) return true;
    std::optional<EmployeeProblem> problem;
    const std::string ppsn = TrimBlanks(employee_.get(fld::RSINO));
    if (field == fld::RSINO || field == fld::OLD_PPSN) {
        // The PPSN is checked only once it differs from the loaded value. Leaving OLD_PPSN runs
        // the same check.
        if (!employee_.changed(fld::RSINO)) return true;
        const PpsnCheck check =
            CheckPPSN(ppsn, employee_.get(fld::EMPL_ID), empNo(), false, PpsnEmplIdFree(db_));
        if (check.problem) ShowEmployeeProblem(prompter_, *check.problem);
        // A duplicate PPSN and employment ID on an existing record is only shown as a warning (the
        // check is run with newEmployee false), and the user may move on.
        if (check.refused()) return false;
        // A blank PPSN clears EMPID_LK. A PPSN typed with no employment ID gets a generated ID
        // that is free for it, built with the company prefix.
        if (ppsn.empty()) {
            employee_.setFlag(fld::EMPID_LK, false);
        } else if (IsBlankText(employee_.get(fld::EMPL_ID))) {
            employee_.set(fld::EMPL_ID, NextUniqueEmplId(db_, ppsn, "", compPrefix_, empNo()));
        }
        return true;
    }
    if (field == fld::EMPL_ID)
        problem =
            CheckEmploymentID(employee_.get(fld::EMPL_ID), ppsn, empNo(), PpsnEmplIdFree(db_));
    else if (field == fld::WORKS_NO)
        // The data module tells the user who holds the number.
        return IsUniqueWorksNumFor(db_, TrimBlanks(employee_.get(fld::WORKS_NO)), ppsn, empNo(),
                                   prompter_);
    else if (field == fld::BIC || field == fld::IBAN) {
        // Spaces are removed from the IBAN before it is checked, and blanks are trimmed from the
        // BIC.
        const std::string iban = RemoveSpaces(employee_.get(fld::IBAN));
        const std::string bic = TrimBlanks(employee_.get(fld::BIC));
        // An invalid IBAN is refused only on leaving the IBAN box. A BIC mismatch is raised on
        // leaving the IBAN, or on leaving the BIC when a BIC is typed. A blank IBAN skips both.
        if (field == fld::IBAN && !iban.empty() && !IsValidIBAN(iban))
            problem = EmployeeProblem{std::string(fld::IBAN),
                                      "Invalid IBAN - please re-enter or leave blank", "",
                                      PromptIcon::Error};
        else if (!iban.empty() && (field == fld::IBAN || !bic.empty()) &&
                 !IBANMatchesBIC(bic, iban))
            problem = EmployeeProblem{std::string(fld::BIC), "BIC does not match IBAN", "",
                                      PromptIcon::Warning};
        // The bank a BIC names fills a blank "Bank Name" (a new employee's);
        // a name the clerk typed stays, and one too long for the field is
        // left to the clerk rather than cut.
        const std::string bank = BankNameForBIC(bic);
        // The length is counted in characters, not UTF-8 bytes, against the width of the BANKNAME
        // field.
        if (!problem && field == fld::BIC && IsBlankText(employee_.get(fld::BANKNAME)) &&
            !bank.empty() &&
            Utf8ToChars(bank).size() <=
                static_cast<std::size_t>(employee_.textWidth(fld::BANKNAME)))
            employee_.set(fld::BANKNAME, bank);
    } else if (field == fld::PENTRNUM) {
        problem = CheckPensionTracingNumber(employee_.get(fld::PENTRNUM));
    } else if (field == fld::EPIN_PS) {
        // A blank password turns off e-mailed payslips at once.
        if (payslipPassword.empty()) employee_.setFlag(fld::SND_PS_EM, false);
        problem = CheckPayslipPassword(payslipPassword);
        // A short password may be dropped (Cancel) or mended (OK).
        if (problem &&
            static_cast<int>(Utf8ToChars(payslipPassword).size()) < kPayslipPasswordMinLength) {
            const PromptButton answer =
                prompter_.message(problem->text, problem->caption, problem->icon,
                                  {PromptButton::Ok, PromptButton::Cancel}, PromptButton::Ok);
            if (answer != PromptButton::Cancel) return false;
            payslipPassword.clear();
            employee_.setFlag(fld::SND_PS_EM, false);
            return true;
        }
    } else if (field == fld::EMAIL_GEN || field == fld::EMAIL_PS) {
        const std::string address = TrimBlanks(employee_.get(field));
        problem = CheckEmployeeEmail(field, address);
        if (!problem) {
            // A valid general address is copied into a blank payslip address, so the first address
            // typed also serves payslips.
            if (field == fld::EMAIL_GEN && !address.empty() &&
                IsBlankText(employee_.get(fld::EMAIL_PS)))
                employee_.set(fld::EMAIL_PS, address);
            return true;
        }
    } else if (field.starts_with(fld::PRSICLASS)) {
        // All five classes are checked, but only a problem in the box being left is raised;
        // leaving PRSICLASS2 while PRSICLASS4 is invalid passes.
        problem = CheckPRSIClasses(MidYearClasses(history_));
        if (problem && problem->field != field) problem.reset();
    } else if (field == fld::MYS_GRSPAY || field == fld::MYS_PGROSS || field == fld::THISEMPPAY) {
        // Leaving the taxable pay fills either gross figure that still holds the empty Money value
        // with it. Leaving a gross figure checks that the current gross is not below the taxable
        // pay.
        if (field == fld::THISEMPPAY) {
            const Money taxable = history_.money(fld::THISEMPPAY);
            if (history_.money(fld::MYS_GRSPAY) == Money())
                history_.setNumber(fld::MYS_GRSPAY, taxable);
            if (history_.money(fld::MYS_PGROSS) == Money())
                history_.setNumber(fld::MYS_PGROSS, taxable);
        } else if (history_.money(fld::MYS_GRSPAY) < history_.money(fld::THISEMPPAY)) {
            problem =
                EmployeeProblem{std::string(fld::MYS_GRSPAY),
                                std::string(kGrossBelowTaxableMessage), "", PromptIcon::Warning};
        }
    } else if (const std::vector<int> rows = AutoItemRowsFollowing(field); !rows.empty()) {
        // Units or the hours factor that make more hours than a row holds
        // are refused here rather than by the save.
        problem = autoItemHoursProblem(rows);
        // The refusal points back to the box being left rather than to the row's UNITS box.
        if (problem) problem->field = std::string(field);
    }
    if (!problem) return true;
    ShowEmployeeProblem(prompter_, *problem);
    return false;
}

// Answers with the first problem that refuses a save, or nothing. The checks run in a fixed order:
// PPSN, employment ID, IBAN, BIC, tracing number, PRSA set-up, password, PRSI classes and then the
// number fields.
std::optional<EmployeeProblem> EmployeeController::validate() const {
    if (index_ < 0) return std::nullopt;
    const std::string ppsn = TrimBlanks(employee_.get(fld::RSINO));
    const PpsnCheck check =
        CheckPPSN(ppsn, employee_.get(fld::EMPL_ID), empNo(), false, PpsnEmplIdFree(db_));
    // Only a refusing PPSN problem is returned; a duplicate-only warning is left to `saveWith`.
    if (check.refused()) return check.problem;
    // A duplicate employment ID on an existing record only warns (above);
    // its characters are checked here.
    const auto anyId = [](std::string_view, std::string_view, int) { return true; };
    // `anyId` accepts every pair, so the employment ID is judged here by its characters alone.
    if (auto p = CheckEmploymentID(employee_.get(fld::EMPL_ID), ppsn, empNo(), anyId)) return p;
    const std::string iban = RemoveSpaces(employee_.get(fld::IBAN));
    if (!iban.empty() && !IsValidIBAN(iban))
        return EmployeeProblem{std::string(fld::IBAN),
                               "Invalid IBAN - please re-enter or leave blank", "",
                               PromptIcon::Error};
    if (!iban.empty() && !IBANMatchesBIC(TrimBlanks(employee_.get(fld::BIC)), iban))
        return EmployeeProblem{std::string(fld::BIC), "BIC does not match IBAN", "",
                               PromptIcon::Warning};
    if (auto p = CheckPensionTracingNumber(employee_.get(fld::PENTRNUM))) return p;
    // The PRSA set-up is required only while the DEDUCTION row marks PRSA active, and the salary
    // is always taken as given.
    if (deduction_.flag(fld::PRSA_ACTIV)) {
        PrsaSetup setup{employee_.get(fld::PROVID), employee_.get(fld::PRSASCHEME),
                        employee_.integer(fld::PRSACERTTP), employee_.date(fld::DOB), true};
        if (auto p = CheckPRSASetup(setup)) return p;
    }
    if (auto p = CheckPayslipPassword(payslipPassword)) return p;
    if (auto p = CheckPRSIClasses(MidYearClasses(history_))) return p;
    return numberProblem();
}

// For each row, the worked-out hours in HRSn are tested against what that field can hold. A
// refusal points to the row's UNITS box, where the user can lower them.
std::optional<EmployeeProblem> EmployeeController::autoItemHoursProblem(
    const std::vector<int>& rows) const {
    for (int row : rows) {
        const std::string hours = HoursField(row);
        const std::string why =
            WorkedOutNumberRefusal("Units x Hours Factor", EmployeeFieldLabel(hours),
                                   employee_.money(hours), employee_.numberSize(hours));
        if (!why.empty())
            return EmployeeProblem{AutoField(fld::UNITS, row), why, "", PromptIcon::Warning};
    }
    return std::nullopt;
}

std::optional<EmployeeProblem> EmployeeController::numberProblem() const {
    // All six automatic rows come first, whichever fields changed.
    if (auto p = autoItemHoursProblem({1, 2, 3, 4, 5, 6})) return p;
    // Per buffer, a number too big for its field is refused before any below-zero check.
    for (const RecordBuffer* b : {&employee_, &deduction_, &history_}) {
        if (auto field = b->numberThatDoesNotFit())
            return EmployeeProblem{*field,
                                   NumberFieldRefusal(EmployeeFieldLabel(*field), b->money(*field),
                                                      b->numberSize(*field)),
                                   "", PromptIcon::Warning};
        // However it was set, a deduction below zero would be paid out.
        // What was stored before is left as it is until it is changed.
        for (const std::string& field : b->changedFields()) {
            // Below-zero refusals apply only to changed fields that EmployeeFieldNoneBelowZero
            // names, so a stored negative value passes until someone edits it.
            if (!EmployeeFieldNoneBelowZero(field)) continue;
            std::string why = BelowZeroRefusal(EmployeeFieldLabel(field), b->money(field),
                                               b->numberSize(field).decimals);
            if (!why.empty())
                return EmployeeProblem{field, std::move(why), "", PromptIcon::Warning};
        }
    }
    return std::nullopt;
}

bool EmployeeController::save() {
    // A save that writes only the employee's own rows.
    return saveWith({});
}

// `alsoWrite` adds the caller's writes to the same CompanyAction, committed together with the
// record. A true result means the record was written or there was nothing to save.
bool EmployeeController::saveWith(const std::function<void(CompanyAction&)>& alsoWrite) {
    if (index_ < 0) return true;
    // A box showing what its field cannot hold would otherwise save the
    // value it had before, unseen.
    if (auto u = unreadableText()) {
        lastProblem_ = EmployeeProblem{u->field, u->why, "", PromptIcon::Warning};
        ShowEmployeeProblem(prompter_, *lastProblem_);
        return false;
    }
    // The hours are settled before anything is checked, so the hours checked and stored are the
    // ones the current units and factor give.
    settleAutoItemHours();
    TypedTexts typed;
    for (RecordBuffer* b : {&employee_, &deduction_, &history_})
        b->fitTypedTexts(typed, EmployeeFieldLabel);
    // Scrambled before it is stored: a letter changed would be another password.
    if (payslipPassword != loadedPassword_)
        typed.addSecret(fld::EPIN_PS, payslipPassword, "Payslip password");
    // On a refusal, the refused field and the refusal text are kept in lastProblem_ but not shown
    // again here.
    if (auto field = SettleTypedTexts(typed, prompter_)) {
        lastProblem_ = EmployeeProblem{*field, typed.refusal(), std::string(kUnwritableTextCaption),
                                       PromptIcon::Warning};
        return false;
    }
    // `lastProblem_` keeps the refusal so the caller can take the user back to its field.
    lastProblem_ = validate();
    if (lastProblem_) {
        ShowEmployeeProblem(prompter_, *lastProblem_);
        return false;
    }
    // The works number is asked of the data module, which says who has it.
    if (!IsUniqueWorksNumFor(db_, TrimBlanks(employee_.get(fld::WORKS_NO)),
                             TrimBlanks(employee_.get(fld::RSINO)), empNo(), prompter_)) {
        // Empty text: the data module has already told the user.
        lastProblem_ = EmployeeProblem{std::string(fld::WORKS_NO), "", "", PromptIcon::Warning};
        return false;
    }
    // A duplicate PPSN and employment ID on an existing record only warns.
    const PpsnCheck check = CheckPPSN(employee_.get(fld::RSINO), employee_.get(fld::EMPL_ID),
                                      empNo(), false, PpsnEmplIdFree(db_));
    if (check.problem) ShowEmployeeProblem(prompter_, *check.problem);
    writeRecord(alsoWrite);
    return true;
}

// Works on a copy, so the scrambled password and the notification flags go only into what is
// written. The copy becomes `employee_` once the action commits.
void EmployeeController::writeRecord(const std::function<void(CompanyAction&)>& alsoWrite) {
    RecordBuffer employee = employee_;
    if (payslipPassword != loadedPassword_) {
        employee.set(fld::EPIN_PS, StoredPayslipPassword(payslipPassword));
        if (payslipPassword.empty()) employee.setFlag(fld::SND_PS_EM, false);
    }
    if (auto flags = notify_.toStore()) employee.set(fld::NOT_FLAGS, *flags);
    CompanyAction action(db_);
    xbase::Cursor emp = action.cursor(tbl::Employee);
    // The record is found again inside the action before it is written; a record gone since it was
    // shown throws.
    if (!SeekBy(emp, key::EmployeeByNumber(empNo())))
        throw std::runtime_error("Employee " + std::to_string(empNo()) + " has gone.");
    // The EMPLOYEE row is edited and audited only when its copy changed.
    if (employee.changed()) {
        // Read before the changes are written, so that a change of payment method can be audited
        // with both methods.
        const std::string oldMethod = TrimBlanks(emp.getString(fld::PAYMETHOD));
        emp.edit();
        employee.writeChanges(emp);
        action.auditEmployee("Edit", "Employee Details", fullName(), "E", emp);
        // The row above holds the new method only; the reports of earlier
        // periods need the method it replaced.
        if (const std::string newMethod = TrimBlanks(emp.getString(fld::PAYMETHOD));
            newMethod != oldMethod)
            action.auditEmployee("Edit", kPaymentMethodChanged,
                                 PaymentMethodChangeText(oldMethod, newMethod), "E", emp);
        emp.post();
    }
    // A stored row is rewritten only when its buffer changed. A row not yet stored is appended
    // even when unchanged, so the first save of any change creates a missing DEDUCTION or EMPHIST
    // row.
    const auto writeSatellite = [&](std::string_view table, std::string_view byEmployee,
                                    const RecordBuffer& buffer, bool stored) {
        if (stored && !buffer.changed()) return;
        xbase::Cursor c = action.cursor(table);
        c.setTag(byEmployee);
        if (stored) {
            c.seek(static_cast<double>(empNo()));
            c.edit();
        } else {
            c.append();
            c.setInt(fld::EMPNO, empNo());
        }
        buffer.writeChanges(c);
        c.post();
        // Run after the post, on the new row only.
        if (!stored) ZeroNullFields(c);
    };
    writeSatellite(tbl::Deduction, tag::DeductionByEmployee, deduction_, deductionStored_);
    writeSatellite(tbl::EmpHist, tag::EmpHistByEmployee, history_, historyStored_);
    // New descriptions join the same action and commit or fail with the record.
    rememberDescriptions(action);
    if (alsoWrite) alsoWrite(action);
    action.commit();
    // The buffers, flags and loaded password are brought up to date only after the commit has
    // returned.
    employee_ = employee;
    employee_.markSaved();
    deduction_.markSaved();
    history_.markSaved();
    // Both satellite rows now exist, so later saves edit them rather than append.
    deductionStored_ = historyStored_ = true;
    taxBasisDefaulted_ = false;
    loadedPassword_ = payslipPassword;
    notify_.saved();
}

// Texts of one type in LOOKUP tag order, followed by those remembered since the lists were read.
std::vector<std::string> EmployeeController::rememberedDescriptions(std::string_view type) const {
    std::vector<std::string> texts;
    for (const auto& [t, desc] : remembered_)
        if (t == type) texts.push_back(desc);
    return texts;
}

// Inside the record's write action: each new description typed is
// appended to LOOKUP once, matched without regard to case.
void EmployeeController::rememberDescriptions(CompanyAction& action) {
    // One cursor serves every append made during this save.
    xbase::Cursor lookup = action.cursor(tbl::Lookup);
    for (const RememberedField& f : kRememberedFields) {
        const RecordBuffer& buffer = f.onEmployee ? employee_ : deduction_;
        const std::string text = TrimBlanks(buffer.get(f.field));
        // Blank texts and descriptions left as loaded are not added.
        if (text.empty() || !buffer.changed(f.field)) continue;
        // Compared, upper-cased, against the in-memory list; the list also holds texts appended
        // earlier in this same loop, so two boxes with the same type and text add it once.
        const bool known = std::any_of(remembered_.begin(), remembered_.end(), [&](const auto& r) {
            return r.first == f.type && UpperText(r.second) == UpperText(text);
        });
        if (known) continue;
        lookup.append();
        lookup.setString(fld::TYPE, f.type);
        lookup.setString(fld::DESC, text);
        lookup.post();
        // Kept in memory as well, so later saves and the offered lists see it without LOOKUP being
        // read again.
        remembered_.emplace_back(std::string(f.type), text);
    }
}

void EmployeeController::undo() {
    // Undo reloads the record from the tables, dropping every unsaved edit.
    if (index_ < 0) return;
    show(index_);
}

// ---- notifications ----------------------------------------------------------------

void EmployeeController::startDateTyped() {
    // Each notification hook hands the current field value to the notifications and does nothing
    // while no record is shown.
    if (index_ >= 0) notify_.startDateLeft(employee_.date(fld::STARTDATE));
}

void EmployeeController::checkStartDateChange() {
    if (index_ >= 0) notify_.checkStartDateChange(employee_.date(fld::STARTDATE));
}

void EmployeeController::directorTypeChosen() {
    if (index_ >= 0) notify_.directorTypeChosen(employee_.get(fld::DIR_TYPE));
}

void EmployeeController::directorTypeLeft() {
    if (index_ >= 0) notify_.directorTypeLeft(employee_.get(fld::DIR_TYPE));
}

void EmployeeController::pensionTracingNumberTyped() {
    // Only a valid tracing number reaches the notifications; a blank or invalid one is passed
    // over.
    if (index_ < 0 || CheckPensionTracingNumber(employee_.get(fld::PENTRNUM))) return;
    notify_.pensionTracingNumberLeft(employee_.get(fld::PENTRNUM));
}

// ---- the "Main" tab ---------------------------------------------------------------

void EmployeeController::setPrsiStatus(int status) {
    // The status sets the stored status, six flags and EXT_PRSI ("Y" or "N") from
    // PrsiFlagsForStatus, so the flags always follow the status chosen here.
    employee_.setInt(fld::PRSI_Stat, status);
    const PrsiFlags f = PrsiFlagsForStatus(status);
    employee_.setFlag(fld::CLASSJ, f.classJ);
    employee_.setFlag(fld::DIRECTOR, f.director);
    employee_.setFlag(fld::MINOR, f.minor);
    employee_.setFlag(fld::RETIRED, f.retired);
    employee_.setFlag(fld::FASSCHEM, f.fasScheme);
    employee_.setFlag(fld::CONTRACT, f.contract);
    employee_.set(fld::EXT_PRSI, f.exempt ? "Y" : "N");
}

// The first rate whose trimmed description equals the trimmed text; nullptr when none does.
const AutoPayRate* EmployeeController::findRate(std::string_view desc) const {
    const std::string wanted = TrimBlanks(desc);
    for (const AutoPayRate& r : payRates_)
        if (r.desc == wanted) return &r;
    return nullptr;
}

// Returns whether HRSn changed.
bool EmployeeController::setAutoItemHours(int row, Money hours) {
    // Held as the table will store them (HRSn has two places), so that the
    // hours the form shows are the hours saved and used by Auto Add; set
    // only when different, so that working out the same hours again leaves
    // an unchanged record unchanged.
    const std::string field = HoursField(row);
    // The worked-out hours are compared as stored at the field's decimal places, so a value that
    // stores the same as the current one is not set again.
    if (employee_.money(field) == StoredNumber(hours, employee_.numberSize(field).decimals))
        return false;
    employee_.setNumber(field, hours);
    return true;
}

// A row whose rate description matches no pay rate is left as it is, and false is returned.
bool EmployeeController::followAutoItemInputs(int row) {
    const AutoPayRate* rate = findRate(employee_.get(AutoField(fld::AUTORATE, row)));
    if (!rate) return false;
    return setAutoItemHours(
        row, AutoItemHours(rate->rateType, employee_.money(AutoField(fld::UNITS, row)),
                           employee_.money(fld::HRSFACT)));
}

bool EmployeeController::employeeFieldChanged(std::string_view field) {
    if (index_ < 0) return false;
    bool any = false;
    // The call comes before `|| any` so that every row is followed; the other order would skip the
    // rows after the first change.
    for (int row : AutoItemRowsFollowing(field)) any = followAutoItemInputs(row) || any;
    return any;
}

void EmployeeController::settleAutoItemHours() {
    // A changed pay period or hours factor reworks all six rows; otherwise only rows whose units
    // changed are reworked.
    const bool everyRow = employee_.changed(fld::PAYPERIOD) || employee_.changed(fld::HRSFACT);
    for (int row = 1; row <= 6; ++row)
        if (everyRow || employee_.changed(AutoField(fld::UNITS, row))) followAutoItemInputs(row);
}

// Returns false when the user has been told the chosen rate does not suit net-to-gross.
bool EmployeeController::autoItemLeft(int row, bool fromRateBox) {
    if (!fromRateBox) {
        followAutoItemInputs(row);
        return true;
    }
    const AutoPayRate* rate = findRate(employee_.get(AutoField(fld::AUTORATE, row)));
    // From the rate box, the hours are worked out even when no rate matches, with a blank rate
    // type.
    setAutoItemHours(
        row, AutoItemHours(rate ? rate->rateType : "", employee_.money(AutoField(fld::UNITS, row)),
                           employee_.money(fld::HRSFACT)));
    if (rate && employee_.flag(fld::AUTON2G)) {
        if (auto message = NetToGrossRateMessage(rate->treatment)) {
            prompter_.information(*message);
            return false;
        }
    }
    return true;
}

// Turning net-to-gross on is refused, with the flag forced off, when any row's rate is not a
// simple pay rate. Turning it off always succeeds.
bool EmployeeController::setNetToGross(bool on) {
    if (on) {
        for (int row = 1; row <= 6; ++row) {
            const AutoPayRate* rate = findRate(employee_.get(AutoField(fld::AUTORATE, row)));
            if (rate && !IsSimplePayRate(rate->treatment)) {
                prompter_.warning(kOnlySimpleElementsMessage);
                employee_.setFlag(fld::AUTON2G, false);
                return false;
            }
        }
    }
    employee_.setFlag(fld::AUTON2G, on);
    return true;
}

std::vector<std::pair<std::string, std::string>> EmployeeController::providers() const {
    return providers_;
}

// Scheme references in the order the scheme tag gives them; an ID with no schemes gives an empty
// list.
std::vector<std::string> EmployeeController::schemesOf(std::string_view providerId) const {
    std::vector<std::string> refs;
    for (const auto& [prov, ref] : schemes_)
        if (prov == providerId) refs.push_back(ref);
    return refs;
}

std::string EmployeeController::providerName() const {
    if (index_ < 0) return {};
    const std::string id = TrimBlanks(employee_.get(fld::PROVID));
    for (const auto& [pid, name] : providers_)
        if (pid == id) return name;
    return {};
}

// A scheme the new provider does not offer is cleared, so the record never pairs a scheme with
// another provider.
void EmployeeController::setProvider(std::string_view providerId) {
    employee_.set(fld::PROVID, providerId);
    const std::vector<std::string> refs = schemesOf(TrimBlanks(providerId));
    if (std::find(refs.begin(), refs.end(), TrimBlanks(employee_.get(fld::PRSASCHEME))) ==
        refs.end())
        employee_.set(fld::PRSASCHEME, "");
}

// Worked out from the BIC each time; empty without a record.
std::string EmployeeController::bankName() const {
    if (index_ < 0) return {};
    return BankNameForBIC(TrimBlanks(employee_.get(fld::BIC)));
}

// Always answers the user: the first missing piece of the PRSA set-up, or that it is complete.
void EmployeeController::checkPrsa() {
    PrsaSetup setup{employee_.get(fld::PROVID), employee_.get(fld::PRSASCHEME),
                    employee_.integer(fld::PRSACERTTP), employee_.date(fld::DOB), true};
    if (auto p = CheckPRSASetup(setup))
        ShowEmployeeProblem(prompter_, *p);
    else
        prompter_.information(kPrsaSetupComplete);
}

// ---- other tabs ---------------------------------------------------------------------

std::vector<HolidayRecord> EmployeeController::holidays() const {
    // Read from the tables on each call; nothing without a record.
    return index_ < 0 ? std::vector<HolidayRecord>{} : LoadHolidays(db_, empNo());
}

std::vector<LeaveRecord> EmployeeController::leave() const {
    return index_ < 0 ? std::vector<LeaveRecord>{} : LoadLeave(db_, empNo());
}

HolidayTotals EmployeeController::holidayTotals() const {
    std::vector<HolidayRecord> rows = holidays();
    std::vector<HolidayEntry> entries;
    for (const HolidayRecord& r : rows)
        entries.push_back({r.date, r.hours, r.days, r.holType, r.paid});
    // Without a record the totals have no entitlement; otherwise the annual and brought-forward
    // days and hours come from EMPLOYEE.
    if (index_ < 0) return ComputeHolidayTotals(entries, {});
    return ComputeHolidayTotals(entries,
                                {{employee_.money(fld::AL_Days), employee_.money(fld::AL_Hours)},
                                 {employee_.money(fld::BF_Days), employee_.money(fld::BF_Hours)}});
}

LeaveTotals EmployeeController::leaveTotals() const {
    std::vector<LeaveRecord> rows = leave();
    std::vector<LeaveEntry> entries;
    for (const LeaveRecord& r : rows) entries.push_back({r.hours, r.days, r.lvType, r.paid});
    return ComputeLeaveTotals(entries);
}

// The employee's class rows in key order, read while EMPNO still matches after the seek.
std::vector<ClassHistoryRow> EmployeeController::classHistory() const {
    std::vector<ClassHistoryRow> rows;
    if (index_ < 0) return rows;
    xbase::Cursor c = db_.cursor(tbl::ClassHist);
    if (!SeekBy(c, key::ClassHistByEmployee(empNo()))) return rows;
    for (; !c.eof() && c.getInt(fld::EMPNO) == empNo(); c.next())
        rows.push_back(
            {TrimBlanks(c.getString(fld::CLASS)), static_cast<int>(c.getInt(fld::NOWEEKS))});
    return rows;
}

// The previous-employment rows are all summed into `other`, and the processed ones into
// `processed` as well. The current figures are the cumulative figures less what was processed: a
// CUMPAY of 30000 with 10000 processed from an earlier employment leaves a current pay of 20000.
PayHistory EmployeeController::payHistory() const {
    PayHistory h;
    if (index_ < 0) return h;
    std::array<Money, 4> processed{};
    xbase::Cursor c = db_.cursor(tbl::OldEmpP45);
    if (SeekBy(c, key::OldEmpP45ByEmployee(empNo()))) {
        for (; !c.eof() && c.getInt(fld::EMPNO) == empNo(); c.next()) {
            const std::array<Money, 4> v = {c.getMoney(fld::P45PAY), c.getMoney(fld::P45TAX),
                                            c.getMoney(fld::P45_USCGRS),
                                            c.getMoney(fld::P45_USCPD)};
            for (std::size_t i = 0; i < 4; ++i) {
                h.other[i] += v[i];
                if (c.getBool(fld::PROCESSED)) processed[i] += v[i];
            }
        }
    }
    const std::array<std::string_view, 4> cum = {fld::CUMPAY, fld::CUMTAX, fld::CUMGSLEVY,
                                                 fld::CUMUSCPaid};
    for (std::size_t i = 0; i < 4; ++i) {
        h.total[i] = employee_.money(cum[i]);
        h.current[i] = h.total[i] - processed[i];
    }
    return h;
}

// Each payment row gives one entry of the listed amounts and its insurable weeks; without a record
// the totals are worked from no rows.
TaxCardTotals EmployeeController::taxCardTotals() const {
    std::vector<TaxCardEntry> rows;
    if (index_ >= 0) {
        xbase::Cursor c = db_.cursor(tbl::Payment);
        if (SeekBy(c, key::PaymentByEmployee(empNo()))) {
            for (; !c.eof() && c.getInt(fld::EMPNO) == empNo(); c.next()) {
                TaxCardEntry e;
                for (std::size_t i = 0; i < kTaxCardTotalFields.size(); ++i)
                    e.values[i] = c.getMoney(kTaxCardTotalFields[i]);
                e.insurableWeeks = static_cast<long>(c.getInt(fld::INSWEEKS));
                rows.push_back(e);
            }
        }
    }
    return ComputeTaxCardTotals(rows);
}

// Counts the employee's payment rows by walking the employee-number key.
int EmployeeController::paymentCount() const {
    if (index_ < 0) return 0;
    xbase::Cursor c = db_.cursor(tbl::Payment);
    int n = 0;
    if (SeekBy(c, key::PaymentByEmployee(empNo())))
        for (; !c.eof() && c.getInt(fld::EMPNO) == empNo(); c.next()) ++n;
    return n;
}

Money EmployeeController::hoursWorkedThisYear() const {
    if (index_ < 0) return Money();
    return HoursWorkedThisYear(db_, empNo(), employee_.integer(fld::LASTPROC));
}

// Sets the annual leave entitlement in the buffer only; it is stored with the next save.
void EmployeeController::applyEightPercent(Money days, Money hours) {
    employee_.setNumber(fld::AL_Days, days);
    employee_.setNumber(fld::AL_Hours, hours);
}

// The mid-year figures may be changed only in a mid-year start-up company and before any period is
// processed.
bool EmployeeController::midYearFiguresEditable() const {
    return index_ >= 0 && midYear_ && employee_.integer(fld::LASTPROC) == 0;
}

// ---- new and delete -------------------------------------------------------------------

void EmployeeController::employeesCreated() {
    // Re-read because new employees take numbers from ACCOUNT.
    xbase::Cursor account = db_.cursor(tbl::Account);
    if (account.first() && !account.eof())
        nextEmpNo_ = std::max(1, static_cast<int>(account.getInt(fld::NEXTEMP)));
    readList();
    // Shows the last employee in the current order, which in surname order need not be the newest.
    show(order_.empty() ? -1 : count() - 1);
}

// Gathers the facts the delete rule weighs for the employee shown.
DeleteFacts EmployeeController::deleteFacts() const {
    DeleteFacts f;
    const int n = empNo();
    f.lastProcessed = employee_.integer(fld::LASTPROC);
    // Each test seeks the employee's rows through its key; a missing table counts as none.
    f.hasPayments = HasEmployeeRows(db_, tbl::Payment, key::PaymentByEmployee(n));
    // The held lines are sought by the employee's number on their
    // line-item order, as they always have been.
    f.hasSubmissionLines =
        HasEmployeeRows(db_, tbl::PrsLines, key::PrsLinesByEmployeeWeek(n)) ||
        HasEmployeeRows(db_, tbl::PrsLHold, TagKey{tag::PrsLHoldByLineItem, StrKey(n, 5)});
    // Expense and benefit rows are weighed together with the mid-year flag by
    // EmployeeMayBeDeleted.
    f.hasExpenses = HasEmployeeRows(db_, tbl::ExpBenefit, key::ExpBenefitByEmployee(n));
    f.midYearStartup = midYear_;
    return f;
}

bool EmployeeController::mayDelete() const {
    return index_ >= 0 && EmployeeMayBeDeleted(deleteFacts());
}

// Each table is scanned whole. The matching record numbers are collected first and deleted
// afterwards, so the deletions do not disturb the scan.
void EmployeeController::deleteEmployeeRows(CompanyAction& action, int number) {
    for (const CatalogueTable& t : CompanyCatalogue()) {
        if (!IsEmployeeTableToClear(t) || !db_.tableExists(t.name)) continue;
        xbase::Cursor c = action.cursor(t.name);
        std::vector<std::uint32_t> rows;
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next())
            if (c.getInt(fld::EMPNO) == number) rows.push_back(c.recNo());
        for (std::uint32_t recNo : rows)
            if (c.go(recNo)) c.deleteRecord();
    }
}

bool EmployeeController::deleteCurrent() {
    if (index_ < 0) return false;
    // The same facts as `mayDelete`; a non-empty refusal is shown and nothing is deleted.
    const std::string refusal = EmployeeDeleteRefusal(deleteFacts());
    if (!refusal.empty()) {
        prompter_.warning(refusal, "Delete Employee");
        return false;
    }
    const std::string name = fullName();
    if (!prompter_.confirm("Delete employee " + std::to_string(empNo()) + " " + name + " ?",
                           "Delete Employee", true))
        return false;
    // The number is taken before anything changes.
    const int number = empNo();
    CompanyAction action(db_);
    deleteEmployeeRows(action, number);
    xbase::Cursor emp = action.cursor(tbl::Employee);
    if (!SeekBy(emp, key::EmployeeByNumber(number)))
        throw std::runtime_error("Employee " + std::to_string(number) + " has gone.");
    // Audited before the row is deleted.
    action.auditEmployee("Del", "Employee Deleted", name, "E", emp);
    emp.deleteRecord();
    // The number of the employee created last is handed out again.
    xbase::Cursor account = action.cursor(tbl::Account);
    // Deleting the employee just below NEXTEMP hands the number out again: deleting 42 when
    // NEXTEMP is 43 sets it to 42. Any other number leaves NEXTEMP as it is.
    if (account.first() && !account.eof() && account.getInt(fld::NEXTEMP) == number + 1) {
        account.edit();
        account.setInt(fld::NEXTEMP, number);
        account.post();
    }
    action.commit();
    // The old position is kept so the user lands on the employee that took its place, or on the
    // new last one when the deleted employee was last.
    const int at = index_;
    employeesCreated();
    show(order_.empty() ? -1 : std::min(at, count() - 1));
    return true;
}

}  // namespace tv
