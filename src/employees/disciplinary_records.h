#pragma once
// The employee's disciplinary records (DISCIP): read for the form's page,
// added, changed and deleted each in one write group with its audit row.
// A new record takes an id no other record of the table has.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prompts.h"
#include "platform/values/date.h"
#include "platform/xbase/xbase.h"

namespace tv {

struct DisciplinaryRecord {
    std::uint32_t recNo = 0;  // 0: not stored yet
    int recId = 0;
    int empNo = 0;
    Date date;
    std::string type;  // "Verbal", "Written" or the user's own
    std::string issuedBy;
    std::string approvedBy;
    std::string details;
};

std::vector<DisciplinaryRecord> LoadDisciplinary(xbase::Database& db, int empNo);
// The typed texts held to the tables' letters before a store (TypedTexts):
// written in their Latin form once told, else refused (said); the field
// refused, or nothing.
std::optional<std::string> SettleDisciplinaryTexts(DisciplinaryRecord& r, Prompter& prompter);
void StoreDisciplinary(xbase::Database& db, DisciplinaryRecord& r, std::string_view employeeName);
void DeleteDisciplinary(xbase::Database& db, const DisciplinaryRecord& r,
                        std::string_view employeeName);

}  // namespace tv
