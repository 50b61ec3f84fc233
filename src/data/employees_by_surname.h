#pragma once
// The company's employees (ceased ones too) in the one order of surnames
// (platform/values/surname_order.h), for the lists that show them by last
// name.  The order is worked out in memory from the names themselves: the
// EMPLOYEE surname tag keeps the byte order of its upper-cased key, which
// files "Ó Briain" after "Wisniewski", and it stays as it is.

#include <cstdint>
#include <vector>

namespace tv {

namespace xbase {
class Database;
}

// The record numbers of the EMPLOYEE rows in that order; a caller reads
// each with Cursor::go.  Empty when the company has no employee table.
std::vector<std::uint32_t> EmployeeRecordsBySurname(xbase::Database& db);

}  // namespace tv
