#pragma once
// The one data module of the program: the engine settings, the database of
// the open company's folder ("PayrollData") and the two further databases
// for last year's data and for anonymised copies, the shared datasets of
// the most used company tables, and a few checks and rebuilds over them.
// It is created before the main window and lives for the whole process.
//
// Shared datasets.  Each is a table of "PayrollData" known by its alias
// and opened on demand: `tblEmployee()` opens the EMPLOYEE table (when it
// is not open yet) and returns the dataset's cursor, which keeps its tag,
// scope and position until the dataset is closed.  Callers choose a tag,
// seek or scope, and close the dataset when they are done with it
// (`Dataset("tblEmployee").Close()`), as the dataset habit of the program
// is; `CloseDatasets` closes them all.  Forms that need other tables open
// their own cursors on PayrollData().
//
// Engine settings shared by every table: tables are opened exclusively by
// default, deleted records are hidden, a lock is tried five times 100 ms
// apart, and record locks are released when a cursor lets go of the
// record.  Dates are kept as Date values (CCYYMMDD in key expressions); no
// two-digit year is ever read or written.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prompts.h"
#include "platform/xbase/xbase.h"

namespace tv {

// The engine settings of the three databases.
xbase::EngineSettings DataModuleEngineSettings();

// One shared dataset: a company table opened by alias on demand.
class TableDataset {
public:
    TableDataset(xbase::Database& db, std::string_view name, std::string_view alias);
    TableDataset(const TableDataset&) = delete;
    TableDataset& operator=(const TableDataset&) = delete;

    // The component name ("tblEmployee") and the table alias ("Employee").
    const std::string& Name() const { return name_; }
    const std::string& Alias() const { return alias_; }
    // Points the dataset at another table (closing it first); used by the
    // dataset whose alias is set at run time before each use.
    void SetAlias(std::string_view alias);

    bool Active() const;
    // The dataset's cursor, opening the table first when the dataset is
    // closed.  Throws xbase::XbaseError when the table cannot be opened
    // (no company open, file missing, in use by another program) and when
    // no alias is set.
    xbase::Cursor& Open();
    // Forgets the cursor: its tag, scope, filter and position, and any
    // record lock it held.  An edit not posted is dropped.
    void Close();

private:
    xbase::Database& db_;
    std::string name_;
    std::string alias_;
    std::optional<xbase::Cursor> cursor_;
};

class TMainDataModule {
public:
    TMainDataModule();
    TMainDataModule(const TMainDataModule&) = delete;
    TMainDataModule& operator=(const TMainDataModule&) = delete;

    // Every company table of the open company, by alias.
    xbase::Database& PayrollData() { return payrollData_; }
    // The previous edition's company folder during a year import.
    xbase::Database& LastYearsData() { return lastYearsData_; }
    // The folder of an anonymised copy.
    xbase::Database& AnonData() { return anonData_; }

    // Whether creating a table over an existing one in this database must
    // fail (on) or replaces it (off): off only for last year's data.  The
    // engine takes this per call (xbase::CreateOptions::overwrite).
    bool SafetyOn(const xbase::Database& db) const { return &db != &lastYearsData_; }

    // Points the company database at a folder (closing its datasets and
    // open tables).  The folder is kept absolute, normalised and ending
    // with a separator ("/data/2025/001/"), so that names are joined with
    // operator/ and the last characters name the company folder.  An empty
    // path means that no company is open.
    void SetDataPath(const std::filesystem::path& folder);
    const std::filesystem::path& DataPath() const { return dataPath_; }

    // Closes the shared datasets and every open table file of the company
    // database; the data path stays.
    void CloseFiles();

    // ---- shared datasets ------------------------------------------------
    // Each returns the dataset's cursor, opening the table when needed.
    xbase::Cursor& tblAccount() { return account_.Open(); }
    xbase::Cursor& ParamVersionCheck() { return paramVersionCheck_.Open(); }
    xbase::Cursor& tblTaxCal() { return taxCal_.Open(); }
    xbase::Cursor& tblDepts() { return depts_.Open(); }
    xbase::Cursor& tblRatesOfPay() { return ratesOfPay_.Open(); }
    xbase::Cursor& tblDeductions() { return deductions_.Open(); }
    xbase::Cursor& tblPayDeds() { return payDeds_.Open(); }
    xbase::Cursor& tblLookup() { return lookup_.Open(); }
    xbase::Cursor& tblPrsaProvs() { return prsaProvs_.Open(); }
    xbase::Cursor& tblPrsaInfo() { return prsaInfo_.Open(); }
    xbase::Cursor& tblRPNHeader() { return rpnHeader_.Open(); }
    xbase::Cursor& tblPRSHeader() { return prsHeader_.Open(); }
    xbase::Cursor& tblHHoldFile() { return hHoldFile_.Open(); }
    xbase::Cursor& tblExpSubmitLines() { return expSubmitLines_.Open(); }
    xbase::Cursor& tblEmployee() { return employee_.Open(); }
    xbase::Cursor& tblEmpHist() { return empHist_.Open(); }
    xbase::Cursor& tblP45Hist() { return p45Hist_.Open(); }
    xbase::Cursor& tblPRSIHist() { return prsiHist_.Open(); }
    xbase::Cursor& tblPaymentFile() { return paymentFile_.Open(); }
    xbase::Cursor& tblPayItems() { return payItems_.Open(); }
    xbase::Cursor& tblP30() { return p30_.Open(); }
    xbase::Cursor& tblAudit() { return audit_.Open(); }
    xbase::Cursor& tblPrsaSchemes() { return prsaSchemes_.Open(); }
    xbase::Cursor& tblExpenses() { return expenses_.Open(); }
    xbase::Cursor& tblRPNs() { return rpns_.Open(); }
    xbase::Cursor& tblSubmitLines() { return submitLines_.Open(); }
    xbase::Cursor& tblLHoldFile() { return lHoldFile_.Open(); }
    // Set its alias first: Dataset("tblUpdate").SetAlias(...).
    xbase::Cursor& tblUpdate() { return update_.Open(); }

