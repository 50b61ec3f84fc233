/*
 * Tests for creating, naming and filling the temporary report table, and for converting printer
 * lengths to screen units. Each table test builds a Database over a fresh TempDir and passes a
 * ScriptedPrompter, with an Ok answer queued for each error box it expects. Each test then checks
 * the files left in the folder, the table's fields and rows, and the prompts shown. Creation picks
 * the first free name T0, T1 and so on, and shows an error and returns null when no name is free
 * or the folder cannot be used.
 */
#include "output/report_temp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/test_support.h"
#include "platform/prompts.h"

namespace {

using tv::xbase::Database;

using tvtest::ReadBytes;

// The temporary stream writes the bytes unchanged and closes at the end of the statement, so the
// file is complete on disk before any Database is opened over the folder.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Names already present, in any case, are passed over and left untouched;
// the new table has the four report fields and no index.
TEST(ReportTempTable, TakesTheFirstFreeNameAndKeepsExistingFiles) {
    tvtest::TempDir dir;
    // One upper-case and one lower-case file take T0 and T1, so the expected T2 shows that names
    // are compared without regard to case.
    WriteBytes(dir / "T0.DBF", "not ours");
    WriteBytes(dir / "t1.dbf", "not ours either");
    Database db(dir.path());
    tv::ScriptedPrompter prompter;

    auto table = tv::CreateReportTempTable(db, prompter);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->name(), "T2");
    EXPECT_TRUE(std::filesystem::exists(dir / "T2.DBF"));
    EXPECT_FALSE(std::filesystem::exists(dir / "T2.CDX"));
    EXPECT_EQ(ReadBytes(dir / "T0.DBF"), "not ours");
    EXPECT_EQ(ReadBytes(dir / "t1.dbf"), "not ours either");

    const std::vector<tv::xbase::FieldDef> expected = {{"R_LINETYPE", 'C', 1, 0},
                                                       {"R_GRP", 'C', 20, 0},
                                                       {"R_LINE", 'C', 500, 0},
                                                       {"R_MONTH", 'C', 10, 0}};
    EXPECT_EQ(db.readStructure("T2"), expected);

    // A second report at the same time gets the next name.
    auto second = tv::CreateReportTempTable(db, prompter);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name(), "T3");
    // No answers were queued, and a successful creation shows no prompt at all.
    EXPECT_TRUE(prompter.shown().empty());
}

TEST(ReportTempTable, AllNamesTakenGivesTheUniqueNameError) {
    tvtest::TempDir dir;
    // T0 to T499 are all taken, which is 500 names; the checks below expect no T500 and no change
    // to the existing files.
    for (int n = 0; n <= 499; ++n) WriteBytes(dir / ("T" + std::to_string(n) + ".DBF"), "x");
    Database db(dir.path());
    tv::ScriptedPrompter prompter;
    // Exactly one Ok is queued, for the single error box.
    prompter.answer(tv::PromptButton::Ok);

    EXPECT_EQ(tv::CreateReportTempTable(db, prompter), nullptr);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, "Unable to generate unique file !");
    EXPECT_EQ(prompter.shown()[0].icon, tv::PromptIcon::Error);
    EXPECT_FALSE(std::filesystem::exists(dir / "T500.DBF"));
    EXPECT_EQ(ReadBytes(dir / "T499.DBF"), "x");
}

TEST(ReportTempTable, NoFolderGivesTheCreateError) {
    tvtest::TempDir dir;
    tv::ScriptedPrompter prompter;
    // One Ok per failing call, because each of the two creations below shows its own error.
    prompter.answer(tv::PromptButton::Ok).answer(tv::PromptButton::Ok);

    // A default Database has no folder and fails like a folder that does not exist.
    Database none;
    EXPECT_EQ(tv::CreateReportTempTable(none, prompter), nullptr);
    Database missing(dir / "gone");
    EXPECT_EQ(tv::CreateReportTempTable(missing, prompter), nullptr);
    EXPECT_EQ(prompter.shownTexts(),
              (std::vector<std::string>{"Unable to create temporary file !",
                                        "Unable to create temporary file !"}));
}

// Lines, rules and blank rows as the preview reads them back; texts are
// kept in the table's code page (Windows-1252).
TEST(ReportTempTable, AppendedRowsReadBack) {
    tvtest::TempDir dir;
    Database db(dir.path());
    tv::ScriptedPrompter prompter;
    auto table = tv::CreateReportTempTable(db, prompter);
    ASSERT_NE(table, nullptr);

    // 500 characters fill R_LINE exactly, so a full-width line must come back without truncation.
    const std::string longLine(500, 'x');
    // Empty group and month arguments leave those fields blank rather than storing empty text.
    tv::AppendReportLine(*table, "Seán Ó Briain €12.50", "", "");
    tv::AppendReportLine(*table, longLine, "", "March");
    // Rule rows are marked only by R_LINETYPE, "1" for single and "2" for double, with R_LINE left
    // blank.
    tv::AppendSingleRuleLine(*table);
    tv::AppendDoubleRuleLine(*table);
    tv::AppendBlankReportLine(*table);

    tv::xbase::Cursor rows(table);
    ASSERT_TRUE(rows.first());
    EXPECT_EQ(rows.getString("R_LINE"), "Seán Ó Briain €12.50");
    EXPECT_TRUE(rows.isBlank("R_LINETYPE"));
    EXPECT_TRUE(rows.isBlank("R_MONTH"));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.getString("R_LINE"), longLine);
    EXPECT_EQ(rows.getString("R_MONTH"), "March");
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.getString("R_LINETYPE"), "1");
    EXPECT_TRUE(rows.isBlank("R_LINE"));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.getString("R_LINETYPE"), "2");
    ASSERT_TRUE(rows.next());
    for (const char* f : {"R_LINETYPE", "R_GRP", "R_LINE", "R_MONTH"})
        EXPECT_TRUE(rows.isBlank(f)) << f;
    EXPECT_FALSE(rows.next());
    EXPECT_EQ(rows.count(), 5u);

    // Flushing writes the rows to disk before the file is read raw.
    table->flush();
    const std::string bytes = ReadBytes(dir / "T0.DBF");
    // The raw file must hold the accented text in the table's single-byte code page, not as UTF-8.
    EXPECT_NE(bytes.find("Se\xE1n \xD3 Briain \x80"
                         "12.50"),
              std::string::npos);
}

// The expected values follow a whole-number divisor of printer over screen resolution: 600/96
// truncates to 6, so 600 becomes 100 and not 96; 599/6 gives 99. A printer coarser than the screen
// scales up, so 72 at 72 becomes 96, and an unknown resolution of 0 leaves the length as it is.
TEST(PreviewUnits, PrinterToScreenUnits) {
    struct {
        int length, printer, screen, expected;
    } cases[] = {
        {600, 600, 96, 100},  // divisor 6
        {599, 600, 96, 99},   // whole-number division
        {300, 300, 96, 100},  // divisor 3
        {100, 96, 96, 100},   // divisor 1
        {72, 72, 96, 96},     // printer coarser than the screen: scaled up
        {500, 0, 96, 500},    // no resolution known
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::PrinterToScreenUnits(c.length, c.printer, c.screen), c.expected)
            << c.length << " " << c.printer << " " << c.screen;
}

}  // namespace
