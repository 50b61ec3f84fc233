#include "platform/system_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

TEST(SystemNames, WindowsVersionNames) {
    using tv::OsPlatform;
    struct {
        OsPlatform p;
        int major, minor;
        const char* service;
        const char* name;
    } cases[] = {
        {OsPlatform::Windows9x, 4, 0, "B", "Windows 95 OSR2"},
        {OsPlatform::Windows9x, 4, 0, "C", "Windows 95 OSR2"},
        {OsPlatform::Windows9x, 4, 0, "", "Windows 95"},
        {OsPlatform::Windows9x, 4, 10, "A", "Windows 98 SE"},
        {OsPlatform::Windows9x, 4, 10, "", "Windows 98"},
        {OsPlatform::Windows9x, 4, 90, "", "Windows ME"},
        {OsPlatform::Windows9x, 4, 50, "", ""},
        {OsPlatform::Windows9x, 3, 0, "", "9x version (unknown)"},
        {OsPlatform::WindowsNT, 5, 0, "", "2000"},
        {OsPlatform::WindowsNT, 5, 1, "", "XP"},
        {OsPlatform::WindowsNT, 5, 2, "", "Server 2003"},
        {OsPlatform::WindowsNT, 6, 0, "", "Windows Vista"},
        {OsPlatform::WindowsNT, 6, 1, "", "Windows 7"},
        {OsPlatform::WindowsNT, 6, 2, "", "Windows 8"},
        {OsPlatform::WindowsNT, 6, 3, "", "Windows 8.1"},
        {OsPlatform::WindowsNT, 10, 0, "", "Windows 10"},
        {OsPlatform::WindowsNT, 6, 4, "", "Unknown (Windows 6.4)"},
        {OsPlatform::Other, 10, 0, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::WindowsVersionName(c.p, c.major, c.minor, c.service), c.name)
            << c.major << "." << c.minor;
    EXPECT_EQ(tv::GetWindowsVersionName(), "");
    EXPECT_FALSE(tv::GetWindowsProductName().empty());
}

TEST(SystemNames, CpuVendorIsTheProcessorsOwnText) {
    const std::string vendor = tv::GetCpuVendor();
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line, listed;
    while (std::getline(cpuinfo, line))
        if (line.rfind("vendor_id", 0) == 0) {
            listed = line.substr(line.find(':') + 2);
            break;
        }
    if (listed.empty()) GTEST_SKIP() << "the kernel lists no processor vendor here";
    EXPECT_EQ(vendor, listed);
    EXPECT_EQ(vendor.size(), 12u);
}

}  // namespace
