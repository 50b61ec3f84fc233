/*
 * Drives the survey form: reading the company's details, resetting, calculating, saving and
 * loading the working file, and writing the return. Each outcome is reported through the Prompter.
 * The controller holds the edited survey. calculate overwrites only the cells CalculateEhecs
 * fills, and a load replaces the survey only when the whole file reads successfully. createReturn
 * runs the survey's checks, names and creates the folder, writes the file, and only then records
 * the audit row. UpdateCsoCategories stands apart: it updates the whole company, filling blank
 * payment keys and pay-line kinds in one write action.
 */
#include "output/ehecs/ehecs_controller.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "data/company_action.h"
#include "data/data_root.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "output/ehecs/ehecs_calculation.h"
#include "output/report/atomic_file.h"
#include "platform/values/text.h"
#include "rules/edition.h"
#include "rules/pay_periods.h"

namespace tv {

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as stored. Returns nullopt only when the file cannot be opened.
std::optional<std::string> ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Unlike the calculation's key test, this one accepts type X. An X employee's key is therefore
// written to payments, though CalculateEhecs leaves such payments out. Any key that is not exactly
// two characters fails; a blank category, for example, leaves one character.
bool ValidKeyToWrite(const std::string& key) {
    return key.size() == 2 && std::string_view("FPAOX").find(key[0]) != std::string_view::npos &&
           std::string_view("MCP").find(key[1]) != std::string_view::npos;
}

}  // namespace

EhecsCompany ReadEhecsCompany(xbase::Database& db) {
    EhecsCompany c;
    xbase::Cursor account = db.cursor(tbl::Account);
    // Without an ACCOUNT row, every detail stays empty.
    if (!account.first()) return c;
    c.name = TrimBlanks(account.getString(fld::CONAME));
    c.address = {TrimBlanks(account.getString(fld::ADDR1)),
                 TrimBlanks(account.getString(fld::ADDR2)),
                 TrimBlanks(account.getString(fld::ADDR3))};
    c.cbr = TrimBlanks(account.getString(fld::CSO_CBR));
    c.phone = TrimBlanks(account.getString(fld::CSO_Phone));
    c.email = TrimBlanks(account.getString(fld::CSO_email));
    c.fileLocation = TrimBlanks(account.getString(fld::CSO_LOC));
    return c;
}

EhecsController::EhecsController(xbase::Database& db, Prompter& prompter, fs::path companyFolder,
                                 Clock clock, std::string title)
    : db_(db),
      prompter_(prompter),
      companyFolder_(std::move(companyFolder)),
      clock_(std::move(clock)),
      title_(std::move(title)),
      company_(ReadEhecsCompany(db)) {
    // company_ is declared before survey_, so it is already read in the initializer list when
    // reset uses it.
    reset();
}

fs::path EhecsController::defaultFileLocation() const {
    // CSO_LOC was trimmed on read, so a blank one falls back to the year folder.
    if (!company_.fileLocation.empty()) return company_.fileLocation;
    return YearFolderOf(companyFolder_) / "CSO";
}

void EhecsController::reset() {
    ResetEhecsSurvey(survey_, company_, clock_().date);
}

bool EhecsController::resetAsked() {
    // The last argument is true here and false in calculate.
    if (!prompter_.confirm("Clear All Data", "", true)) return false;
    reset();
    return true;
}

bool EhecsController::calculate() {
    if (!prompter_.confirm("Calculate data from files?", "", false)) return false;
    // The year passed is always the tax year, so CalculateEhecs can only refuse a quarter outside
    // 1 to 4. That std::invalid_argument propagates out of this method.
    const EhecsFigures figures =
        CalculateEhecs(ReadEhecsRows(db_, kTaxYear, survey_.quarter), kTaxYear, survey_.quarter);
    // Cells the figures leave empty keep the survey's current values.
    for (std::size_t i = 0; i < figures.cells.size(); ++i)
        if (figures.cells[i]) survey_.cells[i] = *figures.cells[i];
    return true;
}

bool EhecsController::saveWorkingFile(const fs::path& file) {
    std::string problem;
    if (!WriteFileAtomically(file, EhecsWorkingFileXml(survey_, title_), &problem)) {
        prompter_.error("The file " + file.string() + " was not written: " + problem);
        return false;
    }
    prompter_.information("Successfully Created : " + file.string());
    return true;
}

bool EhecsController::loadWorkingFile(const fs::path& file) {
    const std::optional<std::string> text = ReadWhole(file);
    if (!text) {
        prompter_.error("The file " + file.string() + " could not be read.");
        return false;
    }
    // The file is read into a reset copy, so survey_ changes only when the whole load succeeds. A
    // parse error or a missing survey leaves it untouched.
    EhecsSurvey fresh = survey_;
    ResetEhecsSurvey(fresh, company_, clock_().date);
    EhecsLoad load;
    try {
        load = ReadEhecsWorkingFile(*text, fresh);
    } catch (const EXmlDParseError& e) {
        prompter_.error(e.shownText());
        return false;
    }
    if (!load.survey) {
        // "Data not found" is shown as a warning and any other problem as an error; both return
        // false.
        if (load.problem == "Data not found")
            prompter_.warning(load.problem, "Loading data from xml file");
        else
            prompter_.error(load.problem, "Loading data from xml file");
        return false;
    }
    survey_ = std::move(*load.survey);
    prompter_.information("Successfully read data from : " + file.string());
    return true;
}

