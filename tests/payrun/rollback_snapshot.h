#pragma once
// Every business field of every table of a company folder, record by
// record, as the stored field bytes: what a rollback must leave as it
// found it.  The audit trail is left out (it is only ever appended to),
// and so are deleted records, which no reader sees.  TableFileBytes keeps
// them: what an operation that must change nothing leaves in the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "platform/xbase/xbase.h"

namespace tvtest {

struct TableRows {
    std::vector<std::string> fields;
    std::vector<std::vector<std::string>> rows;
};
using TableSnapshot = std::map<std::string, TableRows>;

inline TableSnapshot TakeSnapshot(tv::xbase::Database& db, const std::filesystem::path& folder) {
    TableSnapshot snap;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string ext = entry.path().extension().string();
        std::string name = entry.path().stem().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), ::toupper);
        std::transform(name.begin(), name.end(), name.begin(), ::toupper);
        if (ext != ".DBF" || name == "TRANSLOG") continue;
        tv::xbase::Cursor c = db.cursor(name);
        TableRows& t = snap[name];
        const auto& fields = c.table().fields();
        for (const auto& f : fields) t.fields.push_back(f.name);
        for (bool ok = c.first(); ok; ok = c.next()) {
            std::vector<std::string> row;
            for (int i = 0; i < static_cast<int>(fields.size()); ++i) row.push_back(c.getRaw(i));
            t.rows.push_back(std::move(row));
        }
    }
    return snap;
}

// "TABLE #n FIELD: before | after" for each difference; "TABLE: n rows,
// was m" when the number of records differs.
inline std::vector<std::string> SnapshotDifferences(const TableSnapshot& before,
                                                    const TableSnapshot& after) {
    std::vector<std::string> out;
    for (const auto& [name, was] : before) {
        const auto it = after.find(name);
        if (it == after.end()) {
            out.push_back(name + ": gone");
            continue;
        }
        const TableRows& now = it->second;
        if (now.rows.size() != was.rows.size())
            out.push_back(name + ": " + std::to_string(now.rows.size()) + " rows, was " +
                          std::to_string(was.rows.size()));
        const std::size_t n = std::min(now.rows.size(), was.rows.size());
        for (std::size_t r = 0; r < n; ++r)
            for (std::size_t f = 0; f < was.fields.size() && f < now.rows[r].size(); ++f)
                if (was.rows[r][f] != now.rows[r][f])
                    out.push_back(name + " #" + std::to_string(r + 1) + " " + was.fields[f] + ": " +
                                  was.rows[r][f] + " | " + now.rows[r][f]);
    }
    for (const auto& [name, rows] : after)
        if (!before.count(name)) out.push_back(name + ": new");
    return out;
}

// The bytes of a table's .dbf file, deleted records included, with the
// header's date of last update blanked (the day the file was last written).
inline std::string TableFileBytes(const std::filesystem::path& folder, std::string table) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), ::toupper);
        if (name != table + ".DBF") continue;
        std::string bytes = ReadBytes(entry.path());
        if (bytes.size() > 4) bytes.replace(1, 3, 3, '\0');
        return bytes;
    }
    ADD_FAILURE() << table << ".DBF missing";
    return {};
}

}  // namespace tvtest
