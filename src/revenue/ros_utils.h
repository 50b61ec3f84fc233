#pragma once
// Small shared helpers of the revenue online exchange: the "ROS" options of
// the company's "OptSettings.ini", employer registration number tests,
// text clean-ups, and the user message for a failed HTTP exchange.

#include <filesystem>
#include <string>
#include <string_view>

#include "rules/identifiers.h"

namespace tv {

// The integer under the key in section "ROS" of the open company's
// "OptSettings.ini"; 0 when the file, section or key is missing.
int ReadRosOption(const std::filesystem::path& companyFolder, std::string_view key);
// Writes the integer there, creating the file when missing.  Throws
// std::runtime_error when no company is open or the file cannot be
// written.
void WriteRosOption(const std::filesystem::path& companyFolder, std::string_view key, int value);
// Deletes the open company's "OptSettings.ini" when it exists (a restored
// backup starts with fresh options).  A failed deletion is not reported.
void DeleteRosOptions(const std::filesystem::path& companyFolder);

// IsHRegNo and IsValidRegNo, the employer registration number tests, are
// rules of their own (rules/identifiers.h): the company settings use them
// too.

// The lines of the text concatenated without their line breaks.
std::string JoinLines(std::string_view text);
// Only the ASCII letters, digits, "_" and "-" of the text, in order.
std::string IdCharsOnly(std::string_view text);

// The "code" of the first element of "validationErrors" of a JSON error
// body, as text (a numeric code in its decimal spelling); "" for an XML
// body, a blank body, a body that is not a JSON object, one without that
// array or an element without a code.  The exchanges that must tell one
// refusal of the service from another ask this, never the status alone.
std::string RosErrorCode(std::string_view body);

// What a text from the service or from a file the user chose is: "X" XML
// ("<?xml" first), "J" a JSON RPN file (its first 16 characters are
// {"employerName":), "C" a CSV RPN file with its header line ("employerName,
// emp" first), else "*".  The caller removes blanks first when the text
// may carry them.
std::string RosResponseKind(std::string_view text);

// The state of the company's certificate file name (ACCOUNT.PFX_File):
// 1 when blank, 0 when the named file exists, 2 when it is missing.
int RosCertState(const std::filesystem::path& certFile);

// The details of the first validation error of an error body:
// "Code: c\r\n\r\nPath: p\r\n\r\nd" (a missing item gives an empty part).
// An XML body ("<?xml...") is returned whole; a blank body, one that is not
// a JSON object, or one without validation errors gives "".
std::string RosErrorDetails(std::string_view body);

// The user message for an HTTP status other than 200 and its body: the
// server-fault text for 500 and above, the offline text for 302, the
// error details for a 4xx body, and "Error code: N - Unknown" when there
// is nothing better to say (any other status, a blank body, or a body
// that yields no details).  Never throws on a malformed body.
std::string RosHttpErrorText(int status, std::string_view body);

}  // namespace tv
