#pragma once
// The Email Payslips dialog's list and its three actions, without widgets.
//
// The list holds, for the chosen pay period, one row per payment of every
// employee who is sent payslips by e-mail, in the one order of surnames
// (platform/values/surname_order.h).  A row whose address cannot be
// used or whose employee has no usable payslip password (fewer than three
// characters) is marked and can never be ticked: a payslip is never mailed
// without its password, nor to an address that is not one.
//
// "Send Payslips" runs mode "E" of the payslip run over the ticked rows;
// it is refused while the SMTP set-up is incomplete, naming what is
// missing.  "Create Pdfs only" runs mode "C".  "Send passwords" sends each
// ticked employee the payslip password once.  Every action leaves its log
// in the day's SMTP log; when that log cannot be written the message says
// so and the action does not count as done.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/client_dataset.h"
#include "output/payslips/payslip_mail.h"
#include "output/payslips/payslip_run.h"
#include "output/payslips/payslip_selection.h"
#include "platform/prompts.h"

namespace tv {

// What one of the three actions did, for the dialog to show.
struct PayslipMailResult {
    bool ok = false;
    std::string message;  // "3 of 4 sent; see the SMTP log", ...
    std::vector<std::string> log;
    int total = 0;  // payslips or passwords asked to be sent
    int sent = 0;   // of them, sent
};

class EmailPayslipsController {
public:
    EmailPayslipsController(xbase::Database& db, std::filesystem::path companyFolder);

    // The run date (moved into 2025) and the interval (0 weekly, 1
    // fortnightly, 2 monthly, -1 none), as the Print Payslips dialog.
    void start(Date runDate, int interval);
    void setRunDate(Date date);
    void setInterval(int interval);
    const PrintPayslipsController& period() const { return period_; }

    // Rebuilds the list for the period (LoadEmailSelection).
    void load();
    ClientDataSet& list() { return list_; }
    int count() const;
    // False (and nothing changes) for a row that cannot be sent.
    bool setTick(int row, bool ticked);
    void selectAll();
    void unselectAll();
    // Why a row cannot be sent ("no e-mail address", ...); empty when it can.
    std::string rowProblem(int row) const;

    // The message settings the dialog edits (PS_BCC, PS_BODY).  Saving
    // checks the BCC address and the body's 150 characters and writes both
    // in one action; the error text, or "" when saved.
    static constexpr int kBodyLength = 150;
    // Before saving, the typed BCC and body meet the tables' letters
    // (TypedTexts): the body's letters are written in their Latin form once
    // told, the address must be exact; the field refused (said), if any.
    std::optional<std::string> settleMessageTexts(std::string& bcc, std::string& body,
                                                  Prompter& prompter) const;
    std::string saveMessageSettings(const std::string& bcc, const std::string& body);

    // The company's mail settings, read afresh.
    PayslipMailSettings mailSettings() const;
    // Empty when mail can be sent; else what the SMTP set-up lacks.
    std::vector<std::string> setupProblems() const;
    // "Send Payslips" is usable: rows ticked and a complete set-up.
    bool canSend() const;
    bool canCreatePdfs() const { return count() > 0; }

    // "Send Payslips": mode "E" over the ticked rows.  `transport` is the
    // SMTP server (null when the company sends through the mail program).
    PayslipMailResult sendPayslips(
        PayslipRunContext context, MailTransport* transport,
        std::function<bool(const MailProgramCall&, std::string*)> startProgram = {});
    // "Create Pdfs only": mode "C".
    PayslipMailResult createPdfs(PayslipRunContext context);
    // "Send passwords" to the ticked employees.
    PayslipMailResult sendPasswords(
        MailTransport* transport, std::function<DateTime()> clock = {},
        std::function<bool(const MailProgramCall&, std::string*)> startProgram = {});

    // Settings of tests: trust anchors of a local server.
    void setTrustAnchors(std::filesystem::path caFile) { caFile_ = std::move(caFile); }

private:
    PayslipRunRequest request(char mode, char output);
    bool valid(int row) const;

    xbase::Database& db_;
    std::filesystem::path companyFolder_;
    PrintPayslipsController period_;
    ClientDataSet list_;
    std::filesystem::path caFile_;
};

}  // namespace tv
