#pragma once
// Program settings of a test's own, in `folder`/settings.ini, with the
// automatic update check switched off as a user would switch it off: a
// test that shows the main window never reaches out to the maker's
// server.  Every default-made AppSettings of the process reads this file
// for the life of the object.
//
//   tvtest::QuietSettings settings_{dir_};

#include <filesystem>
#include <fstream>

#include "platform/app_settings.h"

namespace tvtest {

class QuietSettings {
public:
    explicit QuietSettings(const std::filesystem::path& folder)
        : redirect_((Write(folder / "settings.ini"), folder / "settings.ini")) {}

private:
    static void Write(const std::filesystem::path& file) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "[Register]\n2025\\AutoCheck=N\n";
    }
    tv::AppSettingsRedirect redirect_;
};

}  // namespace tvtest
