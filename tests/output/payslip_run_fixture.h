#pragma once
// A copy of the demonstration company after a processed weekly run, and the
// selection list a payslip dialog hands to the payslip run.
//
// Week 1 (pay date 3 January 2025): employee 1, Seán Ó Súilleabháin,
// 780.00 gross, net 654.28; employee 4, 620.00 gross, net 574.18 (see the
// processing tests for the figures).  Employee 1 has the payslip password
// "sean42".

#include <gtest/gtest.h>

#include "data/client_dataset.h"
#include "employees/employee_checks.h"
#include "output/payslips/payslip_run.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"

namespace tvtest {

inline const tv::PayRun kPayslipWeek1{0, 1, 1, tv::Date::fromYmd(2025, 1, 3)};
inline constexpr const char* kSeanPassword = "sean42";

class ProcessedWeek {
public:
    ProcessedWeek() {
        demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
        demo.addSheet(1, 4, "01", {{"Basic Pay", "1", "620"}});
        const tv::PeriodOutcome out = tv::ProcessPayPeriod(demo.db(), kPayslipWeek1);
        EXPECT_EQ(out.processedCount(), 2);
        tvtest::InAction([&] {
            auto emp = demo.employee(1);
            emp.edit();
            emp.setString("EPIN_PS", tv::StoredPayslipPassword(kSeanPassword));
            emp.post();
        });
    }

    // The Print Payslips list: Process, EmpNo, PayNdx, ticked.
    static void Select(tv::ClientDataSet& list,
                       const std::vector<std::pair<int, std::string>>& rows) {
        list.clearFields();
        list.addField({"Process", tv::ClientFieldType::Boolean});
        list.addField({"EmpNo", tv::ClientFieldType::Integer});
        list.addField({"PayNdx", tv::ClientFieldType::String, 2});
        list.createDataSet();
        for (const auto& [emp, ndx] : rows) list.appendRow({true, std::int64_t(emp), ndx});
    }

    tv::PayslipRunContext context() {
        tv::PayslipRunContext c;
        c.session = &tvtest::Session();
        c.db = &demo.db();
        c.companyFolder = demo.folder();
        c.clock = [] { return tv::DateTime{tv::Date::fromYmd(2025, 1, 3), 14 * 3600 + 32 * 60}; };
        return c;
    }
    static tv::PayslipRunRequest Request(tv::ClientDataSet& list, char mode, char output) {
        tv::PayslipRunRequest r;
        r.selection = &list;
        r.payFreq = "W";
        r.payDateYmd = "20250103";
        r.taxWeek = "1";
        r.mode = mode;
        r.output = output;
        return r;
    }
    std::filesystem::path outputFolder() const { return demo.folder().parent_path() / "Output"; }

    // Employee 1's payslip of the week goes by e-mail, the company's mail
    // settings (ACCOUNT fields) as given, no blind copy.
    void mailEmployeeOne(const std::vector<std::pair<const char*, std::string>>& account) {
        tvtest::InAction([&] {
            auto e = demo.employee(1);
            e.edit();
            e.setString("EMAIL_PS", "sean@example.ie");
            e.setBool("SND_PS_EM", true);
            e.post();
            auto a = demo.db().cursor("ACCOUNT");
            a.first();
            a.edit();
            for (const auto& [field, value] : account) a.setString(field, value);
            a.setString("PS_BCC", "");
            a.setString("PS_BODY", "Your payslip is attached.");
            a.post();
        });
    }

    // The payslips the audit trail says were e-mailed.
    int emailedPayslipsAudited() {
        int emailed = 0;
        auto audit = demo.db().cursor("TRANSLOG");
        for (bool ok = audit.first(); ok; ok = audit.next())
            emailed += audit.getString("AUDDET1") == "Emailed payslip" ? 1 : 0;
        return emailed;
    }

    DemoPayRun demo;
};

inline bool Ticked(const tv::ClientDataSet& list, int row) {
    return std::get<bool>(list.value(row, "Process"));
}

}  // namespace tvtest
