// The export writers: CSV, HTML, text, rich text, TSV, DIF and SYLK
// against the golden folders tests/golden/<format>/<case>/ (input.txt
// beside expected.<ext>; TV_UPDATE_GOLDEN=1 writes them), the rich text
// and DIF read back by LibreOffice where it is installed, the XLSX
// workbook read back by openpyxl (numbers stay numbers), and what the file
// name's extension chooses.

#include "output/export/export_table.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <fstream>
#include <sstream>

#include "common/test_support.h"

namespace {

namespace fs = std::filesystem;
using tv::Cell;
using tv::Money;

// Splits on every sep, keeping empty pieces between separators ("a||b" gives "a", "", "b"), but
// getline drops a trailing empty piece ("a|" gives only "a"), and empty text gives no parts.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, sep);) parts.push_back(part);
    return parts;
}

// A cell is "-" for an empty cell, or a type letter, any one character, then the value from index
// 2. For example, "m:1234.56" becomes a Money cell. Any other text shorter than two characters
// throws std::out_of_range from substr.
Cell ParseCell(const std::string& cellText) {
    if (cellText == "-") return Cell();
    const std::string value = cellText.substr(2);
    switch (cellText.at(0)) {
        case 'i':
            return Cell(std::int64_t{std::stoll(value)});
        case 'm':
            // parseOrThrow throws on an unparsable amount, so a bad fixture fails the test instead
            // of exporting an empty cell.
            return Cell(Money::parseOrThrow(value));
        case 'd':
            return Cell(tv::Date::fromIso(value).value());
        case 'f':
            // Only the exact value "1" is true; any other value, such as "true", is false.
            return Cell(value == "1");
        default: {
            // Any unknown type letter falls here as text, and the two characters backslash and n
            // become a real line break, so a one-line fixture can hold a multi-line cell.
            QString text = QString::fromStdString(value);
            return Cell(text.replace(QStringLiteral("\\n"), QStringLiteral("\n")));
        }
    }
}

// Reads a fixture of "key = value" lines, skipping blank lines and lines starting with '#'.
// "title" and "footer" keep the last value seen; "line" and "header" append; each "row" line adds
// one row. Any other key is ignored.
tv::ExportTable ReadTable(const fs::path& input) {
    tv::ExportTable t;
    std::ifstream in(input);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find(" =");
        const std::string key = line.substr(0, eq);
        // The value starts three characters past " =", after " = ". For example, "title = X" has
        // eq 5, so the value is taken from index 8. "footer =" at the end of a line gives an empty
        // value.
        const std::string value = eq + 3 <= line.size() ? line.substr(eq + 3) : std::string();
        if (key == "title") t.title = QString::fromStdString(value);
        if (key == "line") t.headerLines << QString::fromStdString(value);
        if (key == "footer") t.footer = QString::fromStdString(value);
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
    // The golden folders sit beside the fixtures folder, under its parent.
    return tvtest::fixturesDir().parent_path() / "golden" / format;
}

// Each subfolder of a format's golden folder is one case: its input.txt is rendered by that
// format's writer and compared byte for byte with the expected file.
TEST(ExportTable, EveryFormatOfEveryGoldenCase) {
    // Only presence is tested, so any value, even "0", switches every case from comparing to
    // rewriting.
    const bool update = std::getenv("TV_UPDATE_GOLDEN") != nullptr;
    struct Format {
        const char* folder;
        const char* expected;
        // Renders the whole table as the file's full text.
        std::string (*write)(const tv::ExportTable&);
    };
    for (const Format& f :
         {Format{"csv", "expected.csv", tv::CsvText}, Format{"html", "expected.html", tv::HtmlText},
          Format{"text", "expected.txt", tv::PlainText}, Format{"rtf", "expected.rtf", tv::RtfText},
          Format{"tsv", "expected.tsv", tv::TsvText}, Format{"dif", "expected.dif", tv::DifText},
          Format{"sylk", "expected.slk", tv::SylkText}}) {
        int cases = 0;
        // The iteration order is unspecified, and each entry is treated as a case folder. A
        // missing format folder throws filesystem_error rather than counting zero cases.
        for (const auto& entry : fs::directory_iterator(GoldenDir(f.folder))) {
            SCOPED_TRACE(entry.path().string());
            const std::string text = f.write(ReadTable(entry.path() / "input.txt"));
            const fs::path expected = entry.path() / f.expected;
            // Binary mode writes the text unchanged, so line endings in the golden file match what
            // the comparison reads back.
            if (update)
                std::ofstream(expected, std::ios::binary) << text;
            else
                EXPECT_EQ(text, tvtest::ReadBytes(expected));
            ++cases;
        }
        // Keeps an empty or misnamed golden folder from passing with nothing checked.
        EXPECT_GT(cases, 0) << f.folder;
    }
}

