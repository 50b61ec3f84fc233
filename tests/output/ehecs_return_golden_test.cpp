// The return file against the golden folders tests/golden/ehecs_return/
// <case>/: working.xml (a working file, as "&Load" reads it) and clock.txt
// ("CCYYMMDD HHMMSS", the moment "Create CSO File" is pressed; a second
// line "Supp" asks for a supplementary return) beside expected.XML and
// expected_name.txt, compared byte for byte.  A case is added by adding a
// folder.  With TV_UPDATE_GOLDEN=1 the expected files are written instead.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/test_support.h"
#include "output/ehecs/ehecs_survey.h"

namespace {

namespace fs = std::filesystem;
using namespace tv;

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(EhecsReturnGolden, EveryCase) {
    const fs::path root = tvtest::fixturesDir().parent_path() / "golden" / "ehecs_return";
    ASSERT_TRUE(fs::is_directory(root)) << root;
    int cases = 0;
    for (const auto& entry : fs::directory_iterator(root)) {
        if (!entry.is_directory()) continue;
        const fs::path dir = entry.path();
        SCOPED_TRACE(dir.filename().string());
        ++cases;
        const EhecsLoad load = ReadEhecsWorkingFile(Slurp(dir / "working.xml"), EhecsSurvey{});
        ASSERT_TRUE(load.survey) << load.problem;
        EhecsSurvey s = *load.survey;
        std::istringstream clock(Slurp(dir / "clock.txt"));
        std::string day, time, supp;
        clock >> day >> time >> supp;
        s.supplementary = supp == "Supp";
        const DateTime now{*Date::fromDtos(day), std::stoi(time.substr(0, 2)) * 3600 +
                                                     std::stoi(time.substr(2, 2)) * 60 +
                                                     std::stoi(time.substr(4, 2))};
        const std::string xml = EhecsReturnXml(s, "Tallyvane Payroll 2025");
        const std::string name = EhecsReturnPath("CSO", s, now).filename().string() + "\n";
        if (std::getenv("TV_UPDATE_GOLDEN") != nullptr) {
            std::ofstream(dir / "expected.XML", std::ios::binary) << xml;
            std::ofstream(dir / "expected_name.txt", std::ios::binary) << name;
            continue;
        }
        EXPECT_EQ(xml, Slurp(dir / "expected.XML"));
        EXPECT_EQ(name, Slurp(dir / "expected_name.txt"));
    }
    EXPECT_GE(cases, 2);
}

}  // namespace
