/*
 * Reads the service's monthly expense and benefit report into MonthlyExpenseReport, from the
 * service through RequestMonthlyExpReport or from a saved file through ReadFromFile. Both paths
 * end in readReport, which replaces report_ with what ReadMonthlyExpReport parses. Helpers give
 * the month path names, the file name a saved reply gets, the date and time text, and the months
 * and years the form offers. The request object keeps the employer identity it read when built and
 * the state of the test box, which together with the exchange flags chooses the environment.
 */
#include "revenue/expenses/monthly_expense_report.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "data/data_root.h"
#include "data/table_names.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/reply_fields.h"
#include "revenue/ros_utils.h"
#include "rules/rate_codes.h"

namespace tv::expenses {

namespace {

using reply::Text;

using Json = nlohmann::ordered_json;

// Known categories are listed in this order; any other category keys in the reply follow in the
// order the reply gives them.
const std::vector<std::string> kCategories = {
    "TRAVEL_AND_SUBSISTENCE", "REMOTE_WORKING_DAILY_ALLOWANCE", "SMALL_BENEFITS_EXEMPTION"};
const std::vector<std::string> kSubCategories = {
    "TRAVEL_VOUCHED",       "TRAVEL_UNVOUCHED", "SUBSISTENCE_VOUCHED", "SUBSISTENCE_UNVOUCHED",
    "SITE_BASED_EMPLOYEES", "EMERGENCY_TRAVEL", "EATING_ON_SITE",      "ADVANCE_PAYMENT"};

// A number is dumped back to its JSON text before parsing, so no double arithmetic happens here.
// Values of any other type give no amount.
std::optional<Money> AmountOf(const Json& v) {
    if (!v.is_number() && !v.is_string()) return std::nullopt;
    return Money::parse(v.is_string() ? v.get<std::string>() : v.dump());
}

// A missing key or a value that is not an object gives no amount; callers then use a zero Money.
std::optional<Money> Amount(const Json& o, const char* key) {
    if (!o.is_object() || !o.contains(key)) return std::nullopt;
    return AmountOf(o[key]);
}

// The keys of `o`: the known ones in their order first, then the others
// as the object holds them.
std::vector<std::string> KeysInOrder(const Json& o, const std::vector<std::string>& known) {
    std::vector<std::string> out;
    for (const std::string& k : known)
        if (o.contains(k)) out.push_back(k);
    for (const auto& [k, v] : o.items())
        if (std::find(known.begin(), known.end(), k) == known.end()) out.push_back(k);
    return out;
}

Date IsoDate(std::string_view text) {
    // Only a "YYYY-MM-DD" prefix is read and any text after it is ignored. A bad shape or a date
    // that tryYmd rejects gives a blank Date.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return {};
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return {};
    const auto n = [&](std::size_t at, std::size_t len) {
        return std::stoi(std::string(text.substr(at, len)));
    };
    return Date::tryYmd(n(0, 4), n(5, 2), n(8, 2)).value_or(Date());
}

}  // namespace

std::optional<MonthlyExpenseReport> ReadMonthlyExpReport(std::string_view text) {
    // With exceptions off, unparsable text yields a discarded value, which is neither object nor
    // array and so gives nullopt.
    const Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!doc.is_object() && !doc.is_array()) return std::nullopt;
    MonthlyExpenseReport r;
    // A top-level array counts as a report but yields an empty one.
    if (!doc.is_object()) return r;
    if (doc.contains("dateTimeEffective"))
        r.effective = RosDateTimeToText(Text(doc, "dateTimeEffective"));
    r.taxYear = Text(doc, "taxYear");
    r.month = Text(doc, "month");
    // itemCount is set only when the count is a JSON number; a quoted count is ignored.
    if (doc.contains("numberOfExpensesBenefits") && doc["numberOfExpensesBenefits"].is_number())
        r.itemCount = doc["numberOfExpensesBenefits"].get<long long>();
    r.totalAmount = Amount(doc, "totalAmount");

