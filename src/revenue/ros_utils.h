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
