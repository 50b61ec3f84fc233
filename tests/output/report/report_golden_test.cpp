// Display lists of reports against the golden folders
// tests/golden/report_listing/<case>/: input.csv (typed rows: a first line
// naming each column's type, text, money, int, date or flag) beside
// expected.txt (the dump of every page).  A case is added by adding a
// folder.  With TV_UPDATE_GOLDEN=1 the dumps are written instead of
// compared.  Each case is also written as a PDF and its first page as PNG
// under the build folder, to be looked at.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <fstream>
#include <sstream>

#include "common/test_support.h"
#include "listing_fixture.h"
#include "output/page_fit.h"
#include "output/report/report_pdf.h"

namespace {

namespace fs = std::filesystem;

// Reads a golden input: the first line gives each column's type, and each later non-blank line
// becomes one row with exactly as many values as there are types. Cells are split on bare commas
// with no quoting, so a cell cannot hold a comma, and any cells past the last type are dropped.
std::vector<tv::Row> ReadRows(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    const QStringList types = QString::fromStdString(line).split(',');
    std::vector<tv::Row> rows;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const QStringList cells = QString::fromUtf8(line.c_str()).split(',');
        tv::Row row;
        for (qsizetype i = 0; i < types.size(); ++i) {
            // QStringList::value returns an empty string past the end, so a short line fills its
            // missing columns with empty cells.
            const QString cell = cells.value(i);
            const QString type = types.at(i).trimmed();
            // Types are compared after trimming. Any type not listed here, text included, keeps
            // the cell as a string, and a flag is true only for an exact "T".
            if (type == "money")
                row.emplace_back(tv::Money::parseOrThrow(cell.toStdString()));
            else if (type == "int")
                row.emplace_back(std::int64_t{cell.toLongLong()});
            else if (type == "date")
                row.emplace_back(tv::Date::fromIso(cell.toStdString()).value());
            else if (type == "flag")
                row.emplace_back(cell == "T");
            else
                row.emplace_back(cell);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Page sizes are in points, so at 110 dots an inch an A4 page of 595 by 842 points becomes 909 by
// 1286 pixels (595 × 110 / 72 = 909.03, truncated).
void SavePng(const tv::RecordedPage& page, const fs::path& file) {
    const int dpi = 110;
    QImage image(static_cast<int>(page.size.width() * dpi / 72),
                 static_cast<int>(page.size.height() * dpi / 72), QImage::Format_RGB32);
    // 110 / 0.0254 is 4330.7 dots a metre, and adding 0.5 before the cast rounds it to 4331.
    image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
    // An RGB32 image starts with undefined pixels, so it is painted white before the page is
    // replayed onto it.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    tv::ReplayPage(page, painter);
    painter.end();
    image.save(QString::fromStdString(file.string()));
}

TEST(ReportGolden, ListingDumpsOfEveryCase) {
    const fs::path golden = tvtest::fixturesDir().parent_path() / "golden" / "report_listing";
    // Only the variable's presence is checked, so any value, even 0, switches the test to writing
    // the dumps.
    const bool update = std::getenv("TV_UPDATE_GOLDEN") != nullptr;
    const fs::path pngDir = TV_REPORT_PNG_DIR;
    fs::create_directories(pngDir);
    int cases = 0;
    // Every entry in the folder is taken as a case, in an unspecified order. SCOPED_TRACE names
    // the case in each failure.
    for (const auto& entry : fs::directory_iterator(golden)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::vector<tv::Row> rows = ReadRows(entry.path() / "input.csv");
        tv::BandedReport report(tvtest::ListingDef(), rows, tvtest::ListingContext());
        const std::vector<tv::RecordedPage> pages = tv::AllPages(report);
        // The layout checks also run in update mode, so a freshly written dump has still passed
        // them.
        EXPECT_THAT(tvtest::PageFitFaults(pages), ::testing::IsEmpty());
        EXPECT_THAT(tvtest::TextOverlapFaults(pages), ::testing::IsEmpty());
        EXPECT_THAT(tvtest::DrawnMarginFaults(pages), ::testing::IsEmpty());
        const std::string dump = tv::DumpPages(pages).toStdString();
        const fs::path expected = entry.path() / "expected.txt";
        if (update) {
            std::ofstream(expected, std::ios::binary) << dump;
        } else {
            // ASSERT_TRUE returns from the whole test, so a case without expected.txt also skips
            // the cases after it.
            ASSERT_TRUE(fs::exists(expected)) << "no expected.txt; the dump is:\n" << dump;
            EXPECT_EQ(dump, tvtest::ReadBytes(expected));
        }
        tv::RecordedPageSource source(pages);
        QString problem;
        EXPECT_TRUE(tv::SaveReportPdf(source, pngDir / ("listing_" + name + ".pdf"),
                                      QStringLiteral("Employee Listing"), &problem))
            << problem.toStdString();
        EXPECT_THAT(tvtest::PdfMarginFaults(pngDir / ("listing_" + name + ".pdf")),
                    ::testing::IsEmpty());
        for (std::size_t i = 0; i < pages.size(); ++i)
            SavePng(pages[i], pngDir / ("listing_" + name + "_" + std::to_string(i + 1) + ".png"));
        ++cases;
    }
    // Without this check, an empty golden folder would pass with nothing compared.
    EXPECT_GT(cases, 0);
}

}  // namespace
