#pragma once
// The service's monthly report of the expenses and benefits it received
// from the employer: totals by category and sub-category, by run
// reference, and its validation errors.  Nothing of it is stored in the
// company tables.
//
// ReadMonthlyExpReport reads a reply (or a report saved earlier) whole.
// Every category and sub-category the report names is listed, the known
// ones first in their usual order, so a total the service adds (such as
// the advance payments of travel and subsistence) is never dropped.
// A saved report is read as it stands: texts keep their blanks, and its
// keys may come in any order.
//
// MonthlyExpenseReportRequest is the form's controller: the request of one
// month, its saved copy, and the reading of a saved file.  With a test
// environment set for the company, the form's "PIT3" box chooses between
// the two test hosts; without one the report comes from production.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/company_session.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "revenue/employer_identity.h"
#include "revenue/submission/period_return.h"
#include "revenue/submission/submission_exchange.h"

namespace tv {
class Prompter;
}

namespace tv::expenses {

struct MonthlyTotalRow {
    std::string name;
    std::string code;  // the category's code, "0100", "0200", "0300" or "Unknown"
    Money total;
};

struct MonthlyRunRow {
    std::string runRef;
    Date submitted;  // "submissionDate"; blank when absent or not a date
    Money total;
};

struct MonthlyExpenseReport {
    std::string effective;  // "dateTimeEffective" as "dd/mm/yyyy hh:mm:ss"
    std::string taxYear;
    std::string month;
    std::optional<long long> itemCount;  // "numberOfExpensesBenefits"
    std::optional<Money> totalAmount;
    std::vector<MonthlyTotalRow> categories;
    std::vector<MonthlyTotalRow> subCategories;  // each with its category's code
    std::vector<std::string> runRefs;            // every key of "runReferenceBreakdowns"
    std::vector<MonthlyRunRow> runDetails;       // those whose value is an object
    std::vector<RosMessage> errors;
};

// The report of a JSON object (or array, which lists nothing); nullopt for
// any other text.
std::optional<MonthlyExpenseReport> ReadMonthlyExpReport(std::string_view text);

// The sub-categories of a category that are the rows beneath it.
std::vector<MonthlyTotalRow> SubCategoriesOf(const MonthlyExpenseReport& report,
                                             const std::string& categoryCode);

// The month preselected: today's in 2025, December after it, January before.
int DefaultReportMonth(Date today);
// The years offered, each once: "2024", "2025".
std::vector<std::string> ReportYears();
// "JANUARY" .. "DECEMBER".
std::string ReportMonthPathName(int month);
// "MthExpBeneRpt_" + the month in capitals + the year + ".json".
std::string MonthlyReportFileName(int month, const std::string& year);
// "yyyy-mm-ddThh:nn:ss" as "dd/mm/yyyy hh:nn:ss"; "" when not of that form.
std::string RosDateTimeToText(std::string_view text);
// The text of a saved file when it holds a monthly report; nullopt when it
// does not.
std::optional<std::string> MonthlyReportFileText(std::string_view fileBytes);

class MonthlyExpenseReportRequest {
public:
    // `prompter` must outlive the request.
    MonthlyExpenseReportRequest(CompanySession& session, SubmissionExchange exchange,
                                ReplyFileWriter writeFile, Prompter& prompter);

    // A test environment is set for the company: "Read from File" is offered.
    bool testEnvironment() const { return ex_.flags.pit3 || ex_.flags.pit4; }
    void setPit3Box(bool ticked) { pit3Box_ = ticked; }
    bool pit3Box() const { return pit3Box_; }
    void setSaveJson(bool on) { ex_.saveJson = on; }
    bool saveJson() const { return ex_.saveJson; }
    void setDebugProxy(bool on) { ex_.debugProxy = on; }
    RosEnvironment environment() const;

    // "Request Report": true when the service answered 200.
    bool RequestMonthlyExpReport(int month, const std::string& year);
    // "Read from File": asks for the file; true when a report was read.
    bool ReadFromFile();

    const MonthlyExpenseReport& report() const { return report_; }

private:
    bool readReport(const std::string& text);

    CompanySession& session_;
    SubmissionExchange ex_;
    ReplyFileWriter writeFile_;
    Prompter& prompter_;
    bool pit3Box_ = false;
    EmployerIdentity employer_;
    MonthlyExpenseReport report_;
};

}  // namespace tv::expenses
