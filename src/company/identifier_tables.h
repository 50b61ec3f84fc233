#pragma once
// Identifier routines that read the open company's employees: the test for
// withdrawn PPSN suffixes, and the employment-ID and works-number checks
// answered by the data module's uniqueness tests.  The pure rules are in
// rules/identifiers.h.

#include <string>
#include <string_view>

#include "data/data_module.h"

namespace tv {

// True as soon as an employee (Tag9 order) has a non-blank RSINO whose
// ninth character is "X", "T" or "Z".
bool AnyPPSNHasSuffix(xbase::Database& db);

// The first employment ID that IsUniquePPSNEmpID (data_module.h) accepts
// for the PPS number and employee: prefix + "01" when the current ID is
// blank, else the current ID advanced by one, each rejected candidate
// advanced again; empty after 98 rejections (the user then types one).
std::string NextUniqueEmplId(xbase::Database& db, std::string_view ppsn, std::string_view currentId,
                             std::string_view prefix, int empNo);

// True for a blank works number; else IsUniqueWorksNum (data_module.h),
// which warns through `prompter` when another person holds the number.
bool IsUniqueWorksNumFor(xbase::Database& db, std::string_view worksNum, std::string_view ppsn,
                         int empNo, Prompter& prompter);

}  // namespace tv
