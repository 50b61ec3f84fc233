#pragma once
// Names compared the way the stored data expects: table aliases, field
// names and company files were written on a system that ignores the case
// of names, so "ACCOUNT.DBF" and "Account.dbf" are one file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/values/text.h"  // SameNameIgnoringCase, the rule of the lookups

namespace tv {

// The regular file directly in `folder` whose name equals `name` ignoring
// ASCII case (the exact spelling first); nullopt when there is none.
std::optional<std::filesystem::path> FindFileIgnoringCase(const std::filesystem::path& folder,
                                                          std::string_view name);

// The file to use for `name` in `folder`: an existing one in any case of
// the name, else folder/name as given (the canonical spelling for a new
// file).
std::filesystem::path FileIgnoringCase(const std::filesystem::path& folder, std::string_view name);

// A text made fit to be a file's name or part of one, as every file the
// program names after something typed (an employee's name, a report's
// title, the company's name) is named: without "/" or "\" (which would
// make it a path), control characters, or invisible characters (a soft
// hyphen or zero-width space pasted into a name: IsInvisibleFormatChar),
// which a search for the name as the clerk sees it would miss, and
// without blanks at its ends.  "." or ".." alone name no file and give "".
std::string FileNameSafe(std::string_view text);

// Parts of a path written as text.  Folder separators are "/" and "\\" alike.

// The folder part up to and including the last separator; empty when there
// is none.  Via the code page.
std::string FilePathPart(std::string_view path);
std::string FilePathPartA(std::string_view bytes);
// Last position (from 1) of the character in the bytes; 0 when absent.
int LastCharPos(char ch, std::string_view bytes);
// The file name without folder and extension: the text between the last
// separator and the name's last dot (the whole name when it has no dot); a
// path without any separator gives an empty text.  Via the code page.
std::string FileBaseName(std::string_view path);
std::string FileBaseNameA(std::string_view bytes);

}  // namespace tv
