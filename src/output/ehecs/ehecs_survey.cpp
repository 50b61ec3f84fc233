/*
 * Builds, checks and reads back one EHECS survey return, and renders it three ways: as the working
 * XML file, as the XML return file and as an export table. Both XML writers go through Start,
 * AddBody and Saved, so the Company, Declaration, Data and Comment sections come out in the same
 * order. The two files differ only in root name, root attributes and the function that turns each
 * cell into text. ReadEhecsWorkingFile reverses the working file by routing every root attribute
 * and field element through PutBack into a copy of a reset survey. It hands that copy over only
 * when every value was accepted. Cells are addressed by position in AddBody, the checks and the
 * export, so the index into EhecsSurvey::cells follows the order of EhecsCells().
 */
#include "output/ehecs/ehecs_survey.h"

#include <charconv>
#include <cstdio>
#include <pugixml.hpp>
#include <sstream>

#include "platform/values/text.h"
#include "rules/edition.h"
#include "rules/identifiers.h"
#include "rules/pay_periods.h"

namespace tv {

namespace {

// Element names for the five address lines. AddBody indexes this by position in
// EhecsSurvey::address and PutBack searches it by name, so its length must match the size of that
// array.
constexpr const char* kAddrNames[] = {"Addr1", "Addr2", "Addr3", "Addr4", "Addr5"};

// Writes day and month as two digits each, then the four-digit year, with no separators: day 7 of
// month 3 gives "0703" followed by the year. A blank date gives an empty string, which AddBody
// writes as an empty Date element and PutBack reads back as a blank date.
std::string DdMmYyyy(Date d) {
    if (d.isBlank()) return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d%04d", d.day(), d.month(), d.year());
    return buf;
}

// A cell as a plain number: no separators, no trailing zeros.
std::string PlainNumber(Money value) {
    // Starts from four decimal places, strips zeros from the right, then drops a bare point:
    // 1234.5600 becomes "1234.56" and 12.0000 becomes "12".
    std::string text = value.toString(4);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

// A cell's text read back: a plain number, or the shown form of older
// files ("1,235", "(1,234)").
std::optional<Money> CellFromText(std::string_view text) {
    // Blanks are trimmed before the bracket test, so " (12) " is still read as negative.
    std::string t = TrimBlanks(text);
    bool negative = false;
    // A pair of brackets around the text marks a negative value: the brackets are removed, the
    // rest is parsed, and the result is negated at the end.
    if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
        negative = true;
        t = t.substr(1, t.size() - 2);
    }
    // Empty text, including "()" once its brackets are removed, reads as zero rather than as a
    // failure.
    if (t.empty()) return Money{};
    const std::optional<Money> value = Money::parse(t);
    // No value here makes PutBack refuse the whole file with a message naming the cell.
    if (!value) return std::nullopt;
    return negative ? -*value : *value;
}

// Appends the element even when the text is empty, so every field appears in the output.
void AddText(pugi::xml_node parent, const char* name, const std::string& text) {
    parent.append_child(name).text().set(text.c_str());
}

// The body both files share: Company, Declaration, Data and Comment.
void AddBody(pugi::xml_node root, const EhecsSurvey& s, std::string (*cellText)(Money)) {
    // Company holds the name, the five address lines, the address-changed flag as "1" or "0", and
    // the CBR number.
    pugi::xml_node company = root.append_child("Company");
    AddText(company, "Name", s.name);
    for (std::size_t i = 0; i < s.address.size(); ++i)
        AddText(company, kAddrNames[i], s.address[i]);
    AddText(company, "ChgAd", s.addressChanged ? "1" : "0");
    AddText(company, "CBR", s.cbr);
    pugi::xml_node decl = root.append_child("Declaration");
    AddText(decl, "Contact", s.contact);
    AddText(decl, "Phone", s.phone);
    AddText(decl, "Email", s.email);
    AddText(decl, "Date", DdMmYyyy(s.date));
    AddText(decl, "Position", s.position);
    pugi::xml_node data = root.append_child("Data");
    // Writes one Data element per cell, named and ordered as in EhecsCells(). The cellText
    // argument sets the form: PlainNumber for the working file, EhecsReturnCell for the return.
    const auto cells = EhecsCells();
    for (std::size_t i = 0; i < cells.size(); ++i)
        AddText(data, cells[i].name.c_str(), cellText(s.cells[i]));
    // Comment sits directly under the root rather than inside a section; ReadEhecsWorkingFile
    // takes its text separately for that reason.
    AddText(root, "Comment", s.comment);
}

// Writes the XML declaration, then the given comment, then an empty root element that the callers
// fill with attributes and AddBody.
pugi::xml_node Start(pugi::xml_document& doc, const char* comment, const char* rootName) {
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    doc.append_child(pugi::node_comment).set_value(comment);
    return doc.append_child(rootName);
}

std::string Saved(const pugi::xml_document& doc) {
    std::ostringstream out;
    // Uses two-space indentation and UTF-8 output, so texts are encoded here and nowhere else.
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// Only 'A' gives "A"; 'O' and the unset value 0 both give "O".
const char* ReturnTypeText(const EhecsSurvey& s) {
    return s.returnType == 'A' ? "A" : "O";
}

// Line and position (from 1) of a byte offset in the text.
std::pair<int, int> LineAndPosition(std::string_view text, std::ptrdiff_t offset) {
    int line = 1, pos = 1;
    for (std::ptrdiff_t i = 0; i < offset && i < static_cast<std::ptrdiff_t>(text.size()); ++i) {
        if (text[i] == '\n') {
            ++line;
            pos = 1;
        } else {
            ++pos;
        }
    }
    return {line, pos};
}

// Puts one named value back; false with the reason when its text cannot
// be taken.
bool PutBack(EhecsSurvey& s, std::string_view name, std::string_view text, std::string& problem) {
    // Names matching a fixed field are stored as given. Otherwise the address names are tried,
    // then the cell names.
    const std::string value(text);
    if (name == "Name")
        s.name = value;
    else if (name == "CBR")
        s.cbr = value;
    else if (name == "Contact")
        s.contact = value;
    else if (name == "Phone")
        s.phone = value;
    else if (name == "Email")
        s.email = value;
    else if (name == "Position")
        s.position = value;
    else if (name == "Comment")
        s.comment = value;
    else if (name == "ChgAd")
        s.addressChanged = value == "1";
    else if (name == "TypRt")
        s.returnType = value == "O" ? 'O' : 'A';
    else if (name == "Yr") {
        // The year stays the tax year's.
    } else if (name == "Date") {
        // A blank declaration date is accepted and clears the date, matching what DdMmYyyy writes
        // for a blank date.
        if (TrimBlanks(value).empty()) {
            s.date = Date{};
            return true;
        }
        try {
            // A bad date is caught here only as std::invalid_argument; the message quotes the raw
            // text.
            s.date = DDMMYYYYToDate(value);
        } catch (const std::invalid_argument&) {
            problem = "The declaration date in this file is not a date: " + value;
            return false;
        }
    } else if (name == "Qtr") {
        int q = 0;
        const std::string t = TrimBlanks(value);
        // The whole trimmed text must be digits forming a number from 1 to 4: "2" passes, while
        // "", "2a", "0" and "5" fail.
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), q);
        if (t.empty() || ec != std::errc{} || end != t.data() + t.size() || q < 1 || q > 4) {
            problem = "The quarter in this file is not a number from 1 to 4: " + value;
            return false;
        }
        s.quarter = q;
    } else {
        for (std::size_t i = 0; i < std::size(kAddrNames); ++i)
            if (name == kAddrNames[i]) {
                s.address[i] = value;
                return true;
            }
        // Cell names are resolved by EhecsCellIndex, so a cell element that is not in the current
        // cell list is ignored like any other unknown name.
        if (const auto cell = EhecsCellIndex(name)) {
            const std::optional<Money> m = CellFromText(value);
            if (!m) {
                problem =
                    "The cell " + std::string(name) + " in this file is not a number: " + value;
                return false;
            }
            s.cells[*cell] = *m;
        }
        // Other names have no field and are passed over.
    }
    // Plain text fields, unknown names and the ignored Yr all count as accepted.
    return true;
}

}  // namespace

