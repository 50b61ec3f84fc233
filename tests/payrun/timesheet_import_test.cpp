// The time-sheet CSV reader and the template: the tokenizer and the
// encodings, the notes each faulty line gets, and the template's quoting.

#include "payrun/timesheet_import.h"

#include <gtest/gtest.h>

#include "platform/values/codepage.h"

using namespace tv;

namespace {

using Records = std::vector<std::vector<std::string>>;

// The set-up most tests read with: headings on the given line, employees found by the "Number"
// column, and the Hours and OT columns mapped to Basic Pay and Overtime.
ImportSetup NumberSetup(int headingLine = 1) {
    ImportSetup s;
    s.headingLine = headingLine;
    s.keyHeading = "Number";
    s.nameHeading = "Name";
    s.mappings = {{"Hours", "Basic Pay"}, {"OT", "Overtime"}};
    return s;
}

// Employee 2's external ID "123" lets ExternalIdMatchesWhole show that "12" does not match; its
// padded last name feeds the padding test.
const std::vector<ImportEmployee> kEmployees = {
    {1, "A-100", "Seán", "Ó Súilleabháin"},
    {2, "123", "Mary", "Murphy                        "},  // LNAME as stored, padded
    {3, "B-7", "Tom", "Kelly"},
};
// All three employees may take a sheet, so in most tests a note comes only from the file's own
// contents.
const std::vector<ImportStatusRow> kStatus = {{1, true, ' '}, {2, true, ' '}, {3, true, ' '}};

TimeSheetFile Read(const std::string& text, const ImportSetup& setup = NumberSetup(),
                   const std::vector<ImportStatusRow>& status = kStatus) {
    return ReadTimeSheetFile(text, setup, kEmployees, status);
}

}  // namespace

