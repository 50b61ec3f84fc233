#pragma once
// The per-company options file "OptSettings.ini" in a company's folder
// (`folder`, the session's data path; empty when no company is open).  Section "Data" holds
// integers such as Null2 and ZeroCheck, "PDF" the payslip PDF options as texts, "ROS" the options
// of the revenue exchange (read and written through ros/ros_utils.h, which shares these routines).
//
// Every call opens the file afresh and releases it; nothing is cached, so
// a change made by one routine is seen by the next at once.

#include <filesystem>
#include <string>
#include <string_view>

namespace tv {

// "OptSettings.ini" in the folder.  An existing file is found whatever
// the case of its name; otherwise the name is "OptSettings.ini".  Empty
// when no company is open.
std::filesystem::path OptSettingsPath(const std::filesystem::path& folder);

// Why "OptSettings.ini" in `folder` cannot be written now; "" when it can.
// The file is replaced as a whole through a new file in the folder, so the
// folder must take a new file, and an existing file must be a file that
// can be read.  Changes nothing (a trial file is made and removed again).
std::string OptSettingsWriteProblem(const std::filesystem::path& folder);

// The integer under the key; a blank section means "Data".  A missing
// file, section or key, a value that is not a whole number, or no open
// company gives 0.  Throws std::runtime_error when the file exists but
// cannot be read.
int ReadOptSetting(const std::filesystem::path& folder, std::string_view key,
                   std::string_view section);

// Writes the integer under the key (a blank section means "Data"),
// creating the file when missing.  Throws std::runtime_error when no
// company is open or the file cannot be written.
void WriteOptSetting(const std::filesystem::path& folder, std::string_view key,
                     std::string_view section, int value);

// The text under the key; a blank section means "PDF".  A missing file or
// key, or no open company, gives "".
std::string ReadOptSettingText(const std::filesystem::path& folder, std::string_view key,
                               std::string_view section);

// Writes the text under the key (a blank section means "PDF"), creating
// the file when missing.  Throws as WriteOptSetting does.
void WriteOptSettingText(const std::filesystem::path& folder, std::string_view key,
                         std::string_view section, std::string_view value);

}  // namespace tv
