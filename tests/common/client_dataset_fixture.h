#pragma once
// A small in-memory list for the tests of datasets and their grid model.

#include <cstdint>
#include <string>

#include "data/client_dataset.h"

namespace tvtest {

// A small list of employees: number, last name, pay, start date, director.
inline void MakeEmployees(tv::ClientDataSet& ds) {
    ds.addField({"EMPNO", tv::ClientFieldType::Integer, 0, 0, "Emp~No"});
    ds.addField({"LNAME", tv::ClientFieldType::String, 25, 0, "Last Name"});
    ds.addField({"BASICPAY", tv::ClientFieldType::Number, 0, 2, ""});
    ds.addField({"STARTDATE", tv::ClientFieldType::Date, 0, 0, ""});
    ds.addField({"DIRECTOR", tv::ClientFieldType::Boolean, 0, 0, ""});
    ds.addField({"NOTES", tv::ClientFieldType::Memo, 0, 0, ""});
    ds.createDataSet();
    auto day = [](int y, int m, int d) { return tv::Date::fromYmd(y, m, d); };
    ds.appendRow({std::int64_t{10}, std::string("Walsh"), tv::Money::parseOrThrow("1200.50"),
                  day(2024, 3, 1), false, std::string("b")});
    ds.appendRow({std::int64_t{9}, std::string("byrne"), tv::Money::parseOrThrow("-5"),
                  day(2019, 12, 31), true, std::string("a")});
    ds.appendRow({std::int64_t{100}, std::string("Ó Súilleabháin"),
                  tv::Money::parseOrThrow("99.99"), tv::Date(), false, std::string()});
    ds.appendRow({std::int64_t{2}, std::string("Collins"), tv::ClientValue{}, day(2025, 1, 6), true,
                  std::string()});
    ds.appendRow({std::int64_t{55}, std::string("Nolan"), tv::Money::parseOrThrow("1200.49"),
                  day(2024, 2, 29), false, std::string()});
}

}  // namespace tvtest
