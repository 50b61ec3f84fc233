// The survey's checks, working file and return file: the messages in
// order, the cells written as plain numbers to the working file and as
// whole numbers to the return, reading back (older shown-form cells, a
// return file given as a working file, a file that does not parse, a
// quarter that is not a number), addresses in UTF-8 once, and the return
// file's name inside its folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_values.h"
#include "output/ehecs/ehecs_survey.h"
using namespace tv;
using ::testing::ElementsAre;

namespace {

using tvtest::M;

EhecsSurvey Complete() {
    EhecsSurvey s;
    s.name = "Tallyvane Demo Bakery Ltd";
    s.address[0] = "1 Main Street";
    s.cbr = "EN12345678";
    s.contact = "Áine";
    s.phone = "01-2345678";
    s.email = "a@example.ie";
    s.position = "Clerk";
    s.date = Date::fromYmd(2025, 4, 14);
    s.returnType = 'O';
    return s;
}

// Only names held in the cell table may be passed, since the index returned by EhecsCellIndex is
// dereferenced without a check.
int Cell(const char* name) {
    return *EhecsCellIndex(name);
}

TEST(EhecsCells, TheTableHasTheCellsInTheirFixedOrder) {
    const auto cells = EhecsCells();
    ASSERT_EQ(cells.size(), 108u);
    EXPECT_EQ(cells[0].name, "FstFtMg");
    EXPECT_EQ(cells[0].rules, "1~2~3~4~");
    EXPECT_EQ(cells[1].description, "Full time clerical/sales staff at start of quarter");
    EXPECT_EQ(cells[7].description, "Full timeclerical/sales staff hired during quarter");
    EXPECT_EQ(cells[Cell("LibIns")].category, 0);
    EXPECT_EQ(cells.back().name, "Rfund");
    EXPECT_TRUE(cells[Cell("VacOt")].typed());
    EXPECT_FALSE(cells[Cell("OtBenMg")].typed());
    // Empty fields between tildes yield no number, and the trailing 9, with no tilde after it, is
    // not returned.
    EXPECT_THAT(EhecsRuleNumbers("1~~6~2~3~4~9"), ElementsAre(1, 6, 2, 3, 4));
}

TEST(EhecsChecks, MessagesInOrderAndTheCrossChecksOfTheManagersCells) {
    EhecsSurvey empty;
    // With the date cleared as well, the default survey yields all nine messages, in exactly the
    // listed order.
    empty.date = Date{};
    EXPECT_THAT(CheckEhecsSurvey(empty),
                ElementsAre("CBR No. must be entered", "Enterprise must be entered",
                            "First line of address must be entered", "Contact Name must be entered",
                            "Contact Phone No. must be entered", "Email address must be entered",
                            "Declaration date must be entered",
                            "Position of person completing declaration must be entered",
                            "Return Type must be selected"));
    EhecsSurvey s = Complete();
    EXPECT_TRUE(CheckEhecsSurvey(s).empty());
    // Covers a wrong prefix, slashes, a backslash and dots. Each gives only the CBR message, with
    // nothing else failing. The same shapes are refused again as file names further down.
    for (const char* bad : {"XX12345678", "EN/../../X", "EN12345678\\..", "EN1234..5678"}) {
        s.cbr = bad;
        EXPECT_THAT(CheckEhecsSurvey(s), ElementsAre("CBR Number is not valid")) << bad;
    }
    s = Complete();
    // Only the managers' start count raises the cross-checks. A clerical count of 3 with its wages
    // and hours at zero adds no message here.
    s.cells[Cell("FstFtMg")] = M("3");
    s.cells[Cell("FstFtCl")] = M("3");
    const std::string start = "Full time managers/professionals at start of quarter not zero so ";
    EXPECT_THAT(CheckEhecsSurvey(s),
                ElementsAre(start + "Regular wages and salaries for full-time "
                                    "Managers/Professionals cannot be zero",
                            start + "Paid contracted hours for full-time Managers/Professionals "
                                    "cannot be zero"));
    // Filling the two cells the messages name clears both.
    s.cells[Cell("RegWgFtMg")] = M("100");
    s.cells[Cell("CHrsFtMg")] = M("40");
    EXPECT_TRUE(CheckEhecsSurvey(s).empty());
}

TEST(EhecsFiles, CellsArePlainNumbersInTheWorkingFileAndWholeInTheReturn) {
    EhecsSurvey s = Complete();
    // 1234.56 is kept with its decimals in the working file. In the return it is rounded to 1235,
    // and it is shown as "1,235". The negative is written as -1234 and shown as "(1,234)".
    s.cells[Cell("TrExp")] = M("1234.56");
    s.cells[Cell("OtSub")] = M("-1234");
    s.address[1] = "Baile Átha Cliath";
    const std::string work = EhecsWorkingFileXml(s, "Tallyvane Payroll 2025");
    EXPECT_NE(work.find("<TrExp>1234.56</TrExp>"), std::string::npos);
    EXPECT_NE(work.find("<OtSub>-1234</OtSub>"), std::string::npos);
    EXPECT_NE(work.find("<Addr2>Baile \xC3\x81tha Cliath</Addr2>"), std::string::npos)
        << "each accented letter is two bytes, not four";
    const std::string ret = EhecsReturnXml(s, "Tallyvane Payroll 2025");
    EXPECT_NE(ret.find("<TrExp>1235</TrExp>"), std::string::npos);
    EXPECT_EQ(EhecsShownCell(M("1234.56")), "1,235");
    EXPECT_EQ(EhecsShownCell(M("-1234")), "(1,234)");

    const EhecsLoad back = ReadEhecsWorkingFile(work, EhecsSurvey{});
    ASSERT_TRUE(back.survey) << back.problem;
    EXPECT_EQ(*back.survey, s);
}

TEST(EhecsFiles, ReadingBackRefusesWhatItCannotTakeAndChangesNothing) {
    // The loads below start from this survey. Fields the file does not carry come from it, and the
    // file's Yr attribute (2024) is not taken.
    const EhecsSurvey reset = Complete();
    // Older files hold the cells as shown.
    const EhecsLoad shown = ReadEhecsWorkingFile(
        "<EHECS_Data Yr=\"2024\" Qtr=\"3\" TypRt=\"A\"><Data><TrExp>1,235</TrExp>"
        "<OtSub>(1,234)</OtSub><Unknown>7</Unknown></Data><Comment>hi</Comment></EHECS_Data>",
        reset);
    ASSERT_TRUE(shown.survey);
    EXPECT_EQ(shown.survey->cells[Cell("TrExp")], M("1235"));
    EXPECT_EQ(shown.survey->cells[Cell("OtSub")], M("-1234"));
    EXPECT_EQ(shown.survey->quarter, 3);
    EXPECT_EQ(shown.survey->returnType, 'A');
    EXPECT_EQ(shown.survey->year, "2025") << "the year stays the tax year's";
    EXPECT_EQ(shown.survey->comment, "hi");

    // A return file lacks what the working-file reader looks for, so no survey comes back, only
    // the problem text.
    const EhecsLoad returnFile =
        ReadEhecsWorkingFile(EhecsReturnXml(reset, "Tallyvane Payroll 2025"), reset);
    EXPECT_FALSE(returnFile.survey);
    EXPECT_EQ(returnFile.problem, "Data not found");

    // A word, an empty value and 7 are each refused, and the problem names the quarter.
    for (const char* quarter : {"two", "", "7"}) {
        const EhecsLoad bad = ReadEhecsWorkingFile(
            std::string("<EHECS_Data Qtr=\"") + quarter + "\"><Data/></EHECS_Data>", reset);
        EXPECT_FALSE(bad.survey) << quarter;
        EXPECT_NE(bad.problem.find("quarter"), std::string::npos);
    }
    // One cell that is not a number refuses the whole load.
    const EhecsLoad badCell = ReadEhecsWorkingFile(
        "<EHECS_Data Qtr=\"1\"><Data><VacMg>lots</VacMg></Data></EHECS_Data>", reset);
    EXPECT_FALSE(badCell.survey);

    try {
        ReadEhecsWorkingFile("<EHECS_Data>\n  <Data>\n    <VacMg>1</Vac>\n", reset);
        FAIL() << "no parse error";
    } catch (const EXmlDParseError& e) {
        EXPECT_STREQ(e.what(), "XML Parse Error");
        EXPECT_EQ(e.line(), 3);
        EXPECT_GT(e.linePos(), 1);
        EXPECT_NE(e.shownText().find("Line=3 LinePos="), std::string::npos);
        EXPECT_EQ(e.shownText().rfind("XML Parse Error:", 0), 0u);
    }
}

TEST(EhecsFiles, TheReturnsNameIsJoinedToItsFolder) {
    EhecsSurvey s = Complete();
    s.quarter = 2;
    s.supplementary = true;
    // 13 * 3600 + 4 * 60 + 5 = 47045 seconds after midnight, which the name writes as 130405 after
    // the date 03072025.
    const DateTime now{Date::fromYmd(2025, 7, 3), 13 * 3600 + 4 * 60 + 5};
    const auto file = EhecsReturnPath("/data/2025/CSO", s, now);
    EXPECT_EQ(file,
              std::filesystem::path("/data/2025/CSO/EN12345678_2025_2_03072025_130405_Supp.XML"));
    s.supplementary = false;
    // A trailing separator on the folder gives the same file name. Without the supplementary flag,
    // the "_Supp" suffix is dropped.
    EXPECT_EQ(EhecsReturnPath("/data/2025/CSO/", s, now).filename(),
              "EN12345678_2025_2_03072025_130405.XML");
    EXPECT_EQ(EhecsWorkingFileName(s), "Qtr2_2025.xml");
    // Nothing typed or loaded names a file outside the folder.
    for (auto [cbr, year] : std::vector<std::pair<const char*, const char*>>{
             {"EN/../../X", "2025"}, {"EN12345678", "../../../tmp/x"}, {"EN\\12345678", "2025"}}) {
        s.cbr = cbr;
        s.year = year;
        EXPECT_TRUE(EhecsReturnPath("/data/2025/CSO", s, now).empty()) << cbr << " " << year;
    }
}

TEST(EhecsFiles, TheExportListsTheReturnLineByLine) {
    EhecsSurvey s = Complete();
    s.cells[Cell("TrExp")] = M("1234.56");
    // Row 1 pairs a text label with "quarter/year". The default quarter 1 and year 2025 give
    // "1/2025".
    const ExportTable t = EhecsExportTable(s);
    EXPECT_EQ(t.title, "CSO EHECS Data");
    ASSERT_GT(t.rows.size(), 120u);
    EXPECT_EQ(std::get<QString>(t.rows[1][0]), "Quarter/Year");
    EXPECT_EQ(std::get<QString>(t.rows[1][1]), "1/2025");
    const std::string csv = CsvText(t);
    // The return's rounded, comma-grouped form of 1234.56 is quoted in the CSV because it contains
    // a comma.
    EXPECT_NE(csv.find("Other labour costs - Training costs,\"1,235\""), std::string::npos) << csv;
    // The date after the product name is the survey's declaration date, 14 April 2025.
    EXPECT_NE(csv.find("Exported from Tallyvane Payroll\u00ae - 14/04/2025"), std::string::npos);
}

}  // namespace
