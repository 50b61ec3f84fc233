// The banded layer: groups with their sums and counts, page furniture,
// keep-with-next, stretching bands and layout on demand.

#include <gtest/gtest.h>

#include "listing_fixture.h"
#include "output/report/text_metrics.h"

namespace {

using tv::Cell;
using tv::Money;
using tv::Row;

// Builds a row in ListingColumn order: department, name, pay, hours, start date. Pay goes through
// Money::parseOrThrow, so a malformed amount throws. Every row starts on 15/01/2024.
Row Person(const char* dept, const QString& name, const char* pay, std::int64_t hours) {
    return {Cell(QString::fromLatin1(dept)), Cell(name), Cell(Money::parseOrThrow(pay)),
            Cell(hours), Cell(tv::Date::fromYmd(2024, 1, 15))};
}

// Keeps only the Print ops, in the order they were recorded, so a test can compare the text
// sequence a reader sees without rules or shading getting in the way.
QStringList Texts(const tv::RecordedPage& page) {
    QStringList out;
    for (const tv::PageOp& op : page.ops)
        if (op.kind == tv::PageOp::Kind::Print) out << op.text;
    return out;
}

// Traced sums: Accounts pays 1234.56 + 0.10 = 1,234.66 and works 39 + 1 = 40 hours over 2 rows.
// Stores has 0.20, 20 hours and 1 row. The summary adds 1,234.86 over 3 rows. The exact list also
// fixes band order: title, page header, column header, then header, details and footer for each
// group, then the summary, with the page footer last.
TEST(BandedReport, GroupFootersAndTheSummaryAddTheirOwnRowsExactly) {
    const std::vector<Row> rows = {Person("Accounts", "Ann", "1234.56", 39),
                                   Person("Accounts", "Bob", "0.10", 1),
                                   Person("Stores", "Cara", "0.20", 20)};
    tv::BandedReport report(tvtest::ListingDef(), rows, tvtest::ListingContext());
    ASSERT_EQ(report.pageCount(), 1);
    const QStringList texts = Texts(*report.page(1));
    const QStringList expected = {"Demonstration Company Ltd",
                                  "Employee Listing",
                                  "14/03/2025 09:30",
                                  "Name",
                                  "Pay",
                                  "Hours",
                                  "Started",
                                  "Department",
                                  "Accounts",
                                  "Ann",
                                  "1,234.56",
                                  "39",
                                  "15/01/2024",
                                  "Bob",
                                  "0.10",
                                  "1",
                                  "15/01/2024",
                                  "2 employees",
                                  "1,234.66",
                                  "40",
                                  "Department",
                                  "Stores",
                                  "Cara",
                                  "0.20",
                                  "20",
                                  "15/01/2024",
                                  "1 employees",
                                  "0.20",
                                  "20",
                                  "Total",
                                  "1,234.86",
                                  "3",
                                  "Page 1"};
    EXPECT_EQ(texts, expected);
}

// With no rows, the layout still yields one page carrying furniture and a summary whose money sum
// prints as 0.00. Asking for a page past the last returns nullptr.
TEST(BandedReport, AnEmptyReportIsOnePageWithItsFurnitureAndZeroTotals) {
    const std::vector<Row> rows;
    tv::BandedReport report(tvtest::ListingDef(), rows, tvtest::ListingContext());
    EXPECT_EQ(report.pageCount(), 1);
    const QStringList texts = Texts(*report.page(1));
    EXPECT_TRUE(texts.contains("Total"));
    EXPECT_TRUE(texts.contains("0.00"));
    EXPECT_TRUE(texts.contains("Page 1"));
    EXPECT_EQ(report.page(2), nullptr);
}

// The first loop's Stores/Accounts choice is overwritten by the second loop. There, each run of
// perDept rows gets its own zero-padded department, such as "Dept 0003". With 300 rows and perDept
// 7, that gives groups Dept 0000 to Dept 0042, the last with 6 rows. Every row pays 100.01.
std::vector<Row> ManyRows(int count, int perDept) {
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(Person(i / perDept % 2 ? "Stores" : "Accounts",
                              QStringLiteral("Employee %1").arg(i), "100.01", 1));
    // Departments come sorted by the builder; here each block is its own group.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i][tvtest::kDept] =
            Cell(QStringLiteral("Dept %1").arg(i / perDept, 4, 10, QChar('0')));
    return rows;
}

// A report of detail rows alone (no groups, no summary) ends after its
// last row instead of reading past the end of its queue.
TEST(BandedReport, DetailRowsWithoutFootersOrSummaryEndOnTheirLastPage) {
    // Starts from a default definition rather than ListingDef, so the detail band is the only
    // band. 120 rows at 43 per page fill 43 + 43 + 34, which is three pages.
    tv::BandedReportDef def;
    def.a4 = true;
    def.landscape = true;
    def.detail.height = 12;
    def.detail.fields = {tvtest::Field(tv::FieldSource::Column, 0, 0, 200)};
    std::vector<Row> rows;
    for (int i = 0; i < 120; ++i) rows.push_back({Cell(QStringLiteral("row %1").arg(i))});
    tv::BandedReport report(def, rows, {});
    ASSERT_EQ(report.pageCount(), 3);  // 43 rows to a landscape A4 page
    EXPECT_EQ(report.page(1)->size, QSizeF(842, 595));
    EXPECT_TRUE(report.page(3)->allText().contains("row 119"));
    EXPECT_EQ(report.page(4), nullptr);
}

// Checks every page of a multi-page listing. Only page 1 carries the title. Every page repeats the
// page header and column header, and ends with its own page number.
TEST(BandedReport, PagesRepeatTheirFurnitureAndNoBandPassesTheFooter) {
    const std::vector<Row> rows = ManyRows(300, 7);
    const tv::BandedReportDef def = tvtest::ListingDef();
    tv::BandedReport report(def, rows, tvtest::ListingContext());
    const int pages = report.pageCount();
    ASSERT_GT(pages, 3);
    int details = 0;
    for (int n = 1; n <= pages; ++n) {
        SCOPED_TRACE(n);
        const tv::RecordedPage& page = *report.page(n);
        const QStringList texts = Texts(page);
        EXPECT_EQ(texts.contains("Demonstration Company Ltd"), n == 1);
        EXPECT_TRUE(texts.contains("Employee Listing"));
        EXPECT_TRUE(texts.contains("Started"));
        EXPECT_EQ(texts.back(), QStringLiteral("Page %1").arg(n));
        // Bands must stay above this line. Each printed text's bottom (y plus text height) must
        // sit at or above it, within 0.01 for floating-point error.
        const double footerTop = page.size.height() - def.bottomMargin - def.pageFooter.height;
        for (const tv::PageOp& op : page.ops) {
            if (op.kind != tv::PageOp::Kind::Print || op.text.startsWith("Page ")) continue;
            EXPECT_LE(op.from.y() + tv::TextHeightPt(op.font), footerTop + 0.01)
                << op.text.toStdString();
            // "Employee Listing" from the page header also starts with "Employee ", so it is
            // excluded to count only detail names.
            if (op.text.startsWith("Employee ") && op.text != "Employee Listing") ++details;
        }
        // A group header is never the last band of a page: it keeps with
        // its first row.
        const qsizetype last = texts.size() - 2;  // before "Page n"
        // texts.at(last) is the text just before the page number. A group header stranded at the
        // foot of a page would leave "Department" one place earlier, followed by its department
        // name.
        EXPECT_NE(texts.at(last - 1), "Department");
    }
    EXPECT_EQ(details, 300);
    // 300 rows at 100.01 each add up to 30,003.00 on the summary, which falls on the last page.
    EXPECT_TRUE(Texts(*report.page(pages)).contains("30,003.00"));
}

// The first name is too long for the 195-point stretching name field. It must wrap onto two or
// more lines, and the next row must start below the last of them.
TEST(BandedReport, AStretchingFieldWrapsAndPushesTheNextBandDown) {
    std::vector<Row> rows = {Person("A",
                                    QString("A name long enough to need more than one line "
                                            "in a column of this width"),
                                    "1", 1),
                             Person("A", "Short", "2", 1)};
    tv::BandedReport report(tvtest::ListingDef(), rows, tvtest::ListingContext());
    const tv::RecordedPage& page = *report.page(1);
    std::vector<double> nameYs;
    double shortY = 0;
    for (const tv::PageOp& op : page.ops) {
        if (op.kind != tv::PageOp::Kind::Print) continue;
        if (op.text == "Short") shortY = op.from.y();
        // Name lines are picked out by x 36: the name field's x of 0, shifted by the page's left
        // offset.
        if (op.from.x() == 36 && (op.text.startsWith("A name") || op.text.contains("column")))
            nameYs.push_back(op.from.y());
    }
    ASSERT_GE(nameYs.size(), 2u);
    // Short's row must begin no higher than the last wrapped line's top plus one default text
    // height.
    EXPECT_GE(shortY, nameYs.back() + tv::TextHeightPt(tv::FontSpec{}) - 0.01);
}

// The subRows callback counts the rows it is asked about. Laying out page 1 alone should call it
// for only a page's worth of rows, between 10 and 100. pageCount then forces the rest, so each of
// the 5000 rows is asked exactly once.
TEST(BandedReport, TheFirstPageIsLaidOutWithoutTheRestOfTheRows) {
    const std::vector<Row> rows = ManyRows(5000, 50);
    tv::BandedReportDef def = tvtest::ListingDef();
    int built = 0;
    // A tiny non-zero sub-detail height with empty sub-row lists keeps layout cost near the detail
    // rows alone.
    def.subDetail.height = 0.1;
    def.subRows = [&built](const Row&) {
        ++built;
        return std::vector<Row>{};
    };
    tv::BandedReport report(def, rows, tvtest::ListingContext());
    ASSERT_NE(report.page(1), nullptr);
    EXPECT_LT(built, 100);
    EXPECT_GT(built, 10);
    report.pageCount();
    EXPECT_EQ(built, 5000);
}

TEST(BandedReport, SubDetailRowsFollowTheirRow) {
    std::vector<Row> rows = {Person("A", "Ann", "1", 1), Person("A", "Bob", "2", 1)};
    tv::BandedReportDef def = tvtest::ListingDef();
    def.subDetail.height = 12;
    def.subDetail.fields = {tvtest::Field(tv::FieldSource::Column, 0, 20, 100)};
    def.subRows = [](const Row& row) {
        const QString name = std::get<QString>(row[tvtest::kName]);
        return std::vector<Row>{{Cell(name + " / week 1")}, {Cell(name + " / week 2")}};
    };
    tv::BandedReport report(def, rows, tvtest::ListingContext());
    const QStringList texts = Texts(*report.page(1));
    const qsizetype ann = texts.indexOf("Ann"), bob = texts.indexOf("Bob");
    // Each detail row prints four texts: name, pay, hours and start. An offset of 4 therefore
    // means the sub-detail rows come right after their own row, before the next row starts.
    EXPECT_EQ(texts.indexOf("Ann / week 1"), ann + 4);
    EXPECT_EQ(texts.indexOf("Ann / week 2"), ann + 5);
    EXPECT_EQ(texts.indexOf("Bob / week 1"), bob + 4);
}

}  // namespace
