/*
 * Names parts of the running system: a Windows version from reported numbers, the processor vendor
 * from CPUID or /proc/cpuinfo, and the product name from Qt. GetWindowsVersionName always passes
 * OsPlatform::Other, so it always returns an empty string.
 */
#include "platform/system_names.h"

#include <QString>
#include <QSysInfo>
#include <fstream>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>

#include <cstring>
#endif

#include "platform/values/text.h"

namespace tv {

std::string WindowsVersionName(OsPlatform platform, int major, int minor,
                               std::string_view serviceText) {
    // Only the first character of the service text counts. An empty text gives '\0', which matches
    // none of the letters tested below.
    const char service = serviceText.empty() ? '\0' : serviceText.front();
    switch (platform) {
        case OsPlatform::Windows9x:
            if (major != 4) return "9x version (unknown)";
            // Example: major 4, minor 0 and service "C" give "Windows 95 OSR2".
            if (minor == 0)
                return service == 'B' || service == 'C' ? "Windows 95 OSR2" : "Windows 95";
            if (minor == 10) return service == 'A' ? "Windows 98 SE" : "Windows 98";
            if (minor == 90) return "Windows ME";
            // Major 4 with a minor other than 0, 10 or 90 gives an empty name, not an "Unknown"
            // text.
            return {};
        case OsPlatform::WindowsNT: {
            struct Known {
                int major, minor;
                const char* name;
            };
            static constexpr Known known[] = {
                {5, 0, "2000"},          {5, 1, "XP"},          {5, 2, "Server 2003"},
                {6, 0, "Windows Vista"}, {6, 1, "Windows 7"},   {6, 2, "Windows 8"},
                {6, 3, "Windows 8.1"},   {10, 0, "Windows 10"},
            };
            // A pair not in the table, such as 6.4, gives "Unknown (Windows 6.4)".
            for (const auto& k : known)
                if (k.major == major && k.minor == minor) return k.name;
            return "Unknown (Windows " + std::to_string(major) + "." + std::to_string(minor) + ")";
        }
        case OsPlatform::Other:
            break;
    }
    return {};
}

std::string GetWindowsVersionName() {
    return WindowsVersionName(OsPlatform::Other, 0, 0, {});
}

std::string GetCpuVendor() {
#if defined(__i386__) || defined(__x86_64__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Leaf 0 holds the twelve vendor bytes in EBX, EDX, ECX, in that order. The bytes are not
    // zero-terminated, hence the explicit length. If CPUID fails, the code falls through to
    // /proc/cpuinfo.
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        char vendor[12];
        std::memcpy(vendor, &ebx, 4);
        std::memcpy(vendor + 4, &edx, 4);
        std::memcpy(vendor + 8, &ecx, 4);
        return std::string(vendor, 12);
    }
#endif
    // Elsewhere the kernel's processor list may name it.
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        // rfind at position 0 is a prefix test. A missing file or no vendor_id line ends the loop
        // with an empty result.
        if (line.rfind("vendor_id", 0) != 0) continue;
        const auto colon = line.find(':');
        if (colon != std::string::npos) return TrimBlanks(line.substr(colon + 1));
    }
    return {};
}

std::string GetWindowsProductName() {
    const std::string name = QSysInfo::prettyProductName().toStdString();
    // A name that IsBlankText accepts is replaced by "Unknown".
    return IsBlankText(name) ? std::string("Unknown") : name;
}

}  // namespace tv
