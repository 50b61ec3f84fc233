#pragma once
// The List of Employees as the form shows it: the company's details from
// ACCOUNT and their checks, the current employees with the dual-employment
// check, the output folder, and the controller that writes the file and
// then locks the employment IDs it notified.  No widgets; questions and
// messages go through the controller's Prompter.
//
// "Update Employees" is offered only after a file was written: a failed
// write is reported and locks nothing.  A file is written only when every
// listed employee has a PPSN and there is at least one employee, since the
// revenue service's schema requires both.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "employees/list_of_employees_file.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"

namespace tv {

inline constexpr std::string_view kLoeIntroduction =
    "The List of Employees is part of preparation for PAYE Modernisation.\r\nThe submission "
    "will align Revenue records with your record of current employees.\r\nIt is in your "
    "interest to ensure the List of Employees is accurate and complete.\r\nPlease read the "
    "Revenue guidelines carefully before making a submission.";
inline constexpr std::string_view kLoeIntroductionCaption =
    "Submission of List of Employees to Revenue";
inline constexpr std::string_view kLoeIncomplete = "High-lighted data incorrect or missing";
inline constexpr std::string_view kLoeNoEmployees = "No current employees on file";
inline constexpr std::string_view kLoePpsnRequired = "PPSN required";

// The current employees (not ceased), dual-employment check applied, in
// employee-number order.
std::vector<LoeRow> LoadListOfEmployees(xbase::Database& db);
// Walks the rows in PPSN order marking dual employments and their
// warnings (the rows' order is kept).
void CheckDualEmployments(std::vector<LoeRow>& rows);

LoeCompany ReadLoeCompany(xbase::Database& db);
// The ACCOUNT fields that fail their check (EMPREGNO, CONAME, ADDR1,
// PHONENO); empty when all pass.  The name and first address line must
// not be blank as the file writes them (nothing left of a name typed as
// a soft hyphen alone).
std::vector<std::string> LoeCompanyProblems(const LoeCompany& company);

// ROSOUTLOC when set and present, else the year folder's "Output"
// (created when missing).
std::filesystem::path ListOfEmployeesFolder(xbase::Database& db);

// The text of a column as the grid shows it (0 PPSN, 1 last name, 2 first
// name, 3 date of birth, 4 employee number, 5 employment ID, 6 start date,
// 7 exclusion order, 8 and 9 exclusion dates, 10 director, 11 dual,
// 12 warning); a name shows its first kLoeNameChars characters as stored.
inline constexpr int kLoeColumns = 13;
inline constexpr int kLoeNameChars = 20;
std::string LoeColumnText(const LoeRow& row, int column);

class ListOfEmployeesController {
public:
    using Clipboard = std::function<void(const std::string& text)>;
    ListOfEmployeesController(xbase::Database& db, Prompter& prompter, Clipboard clipboard = {});

    // Loads the list and the company; warns when there are no employees.
    void load();
    std::vector<LoeRow>& rows() { return rows_; }
    LoeCompany& company() { return company_; }
    const std::filesystem::path& folder() const { return folder_; }
    int firstSubmissionCount() const;

    // Orders the list by a column (numbers and dates by value, texts as the
    // lists compare them, last names in the one order of surnames).
    void sortBy(int column, bool ascending);

    // Checks the company details and saves them when they pass and were
    // changed ("Company data updated").  Returns the failing fields.  The
    // typed texts meet the tables' letters first (TypedTexts): written in
    // their Latin form once told, else the save is refused (said) and the
    // field of the refused text is the one failing.
    std::vector<std::string> checkCompany();
    // The field whose text the last check refused for its letters (and
    // said so); empty when it refused none.
    const std::string& refusedField() const { return refusedField_; }

    // "Create XML File".  True when a file was written.
    bool createFile();
    bool fileWritten() const { return fileWritten_; }
    const std::filesystem::path& lastFile() const { return lastFile_; }
    bool updateEnabled() const { return updateEnabled_; }

    // "Update Employees".
    void updateEmployees();
    // Closing: offers the locks when a file was written and not followed
    // by them.
    void close();

private:
    std::optional<std::string> settleTypedTexts();
    int lockNotified();

    xbase::Database& db_;
    Prompter& prompter_;
    Clipboard clipboard_;
    std::vector<LoeRow> rows_;
    LoeCompany company_, saved_;
    std::string refusedField_;
    std::filesystem::path folder_, lastFile_;
    bool fileWritten_ = false, locksSet_ = false, updateEnabled_ = false;
};

}  // namespace tv
