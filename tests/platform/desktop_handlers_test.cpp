// Finding out before a link is handed to the desktop whether a browser or
// an e-mail program can take it: the desktop's tools are not waited for,
// so a computer without one failed silently.
#include "platform/desktop_handlers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "common/test_support.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// A folder of stand-in desktop tools, made the whole PATH.
class FakeDesktop {
public:
    FakeDesktop() : path_("PATH", dir_.path().string()), browser_("BROWSER", "") {}
    // A program that prints `output` and ends with `exitCode`.
    void program(const std::string& name, const std::string& output = {}, int exitCode = 0) {
        const fs::path file = dir_ / name;
        std::ofstream(file) << "#!/bin/sh\n"
                            << (output.empty() ? "" : "echo '" + output + "'\n") << "exit "
                            << exitCode << "\n";
        ::chmod(file.c_str(), 0755);
    }

private:
    tvtest::TempDir dir_;
    tvtest::ScopedEnv path_;
    tvtest::ScopedEnv browser_;
};

TEST(DesktopHandlers, NoBrowserOrMailProgramIsFoundOutBeforeTheLinkIsHandedOn) {
    FakeDesktop desktop;
    // Nothing at all.
    EXPECT_NE(DesktopHandlerProblem("https").find("xdg-open"), std::string::npos);
    EXPECT_NE(DesktopHandlerProblem("mailto").find("xdg-email"), std::string::npos);

    // The openers are there, but nothing is set up for them.
    desktop.program("xdg-open", {}, 3);
    desktop.program("xdg-email", {}, 3);
    desktop.program("xdg-mime");
    EXPECT_EQ(DesktopHandlerProblem("https"), "No web browser is set up on this computer.");
    EXPECT_EQ(DesktopHandlerProblem("mailto"), "No e-mail program is set up on this computer.");

    // A browser on the PATH serves web pages; a default handler serves both.
    desktop.program("firefox");
    EXPECT_EQ(DesktopHandlerProblem("https"), "");
    EXPECT_NE(DesktopHandlerProblem("mailto"), "");
    desktop.program("xdg-mime", "thunderbird.desktop");
    EXPECT_EQ(DesktopHandlerProblem("mailto"), "");
}

TEST(DesktopHandlers, TheMessageSaysWhatToDoInstead) {
    const std::string web =
        LinkFailureText("https://www.ros.ie/", "No web browser is set up on this computer.");
    EXPECT_EQ(
        web,
        "No web browser is set up on this computer.\r\n\r\nThe page https://www.ros.ie/ could not "
        "be "
        "shown.  Install a web browser and make it your default browser, or open the address in a "
        "browser yourself.");
    const std::string mail = LinkFailureText("mailto:support@tallyvane.ie?subject=x",
                                             "No e-mail program is set up on this computer.");
    EXPECT_NE(mail.find("write to support@tallyvane.ie from the e-mail you use"), std::string::npos)
        << mail;
}

}  // namespace
}  // namespace tv
