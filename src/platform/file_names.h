#pragma once
// Names compared the way the stored data expects: table aliases, field
// names and company files were written on a system that ignores the case
// of names, so "ACCOUNT.DBF" and "Account.dbf" are one file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

// True when the two names are equal ignoring ASCII case.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);
// The name with ASCII letters in capitals; other bytes as they are.
std::string UpperAscii(std::string_view s);

// The regular file directly in `folder` whose name equals `name` ignoring
// ASCII case (the exact spelling first); nullopt when there is none.
std::optional<std::filesystem::path> FindFileIgnoringCase(const std::filesystem::path& folder,
                                                          std::string_view name);

// The file to use for `name` in `folder`: an existing one in any case of
// the name, else folder/name as given (the canonical spelling for a new
// file).
std::filesystem::path FileIgnoringCase(const std::filesystem::path& folder, std::string_view name);

}  // namespace tv
