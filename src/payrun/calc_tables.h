#pragma once
// The two calculation routines that sum rows of the open company's tables:
// they read the employee's rows and hand them to the pure sums in
// payrun/calc_routines.h.

#include "platform/values/money.h"

namespace tv {

namespace xbase {
class Database;
}

// The same sums on the company database given.
Money PriorPrsaReliefOfEmployee(xbase::Database& db, int empNo);
Money UscGrossOfClassesA8A9(xbase::Database& db, int empNo);

// PRSA relief already recorded this year: PRSAALLOW + RAC_AMT over the
// employee's PRSAINFO rows (tag "Tag2", EMPNO).
Money PriorPrsaReliefOfEmployee(int empNo);

// GL_GROSS over the employee's PAYMENT rows (tag "Tag3", EMPNO) of PRSI
// class A8 or A9.
Money UscGrossOfClassesA8A9(int empNo);

}  // namespace tv
