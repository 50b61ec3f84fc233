#pragma once
// One survey return as the form holds it, its checks, its two files and
// its export.
//
// The working file ("&Save"/"&Load") keeps a return from one use of the
// form to the next: root EHECS_Data with the year, quarter and return
// type, the company, the declaration, one element per cell in the fixed
// order and the comment.  Cells are written as plain numbers ("1234.56",
// "-12"), never as shown on screen, so nothing is lost to rounding, a
// locale or a separator; files that hold the shown form ("1,235",
// "(1,234)") still load.  Loading builds the whole return first and hands
// it over only when every field read back: a file that cannot be parsed,
// holds no EHECS_Data or a quarter that is not 1 to 4 changes nothing.
//
// The return file ("Create CSO File") is what the statistics office
// reads: root EHECS with the vendor's attributes and each cell as a whole
// number.  Texts are UTF-8, encoded once.
//
// The year is always the tax year: a file of another year loads its
// figures into this year's return (the year attribute is not taken over).

#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "output/export/export_table.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "rules/ehecs_cells.h"

namespace tv {

struct EhecsSurvey {
    std::string year = "2025";
    int quarter = 1;
    std::string name;
    std::array<std::string, 5> address;
    bool addressChanged = false;
    std::string cbr;
    std::string contact, phone, email, position;
    Date date;
    char returnType = 0;  // 'O' Original, 'A' Amended, 0 none chosen
    bool supplementary = false;
    std::string comment;
    std::array<Money, kEhecsCellCount> cells{};
    bool operator==(const EhecsSurvey&) const = default;
};

// The ACCOUNT fields a reset takes over.
struct EhecsCompany {
    std::string name;                    // CONAME
    std::array<std::string, 3> address;  // ADDR1-3
    std::string cbr, phone, email;       // CSO_CBR, CSO_Phone, CSO_email
    std::string fileLocation;            // CSO_LOC
};

// Every cell 0, year 2025, quarter 1, the date `today`, comment, name,
// address, change flag and CBR cleared, then the company's details filled
// in; contact, position, return type and submission type are kept.
void ResetEhecsSurvey(EhecsSurvey& survey, const EhecsCompany& company, Date today);

// The checks' messages in order; empty when the return may be made.
std::vector<std::string> CheckEhecsSurvey(const EhecsSurvey& survey);

// The XML parser's complaint about a file, with where it is.
class EXmlDParseError : public std::runtime_error {
public:
    EXmlDParseError(int errorCode, std::string reason, std::string srcText, int line, int linePos);
    int errorCode() const { return errorCode_; }
    const std::string& reason() const { return reason_; }
    const std::string& srcText() const { return srcText_; }
    int line() const { return line_; }
    int linePos() const { return linePos_; }
    // "XML Parse Error:" with the reason, the line and the position, as the
    // error box shows it.
    std::string shownText() const;

private:
    int errorCode_;
    std::string reason_, srcText_;
    int line_, linePos_;
};

// The working file's text; `title` is the application's title.
std::string EhecsWorkingFileXml(const EhecsSurvey& survey, std::string_view title);

// Reading a working file's text.  Throws EXmlDParseError when it does not
// parse; otherwise the survey read or the message that stopped it.
struct EhecsLoad {
    std::optional<EhecsSurvey> survey;
    std::string problem;  // "Data not found", or why the quarter was refused
};
EhecsLoad ReadEhecsWorkingFile(std::string_view xml, const EhecsSurvey& resetSurvey);

// "Qtr" + quarter + "_" + year + ".xml".
std::string EhecsWorkingFileName(const EhecsSurvey& survey);

// The vendor's name and telephone number in the return.
inline constexpr std::string_view kEhecsVendorName = "Tallyvane Software Ltd";
inline constexpr std::string_view kEhecsVendorPhone = "01-5550142";

// The return file's text at the moment `now`.
std::string EhecsReturnXml(const EhecsSurvey& survey, std::string_view title);
// The return file: inside `folder`, CBR_year_quarter_ddmmyyyy_hhmmss
// [_Supp].XML; an empty path when the CBR number or the year holds "/",
// "\" or "..", which would take the file out of the folder.
std::filesystem::path EhecsReturnPath(const std::filesystem::path& folder,
                                      const EhecsSurvey& survey, DateTime now);

// A cell's text as the form shows it: whole number, thousands separated,
// negatives in brackets ("1,235", "(1,234)").
std::string EhecsShownCell(Money value);
// A cell in the return: rounded to a whole number, no separators.
std::string EhecsReturnCell(Money value);

// The export grid: label and value per line.
ExportTable EhecsExportTable(const EhecsSurvey& survey);

}  // namespace tv
