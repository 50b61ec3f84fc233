#pragma once
// The generated company the pay-run benches share: weekly employees added
// to a company folder, each with a pension and a health insurance
// deduction and a week-1 time sheet of basic pay and overtime.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tvbench {

// A temporary folder of the bench's own ("/tmp/tv-<name>-XXXXXX"), made once.
inline std::filesystem::path BenchRoot(const std::string& name) {
    std::string pattern = "/tmp/tv-" + name + "-XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
    return std::filesystem::path(made != nullptr ? std::string(made) : "/tmp/tv-" + name);
}

// Adds `count` weekly employees numbered from 1000, in one write group.
// Every tenth is on the emergency basis when `someOnEmergency`; each gets
// `storedPayslipPassword` when it is not empty.
inline void AddWeeklyEmployees(tv::xbase::Database& db, int count, bool someOnEmergency,
                               std::string_view storedPayslipPassword = {}) {
    using tv::Money;
    auto tx = db.beginTransaction();
    auto emp = db.cursor("EMPLOYEE");
    auto ded = db.cursor("DEDUCTION");
    auto weekly = db.cursor("WEEKLY");
    auto gross = db.cursor("GROSS");
    for (int i = 0; i < count; ++i) {
        const int empNo = 1000 + i;
        emp.append();
        emp.setInt("EMPNO", empNo);
        emp.setString("FNAME", "Bench");
        emp.setString("LNAME", "Employee " + std::to_string(empNo));
        emp.setString("RSINO", "1234567T");
        emp.setString("PAYPERIOD", "W");
        emp.setString("TAXBASIS", someOnEmergency && i % 10 == 0 ? "E" : "C");
        emp.setMoney("ATAXCREDIT", Money::fromEuros(4000));
        emp.setMoney("ACUTOFF1", Money::fromEuros(44000));
        emp.setMoney("USCRATE1", Money::parseOrThrow("0.5"));
        emp.setMoney("USCRATE2", Money::fromEuros(2));
        emp.setMoney("USCRATE3", Money::fromEuros(3));
        emp.setMoney("USCRATE4", Money::fromEuros(8));
        emp.setMoney("AUCUTOF1", Money::fromEuros(12012));
        emp.setMoney("AUCUTOF2", Money::fromEuros(27382));
        emp.setMoney("AUCUTOF3", Money::fromEuros(70044));
        emp.setString("EXTFMUSC", "N");
        emp.setString("EXT_PRSI", "N");
        if (!storedPayslipPassword.empty()) emp.setString("EPIN_PS", storedPayslipPassword);
        emp.post();
        ded.append();
        ded.setInt("EMPNO", empNo);
        ded.setBool("PENACTIVE", true);
        ded.setBool("PENNOTAX", true);
        ded.setMoney("PENSION", Money::fromEuros(25));
        ded.setBool("HEALTHACT", true);
        ded.setMoney("HEALTHINS", Money::fromEuros(10));
        ded.post();
        weekly.append();
        weekly.setInt("WEEKNO", 1);
        weekly.setInt("EMPNO", empNo);
        weekly.setString("PayNdx", "01");
        weekly.post();
        const std::pair<const char*, Money> lines[] = {
            {"Basic Pay", Money::fromEuros(400 + (i % 50) * 20)},
            {"Overtime", Money::fromEuros(45)}};
        int ref = 1;
        for (const auto& [desc, total] : lines) {
            gross.append();
            gross.setInt("WEEKNO", 1);
            gross.setInt("EMPNO", empNo);
            gross.setString("PayNdx", "01");
            gross.setInt("REFERENCE", ref++);
            gross.setString("DESC", desc);
            gross.setMoney("UNITS", Money::fromEuros(1));
            gross.setMoney("TOTAL", total);
            gross.setBool("TAXABLE", true);
            gross.post();
        }
    }
    tx.commit();
}

}  // namespace tvbench
