#include "data/company_action.h"

#include "data/audit_trail.h"
#include "data/table_names.h"

namespace tv {

CompanyAction::CompanyAction(xbase::Database& db) : db_(db), group_(db.beginTransaction()) {
    refusal_.emplace();
}

CompanyAction::~CompanyAction() {
    if (group_.active()) {
        try {
            group_.rollback();
        } catch (...) {
        }
    }
}

void CompanyAction::requireOpen() const {
    if (!group_.active())
        throw xbase::XbaseError(xbase::ErrorCode::InvalidState,
                                "The action was already committed or rolled back");
}

xbase::Cursor& CompanyAction::auditRows() {
    // A table closed and opened again since (a reindex, a restore) needs a
    // cursor on the new one.
    if (!auditRows_ || !auditRows_->table().isOpen()) auditRows_.emplace(db_.cursor(tbl::TransLog));
    return *auditRows_;
}

void CompanyAction::audit(std::string_view audAction, std::string_view audDet1,
                          std::string_view audDet2, std::string_view audType) {
    requireOpen();
    WriteAuditEntry(auditRows(), audAction, audDet1, audDet2, audType);
}

void CompanyAction::auditEmployee(std::string_view audAction, std::string_view audDet1,
                                  std::string_view audDet2, std::string_view audType,
                                  const xbase::Cursor& employee) {
    requireOpen();
    WriteEmployeeAuditEntry(auditRows(), audAction, audDet1, audDet2, audType, employee);
}

void CompanyAction::auditPayment(std::string_view audAction, std::string_view audDet1,
                                 std::string_view audDet2, std::string_view audType,
                                 const xbase::Cursor& payment, bool netToGross,
                                 std::string_view rowsCopy) {
    requireOpen();
    WritePaymentAuditEntry(auditRows(), audAction, audDet1, audDet2, audType, payment, netToGross,
                           rowsCopy);
}

void CompanyAction::auditEmployeeId(std::string_view audAction, std::string_view audDet1,
                                    std::string_view audDet2, std::string_view audType,
                                    std::string_view ppsNumber, int empNo) {
    requireOpen();
    WriteEmployeeIdAuditEntry(auditRows(), audAction, audDet1, audDet2, audType, ppsNumber, empNo);
}

void CompanyAction::commit() {
    requireOpen();
    try {
        group_.commit();
    } catch (...) {
        if (group_.active()) {
            try {
                group_.rollback();
            } catch (...) {
            }
        }
        refusal_.reset();
        throw;
    }
    refusal_.reset();
}

void CompanyAction::rollback() {
    if (group_.active()) group_.rollback();
    refusal_.reset();
}

}  // namespace tv
