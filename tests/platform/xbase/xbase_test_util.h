#pragma once
// Helpers shared by the engine's tests: the independent python reader,
// child processes and a small payment-shaped table.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "platform/xbase/xbase.h"

namespace xbtest {

inline std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) throw std::runtime_error("cannot run " + command);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = ::pclose(p);
    if (status != 0)
        throw std::runtime_error("command failed (" + std::to_string(status) + "): " + command +
                                 "\n" + out);
    return out;
}

inline std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

// Runs the python3-dbf based tool from the fixtures folder.
inline std::string DbfTool(const std::string& args) {
    const auto tool = tvtest::fixturesDir() / "xbase" / "dbf_tool.py";
    return Shell("/usr/bin/python3 " + Quote(tool.string()) + " " + args + " 2>&1");
}

// Runs `body` in a forked child and gives its exit code (99 when it
// threw).  The child touches only the engine and the file system.
inline int InChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int code = 98;
        try {
            code = body();
        } catch (...) {
            code = 99;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A cut-down PAYMENT table: the fields and key shapes of the real one.
inline std::vector<tv::xbase::FieldDef> PaymentFields() {
    return {{"EMPNO", 'N', 5, 0},     {"WEEKNO", 'N', 2, 0},      {"PAYDATE", 'D', 8, 0},
            {"PAYTYPE", 'C', 1, 0},   {"MONTHNO", 'N', 2, 0},     {"GROSS_PAY", 'N', 12, 2},
            {"SubmitCfm", 'C', 1, 0}, {"LineItemID", 'C', 20, 0}, {"PayNdx", 'C', 2, 0},
            {"CEASED", 'L', 1, 0}};
}

inline std::vector<tv::xbase::TagDef> PaymentTags() {
    return {{"TAG1", "WEEKNO"},
            {"TAG3", "EMPNO"},
            {"TAG4", "STR(WEEKNO,2)+STR(EMPNO,5)+PayNdx"},
            {"TAG5", "STR(EMPNO,5)+STR(WEEKNO,2)+PayNdx"},
            {"TAG6", "DTOS(PAYDATE)+STR(EMPNO,5)"},
            {"TAG8", "SubmitCfm"},
            {"TAGD", "STR(EMPNO,5)+SubmitCfm+Str(WeekNo,2)", "", false, true}};
}

inline void AddPayment(tv::xbase::Cursor& c, int empno, int week, const std::string& ndx = "01",
                       const std::string& gross = "100.00", char type = 'W') {
    c.append();
    c.setInt("EMPNO", empno);
    c.setInt("WEEKNO", week);
    c.setDate("PAYDATE", tv::Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1)));
    c.setString("PAYTYPE", std::string(1, type));
    c.setInt("MONTHNO", tv::Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1)).month());
    c.setDecimal("GROSS_PAY", gross);
    c.setString("SubmitCfm", week % 2 ? "N" : "Y");
    c.setString("LineItemID", "L" + std::to_string(empno) + "-" + std::to_string(week) + "-" + ndx);
    c.setString("PayNdx", ndx);
    c.setBool("CEASED", false);
    c.post();
}

// Record numbers of the cursor's view in order.
inline std::vector<std::uint32_t> Walk(tv::xbase::Cursor& c) {
    std::vector<std::uint32_t> out;
    for (bool ok = c.first(); ok && !c.eof(); ok = c.next()) out.push_back(c.recNo());
    return out;
}

// The two tables of a pay sheet: EMPLOYEE (three employees, tag TAG1)
// and an empty PAYMENT.
inline void MakeCompany(const std::filesystem::path& dir) {
    tv::xbase::Database db(dir);
    db.createTable("EMPLOYEE",
                   {{"EMPNO", 'N', 5, 0}, {"CUMPAY", 'N', 12, 2}, {"NOTES", 'M', 10, 0}},
                   {{"TAG1", "EMPNO"}});
    db.createTable("PAYMENT", xbtest::PaymentFields(), xbtest::PaymentTags());
    auto e = db.cursor("EMPLOYEE");
    for (int n = 1; n <= 3; ++n) {
        e.append();
        e.setInt("EMPNO", n);
        e.setDecimal("CUMPAY", "100");
        e.post();
    }
}

}  // namespace xbtest
