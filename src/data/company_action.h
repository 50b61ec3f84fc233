#pragma once
// The write gate: every user action that changes a company's tables opens
// one CompanyAction, writes through it, records its audit rows in it and
// commits.  The action is one all-or-nothing write group of the company
// database: the table rows and the audit rows that tell of them reach the
// files together or not at all.  Destroying an action that was not
// committed rolls everything back.
//
// The engine refuses a write to a company table outside a group (see
// xbase::EngineSettings::writesNeedGroup), and the groups of company
// databases are opened here only, so an action is the one way to change a
// company table.
//
// While an action is open nothing may ask the user (the prompt service
// throws PromptRefused): a question would hold the tables for as long as
// the user looks at it, and a "No" could not take back what was already
// written.  Controllers gather their answers before they open the action
// and report what went wrong after it has rolled back.
//
// One action at a time per company folder; opening a second one while the
// first is open throws xbase::XbaseError(InvalidState).

#include <optional>
#include <string_view>

#include "platform/prompts.h"
#include "platform/xbase/xbase.h"

namespace tv {

class CompanyAction {
public:
    // Opens the write group of `db` (a company database).
    explicit CompanyAction(xbase::Database& db);
    ~CompanyAction();
    CompanyAction(const CompanyAction&) = delete;
    CompanyAction& operator=(const CompanyAction&) = delete;

    xbase::Database& db() { return db_; }
    // A cursor whose writes belong to this action.
    xbase::Cursor cursor(std::string_view table) { return db_.cursor(table); }

    // Audit rows of the action (see audit_trail.h for what each holds).
    void audit(std::string_view audAction, std::string_view audDet1, std::string_view audDet2,
               std::string_view audType);
    // `employee` is positioned on an EMPLOYEE row (browsing or editing).
    void auditEmployee(std::string_view audAction, std::string_view audDet1,
                       std::string_view audDet2, std::string_view audType,
                       const xbase::Cursor& employee);
    // `payment` is positioned on a PAYMENT row; `netToGross` tells that the
    // payment was computed by the net-to-gross search; `rowsCopy` the copy
    // of the rows processing wrote beside it, when the row keeps one.
    void auditPayment(std::string_view audAction, std::string_view audDet1,
                      std::string_view audDet2, std::string_view audType,
                      const xbase::Cursor& payment, bool netToGross,
                      std::string_view rowsCopy = {});
    void auditEmployeeId(std::string_view audAction, std::string_view audDet1,
                         std::string_view audDet2, std::string_view audType,
                         std::string_view ppsNumber, int empNo);

    // Makes every write of the action durable at once.  When the commit
    // fails the action is rolled back and the error (xbase::XbaseError)
    // propagates.
    void commit();
    // Undoes every write of the action.
    void rollback();
    bool isOpen() const { return group_.active(); }

private:
    void requireOpen() const;
    // The action's cursor on TRANSLOG, opened at its first audit row.
    xbase::Cursor& auditRows();

    xbase::Database& db_;
    xbase::Transaction group_;
    std::optional<xbase::Cursor> auditRows_;
    std::optional<PromptRefusal> refusal_;
};

}  // namespace tv
