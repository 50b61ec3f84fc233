// Test entry point shared by every test program.  Each test folder picks
// the smallest application object its code needs (tv_add_tests): a core
// one for table and rule code, a GUI one where fonts and PDF pages are
// drawn, a widgets one for the forms.  It is created only when tests
// actually run, so that listing the tests works without a display.  The
// widgets one has the program's wheel guard, as every window of the
// program has it.
//
// Every test program keeps its own settings folder: the user's own program
// settings are never read or written by a test, and the automatic update
// check is switched off there as a user would switch it off, so a test
// that starts the whole program never reaches out to the maker's server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#if defined(TV_TEST_APP_WIDGETS)
#include <QApplication>

#include "ui/kit/wheel_guard.h"
using TestApplication = QApplication;
#elif defined(TV_TEST_APP_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#if defined(TV_TEST_APP_WIDGETS)
// Forms are tried on the small screen the program must fit: 1366x768.
// The offscreen platform takes its screens from a file of its own.
std::filesystem::path SmallScreenConfig() {
    const auto file = std::filesystem::temp_directory_path() /
                      ("tv-test-screen-" + std::to_string(getpid()) + ".json");
    std::ofstream(file) << R"({"screens":[{"name":"small","x":0,"y":0,"width":1366,)"
                           R"("height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
    return file;
}
#endif

// A settings folder of this process's own; the program's settings file in
// it holds the automatic update check switched off.
std::filesystem::path OwnSettingsFolder() {
    const auto folder =
        std::filesystem::temp_directory_path() / ("tv-test-settings-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "Tallyvane");
    std::ofstream(folder / "Tallyvane" / "Tallyvane Payroll 2025.conf")
        << "[Register]\n2025\\AutoCheck=N\n";
    return folder;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return RUN_ALL_TESTS();
    const std::filesystem::path settings = OwnSettingsFolder();
    setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
#if defined(TV_TEST_APP_WIDGETS)
    std::filesystem::path screen;
    if (std::strcmp(std::getenv("QT_QPA_PLATFORM"), "offscreen") == 0) {
        screen = SmallScreenConfig();
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen.string()).c_str(), 1);
    }
#endif
    int result = 0;
    {
        TestApplication app(argc, argv);
#if defined(TV_TEST_APP_WIDGETS)
        // Forms are tried with the wheel as the program has it.
        tv::WheelGuard wheelGuard;
#endif
        result = RUN_ALL_TESTS();
    }
#if defined(TV_TEST_APP_WIDGETS)
    if (!screen.empty()) std::filesystem::remove(screen);
#endif
    std::error_code ignored;
    std::filesystem::remove_all(settings, ignored);
    return result;
}
