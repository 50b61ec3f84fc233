#pragma once
// The names of the running system: the operating system's name for the
// About box, the integrity check and the backup e-mail, the processor's
// vendor, and the name of a Windows version (never one here).

#include <string>
#include <string_view>

namespace tv {

enum class OsPlatform { Windows9x, WindowsNT, Other };
// The Windows version's name from the numbers the system reports ("XP",
// "Windows 10", "Unknown (Windows 6.4)"); empty for other platforms.
std::string WindowsVersionName(OsPlatform platform, int major, int minor,
                               std::string_view serviceText);
// WindowsVersionName of the running system: empty here, as this is not
// Windows.
std::string GetWindowsVersionName();
// The processor's twelve-character vendor identification ("GenuineIntel",
// "AuthenticAMD"); empty when the processor gives none.
std::string GetCpuVendor();
// The operating system's name for the About box, the integrity check and
// the backup e-mail ("OS: " line); "Unknown" when the system gives none.
std::string GetWindowsProductName();

}  // namespace tv
