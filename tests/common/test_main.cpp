// Test entry point shared by every test program.  Each test folder picks
// the smallest application object its code needs (tv_add_tests): a core
// one for table and rule code, a GUI one where fonts and PDF pages are
// drawn, a widgets one for the forms.  It is created only when tests
// actually run, so that listing the tests works without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if defined(TV_TEST_APP_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(TV_TEST_APP_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return RUN_ALL_TESTS();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