fs::path EhecsController::createReturn(const std::string& folderText) {
    // The check runs on the survey as it stands, and any message at all blocks the return.
    if (!check().empty()) {
        prompter_.error("Errors found in data, cannot create CSO Return");
        return {};
    }
    const std::string typed = TrimBlanks(folderText);
    // Folder text that is empty or all blanks uses defaultFileLocation.
    const fs::path folder = typed.empty() ? defaultFileLocation() : fs::path(typed);
    const fs::path file = EhecsReturnPath(folder, survey_, clock_());
    if (file.empty()) {
        prompter_.error(
            "The return cannot be named: the CBR number and the year may not hold "
            "\"/\", \"\\\" or \"..\".");
        return {};
    }
    std::error_code ec;
    // The error_code overloads do not throw. Testing is_directory again catches both a failed
    // create and a path that exists as a file.
    if (!fs::is_directory(folder, ec)) fs::create_directory(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        prompter_.error("The folder " + folder.string() + " could not be created.");
        return {};
    }
    std::string problem;
    if (!WriteFileAtomically(file, EhecsReturnXml(survey_, title_), &problem)) {
        prompter_.error("The file " + file.string() + " was not written: " + problem);
        return {};
    }
    // The file already exists at this point, so an audit failure is reported but the path is still
    // returned.
    try {
        CompanyAction action(db_);
        action.audit("CSO", "Generated CSO EH&ECS Return", file.string(), "G");
        action.commit();
    } catch (const std::exception& e) {
        prompter_.error(
            std::string("The return was written but not recorded in the audit trail: ") + e.what());
        return file;
    }
    prompter_.information("Successfully Created : " + file.string());
    return file;
}

CsoUpdateCount UpdateCsoCategories(xbase::Database& db,
                                   const std::function<void(int, int)>& progress) {
    CsoUpdateCount count;
    // Both cursors come from the one action, whose audit row and commit come at the end.
    CompanyAction action(db);
    xbase::Cursor employee = action.cursor(tbl::Employee);
    xbase::Cursor payment = action.cursor(tbl::Payment);
    employee.setTag(tag::EmployeeByNumber);
    // employees is the progress total. done counts every employee visited, whether or not its key
    // is valid.
    const int employees = static_cast<int>(employee.count());
    int done = 0;
    for (bool more = employee.first(); more; more = employee.next()) {
        const std::string key = UpperAscii(TrimBlanks(employee.getString(fld::CSO_TYPE))) +
                                UpperAscii(TrimBlanks(employee.getString(fld::CSO_CATE)));
        if (ValidKeyToWrite(key)) {
            ScopeBy(payment, key::PaymentByEmployeeWeek(employee.getInt(fld::EMPNO)));
            for (bool p = payment.first(); p; p = payment.next()) {
                // A trimmed key of two or more characters is kept as it is; only shorter keys are
                // replaced with the employee's key.
                if (TrimBlanks(payment.getString(fld::CSOKEY)).size() >= 2) continue;
                payment.edit();
                payment.setString(fld::CSOKEY, key);
                payment.post();
                ++count.payments;
            }
            // The scope is cleared so the next employee's ScopeBy starts again.
            payment.clearScope();
        }
        if (progress) progress(++done, employees);
    }
    // The rates in description order: of two rates whose descriptions
    // differ only in case, the first in that order fills the pay lines.
    xbase::Cursor rates = action.cursor(tbl::Rates1);
    rates.setTag(tag::RatesByDescription);
    xbase::Cursor gross = action.cursor(tbl::Gross);
    // lines counts every GROSS row. done counts only lines reached through some rate's
    // description, changed or not.
    const int lines = static_cast<int>(gross.count());
    done = 0;
    for (bool more = rates.first(); more; more = rates.next()) {
        const std::string kind = TrimBlanks(rates.getString(fld::CSOTYPE));
        const std::string desc = TrimBlanks(rates.getString(fld::DESC));
        if (desc.empty()) continue;
        ScopeBy(gross, key::GrossByDescription(desc));
        for (bool g = gross.first(); g; g = gross.next()) {
            if (progress) progress(++done, lines);
            // A rate with a blank kind changes nothing, but its lines still advance the progress.
            if (kind.empty() || !TrimBlanks(gross.getString(fld::CSOTYPE)).empty()) continue;
            gross.edit();
            gross.setString(fld::CSOTYPE, kind);
            gross.post();
            ++count.payLines;
        }
        gross.clearScope();
    }
    // The detail reads, for example, "3 payments, 12 pay lines".
    action.audit("Uti", "CSO Categories Updated",
                 std::to_string(count.payments) + " payments, " + std::to_string(count.payLines) +
                     " pay lines",
                 "G");
    action.commit();
    return count;
}

}  // namespace tv
