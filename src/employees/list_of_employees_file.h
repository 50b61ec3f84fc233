#pragma once
// The revenue service's List of Employees file: an XML document whose
// root "n1:Employer" carries the company's details and holds one empty
// "ns1:Employee" element per current employee.  The root is in the
// employer schema's namespace and the employees in the employee schema's,
// as the published schemas define them, so the file validates against
// them.  Every text of the file (an employee's names, the employer's name,
// address and contact) is written as every request to the service sends
// a name or an address (RevenueNameText), not as stored, and only then
// held to what the schema takes for it.  Dates are written
// dd/mm/yyyy by an explicit format (nothing process-wide is changed).
// The file is written through pugixml; the writer reports a failure
// instead of pretending a file exists.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/values/date.h"

namespace tv {

inline constexpr std::string_view kLoeEmployerNamespace =
    "http://www.ros.ie/schemas/paye/list-of-employees/v1/employer-schema.xsd";
inline constexpr std::string_view kLoeEmployeeNamespace =
    "http://www.ros.ie/schemas/paye/list-of-employees/v1/employee-schema.xsd";

// The company details of the file (ACCOUNT).
struct LoeCompany {
    std::string regNo, name, addr1, addr2, addr3, phone, contact;
};

// One current employee as listed (cdsEmployees).
struct LoeRow {
    std::string ppsn;
    // As stored: the file cuts them to its 20 characters once they are
    // written as sent, the list shows their first 20 (LoeColumnText).
    std::string surname;
    std::string forename;
    Date dob;
    std::string empRefNum;  // the employee number right-aligned in 5
    std::string empId;      // cut to 8 characters
    Date start;
    bool exclusionOrder = false;
    Date exclusionStart, exclusionEnd;  // typed by the user
    bool director = false;
    bool dualEmployment = false;
    std::string warning;
    int empNo = 0;
    bool locked = false;
};

// The whole document as UTF-8 text.
std::string ListOfEmployeesXml(const LoeCompany& company, const std::vector<LoeRow>& rows);

// Writes the document; the reason when it could not be written (nothing
// is left behind under the name then).
std::optional<std::string> WriteListOfEmployeesFile(const std::filesystem::path& file,
                                                    const LoeCompany& company,
                                                    const std::vector<LoeRow>& rows);

}  // namespace tv
