#pragma once
// The payslip run: every payslip command ends here.  The caller hands a
// selection list (ClientDataSet with at least Process, EmpNo and PayNdx;
// with PayFreq and WeekNo when its rows mix periods) and a mode:
//
//   "P" print or preview (the output letter "V" asks for the preview)
//   "V" preview
//   "E" a password-protected PDF per payslip, handed to the mail sender
//   "C" a password-protected PDF per payslip, kept in the output folder
//   "A" PDF files in the chosen folder, merged into one file when asked
//
// Print and preview draw all payslips of the run as one document on the
// sink the context gives.  Every PDF is encrypted with AES-256 and the
// payslip permissions, with the employee's payslip password in modes "E"
// and "C" and none in mode "A", and written through the atomic writer.
//
// A row's tick is cleared only once its payslip was produced; the outcome
// counts what was produced, skipped (employee or payment missing), failed,
// and whether the run was cancelled.  Only one run at a time: a second
// call while one is active is refused.  Every run leaves its run log in
// the day's SMTP log file of the output folder; a log that cannot be
// written is reported in the outcome.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/client_dataset.h"
#include "data/company_session.h"
#include "output/payslips/payslip_fields.h"
#include "output/report/page_sink.h"
#include "output/report/pdf_files.h"
#include "platform/values/date.h"
#include "platform/xbase/xbase.h"

namespace tv {

class Prompter;

// Copy, print, annotate, accessibility, assembly and high-resolution print;
// no changes and no form filling.
PdfPermissions PayslipPdfPermissions();

// The options of mode "A" (section "PDF" of the company's options file).
struct PayslipPdfOptions {
    std::string folder;       // PdfFolder; blank: the output folder
    std::string mergedName;   // PdfFile; blank: stamped at run time
    bool merge = true;        // PdfMerge "Y" or never set
    bool individual = false;  // PdfIndividual "Y"
};
PayslipPdfOptions ReadPayslipPdfOptions(const std::filesystem::path& companyFolder);
void SavePayslipPdfOptions(const std::filesystem::path& companyFolder,
                           const PayslipPdfOptions& options);
// "Payslips_05_Mar_1432.pdf": the merged file's name when none was typed.
std::string StampedMergedName(const DateTime& now);
// The year folder's "Output" folder, from the company's folder.
std::filesystem::path PayslipOutputFolder(const std::filesystem::path& companyFolder);

// A payslip PDF ready to be mailed (mode "E").
struct PayslipMail {
    int empNo = 0;
    std::string firstName, lastName;
    std::string subject;
    std::filesystem::path pdf;
    std::string_view pdfBytes;                // what this run wrote to `pdf`
    std::vector<std::string>* log = nullptr;  // the run log, for the sender's lines
};

struct PayslipRunContext {
    // The open company; it refuses a second run while one is under way
    // (CompanySession::PayslipRunActive).  A context without one is refused.
    CompanySession* session = nullptr;
    xbase::Database* db = nullptr;
    std::filesystem::path companyFolder;
    bool irish = false;  // the Irish layout in place of the English one
    // Print and preview: the sink of the run's one document.
    std::function<std::unique_ptr<PageSink>(bool preview)> printSink;
    // Mode "E": sends one payslip; false ends the run after it.
    std::function<bool(const PayslipMail&)> sendPayslip;
    // Mode "E": keep the sent PDFs even without KEEPPDFS (a mail program
    // reads them after the run).
    bool keepSentPdfs = false;
    // Shows the step the run is at ("" hides it).
    std::function<void(const std::string&)> status;
    // The clock of the run log and of the stamped merged name.
    std::function<DateTime()> clock;
    // Asks whether an existing single file of a merged run is replaced; a
    // run without one keeps the file.
    Prompter* prompter = nullptr;
};

struct PayslipRunRequest {
    ClientDataSet* selection = nullptr;
    std::string payFreq;     // "W", "F" or "M"
    std::string payDateYmd;  // YYYYMMDD; names the files of single-period lists
    std::string taxWeek;     // the payments' tax week
    char mode = 'P';
    char output = 'P';
};

struct PayslipOutcome {
    bool refused = false;  // another run was active, or the mode cannot run
    int produced = 0;
    int skipped = 0;  // employee or payment not found
    int failed = 0;
    bool cancelled = false;
    std::vector<std::string> log;              // the run log
    std::vector<std::filesystem::path> files;  // PDFs written and kept
    std::filesystem::path mergedFile;          // mode "A", when merged
    std::string message;                       // mode "A": the summary shown
    std::vector<std::string> problems;         // why payslips failed
    std::string logProblem;                    // why the SMTP log could not be written
    bool ok() const { return !refused && !cancelled && failed == 0 && skipped == 0; }
    // "3 payslips produced, 1 skipped (not found), 0 failed" and
    // ", cancelled" when it was.
    std::string summary() const;
};

// Runs the payslips of the request.  As it starts, a blank SMTP port of
// the company is stored as the standard "25" (the port every run uses for
// it), so the settings show the port the log names.
PayslipOutcome RunPayslips(const PayslipRunContext& context, const PayslipRunRequest& request);

}  // namespace tv