    // A shared dataset by component name ("tblEmployee", any case); throws
    // std::out_of_range for a name that is not one of them.
    TableDataset& Dataset(std::string_view name);
    // Every shared dataset, in the order of the list above.
    const std::vector<TableDataset*>& Datasets() const { return all_; }
    void CloseDatasets();

    // ---- checks used by the employee and PRSA dialogs ---------------------
    // Each tells the user why it refuses (through the prompter given).

    // False for a blank provider ID or one already on file.
    bool IsUniqueProvID(std::string_view id, Prompter& prompter);
    // False for a blank scheme reference or one already on file.
    bool IsUniqueScheme(std::string_view schemeRef, Prompter& prompter);

    // The digital certificate's file name (PFX_File of the ACCOUNT row);
    // empty when the company has no ACCOUNT row.
    std::string GetCertFileName();

private:
    std::filesystem::path dataPath_;
    xbase::Database payrollData_;
    xbase::Database lastYearsData_;
    xbase::Database anonData_;

    TableDataset account_{payrollData_, "tblAccount", "Account"};
    TableDataset paramVersionCheck_{payrollData_, "ParamVersionCheck", "Account"};
    TableDataset taxCal_{payrollData_, "tblTaxCal", "TaxCal"};
    TableDataset depts_{payrollData_, "tblDepts", "Depts"};
    TableDataset ratesOfPay_{payrollData_, "tblRatesOfPay", "Rates1"};
    TableDataset deductions_{payrollData_, "tblDeductions", "Deduction"};
    TableDataset payDeds_{payrollData_, "tblPayDeds", "PayDed"};
    TableDataset lookup_{payrollData_, "tblLookup", "Lookup"};
    TableDataset prsaProvs_{payrollData_, "tblPrsaProvs", "PrsaProv"};
    TableDataset prsaInfo_{payrollData_, "tblPrsaInfo", "PrsaInfo"};
    TableDataset rpnHeader_{payrollData_, "tblRPNHeader", "RPNHeader"};
    TableDataset prsHeader_{payrollData_, "tblPRSHeader", "PRSHead"};
    TableDataset hHoldFile_{payrollData_, "tblHHoldFile", "PRSHHold"};
    TableDataset expSubmitLines_{payrollData_, "tblExpSubmitLines", "EBSLines"};
    TableDataset employee_{payrollData_, "tblEmployee", "Employee"};
    TableDataset empHist_{payrollData_, "tblEmpHist", "EmpHist"};
    TableDataset p45Hist_{payrollData_, "tblP45Hist", "OldEmpP45"};
    TableDataset prsiHist_{payrollData_, "tblPRSIHist", "ClassHist"};
    TableDataset paymentFile_{payrollData_, "tblPaymentFile", "Payment"};
    TableDataset payItems_{payrollData_, "tblPayItems", "Gross"};
    TableDataset p30_{payrollData_, "tblP30", "P30Data"};
    TableDataset audit_{payrollData_, "tblAudit", "TransLog"};
    TableDataset prsaSchemes_{payrollData_, "tblPrsaSchemes", "PRSASCHEM"};
    TableDataset expenses_{payrollData_, "tblExpenses", "ExpBenefit"};
    TableDataset rpns_{payrollData_, "tblRPNs", "RPN"};
    TableDataset submitLines_{payrollData_, "tblSubmitLines", "PRSLines"};
    TableDataset lHoldFile_{payrollData_, "tblLHoldFile", "PRSLHold"};
    TableDataset update_{payrollData_, "tblUpdate", ""};

    std::vector<TableDataset*> all_;
};

// ---- employee checks over a company database -----------------------------

// False (with a warning) when another employee with a different PPSN
// holds the works number; several employments of one PPSN may share it.
bool IsUniqueWorksNum(xbase::Database& db, std::string_view ppsn, std::string_view worksNo,
                      int empNo, Prompter& prompter);
// True when another employee who is not ceased has the PPSN.
bool IsDupPPS(xbase::Database& db, std::string_view ppsn, int empNo);
// True when no other employment of the PPSN uses the employment ID.
// A ninth character X, T or Z of the PPSN is ignored; a ninth
// character W keeps PPSNs apart.  No message.
bool IsUniquePPSNEmpID(xbase::Database& db, std::string_view ppsn, std::string_view emplId,
                       int empNo);

// Recomputes the P30DATA row of a month (1 to 12 of 2025) from the
// payments dated in that calendar month, leaving out contract employees;
// the amounts paid, their date and receipt stay.  The row is appended when
// missing, in an action of its own.  Throws std::invalid_argument for
// another month.
void RebuildP30Month(TMainDataModule& data, int month);

}  // namespace tv
