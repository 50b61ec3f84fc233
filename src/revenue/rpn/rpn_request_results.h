#pragma once
// What the RPN request form lists after a request: every RPN row kept in
// the RPN table, the header row of the reply each came with, and the error
// messages the revenue service sent back.
// Both are read in the tables' record order, text fields trimmed of the
// padding the table stores (the applied mark is kept as stored).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/xbase/database.h"

namespace tv {

// One row of the RPN table.
struct StoredRpnLine {
    std::int64_t rpnRef = 0;
    std::string rpnNum;
    std::int64_t empNo = 0;
    std::string lastName, firstName, ppsn, employmentId;
    std::string applied;  // as stored
    std::string note;
};

// The header row (RPNHeader) of one reply.
struct StoredRpnHeader {
    std::int64_t rpnRef = 0;
    std::string employerName, regNo, agentTain, dateStamp, taxYear;
    std::int64_t rpns = 0, noRpns = 0, errors = 0;
};

// One error message (message type "1") of the ROSErrors table.
struct RosErrorLine {
    std::int64_t rpnRef = 0;
    std::string code, path, description;
};

// Every row of the RPN table, in record order.
std::vector<StoredRpnLine> ReadStoredRpnLines(xbase::Database& db);
// The header row of the reply `rpnRef`; nullopt when there is none.
std::optional<StoredRpnHeader> ReadStoredRpnHeader(xbase::Database& db, std::int64_t rpnRef);
// The rows of ROSErrors that are errors (message type "1"), in record order;
// warnings and other messages are left out.
std::vector<RosErrorLine> ReadRosErrorLines(xbase::Database& db);

}  // namespace tv
