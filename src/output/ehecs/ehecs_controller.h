#pragma once
// The survey form's decisions without its widgets: the return being
// edited, the company it belongs to, and what each button does with it.
// Questions and messages go through the Prompter given; the one write to
// the company (the audit row of a return made) is one CompanyAction.
//
// A file is reported as written only after it was written: a failed write
// gives its reason and no "Successfully Created" and no audit row.  The
// return file's folder and name are joined as paths, so a folder typed
// without a trailing separator still holds the file.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "output/ehecs/ehecs_survey.h"
#include "platform/prompts.h"
#include "platform/values/date.h"
#include "platform/xbase/xbase.h"

namespace tv {

// The ACCOUNT row's survey details.
EhecsCompany ReadEhecsCompany(xbase::Database& db);

class EhecsController {
public:
    using Clock = std::function<DateTime()>;
    EhecsController(xbase::Database& db, Prompter& prompter, std::filesystem::path companyFolder,
                    Clock clock, std::string title);

    EhecsSurvey& survey() { return survey_; }
    const EhecsCompany& company() const { return company_; }
    // The return file's folder at the start: CSO_LOC, else "CSO" in the
    // year folder.
    std::filesystem::path defaultFileLocation() const;
    std::filesystem::path companyFolder() const { return companyFolder_; }

    // Reset (on show and "Reset All Data" once confirmed).
    void reset();
    // "Reset All Data": asks first; true when reset.
    bool resetAsked();
    // "Calculate": asks, then fills the calculated cells; true when it ran.
    bool calculate();
    std::vector<std::string> check() const { return CheckEhecsSurvey(survey_); }

    // "&Save" to the chosen file; true when written (the form then closes).
    bool saveWorkingFile(const std::filesystem::path& file);
    // "&Load" from the chosen file; true when the return was replaced.
    bool loadWorkingFile(const std::filesystem::path& file);
    // "Create CSO File" into the folder typed (blank: the default); the
    // file written, or empty when nothing was.
    std::filesystem::path createReturn(const std::string& folderText);

private:
    xbase::Database& db_;
    Prompter& prompter_;
    std::filesystem::path companyFolder_;
    Clock clock_;
    std::string title_;
    EhecsCompany company_;
    EhecsSurvey survey_;
};

// What the CSO category update changed.
struct CsoUpdateCount {
    int payments = 0;
    int payLines = 0;
};

// Fills blank payment keys from the employees' CSO codes (every payment
// of the employee whose key has fewer than two letters, an adjustment's
// dated after the last week paid included, since the return counts each
// payment of its quarter; only a complete, valid key is written) and
// blank pay kinds of
// pay lines from the pay rate of the same description (compared in upper
// case).  Keys and kinds already set are never changed.  One write action
// with its audit row; `progress` is called per employee and per pay line.
CsoUpdateCount UpdateCsoCategories(xbase::Database& db,
                                   const std::function<void(int done, int total)>& progress = {});

}  // namespace tv
