#pragma once
// Helpers shared by the engine's tests: the independent python reader,
// child processes and a small payment-shaped table.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "platform/xbase/xbase.h"

namespace xbtest {

// Settings that give up a lock after two quick tries, so a test of a held
// lock does not wait the engine's usual seconds.
inline tv::xbase::EngineSettings QuickLocks() {
    tv::xbase::EngineSettings s;
    s.lockAttempts = 2;
    s.lockDelay = std::chrono::milliseconds(10);
    return s;
}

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
    c.setString("LineItemID", std::string("L")
                                  .append(std::to_string(empno))
                                  .append("-")
                                  .append(std::to_string(week))
                                  .append("-")
                                  .append(ndx));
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

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/values/codepage.h"

namespace xbtest {

// Perl's XBase::Index, an independent reader of FoxPro index files.
inline bool HaveXBaseIndex() {
    return std::system("perl -MXBase::Index -e1 >/dev/null 2>&1") == 0;
}

// Runs the XBase::Index based tool on one index file: one answer, a list
// of lines, per command.
inline std::vector<std::vector<std::string>> CdxTool(const std::filesystem::path& cdx,
                                                     const std::vector<std::string>& commands) {
    const auto tool = tvtest::fixturesDir() / "xbase" / "cdx_tool.pl";
    const auto in =
        std::filesystem::temp_directory_path() / ("cdx-tool-in-" + std::to_string(::getpid()));
    {
        std::ofstream script(in, std::ios::binary);
        for (const auto& c : commands) script << c << "\n";
    }
    std::istringstream out(Shell("/usr/bin/perl " + Quote(tool.string()) + " " +
                                 Quote(cdx.string()) + " < " + Quote(in.string()) + " 2>&1"));
    std::filesystem::remove(in);
    std::vector<std::vector<std::string>> answers(1);
    for (std::string line; std::getline(out, line);) {
        if (line == ".")
            answers.emplace_back();
        else
            answers.back().push_back(line);
    }
    answers.pop_back();
    if (answers.size() != commands.size())
        throw std::runtime_error("the index reader stopped early");
    return answers;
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
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        out += char(std::stoi(h.substr(i, 2), nullptr, 16));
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
inline std::string CompareWithIndependentReader(const std::filesystem::path& folder,
                                                const std::string& table) {
    using namespace tv::xbase;
    Database db(folder);
    auto t = db.openTable(table);
    if (t->indexRebuiltOnOpen()) return table + ": the index was written anew at open";
    const auto cdx = detail::FindCaseInsensitive(folder, table + ".CDX");
    if (t->tags().empty()) return cdx ? table + ": an index file without tags" : std::string();
    if (!cdx) return table + ": no index file";

    // The engine's view of each tag, and the commands that ask the reader
    // for the same.
    struct TagView {
        std::string name;
        bool number = false;
        std::vector<std::pair<std::string, std::uint32_t>> entries;  // stored (ascending) order
        std::size_t dumpAnswer = 0, firstFind = 0;
        std::vector<std::uint32_t> expectedFinds;
    };
    std::vector<TagView> views;
    std::vector<std::string> commands = {"tags"};
    std::vector<std::string> names;
    for (const auto& d : t->tags()) {
        TagView v;
        v.name = d.name.substr(0, 10);
        for (auto& ch : v.name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        names.push_back(v.name);
        const int field = t->fieldIndex(d.expression);
        const char ftype = field >= 0 && d.expression.find_first_of("(+") == std::string::npos
                               ? t->fields()[std::size_t(field)].type
                               : 'C';
        v.number = ftype == 'N' || ftype == 'D';  // dates are read as their day numbers
        Cursor c(t);
        c.setShowDeleted(true);
        c.setTag(d.name);
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next()) {
            std::string key = c.currentKey();
            if (ftype == 'D') {
                const auto date = tv::Date::fromDtos(key);
                key = date && !date->isBlank() ? std::to_string(date->serial() + 2415019) : "0";
            } else if (!v.number) {
                key = RightTrimmed(tv::Utf8ToCp1252(key));
            }
            v.entries.emplace_back(key, c.recNo());
        }
        if (d.descending) std::reverse(v.entries.begin(), v.entries.end());  // stored ascending
        v.dumpAnswer = commands.size();
        commands.push_back("dump " + v.name + (v.number ? " num" : " char"));
        v.firstFind = commands.size();
        // Look-ups of character keys: the first entry at or after a key is
        // the first record that has it.
        for (std::size_t k = 0; !v.number && k < v.entries.size();
             k += std::max<std::size_t>(1, v.entries.size() / 25)) {
            if (v.entries[k].first.empty()) continue;
            std::size_t first = k;
            while (first > 0 && v.entries[first - 1].first == v.entries[k].first) --first;
            commands.push_back("find " + v.name + " char " + Hex(v.entries[k].first));
            v.expectedFinds.push_back(v.entries[first].second);
        }
        views.push_back(std::move(v));
    }
    const auto answers = CdxTool(*cdx, commands);
    {
        auto listed = answers[0];
        std::sort(listed.begin(), listed.end());
        std::sort(names.begin(), names.end());
        if (listed != names) return table + ": the reader lists other tags";
    }
    for (const auto& v : views) {
        const auto& lines = answers[v.dumpAnswer];
        if (lines.size() != v.entries.size())
            return table + "/" + v.name + ": the reader found " + std::to_string(lines.size()) +
                   " entries of " + std::to_string(v.entries.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto sp = lines[i].rfind(' ');
            if (sp == std::string::npos)
                return table + "/" + v.name + ": the reader says " + lines[i];
            const std::string key = Unhex(lines[i].substr(0, sp));
            const auto rec = std::uint32_t(std::stoul(lines[i].substr(sp + 1)));
            const bool same = v.number ? std::strtod(key.c_str(), nullptr) ==
                                             std::strtod(v.entries[i].first.c_str(), nullptr)
                                       : RightTrimmed(key) == v.entries[i].first;
            if (!same || rec != v.entries[i].second)
                return table + "/" + v.name + ": entry " + std::to_string(i) + " is \"" + key +
                       "\" " + std::to_string(rec) + ", the engine has \"" + v.entries[i].first +
                       "\" " + std::to_string(v.entries[i].second);
        }
        for (std::size_t f = 0; f < v.expectedFinds.size(); ++f) {
            const auto& found = answers[v.firstFind + f];
            if (found.size() != 1 || found[0] != std::to_string(v.expectedFinds[f]))
                return table + "/" + v.name + ": a look-up found " +
                       (found.empty() ? "nothing" : found[0]) + " instead of record " +
                       std::to_string(v.expectedFinds[f]);
        }
    }
    return {};
}

// The order of every tag of a table against the order a fresh reindex of
// the same records gives (the table copied to another folder).  Empty when
// every tag holds every record in the same order.
inline std::string CompareWithRebuilt(const std::filesystem::path& folder,
                                      const std::string& table) {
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
            diff += d.name + " holds " + std::to_string(wa.size()) + " of " +
                    std::to_string(t->recordCount()) + " records; ";
        else if (wa != wb)
            diff += d.name + " is out of order; ";
    }
    fresh.closeAll();
    std::filesystem::remove_all(copy);
    return diff;
}

}  // namespace xbtest