    if (doc.contains("categoryBreakdowns") && doc["categoryBreakdowns"].is_object()) {
        const Json& cats = doc["categoryBreakdowns"];
        for (const std::string& name : KeysInOrder(cats, kCategories)) {
            const Json& cat = cats[name];
            // Sub-categories carry their parent's code so that SubCategoriesOf can pick them out
            // later.
            const std::string code = ExpenseCategoryCode(name);
            r.categories.push_back({name, code, Amount(cat, "totalAmount").value_or(Money())});
            if (!cat.is_object() || !cat.contains("subCategoryBreakdown") ||
                !cat["subCategoryBreakdown"].is_object())
                continue;
            const Json& subs = cat["subCategoryBreakdown"];
            for (const std::string& sub : KeysInOrder(subs, kSubCategories))
                r.subCategories.push_back({sub, code, AmountOf(subs[sub]).value_or(Money())});
        }
    }
    if (doc.contains("runReferenceBreakdowns") && doc["runReferenceBreakdowns"].is_object()) {
        for (const auto& [runRef, v] : doc["runReferenceBreakdowns"].items()) {
            // Every key goes into runRefs, but only object values give a runDetails row, so the
            // two lists can differ in length.
            r.runRefs.push_back(runRef);
            if (!v.is_object()) continue;
            r.runDetails.push_back({runRef, IsoDate(Text(v, "submissionDate")),
                                    Amount(v, "totalAmount").value_or(Money())});
        }
    }
    if (doc.contains("validationErrors") && doc["validationErrors"].is_array())
        for (const Json& e : doc["validationErrors"])
            r.errors.push_back({{}, Text(e, "code"), Text(e, "path"), Text(e, "description")});
    return r;
}

std::vector<MonthlyTotalRow> SubCategoriesOf(const MonthlyExpenseReport& report,
                                             const std::string& categoryCode) {
    std::vector<MonthlyTotalRow> out;
    for (const MonthlyTotalRow& s : report.subCategories)
        if (s.code == categoryCode) out.push_back(s);
    return out;
}

int DefaultReportMonth(Date today) {
    // In the year the code names, the current month is the default; in any later year it is 12, in
    // any earlier year it is 1.
    if (today.year() == 2025) return today.month();
    return today.year() > 2025 ? 12 : 1;
}

std::vector<std::string> ReportYears() {
    return {"2024", "2025"};
}

std::string ReportMonthPathName(int month) {
    // Outside 1 to 12 the name is empty, which RequestMonthlyExpReport treats as a silent failure.
    if (month < 1 || month > 12) return {};
    return UpperAscii(MonthName(month));
}

std::string MonthlyReportFileName(int month, const std::string& year) {
    // The upper-cased month name is directly followed by the year, with no separator.
    return "MthExpBeneRpt_" + ReportMonthPathName(month) + year + ".json";
}

std::string RosDateTimeToText(std::string_view text) {
    const Date d = IsoDate(text);
    // A valid date and at least 19 characters are needed. Characters 11 to 18 are copied as the
    // time without being checked.
    if (d.isBlank() || text.size() < 19) return {};
    return d.format("dd/mm/yyyy") + " " + std::string(text.substr(11, 8));
}

std::optional<std::string> MonthlyReportFileText(std::string_view fileBytes) {
    // A leading UTF-8 byte order mark is dropped before the lines are joined.
    if (fileBytes.substr(0, 3) == "\xEF\xBB\xBF") fileBytes.remove_prefix(3);
    std::string text = JoinLines(fileBytes);
    const Json doc = Json::parse(text, nullptr, false);
    // The joined text is what is returned, not the original bytes.
    if (!doc.is_object()) return std::nullopt;
    // A report is known by what only a report holds, wherever it stands.
    for (const char* key :
         {"numberOfExpensesBenefits", "categoryBreakdowns", "runReferenceBreakdowns"})
        if (doc.contains(key)) return text;
    return std::nullopt;
}