void ResetEhecsSurvey(EhecsSurvey& s, const EhecsCompany& company, Date today) {
    s.cells.fill(Money{});
    s.year = std::to_string(kTaxYear);
    s.quarter = 1;
    s.date = today;
    s.comment.clear();
    s.address = {};
    s.addressChanged = false;
    s.name = company.name;
    for (std::size_t i = 0; i < company.address.size(); ++i) s.address[i] = company.address[i];
    s.cbr = company.cbr;
    s.phone = company.phone;
    s.email = company.email;
}

// Messages come out in a fixed order: CBR, enterprise, first address line, contact, phone, email,
// date, position, return type, then the cell rules. A field holding only blanks counts as missing.
std::vector<std::string> CheckEhecsSurvey(const EhecsSurvey& s) {
    std::vector<std::string> errors;
    const auto blank = [](const std::string& t) { return TrimBlanks(t).empty(); };
    // At most one CBR message is given, because validity is checked only when the field is not
    // blank.
    if (blank(s.cbr))
        errors.emplace_back("CBR No. must be entered");
    else if (!IsValidCbrNumber(s.cbr))
        errors.emplace_back("CBR Number is not valid");
    if (blank(s.name)) errors.emplace_back("Enterprise must be entered");
    if (blank(s.address[0])) errors.emplace_back("First line of address must be entered");
    if (blank(s.contact)) errors.emplace_back("Contact Name must be entered");
    if (blank(s.phone)) errors.emplace_back("Contact Phone No. must be entered");
    if (blank(s.email)) errors.emplace_back("Email address must be entered");
    if (s.date.isBlank()) errors.emplace_back("Declaration date must be entered");
    if (blank(s.position))
        errors.emplace_back("Position of person completing declaration must be entered");
    if (s.returnType != 'O' && s.returnType != 'A')
        errors.emplace_back("Return Type must be selected");
    const auto cells = EhecsCells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Only cells holding a value above zero that also carry rules are checked; zero or
        // negative cells are skipped.
        if (!(s.cells[i] > Money{}) || cells[i].rules.empty()) continue;
        // Each rule names another cell that must then be non-zero. Unknown rule numbers, and
        // required cells that EhecsCellIndex cannot find, are skipped. The message is the cell's
        // description followed by the rule text.
        for (int number : EhecsRuleNumbers(cells[i].rules)) {
            const std::optional<EhecsRule> rule = EhecsRuleOf(number);
            if (!rule) continue;
            const auto required = EhecsCellIndex(rule->requiredCell);
            if (required && s.cells[*required].isZero())
                errors.push_back(cells[i].description + " " + std::string(rule->text));
        }
    }
    return errors;
}