// WriteExport must write exactly what the text function returns, report a failure through problem,
// and map extensions case-insensitively.
TEST(ExportTable, WrittenFilesMatchTheTextsAndAnUnknownExtensionChoosesNothing) {
    const tv::ExportTable table = ReadTable(GoldenDir("csv") / "typed_cells" / "input.txt");
    tvtest::TempDir dir;
    std::string problem;
    ASSERT_TRUE(tv::WriteExport(table, tv::ExportFormat::Csv, dir.path() / "a.csv", &problem))
        << problem;
    EXPECT_EQ(tvtest::ReadBytes(dir.path() / "a.csv"), tv::CsvText(table));
    // The "no" subfolder is never created, so opening the file must fail and problem must be
    // filled.
    EXPECT_FALSE(
        tv::WriteExport(table, tv::ExportFormat::Html, dir.path() / "no" / "a.html", &problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(tv::ExportFormatOf("x/Listing.XLSX"), tv::ExportFormat::Xlsx);
    EXPECT_EQ(tv::ExportFormatOf("Listing.htm"), tv::ExportFormat::Html);
    EXPECT_EQ(tv::ExportFormatOf("Listing.Csv"), tv::ExportFormat::Csv);
    // Only known extensions map; ".xls" and a bare name give no format.
    EXPECT_EQ(tv::ExportFormatOf("Listing.xls"), std::nullopt);
    // Every format offered is chosen again by its own extension, and Word
    // gets rich text.
    for (const tv::ExportFormatInfo& f : tv::ExportFormats())
        EXPECT_EQ(tv::ExportFormatOf(std::string("a") + f.extension), f.format) << f.name;
    EXPECT_EQ(tv::ExportFormats().front().format, tv::ExportFormat::Xlsx);
    // A Word file is written as the rich text itself, byte for byte.
    ASSERT_TRUE(tv::WriteExport(table, tv::ExportFormat::Word, dir.path() / "a.doc", &problem));
    EXPECT_EQ(tvtest::ReadBytes(dir.path() / "a.doc"), tv::RtfText(table));
    EXPECT_EQ(tv::ExportFormatOf("Listing"), std::nullopt);
}

// The workbook read back by openpyxl, one line per cell: "type value".
TEST(ExportTable, WorkbookHoldsMoneyAndNumbersAsNumbersDatesAsDates) {
    QProcess probe;
    // Probes for the openpyxl module; a failed import or a probe over 30 seconds skips the test.
    probe.start("/usr/bin/python3", {"-c", "import openpyxl"});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        GTEST_SKIP() << "python3-openpyxl is not installed (scripts/install-deps.sh installs it)";
    const tv::ExportTable table = ReadTable(GoldenDir("csv") / "typed_cells" / "input.txt");
    tvtest::TempDir dir;
    const fs::path file = dir.path() / "listing.xlsx";
    std::string problem;
    ASSERT_TRUE(tv::WriteExport(table, tv::ExportFormat::Xlsx, file, &problem)) << problem;
    // Prints the sheet title, then one '|'-joined line per row. Numbers show their repr and number
    // format, so money and plain integers are told apart by format. Datetimes become ISO dates,
    // and line breaks become '/'.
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
    // Integers carry format "0" and money "#,##0.00", both as numbers. Empty cells read back as
    // None ('-'), and flags as booleans.
    const QStringList expected = {
        "Current Employee Listing", "str:No.|str:Name|str:Address|str:Rate|str:Started|str:Ceased",
        "num:1:0|str:Mary  O'Neill|str:1 Main St, Cork|num:1234.56:#,##0.00|date:2025-01-31|"
        "bool:False",
        "num:12:0|str:Sean \"Jack\" Byrne|str:Line one/Line two|num:-0.5:#,##0.00|-|bool:True",
        "num:300:0|str:Áine Ní Bhriain|str:<Flat 2> & Co|num:1000000:#,##0.00|"
        "date:2024-12-01|-"};
    EXPECT_EQ(lines, expected);
}

// Forty figures a row do not fit across landscape A4: the rich text sets
// them in bands of columns, each within the page's text width (15,398
// twips between half-inch margins), each repeating the row-label columns
// and its heading row; a note in the first cell alone spans its band.
TEST(ExportTable, RichTextSetsColumnsInBandsThatFitThePage) {
    // Two label columns and forty money figures, three such rows, then a last row of one cell
    // holding a note.
    tv::ExportTable table;
    table.title = "Enquiry - Payments";
    table.headers << "Emp No."
                  << "Last Name";
    table.labelColumns = 2;
    for (int c = 1; c <= 40; ++c) table.headers << QString("Figure %1").arg(c);
    for (int r = 0; r < 3; ++r) {
        tv::Row row{Cell(std::int64_t{r + 1}), Cell(QString("Ó Súilleabháin"))};
        for (int c = 1; c <= 40; ++c) row.emplace_back(Money::parseOrThrow("123456.78"));
        table.rows.push_back(row);
    }
    table.rows.push_back(
        tv::Row{Cell(QString("Exported from Tallyvane Payroll 2025 - 02/03/2025"))});
    const QString rtf = QString::fromStdString(tv::RtfText(table));
    EXPECT_TRUE(rtf.contains("\\landscape"));
    // Each row definition: its cells' right edges.
    QRegularExpression rowDef(R"re(\\trowd[^\n]*)re");
    QRegularExpression edge(R"re(\\cellx(\d+))re");
    int headings = 0, lines = 0;
    for (auto rows = rowDef.globalMatch(rtf); rows.hasNext();) {
        const QString def = rows.next().captured(0);
        int last = 0, cells = 0;
        // cells counts every \cellx, and each right edge must lie strictly beyond the one before.
        for (auto e = edge.globalMatch(def); e.hasNext(); ++cells) {
            const int x = e.next().captured(1).toInt();
            EXPECT_GT(x, last);
            last = x;
        }
        // 16838 twips is the long side of A4; less two 720-twip margins, that leaves 15398 for the
        // widest band.
        EXPECT_LE(last, 16838 - 2 * 720) << def.toStdString();
        // \trhdr marks a heading row, one per band. A row defined with a single cell is the note
        // row.
        if (def.contains("\\trhdr")) ++headings;
        if (cells == 1) ++lines;
    }
    EXPECT_GE(headings, 3);      // three bands or more, each with its heading row
    EXPECT_EQ(lines, headings);  // the note once in every band
    // Every band begins with the two label headings.
    EXPECT_EQ(rtf.count("\\b Emp No.\\b0"), headings);
    EXPECT_EQ(rtf.count("\\b Last Name\\b0"), headings);
    for (int c = 1; c <= 40; ++c) EXPECT_EQ(rtf.count(QString("\\b Figure %1\\b0").arg(c)), 1) << c;
}

// LibreOffice, where it is installed, reads what we write: the rich text
// (also as a Word document) as the table's texts, DIF and SYLK as cells
// with their numbers and accented names.
TEST(ExportTable, LibreOfficeReadsTheRichTextDifAndSylk) {
    // Searches PATH for the LibreOffice binary; without it the test is skipped.
    const QString office = QStandardPaths::findExecutable("soffice");
    if (office.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    tv::ExportTable table = ReadTable(GoldenDir("rtf") / "typed_cells" / "input.txt");
    tvtest::TempDir dir;
    std::string problem;
    struct Case {
        tv::ExportFormat format;
        const char* file;
        const char* convert;
        const char* converted;
    };
    // Rich text and Word go to plain text; DIF and SYLK go to CSV with explicit filter options, so
    // the check can look for numbers between commas.
    const Case cases[] = {
        {tv::ExportFormat::Rtf, "t.rtf", "txt:Text", "t.txt"},
        {tv::ExportFormat::Word, "w.doc", "txt:Text", "w.txt"},
        {tv::ExportFormat::Dif, "d.dif", "csv:Text - txt - csv (StarCalc):44,34,76", "d.csv"},
        {tv::ExportFormat::Sylk, "s.slk", "csv:Text - txt - csv (StarCalc):44,34,76", "s.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(tv::WriteExport(table, c.format, dir.path() / c.file, &problem)) << problem;
        QProcess run;
        // A profile inside the temporary folder keeps each run apart from any existing LibreOffice
        // profile.
        run.start(office, {"-env:UserInstallation=file://" +
                               QString::fromStdString((dir.path() / "profile").string()),
                           "--headless", "--convert-to", c.convert, "--outdir",
                           QString::fromStdString(dir.path().string()),
                           QString::fromStdString((dir.path() / c.file).string())});
        // The exit code is not checked; the converted file, named after the input with the new
        // extension in the out directory, is judged by its contents alone.
        ASSERT_TRUE(run.waitForFinished(180000));
        const QString read = QString::fromUtf8(tvtest::ReadBytes(dir.path() / c.converted));
        EXPECT_TRUE(read.contains(QString::fromUtf8("Áine Ní Bhriain"))) << read.toStdString();
        EXPECT_TRUE(read.contains("1 Main St, Cork")) << read.toStdString();
        EXPECT_TRUE(read.contains("1234.56")) << read.toStdString();
        if (c.format == tv::ExportFormat::Rtf || c.format == tv::ExportFormat::Word)
            EXPECT_TRUE(read.contains("Exported from Tallyvane Payroll 2025 - 02/03/2026"));
        else
            EXPECT_TRUE(read.contains(",-0.5,")) << read.toStdString();  // a number again
    }
}

}  // namespace
