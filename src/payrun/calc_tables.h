#pragma once
// The two calculation routines that sum rows of a company's tables: they
// read the employee's rows and hand them to the pure sums in
// calc/calc_routines.h.

#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

// PRSA relief already recorded this year: PRSAALLOW + RAC_AMT over the
// employee's PRSAINFO rows (by EMPNO).
Money PriorPrsaReliefOfEmployee(xbase::Database& db, int empNo);

// GL_GROSS over the employee's PAYMENT rows (by EMPNO) of PRSI
// class A8 or A9.
Money UscGrossOfClassesA8A9(xbase::Database& db, int empNo);

}  // namespace tv