// what() is always "XML Parse Error"; the details are kept in the fields and in shownText.
EXmlDParseError::EXmlDParseError(int errorCode, std::string reason, std::string srcText, int line,
                                 int linePos)
    : std::runtime_error("XML Parse Error"),
      errorCode_(errorCode),
      reason_(std::move(reason)),
      srcText_(std::move(srcText)),
      line_(line),
      linePos_(linePos) {}

std::string EXmlDParseError::shownText() const {
    // Lines are separated with CR LF.
    return "XML Parse Error:\r\n" + reason_ + "\r\nLine=" + std::to_string(line_) +
           " LinePos=" + std::to_string(linePos_);
}

std::string EhecsWorkingFileXml(const EhecsSurvey& s, std::string_view title) {
    pugi::xml_document doc;
    pugi::xml_node root = Start(doc, "Temporary File - not for submission to CSO", "EHECS_Data");
    root.append_attribute("Yr") = s.year.c_str();
    root.append_attribute("Qtr") = std::to_string(s.quarter).c_str();
    // The software name is prefixed with "Temp File Only " to mark this file apart from the
    // return.
    root.append_attribute("SoftWareName") = ("Temp File Only " + std::string(title)).c_str();
    root.append_attribute("SoftWareVersion") = std::string(kRelease).c_str();
    root.append_attribute("TypRt") = ReturnTypeText(s);
    // Cells go through PlainNumber so they read back unchanged.
    AddBody(root, s, &PlainNumber);
    return Saved(doc);
}

EhecsLoad ReadEhecsWorkingFile(std::string_view xml, const EhecsSurvey& resetSurvey) {
    pugi::xml_document doc;
    // A parse failure throws rather than returning, which keeps it apart from the problem messages
    // in EhecsLoad.
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        const auto [line, pos] = LineAndPosition(xml, parsed.offset);
        // The quoted source starts up to 20 bytes before the failing offset and runs for at most
        // 40 bytes; substr stops at the end of the text.
        const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, parsed.offset - 20);
        throw EXmlDParseError(static_cast<int>(parsed.status), parsed.description(),
                              std::string(xml.substr(static_cast<std::size_t>(from), 40)), line,
                              pos);
    }
    EhecsLoad load;
    const pugi::xml_node root = doc.child("EHECS_Data");
    // Without an EHECS_Data root, survey stays empty and problem is set, so the caller keeps its
    // current return.
    if (!root) {
        load.problem = "Data not found";
        return load;
    }
    // Fields absent from the file keep resetSurvey's values. The year is never taken over, because
    // PutBack ignores Yr.
    EhecsSurvey s = resetSurvey;
    // Root attributes are applied before the sections. A refused quarter stops the load here with
    // survey still empty.
    for (const char* attr : {"Yr", "Qtr", "TypRt"})
        if (const pugi::xml_attribute a = root.attribute(attr))
            if (!PutBack(s, attr, a.value(), load.problem)) return load;
    for (const pugi::xml_node section : root.children()) {
        // Comment has no child fields, so its own text is taken instead of walking its children.
        if (std::string_view(section.name()) == "Comment") {
            s.comment = section.text().get();
            continue;
        }
        // Only element children are read; text, comments and other node kinds are skipped. The
        // first refused value ends the load.
        for (const pugi::xml_node field : section.children())
            if (field.type() == pugi::node_element)
                if (!PutBack(s, field.name(), field.text().get(), load.problem)) return load;
    }
    load.survey = std::move(s);
    return load;
}