MonthlyExpenseReportRequest::MonthlyExpenseReportRequest(CompanySession& session,
                                                         SubmissionExchange exchange,
                                                         ReplyFileWriter writeFile,
                                                         Prompter& prompter)
    : session_(session),
      ex_(std::move(exchange)),
      writeFile_(std::move(writeFile)),
      prompter_(prompter),
      pit3Box_(ex_.flags.pit3) {
    employer_ = ReadEmployerIdentity(session_.PayrollData());
}

RosEnvironment MonthlyExpenseReportRequest::environment() const {
    return TestBoxEnvironment(ex_.flags, pit3Box_);
}

bool MonthlyExpenseReportRequest::readReport(const std::string& text) {
    // report_ is emptied first, so a reply that does not parse leaves an empty report; callers
    // ignore the result.
    report_ = {};
    std::optional<MonthlyExpenseReport> read = ReadMonthlyExpReport(text);
    if (!read) return false;
    report_ = std::move(*read);
    return true;
}

bool MonthlyExpenseReportRequest::RequestMonthlyExpReport(int month, const std::string& year) {
    const char* failure = "Report Request Failed";
    // Checks run in this order: employer identity (warned), then month name (no message), then the
    // call.
    if (const std::string problem = EmployerIdentityProblem(employer_); !problem.empty()) {
        prompter_.warning(problem, failure);
        return false;
    }
    const std::string monthName = ReportMonthPathName(month);
    if (monthName.empty()) return false;
    RosCall c;
    c.endpoint = &ros_endpoints::kExpenseMonthly;
    c.environment = environment();
    c.pathAndQuery = "enhanced-reporting/reports/monthly/" + employer_.regNo + "/" + year + "/" +
                     monthName + "?" + AgentAndSoftwareQuery(employer_);
    c.failureCaption = failure;
    c.debugProxy = ex_.debugProxy;
    const RosOutcome outcome = RunRosExchange(ex_.service, ex_.sign, c, prompter_);
    if (!outcome.sent) return false;
    // The reply is saved whenever it was sent, before its status is looked at, so failed replies
    // are saved as well. The folder creation's error code is not read.
    if (ex_.saveJson && writeFile_) {
        const std::filesystem::path folder = session_.DataPath() / "ROSTEST";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::string name = MonthlyReportFileName(month, year);
        std::string problem;
        if (!writeFile_(folder / name, outcome.body, &problem))
            prompter_.warning("The reply could not be saved as " + name + ": " + problem,
                              "Monthly Expense/Benefit Report");
    }
    if (!outcome.ok()) return false;
    // Success is reported even when the body does not parse as a report.
    readReport(outcome.body);
    prompter_.information("Report Request Successful", "Report Request Successful");
    return true;
}

bool MonthlyExpenseReportRequest::ReadFromFile() {
    Prompt chooser;
    chooser.kind = PromptKind::OpenFile;
    chooser.text = "Select Monthyly Report json file";
    chooser.filter = "json files (*.json);;All files (*)";
    chooser.folder = YearFolder();
    const std::optional<std::filesystem::path> chosen = prompter_.choosePath(chooser);
    if (!chosen) return false;
    std::ifstream in(*chosen, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // istreambuf_iterator reads through the buffer without touching the stream's flags, so `in` is
    // false only when the file could not be opened; that case gets the same format warning.
    const std::optional<std::string> text = in ? MonthlyReportFileText(bytes) : std::nullopt;
    if (!text) {
        prompter_.warning(chosen->filename().string() + "\r\n\r\n" +
                              "This file is not a correctly formatted Monthly Report File.",
                          "File Format Incorrect");
        return false;
    }
    readReport(*text);
    prompter_.information("Report from File Successful", "Report Request Successful");
    return true;
}

}  // namespace tv::expenses
