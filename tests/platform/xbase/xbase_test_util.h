#pragma once
// Helpers shared by the engine's tests: the independent python reader,
// child processes and a small payment-shaped table.

#include "common/test_support.h"
#include "platform/xbase/xbase.h"

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace xbtest {

inline std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) throw std::runtime_error("cannot run " + command);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = ::pclose(p);
    if (status != 0) throw std::runtime_error("command failed (" + std::to_string(status) + "): " + command + "\n" + out);
    return out;
}

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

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
    return {{"EMPNO", 'N', 5, 0},     {"WEEKNO", 'N', 2, 0},    {"PAYDATE", 'D', 8, 0},
            {"PAYTYPE", 'C', 1, 0},   {"MONTHNO", 'N', 2, 0},   {"GROSS_PAY", 'N', 12, 2},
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
    db.createTable("EMPLOYEE", {{"EMPNO", 'N', 5, 0}, {"CUMPAY", 'N', 12, 2}, {"NOTES", 'M', 10, 0}},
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

#include "platform/codepage.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace xbtest {

// Perl's XBase::Index, an independent reader of FoxPro index files.
inline bool HaveXBaseIndex() { return std::system("perl -MXBase::Index -e1 >/dev/null 2>&1") == 0; }

inline std::string CdxTool(const std::string& args, const std::string& input = {}) {
    const auto tool = tvtest::fixturesDir() / "xbase" / "cdx_tool.pl";
    const auto in = std::filesystem::temp_directory_path() / ("cdx-tool-in-" + std::to_string(::getpid()));
    std::ofstream(in, std::ios::binary) << input;
    std::string out = Shell("/usr/bin/perl " + Quote(tool.string()) + " " + args + " < " + Quote(in.string()) + " 2>&1");
    std::filesystem::remove(in);
    return out;
}

inline std::string Hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}
inline std::string Unhex(const std::string& h) {
    std::string out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) out += char(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
}
inline std::string RightTrimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Every tag of a table's index file as XBase::Index reads it, against the
// engine's order of the same tag: each entry's key and record, in order,
// and a look-up of keys of character tags.  Empty when they agree, else
// the first difference.  The table must not be open.
inline std::string CompareWithIndependentReader(const std::filesystem::path& folder, const std::string& table) {
    using namespace tv::xbase;
    Database db(folder);
    auto t = db.openTable(table);
    if (t->indexRebuiltOnOpen()) return table + ": the index was written anew at open";
    const auto cdx = detail::FindCaseInsensitive(folder, table + ".CDX");
    if (t->tags().empty()) return cdx ? table + ": an index file without tags" : std::string();
    if (!cdx) return table + ": no index file";
    const std::string file = Quote(cdx->string());
    std::string listed = CdxTool("tags " + file), want;
    for (const auto& d : t->tags()) {
        std::string name = d.name.substr(0, 10);
        for (auto& ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        want += name + "\n";
    }
    {
        std::vector<std::string> a, b;
        std::istringstream la(listed), lb(want);
        for (std::string l; std::getline(la, l);) a.push_back(l);
        for (std::string l; std::getline(lb, l);) b.push_back(l);
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        if (a != b) return table + ": the reader lists the tags\n" + listed + "instead of\n" + want;
    }
    for (const auto& d : t->tags()) {
        const int field = t->fieldIndex(d.expression);
        const char ftype = field >= 0 && d.expression.find_first_of("(+") == std::string::npos
                               ? t->fields()[std::size_t(field)].type
                               : 'C';
        const bool number = ftype == 'N' || ftype == 'D';  // dates are read as their day numbers
        Cursor c(t);
        c.setShowDeleted(true);
        c.setTag(d.name);
        std::vector<std::pair<std::string, std::uint32_t>> engine;
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next()) {
            std::string key = c.currentKey();
            if (ftype == 'D') {
                const auto date = tv::Date::fromDtos(key);
                key = date && !date->isBlank() ? std::to_string(date->serial() + 2415019) : "0";
            } else if (!number) {
                key = RightTrimmed(tv::Utf8ToCp1252(key));
            }
            engine.emplace_back(key, c.recNo());
        }
        if (d.descending) std::reverse(engine.begin(), engine.end());  // stored ascending
        std::istringstream lines(CdxTool("dump " + file + " " + d.name + " " + (number ? "num" : "char")));
        std::size_t i = 0;
        for (std::string line; std::getline(lines, line); ++i) {
            const auto sp = line.rfind(' ');
            if (sp == std::string::npos) return table + "/" + d.name + ": the reader says " + line;
            const std::string key = Unhex(line.substr(0, sp));
            const auto rec = std::uint32_t(std::stoul(line.substr(sp + 1)));
            if (i >= engine.size()) return table + "/" + d.name + ": the reader has more entries than the table";
            const bool same = number ? std::strtod(key.c_str(), nullptr) == std::strtod(engine[i].first.c_str(), nullptr)
                                     : RightTrimmed(key) == engine[i].first;
            if (!same || rec != engine[i].second)
                return table + "/" + d.name + ": entry " + std::to_string(i) + " is \"" + key + "\" " +
                       std::to_string(rec) + ", the engine has \"" + engine[i].first + "\" " +
                       std::to_string(engine[i].second);
        }
        if (i != engine.size())
            return table + "/" + d.name + ": the reader found " + std::to_string(i) + " entries of " +
                   std::to_string(engine.size());
        if (number) continue;
        // Look-ups: the first entry at or after a key is the first record
        // that has it.
        std::string probes, expected;
        for (std::size_t k = 0; k < engine.size(); k += std::max<std::size_t>(1, engine.size() / 25)) {
            std::size_t first = k;
            while (first > 0 && engine[first - 1].first == engine[k].first) --first;
            if (engine[k].first.empty()) continue;
            probes += Hex(engine[k].first) + "\n";
            expected += std::to_string(engine[first].second) + "\n";
        }
        const std::string found = CdxTool("find " + file + " " + d.name + " char", probes);
        if (found != expected) return table + "/" + d.name + ": look-ups gave\n" + found + "instead of\n" + expected;
    }
    return {};
}

// The order of every tag of a table against the order a fresh reindex of
// the same records gives (the table copied to another folder).  Empty when
// every tag holds every record in the same order.
inline std::string CompareWithRebuilt(const std::filesystem::path& folder, const std::string& table) {
    using namespace tv::xbase;
    Database db(folder);  // recovers a journal before the records are copied
    const auto copy = folder.parent_path() / (folder.filename().string() + "-rebuilt");
    std::filesystem::remove_all(copy);
    std::filesystem::create_directories(copy);
    for (const char* ext : {".DBF", ".FPT"})
        if (auto p = detail::FindCaseInsensitive(folder, table + ext))
            std::filesystem::copy_file(*p, copy / (table + ext));
    Database fresh(copy);
    auto t = db.openTable(table);
    auto r = fresh.openTable(table);
    r->reindex(t->tags());
    std::string diff;
    for (const auto& d : t->tags()) {
        Cursor a(t), b(r);
        a.setShowDeleted(true);
        b.setShowDeleted(true);
        a.setTag(d.name);
        b.setTag(d.name);
        const auto wa = Walk(a), wb = Walk(b);
        if (wa.size() != t->recordCount())
            diff += d.name + " holds " + std::to_string(wa.size()) + " of " + std::to_string(t->recordCount()) + " records; ";
        else if (wa != wb)
            diff += d.name + " is out of order; ";
    }
    fresh.closeAll();
    std::filesystem::remove_all(copy);
    return diff;
}

}  // namespace xbtest
