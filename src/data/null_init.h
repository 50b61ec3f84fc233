#pragma once
// Empty ("null") field values replaced by zero values, and the company
// data checks.
//
// Rows written by older editions, or appended without every field set,
// hold blank numbers, blank logicals and dates written as day 0 where the
// calculation and the reports expect 0, false and an empty date.  The
// routines here replace them: for one row after an append, for a whole
// table, and once per company for all 37 company tables (recorded as
// Null2 = 1 in section "Data" of "OptSettings.ini").
//
// Zero values by field type: character -> empty text, number -> 0,
// logical -> false, date -> the empty date.  Memo fields are left alone.

#include <string_view>

#include "data/company_action.h"
#include "data/data_module.h"
#include "platform/xbase/xbase.h"

namespace tv {

// Replaces every empty number and logical field of the cursor's current row
// (and a character or date field holding NUL bytes) by its zero value and
// posts the row.  A row in browse state that needs nothing is not
// rewritten; a row being edited or appended is posted with its changes.
void ZeroNullFields(xbase::Cursor& row);

// Opens the dataset, does what ZeroNullFields does for every row of its
// table, in record order, and also empties dates that read as 30/12/1899
// (day 0 stored as a real date); then closes the dataset.  On EMPLOYEE
// (the alias compared without regard to case) it also makes EXL_ORD and
// EXT_PRSI "N" unless they are exactly "Y"; a blank PRSI_Stat becomes 0
// like every empty number.  Throws xbase::XbaseError when the table cannot
// be opened or a row cannot be written.  The rows are written in the
// caller's action.
void ZeroNullFieldsInTable(CompanyAction& action, TableDataset& dataset);

// The pass over all 37 company tables of the open company, in catalogue
// order, with the hourglass and the status window showing "Initializing
// <table>.dbf"; the data module's dataset tblUpdate is pointed at each
// table in turn; the whole pass is one action.  Then records Null2 = 1.
// A table that cannot be opened stops the pass with the engine's error
// (thrown): nothing of the pass is kept, the status window and the cursor
// are restored and Null2 is not recorded, so the pass runs again at the
// next opening.
void InitializeNullsAllTables(TMainDataModule& data);

// True when EMPLOYEE has rows and the first in EMPNO order (Tag1) has
// employee number 0.  When false, records ZeroCheck = 1 so that the data
// check before time sheets, processing and submission is skipped from
// then on.
bool HasEmployeeNumberZero(TMainDataModule& data);

// The data check when a company is opened, given the company's data
// version text.  "23.0000": nothing is done and the result is false.
// Otherwise the all-tables pass runs while Null2 is not 1, and the result
// is true (the check failed: "Error 2001") when ZeroCheck is not 1 and
// HasEmployeeNumberZero is true.  Throws as InitializeNullsAllTables does.
bool CheckCompanyDataOnOpen(TMainDataModule& data, std::string_view dataVersion);

}  // namespace tv