TEST(CsvRecords, Tokenizer) {
    struct Case {
        const char* label;
        std::string text;
        Records expected;
    };
    // Fields are split exactly as written: blanks are kept, and CR, LF and CRLF each end a record
    // outside quotes. A break inside quotes stays in the field. A trailing break adds nothing,
    // while an empty line gives an empty record. An unclosed quote takes the rest of the text.
    const Case cases[] = {
        {"plain", "a,b,c", {{"a", "b", "c"}}},
        {"comma inside quotes", "\"Kelly, Tom\",8", {{"Kelly, Tom", "8"}}},
        {"doubled quote", "\"say \"\"hi\"\"\",x", {{"say \"hi\"", "x"}}},
        {"CRLF, LF and CR", "a\r\nb\nc\rd", {{"a"}, {"b"}, {"c"}, {"d"}}},
        {"final line break adds no record", "a\r\n", {{"a"}}},
        {"empty line", "a\r\n\r\nb", {{"a"}, {}, {"b"}}},
        {"empty fields", ",a,", {{"", "a", ""}}},
        {"blanks are kept", " a , b ", {{" a ", " b "}}},
        {"line break inside quotes", "\"x\r\ny\",z", {{"x\r\ny", "z"}}},
        {"empty quoted field", "\"\"", {{""}}},
        {"unclosed quote runs to the end", "\"a,b", {{"a,b"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCsvRecords(c.text), c.expected) << c.label;
}

TEST(CsvRecords, EncodingsReadAsUtf8) {
    const std::string name = "Ó Súilleabháin";
    EXPECT_EQ(DecodeTimeSheetText("\xEF\xBB\xBF" + name), name);  // UTF-8 with BOM
    EXPECT_EQ(DecodeTimeSheetText(name), name);                   // UTF-8 without
    // The Windows-1252 bytes of the accented name are not UTF-8, yet the decoded text still equals
    // the UTF-8 name.
    EXPECT_EQ(DecodeTimeSheetText(Utf8ToCp1252(name)), name);     // Windows-1252
    // A file holding only the byte order mark decodes to empty text.
    EXPECT_EQ(DecodeTimeSheetText("\xEF\xBB\xBF"), "");
}

TEST(TimeSheetImport, MatchesAndTotals) {
    // Tom Kelly's quoted "1,040.25" is read with its thousands comma, so the Hours total is 39 +
    // 1040.25 = 1079.25.
    const TimeSheetFile f = Read(
        "Number,Name,Hours,OT\r\n"
        "1,Seán Ó Súilleabháin,39,2.5\r\n"
        "3,Tom Kelly,\"1,040.25\",\r\n");
    ASSERT_EQ(f.columns.size(), 2u);
    // The title is the rate description and the file heading joined by "~".
    EXPECT_EQ(f.columns[0].title(), "Basic Pay~Hours");
    EXPECT_EQ(f.columns[0].total, Money::parseOrThrow("1079.25"));
    EXPECT_EQ(f.columns[1].total, Money::parseOrThrow("2.5"));
    ASSERT_EQ(f.rows.size(), 2u);
    EXPECT_TRUE(f.rows[0].updateOk);
    EXPECT_EQ(f.rows[0].note, "");
    // empName is the stored name in "last, first" order; the file's own spelling is kept in
    // tsEmpName.
    EXPECT_EQ(f.rows[0].empName, "Ó Súilleabháin, Seán");
    EXPECT_EQ(f.importCount, 2);
    const std::vector<ImportedTimeSheetRow> rows = ImportedRowsOf(f);
    ASSERT_EQ(rows.size(), 3u);  // the blank overtime of line 3 makes no row
    EXPECT_EQ(rows[1].rateDesc, "Overtime");
    EXPECT_EQ(rows[2].empNo, 3);
    EXPECT_EQ(rows[2].units, Money::parseOrThrow("1040.25"));
    EXPECT_EQ(AddTimeSheetsQuestion(f.importCount), "Add 2 Time Sheets?");
}

// The stored last name is blank-padded; its letters are what must occur in
// the name cell, or every line of a correct file would warn.
TEST(TimeSheetImport, NameCheckIgnoresTheStoredPadding) {
    const TimeSheetFile f = Read(
        "Number,Name,Hours\r\n2,Mary Murphy,10\r\n3,T. Kelly-Ryan,5\r\n"
        "1,Sean O Sullivan,4\r\n");
    // "Mary Murphy" matches despite the padded stored last name, and "T. Kelly-Ryan" contains
    // "Kelly". "Sean O Sullivan" lacks the accented stored letters, so it only warns.
    EXPECT_EQ(f.rows[0].note, "");
    EXPECT_EQ(f.rows[1].note, "");
    EXPECT_EQ(f.rows[2].note, "Warning - name does not match");
    EXPECT_TRUE(f.rows[2].updateOk);  // a warning only
}

// "Totals" or "End" ends the file only below the heading line; above it a
// title such as "TOTALS FOR WEEK 12" is just a title.
TEST(TimeSheetImport, TotalsLineStopsOnlyBelowTheHeadings) {
    const TimeSheetFile f = Read(
        "Totals,week 12\r\n"
        "END\r\n"
        "Number,Name,Hours\r\n"
        "1,Ó Súilleabháin,8\r\n"
        "totals,,8\r\n"
        "2,Murphy,9\r\n",
        NumberSetup(3));
    ASSERT_EQ(f.preview.size(), 2u);
    EXPECT_EQ(f.preview[0][0], "Totals");
    ASSERT_EQ(f.rows.size(), 1u);
    EXPECT_EQ(f.rows[0].empNo, 1);

    // An "End" right under the headings leaves no rows at all.
    EXPECT_TRUE(Read("Number,Name,Hours\r\nEnd\r\n1,x,1\r\n").rows.empty());
}

// Lines that cannot be used stay in the grid, unticked, each with its note.
TEST(TimeSheetImport, FaultyLinesGetNotes) {
    // The heading has Number, Name and Hours, then C4 to C52, then OT in column 53. The line's
    // 53rd field is 3, so the mapped OT value lies past the 50 columns read, while its 8 Hours
    // still import.
    std::string wide = "Number,Name,Hours";
    for (int i = 4; i <= 52; ++i) wide += ",C" + std::to_string(i);
    wide += ",OT\r\n";
    std::string wideLine = "1,Ó Súilleabháin,8";
    for (int i = 4; i <= 53; ++i) wideLine += ",";
    wideLine += "3\r\n";
    struct Case {
        const char* label;
        std::string text;
        std::string note;
        bool imports;
    };
    // Several faults on one line are joined with " ; ". A line with a blank or unmatched key never
    // imports; the column-50 note is the one that leaves the line ticked.
    const Case cases[] = {
        {"fewer fields than the key column", "Name,Hours,Number\r\nMurphy,8\r\n",
         "Line has 2 fields, the employee reference is in column 3 ; Cannot match blank Emp. "
         "No. ; Unable to match Emp. No.",
         false},
        {"blank key", "Number,Name,Hours\r\n,Murphy,8\r\n",
         "Cannot match blank Emp. No. ; Unable to match Emp. No.", false},
        {"unknown employee", "Number,Name,Hours\r\n99,Nobody,8\r\n", "Unable to match Emp. No.",
         false},
        {"key that is not a number", "Number,Name,Hours\r\nabc,Murphy,8\r\n",
         "Unable to match Emp. No.", false},
        {"not a number", "Number,Name,Hours,OT\r\n2,Murphy,8,two\r\n", "Not a number in OT: two",
         false},
        {"all zero", "Number,Name,Hours\r\n2,Murphy,0\r\n",
         "All values are zero - no time sheet will be created", false},
        {"empty line", "Number,Name,Hours\r\n\r\n", "Empty line - nothing to import", false},
        {"line of empty fields", "Number,Name,Hours\r\n,,\r\n", "Empty line - nothing to import",
         false},
        {"more than 50 columns", wide + wideLine, "Columns after 50 are not read", true},
    };
    // Each text has exactly one line below its headings, the empty line included, so rows[0] is
    // the faulty line.
    for (const Case& c : cases) {
        const TimeSheetFile f = Read(c.text);
        ASSERT_EQ(f.rows.size(), 1u) << c.label;
        EXPECT_EQ(f.rows[0].note, c.note) << c.label;
        EXPECT_EQ(f.rows[0].updateOk, c.imports) << c.label;
    }
    // The mapped heading after column 50 is named above the grid.
    const TimeSheetFile f = Read(wide + wideLine);
    ASSERT_EQ(f.notes.size(), 1u);
    EXPECT_EQ(f.notes[0], "Column 53 \"OT\" is after column 50 and is not read");
    // OT is dropped, leaving only the Hours column.
    ASSERT_EQ(f.columns.size(), 1u);
}

TEST(TimeSheetImport, StatusDecidesTheNote) {
    // Reason '1' gives "Already Processed" and '2' gives "Time Sheet Already Entered"; employee 3
    // is absent from the list and so is not in this payrun.
    const std::vector<ImportStatusRow> status = {{1, false, '1'}, {2, false, '2'}};
    const TimeSheetFile f =
        Read("Number,Name,Hours\r\n1,Ó Súilleabháin,8\r\n2,Murphy,8\r\n3,Kelly,8\r\n",
             NumberSetup(), status);
    EXPECT_EQ(f.rows[0].note, "Already Processed");
    EXPECT_EQ(f.rows[1].note, "Time Sheet Already Entered");
    EXPECT_EQ(f.rows[2].note, "Not in this payrun");
    EXPECT_EQ(f.importCount, 0);
    // Amounts of matched lines count in the totals whether they import or not.
    EXPECT_EQ(f.columns[0].total, Money::fromEuros(24));
}

TEST(TimeSheetImport, ExternalIdMatchesWhole) {
    ImportSetup s = NumberSetup();
    s.byExternalId = true;
    s.keyHeading = "ID";
    // "12" is only a prefix of employee 2's "123", so it does not match; an External ID must match
    // in full.
    const TimeSheetFile f = Read("ID,Name,Hours\r\n12,Murphy,8\r\n123,Murphy,8\r\n", s);
    EXPECT_EQ(f.rows[0].note, "Unable to match External ID");
    EXPECT_EQ(f.rows[1].empNo, 2);
    EXPECT_TRUE(f.rows[1].updateOk);
}

// Two lines for one employee would make two main sheets: the second waits.
TEST(TimeSheetImport, SecondLineOfAnEmployeeDoesNotImport) {
    const TimeSheetFile f = Read("Number,Name,Hours\r\n2,Murphy,0\r\n2,Murphy,8\r\n2,Murphy,9\r\n");
    EXPECT_FALSE(f.rows[0].updateOk);  // all zero: leaves the employee free
    EXPECT_TRUE(f.rows[1].updateOk);
    EXPECT_EQ(f.rows[2].note, "Employee already on line 3");
    EXPECT_EQ(f.importCount, 1);
}

TEST(TimeSheetImport, MissingKeyColumnIsSaid) {
    // The file heads the key column "No." instead of the set-up's "Number", so no line can be
    // matched.
    const TimeSheetFile f = Read("No.,Name,Hours\r\n1,Ó Súilleabháin,8\r\n");
    ASSERT_EQ(f.notes.size(), 1u);
    EXPECT_EQ(f.notes[0], "The heading line has no column \"Number\"");
    EXPECT_FALSE(f.rows[0].updateOk);
    EXPECT_EQ(Read("", NumberSetup(2)).notes.front(),
              "The file ends before its heading line (line 2)");
}

TEST(TimeSheetImport, IncompleteSetup) {
    ImportSetup s;
    // An empty set-up fails all three checks at once, reported in this order.
    EXPECT_EQ(CheckImportSetup(s),
              (std::vector<std::string>{"Line Number for Column Headings must be specified",
                                        "Unique Employee Reference must be specified",
                                        "No field mappings found"}));
    EXPECT_TRUE(CheckImportSetup(NumberSetup()).empty());
}

TEST(TimeSheetTemplate, LinesAndQuoting) {
    // The rates show trailing blanks trimmed, an inner quote doubled in the heading, and an empty
    // description giving no column.
    const std::vector<TemplateRate> rates = {{"Basic Pay      "}, {"6\" Loaves"}, {""}};
    // The output is sorted by employee number, with 1 before 2, and the employee whose last field
    // is true is left out. Each line ends with one 0 per rate column.
    const std::vector<TemplateEmployee> employees = {
        {2, "", "", "Murphy", false},
        {1, "A-100", "Seán", "Ó Súilleabháin", false},
        {3, "B-7", "Tom", "Kelly", true},
    };
    // The company name is trimmed and quoted because of its comma; "X" below needs no quotes.
    const std::string bytes = TimeSheetTemplateBytes("Demo, Bakery Ltd ", rates, employees);
    EXPECT_EQ(
        bytes,
        "\xEF\xBB\xBF\"Demo, Bakery Ltd\"\r\n"
        "Dates:\r\n"
        "Number,\"External ID\",FullName,FirstName,LastName,\"Basic Pay\",\"6\"\" Loaves\"\r\n"
        "1,\"A-100\",\"Seán Ó Súilleabháin\",\"Seán\",\"Ó Súilleabháin\",0,0\r\n"
        "2,\"\",\"Murphy\",\"\",\"Murphy\",0,0\r\n");
    // With no employees, the template ends after its heading line.
    EXPECT_EQ(TimeSheetTemplateBytes("X", rates, {}),
              "\xEF\xBB\xBFX\r\nDates:\r\nNumber,\"External ID\",FullName,FirstName,LastName,"
              "\"Basic Pay\",\"6\"\" Loaves\"\r\n");
}

// The template read back, as written and as a spreadsheet saves it in
// Windows-1252, with hours filled in: the quoted rate heading with a quote
// in it maps, and the accented name matches.
TEST(TimeSheetTemplate, RoundTripKeepsNamesAndHeadings) {
    const std::vector<TemplateRate> rates = {{"Basic Pay"}, {"6\" Loaves"}};
    const std::vector<TemplateEmployee> employees = {{1, "A-100", "Seán", "Ó Súilleabháin", false}};
    std::string text = TimeSheetTemplateBytes("Demo", rates, employees);
    // Replaces the employee's two rate cells, the last ",0,0" of the text, with 39 and 2.
    text.replace(text.rfind(",0,0"), 4, ",39,2");
    const ImportSetup setup = TemplateImportSetup(rates);
    const std::vector<ImportStatusRow> status = {{1, true, ' '}};
    // The second pass drops the byte order mark and re-encodes the text as Windows-1252, as a
    // spreadsheet saving plain CSV would. Both passes must give the same row.
    for (const std::string& bytes : {text, Utf8ToCp1252(text.substr(3))}) {
        const TimeSheetFile f = ReadTimeSheetFile(bytes, setup, kEmployees, status);
        ASSERT_EQ(f.rows.size(), 1u);
        EXPECT_EQ(f.rows[0].note, "");
        // The name from the file is UTF-8 whichever encoding the bytes used.
        EXPECT_EQ(f.rows[0].tsEmpName, "Seán Ó Súilleabháin");
        const auto rows = ImportedRowsOf(f);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].rateDesc, "6\" Loaves");
        EXPECT_EQ(rows[1].units, Money::fromEuros(2));
    }
}
