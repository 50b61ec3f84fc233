#pragma once
// Reads payslips from the company tables: the company's details once, and
// per payment key the payment (PAYMENT), its employee (EMPLOYEE), pay
// lines (GROSS), deductions (PAYDED) and time sheet (WEEKLY).

#include <optional>
#include <string>

#include "output/payslips/payslip_fields.h"
#include "platform/xbase/xbase.h"

namespace tv {

struct PayslipCompany {
    std::string name;         // CONAME
    std::string regNo;        // EMPREGNO
    std::string mailSubject;  // PS_SUBJ
    bool keepPdfs = false;    // KEEPPDFS
};

struct PayslipLookup {
    std::optional<PayslipData> slip;
    // When not found: which file lacked it, "Employee" or "Payments".
    std::string missingIn;
    std::string password;  // the employee's payslip password, plain; empty when none
};

class PayslipSource {
public:
    explicit PayslipSource(xbase::Database& db);
    const PayslipCompany& company() const { return company_; }
    PayslipLookup find(int taxWeek, int empNo, std::string_view payNdx);

private:
    xbase::Cursor employee_, payment_, gross_, weekly_, payDed_;
    PayslipCompany company_;
};

}  // namespace tv
