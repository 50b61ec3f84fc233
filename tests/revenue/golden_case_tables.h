#pragma once
// What the golden tests of the submission bodies build their cases from:
// the company rows of a case's input.json, appended table by table, and
// the moment of building as the case writes it.

#include <strings.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/values/clock.h"
#include "platform/xbase/xbase.h"

namespace tvtest {

// Appends the rows of each table; values are written by the field's type
// (dates as "yyyy-mm-dd").
inline void AddTables(tv::xbase::Database& db, const nlohmann::json& tables) {
    for (const auto& [table, rows] : tables.items()) {
        for (const nlohmann::json& row : rows) {
            auto c = db.cursor(table);
            c.append();
            for (const auto& [field, value] : row.items()) {
                char type = 'C';
                for (const auto& f : c.table().fields())
                    if (strcasecmp(f.name.c_str(), field.c_str()) == 0) type = f.type;
                if (type == 'L')
                    c.setBool(field, value.get<bool>());
                else if (type == 'D')
                    c.setDate(field, *tv::Date::fromIso(value.get<std::string>()));
                else if (value.is_string())
                    c.setString(field, value.get<std::string>());
                else
                    c.setString(field, value.dump());
            }
            c.post();
        }
    }
}

// The moment of "yyyy-mm-ddThh:mm:ss".
inline tv::DateTime Moment(const std::string& iso) {
    return {*tv::Date::fromIso(iso.substr(0, 10)), std::stoi(iso.substr(11, 2)) * 3600 +
                                                       std::stoi(iso.substr(14, 2)) * 60 +
                                                       std::stoi(iso.substr(17, 2))};
}

}  // namespace tvtest
