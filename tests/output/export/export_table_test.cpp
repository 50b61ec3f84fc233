// The export writers: CSV and HTML against the golden folders
// tests/golden/csv/<case>/ and tests/golden/html/<case>/ (input.txt beside
// expected.csv or expected.html; TV_UPDATE_GOLDEN=1 writes them), the XLSX
// workbook read back by openpyxl (numbers stay numbers), and what the file
// name's extension chooses.

#include "output/export/export_table.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <fstream>
#include <sstream>

#include "common/test_support.h"

namespace {

namespace fs = std::filesystem;
using tv::Cell;
using tv::Money;

std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, sep);) parts.push_back(part);
    return parts;
}

Cell ParseCell(const std::string& cellText) {
    if (cellText == "-") return Cell();
    const std::string value = cellText.substr(2);
    switch (cellText.at(0)) {
        case 'i':
            return Cell(std::int64_t{std::stoll(value)});
        case 'm':
            return Cell(Money::parseOrThrow(value));
        case 'd':
            return Cell(tv::Date::fromIso(value).value());
        case 'f':
            return Cell(value == "1");
        default: {
            QString text = QString::fromStdString(value);
            return Cell(text.replace(QStringLiteral("\\n"), QStringLiteral("\n")));
        }
    }
}

tv::ExportTable ReadTable(const fs::path& input) {
    tv::ExportTable t;
    std::ifstream in(input);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find(" = ");
        const std::string key = line.substr(0, eq), value = line.substr(eq + 3);
        if (key == "title") t.title = QString::fromStdString(value);
        if (key == "header")
            for (const std::string& h : Split(value, '|')) t.headers << QString::fromStdString(h);
        if (key == "row") {
            tv::Row row;
            for (const std::string& c : Split(value, '|')) row.push_back(ParseCell(c));
            t.rows.push_back(std::move(row));
        }
    }
    return t;
}

fs::path GoldenDir(const char* format) {
    return tvtest::fixturesDir().parent_path() / "golden" / format;
}

TEST(ExportTable, CsvAndHtmlOfEveryGoldenCase) {
    const bool update = std::getenv("TV_UPDATE_GOLDEN") != nullptr;
    struct Format {
        const char* folder;
        const char* expected;
        std::string (*write)(const tv::ExportTable&);
    };
    for (const Format& f : {Format{"csv", "expected.csv", tv::CsvText},
                            Format{"html", "expected.html", tv::HtmlText}}) {
        int cases = 0;
        for (const auto& entry : fs::directory_iterator(GoldenDir(f.folder))) {
            SCOPED_TRACE(entry.path().string());
            const std::string text = f.write(ReadTable(entry.path() / "input.txt"));
            const fs::path expected = entry.path() / f.expected;
            if (update)
                std::ofstream(expected, std::ios::binary) << text;
            else
                EXPECT_EQ(text, tvtest::ReadBytes(expected));
            ++cases;
        }
        EXPECT_GT(cases, 0) << f.folder;
    }
}

TEST(ExportTable, WrittenFilesMatchTheTextsAndAnUnknownExtensionChoosesNothing) {
    const tv::ExportTable table = ReadTable(GoldenDir("csv") / "typed_cells" / "input.txt");
    tvtest::TempDir dir;
    std::string problem;
    ASSERT_TRUE(tv::WriteExport(table, tv::ExportFormat::Csv, dir.path() / "a.csv", &problem))
        << problem;
    EXPECT_EQ(tvtest::ReadBytes(dir.path() / "a.csv"), tv::CsvText(table));
    EXPECT_FALSE(
        tv::WriteExport(table, tv::ExportFormat::Html, dir.path() / "no" / "a.html", &problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(tv::ExportFormatOf("x/Listing.XLSX"), tv::ExportFormat::Xlsx);
    EXPECT_EQ(tv::ExportFormatOf("Listing.htm"), tv::ExportFormat::Html);
    EXPECT_EQ(tv::ExportFormatOf("Listing.Csv"), tv::ExportFormat::Csv);
    EXPECT_EQ(tv::ExportFormatOf("Listing.xls"), std::nullopt);
    EXPECT_EQ(tv::ExportFormatOf("Listing"), std::nullopt);
}

// The workbook read back by openpyxl, one line per cell: "type value".
TEST(ExportTable, WorkbookHoldsMoneyAndNumbersAsNumbersDatesAsDates) {
    QProcess probe;
    probe.start("/usr/bin/python3", {"-c", "import openpyxl"});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        GTEST_SKIP() << "python3-openpyxl is not installed (scripts/install-deps.sh installs it)";
    const tv::ExportTable table = ReadTable(GoldenDir("csv") / "typed_cells" / "input.txt");
    tvtest::TempDir dir;
    const fs::path file = dir.path() / "listing.xlsx";
    std::string problem;
    ASSERT_TRUE(tv::WriteExport(table, tv::ExportFormat::Xlsx, file, &problem)) << problem;
    const char* script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws.title)
for row in ws.iter_rows():
    out = []
    for c in row:
        v = c.value
        if v is None: out.append('-')
        elif isinstance(v, bool): out.append('bool:%s' % v)
        elif isinstance(v, (int, float)): out.append('num:%r:%s' % (v, c.number_format))
        elif hasattr(v, 'year'): out.append('date:%s' % v.date().isoformat())
        else: out.append('str:%s' % v.replace('\n', '/'))
    print('|'.join(out))
)";
    QProcess read;
    read.start("/usr/bin/python3", {"-c", script, QString::fromStdString(file.string())});
    ASSERT_TRUE(read.waitForFinished(60000));
    ASSERT_EQ(read.exitCode(), 0) << read.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromUtf8(read.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QStringList expected = {
        "Current Employee Listing", "str:No.|str:Name|str:Address|str:Rate|str:Started|str:Ceased",
        "num:1:0|str:Mary  O'Neill|str:1 Main St, Cork|num:1234.56:#,##0.00|date:2025-01-31|"
        "bool:False",
        "num:12:0|str:Sean \"Jack\" Byrne|str:Line one/Line two|num:-0.5:#,##0.00|-|bool:True",
        "num:300:0|str:Áine Ní Bhriain|str:<Flat 2> & Co|num:1000000:#,##0.00|"
        "date:2024-12-01|-"};
    EXPECT_EQ(lines, expected);
}

}  // namespace
