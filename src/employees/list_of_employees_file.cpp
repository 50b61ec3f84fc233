#include "employees/list_of_employees_file.h"

#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <system_error>

#include "platform/values/text.h"
#include "rules/revenue_name_text.h"

namespace tv {

namespace {

// "Tallyvane v25.00.00" left-aligned in 25 characters.
constexpr std::string_view kSoftwareComment = "Tallyvane v25.00.00      ";

void Attr(pugi::xml_node node, const char* name, const std::string& value) {
    node.append_attribute(name).set_value(value.c_str());
}

// A text as every request to the same service sends a name or an
// address line (RevenueNameText: a pasted no-break space a blank, "’" an
// apostrophe, "–" a hyphen, a soft hyphen or any other invisible
// character nothing, every letter its base letters), so that the service
// knows the employee and the employer by one text; held to the characters
// the file's schema takes for the attribute only then, as a letter
// written as two may lengthen it and a dropped character must not take a
// letter with it.
std::string SentText(std::string_view text, int schemaChars) {
    return TrimBlanks(LeftChars(TrimBlanks(RevenueNameText(TrimBlanks(text))), schemaChars));
}

// What the schema takes: a name of an employee (alphaSpecialNonCurr20All),
// the employer's names (string70), an address line or the contact
// (alphaSpecial30All).
constexpr int kNameChars = 20;
constexpr int kEmployerNameChars = 70;
constexpr int kLineChars = 30;

std::string Dmy(Date d) {
    return d.isBlank() ? std::string() : d.toDmy();
}

pugi::xml_document BuildDocument(const LoeCompany& company, const std::vector<LoeRow>& rows) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("UTF-8");
    doc.append_child(pugi::node_comment).set_value(std::string(kSoftwareComment).c_str());

    const std::string employerNs(kLoeEmployerNamespace);
    pugi::xml_node root = doc.append_child("n1:Employer");
    Attr(root, "xsi:schemaLocation", employerNs + " employer-schema.xsd");
    Attr(root, "xmlns:n1", employerNs);
    Attr(root, "xmlns:ns1", std::string(kLoeEmployeeNamespace));
    Attr(root, "xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
    Attr(root, "employerRegistrationNumber", company.regNo);
    const std::string name = SentText(company.name, kEmployerNameChars);
    Attr(root, "employerName", name);
    Attr(root, "tradename", name);
    Attr(root, "address1", SentText(company.addr1, kLineChars));
    Attr(root, "address2", SentText(company.addr2, kLineChars));
    Attr(root, "address3", SentText(company.addr3, kLineChars));
    // The phone number is digits only; with none left it is left out (it
    // is optional, and an empty number is not a number).
    const std::string phone = DigitsOnly(company.phone);
    if (!phone.empty()) Attr(root, "phone", phone);
    Attr(root, "contact", SentText(company.contact, kLineChars));

    for (const LoeRow& r : rows) {
        pugi::xml_node e = root.append_child("ns1:Employee");
        Attr(e, "ppsn", r.ppsn);
        Attr(e, "familyName", SentText(r.surname, kNameChars));
        Attr(e, "firstName", SentText(r.forename, kNameChars));
        if (!r.dob.isBlank()) Attr(e, "dob", Dmy(r.dob));
        Attr(e, "employmentrefnum", RemoveSpaces(r.empRefNum));
        if (!IsBlankText(r.empId)) Attr(e, "employmentId", r.empId);
        if (!r.start.isBlank()) Attr(e, "startDate", Dmy(r.start));
        Attr(e, "ExclusionOrder", r.exclusionOrder ? "1" : "0");
        if (r.exclusionOrder && !r.exclusionStart.isBlank())
            Attr(e, "ExclusionStartDate", Dmy(r.exclusionStart));
        if (r.exclusionOrder && !r.exclusionEnd.isBlank())
            Attr(e, "ExclusionEndDate", Dmy(r.exclusionEnd));
        Attr(e, "directorMarker", r.director ? "1" : "0");
    }
    return doc;
}

}  // namespace

std::string ListOfEmployeesXml(const LoeCompany& company, const std::vector<LoeRow>& rows) {
    std::ostringstream out;
    BuildDocument(company, rows)
        .save(out, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

std::optional<std::string> WriteListOfEmployeesFile(const std::filesystem::path& file,
                                                    const LoeCompany& company,
                                                    const std::vector<LoeRow>& rows) {
    const std::string text = ListOfEmployeesXml(company, rows);
    std::filesystem::path part = file;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) return "The file " + file.string() + " could not be created.";
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(part, ignored);
            return "The file " + file.string() + " could not be written.";
        }
    }
    std::error_code ec;
    std::filesystem::rename(part, file, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        return "The file " + file.string() + " could not be written: " + ec.message();
    }
    return std::nullopt;
}

}  // namespace tv