std::string EhecsWorkingFileName(const EhecsSurvey& s) {
    // Quarter 2 gives "Qtr2_", then the year, then ".xml".
    return "Qtr" + std::to_string(s.quarter) + "_" + s.year + ".xml";
}

std::string EhecsReturnXml(const EhecsSurvey& s, std::string_view title) {
    pugi::xml_document doc;
    pugi::xml_node root = Start(doc, "CSO Survey Return", "EHECS");
    root.append_attribute("Yr") = s.year.c_str();
    root.append_attribute("Qtr") = std::to_string(s.quarter).c_str();
    root.append_attribute("TypRt") = ReturnTypeText(s);
    root.append_attribute("SoftwareName") = std::string(title).c_str();
    root.append_attribute("SoftwareVersion") = std::string(kRelease).c_str();
    root.append_attribute("VendorName") = std::string(kEhecsVendorName).c_str();
    root.append_attribute("VendorPhone") = std::string(kEhecsVendorPhone).c_str();
    // Cells are rounded to whole numbers by EhecsReturnCell.
    AddBody(root, s, &EhecsReturnCell);
    return Saved(doc);
}

std::filesystem::path EhecsReturnPath(const std::filesystem::path& folder, const EhecsSurvey& s,
                                      DateTime now) {
    // The stamp is the date as ddmmyyyy, then hours, minutes and seconds as two digits each:
    // 14:05:09 gives "_140509" after the date.
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%s_%02d%02d%02d", DdMmYyyy(now.date).c_str(), now.hour(),
                  now.minute(), now.second());
    std::string name = s.cbr + "_" + s.year + "_" + std::to_string(s.quarter) + "_" + stamp;
    if (s.supplementary) name += "_Supp";
    // The CBR number and the year are typed or read from a working file:
    // neither may lead the return out of its folder.
    if (name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos)
        return {};
    // The extension is upper-case ".XML", unlike the working file's ".xml".
    return folder / (name + ".XML");
}

std::string EhecsShownCell(Money value) {
    // Rounds half away from zero first: 1234.5 becomes 1235 and -1234.5 becomes -1235, shown as
    // "1,235" and "(1,235)".
    const Money whole = RoundMoney(value, 0, Rounding::HalfAwayFromZero);
    if (whole.isNegative()) return "(" + (-whole).toGroupedString(0) + ")";
    return whole.toGroupedString(0);
}

std::string EhecsReturnCell(Money value) {
    // Uses the same rounding as the shown cell, but with no grouping or brackets.
    return RoundMoney(value, 0, Rounding::HalfAwayFromZero).toString(0);
}

ExportTable EhecsExportTable(const EhecsSurvey& s) {
    ExportTable t;
    t.title = QStringLiteral("CSO EHECS Data");
    t.headerLines = {QString(), QString()};  // the title, then two empty lines
    t.headers = {QString(), QString()};
    // Each row pairs a label with a value, both converted to QString.
    const auto row = [&t](const std::string& label, const std::string& value) {
        t.rows.push_back(Row{QString::fromStdString(label), QString::fromStdString(value)});
    };
    row("EHECS Data", "");
    row("Quarter/Year", std::to_string(s.quarter) + "/" + s.year);
    row("Company Name", s.name);
    row("Address", s.address[0]);
    for (std::size_t i = 1; i < s.address.size(); ++i) row("", s.address[i]);
    row("Address Change?", s.addressChanged ? "Yes" : "No");
    row("", "");
    row("CBR", s.cbr);
    row("", "");
    row("Contact", s.contact);
    row("Phone", s.phone);
    row("Email", s.email);
    row("Date", s.date.toDmy());
    row("Position", s.position);
    row("", "");
    row("Data", "");
    const auto cells = EhecsCells();
    for (std::size_t i = 0; i < cells.size(); ++i)
        row(cells[i].description, EhecsShownCell(s.cells[i]));
    row("Comment", s.comment);
    row("", "");
    // The footer's date is the survey's declaration date, not the time of export.
    row("Exported from Tallyvane Payroll\u00ae - " + s.date.toDmy(), "");
    return t;
}

}  // namespace tv
