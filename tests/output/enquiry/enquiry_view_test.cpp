// The enquiry over the demonstration company with weeks 1 to 4 processed
// (employee 1's week 4 pay drops, so its tax is a refund): ranges as typed
// predicates, the sort with numbers as numbers, an index walked where it
// fits, layouts saved and read back, export as workbook and CSV, and the
// print with sub-totals by employee whose totals are the PAYMENT sums.
// The printed text of each case under tests/golden/enquiry_print/<case>/
// (layout.BE and choice.txt in, expected.txt out; TV_UPDATE_GOLDEN=1
// writes it) is compared, and page 1 is rendered to PNG to be looked at.

#include "output/enquiry/enquiry_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <fstream>
#include <sstream>

#include "employees/employee_search.h"
#include "enquiry_test_util.h"
#include "output/enquiry/enquiry_print.h"
#include "output/export/export_table.h"
#include "output/page_fit.h"
#include "output/report/page_source.h"
#include "output/report/report_pdf.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "platform/prompts.h"
#include "platform/values/text.h"

namespace {

namespace fs = std::filesystem;
using namespace tv;

using enqtest::Col;

// The book with every column shown, sorted by employee, and its print
// with sub-totals by employee.
EnquiryPrint EveryColumnByEmployee(EnquiryView& v) {
    EnquiryLayout& l = v.layout();
    for (int i = 0; i < l.size(); ++i) l.setVisible(i, true);
    const int emp = Col(l, "EMPNO");
    l.addToSort(emp);
    v.refresh();
    return BuildEnquiryPrint(v, {emp, -1, false});
}

// Weeks 1 to 4: employee 1 at 780 (100 in week 4: a tax refund), employee
// 4 at 620, employee 1's second sheet in week 3.
class EnquiryDemo : public ::testing::Test {
protected:
    void SetUp() override {
        for (int week = 1; week <= 4; ++week) {
            demo.addSheet(week, 1, "01", {{"Basic Pay", "1", week == 4 ? "100" : "780"}});
            demo.addSheet(week, 4, "01", {{"Basic Pay", "1", "620"}});
            if (week == 3) demo.addSheet(week, 1, "02", {{"Basic Pay", "1", "150"}});
            const PayRun run{0, week, 1, Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1))};
            int done = ProcessPayPeriod(demo.db(), run).processedCount();
            if (week == 3) done += ProcessPayPeriod(demo.db(), run).processedCount();
            ASSERT_EQ(done, week == 3 ? 3 : 2) << "week " << week;
        }
    }

    // PAYMENT rows of employee `emp` in weeks from..to, summed.
    Money PaymentSum(const char* field, int emp, int from, int to) {
        Money sum;
        auto p = demo.db().cursor("PAYMENT");
        for (bool ok = p.first(); ok; ok = p.next())
            if ((emp == 0 || p.getInt("EMPNO") == emp) && p.getInt("WEEKNO") >= from &&
                p.getInt("WEEKNO") <= to)
                sum += p.getMoney(field);
        return sum;
    }

    std::vector<Money> Column(const EnquiryView& v, int col) {
        std::vector<Money> out;
        for (std::size_t r = 0; r < v.rowCount(); ++r)
            out.push_back(std::get<Money>(v.cell(r, col)));
        return out;
    }

    tvtest::DemoPayRun demo;
    tvtest::TempDir outDir;
};

TEST_F(EnquiryDemo, NarrowSortHideSaveReloadExportAndPrintWithSubTotals) {
    EnquiryView v(demo.db(), 6);
    EXPECT_EQ(v.rowCount(), 9u);
    EnquiryLayout& l = v.layout();
    const int emp = Col(l, "EMPNO"), week = Col(l, "WEEKNO"), net = Col(l, "NETPAYPER");
    ASSERT_FALSE(l.setRange(emp, "1", "1", false));
    ASSERT_FALSE(l.setRange(week, "2", "4", false));
    l.addToSort(net);
    l.addToSort(net);  // descending
    for (const char* hide : {"PAYNDX", "TxlPayPer", "NONTXPYPER", "NonGrPay", "LineItemID"})
        l.setVisible(Col(l, hide), false);
    v.refresh();
    ASSERT_EQ(v.rowCount(), 4u);  // weeks 2, 3 (two sheets), 4
    const std::vector<Money> nets = Column(v, net);
    EXPECT_TRUE(std::is_sorted(nets.rbegin(), nets.rend())) << nets.front().toString();
    for (std::size_t r = 0; r < v.rowCount(); ++r) {
        EXPECT_EQ(std::get<std::int64_t>(v.cell(r, emp)), 1);
        EXPECT_EQ(v.text(r, Col(l, "EMPLNAME")),
                  QString::fromStdString(demo.employee(1).getString("LNAME")));
    }

    // Saved and read back into a fresh enquiry: the same rows in the same order.
    const std::string saved = l.layoutText();
    EnquiryView back(demo.db(), 6);
    EXPECT_TRUE(back.layout().loadLayoutText(saved).empty());
    back.refresh();
    ASSERT_EQ(back.rowCount(), v.rowCount());
    for (std::size_t r = 0; r < v.rowCount(); ++r) EXPECT_EQ(back.recNo(r), v.recNo(r));
    EXPECT_FALSE(back.layout().at(Col(l, "PAYNDX")).visible);

    // Export through the report layer's writers.
    const ExportTable table = v.exportTable();
    EXPECT_EQ(table.title, "Enquiry - Payments");
    EXPECT_EQ(table.headers.size(), qsizetype(l.size() - 5));
    EXPECT_EQ(table.rows.size(), 4u);
    std::string problem;
    EXPECT_TRUE(WriteExport(table, ExportFormat::Xlsx, outDir.path() / "pay.xlsx", &problem))
        << problem;
    EXPECT_TRUE(WriteExport(table, ExportFormat::Csv, outDir.path() / "pay.csv", &problem))
        << problem;
    EXPECT_GT(fs::file_size(outDir.path() / "pay.xlsx"), 1000u);
    const std::string csv = tvtest::ReadBytes(outDir.path() / "pay.csv");
    EXPECT_NE(csv.find("Net Pay"), std::string::npos);
    EXPECT_NE(csv.find(nets.front().toString(2)), std::string::npos);

    // Print with sub-totals by employee over both employees, weeks 2 to 4.
    l.clearRange(emp);
    l.removeFromSort(net);
    l.addToSort(emp);
    v.refresh();
    EXPECT_EQ(v.tagUsed(), "TAG3");  // the employee number's own index
    std::vector<int> subCols, descCols;
    const QStringList subs = SubTotalEntries(l, &subCols);
    ASSERT_EQ(subs.size(), 2);
    EXPECT_EQ(subs[1], "1. Emp No.");
    const QStringList descs = DescriptionEntries(l, &descCols);
    const int lastName = Col(l, "EMPLNAME");
    const auto at = std::find(descCols.begin(), descCols.end(), lastName);
    ASSERT_NE(at, descCols.end());
    EXPECT_EQ(descs[at - descCols.begin()], " 2 Last Name");
    const EnquiryPrint print = BuildEnquiryPrint(v, {subCols[1], lastName, false});
    EXPECT_EQ(print.records, 7);
    // The cell table's totals rows: employee 1, employee 4, grand.
    std::vector<int> visible;
    for (int i = 0; i < l.size(); ++i)
        if (l.at(i).visible) visible.push_back(i);
    const auto netCell =
        std::size_t(std::find(visible.begin(), visible.end(), net) - visible.begin());
    const auto taxCell = std::size_t(std::find(visible.begin(), visible.end(), Col(l, "TAXPDPER")) -
                                     visible.begin());
    std::vector<Money> netTotals, taxTotals;
    for (std::size_t i = 0; i + 1 < print.cells.rows.size(); ++i) {
        const Row& label = print.cells.rows[i];
        if (label.size() != 1) continue;
        const Row& totals = print.cells.rows[i + 1];
        netTotals.push_back(std::get<Money>(totals[netCell]));
        taxTotals.push_back(std::get<Money>(totals[taxCell]));
    }
    ASSERT_EQ(netTotals.size(), 3u);
    EXPECT_EQ(netTotals[0], PaymentSum("NETPAYPER", 1, 2, 4));
    EXPECT_EQ(netTotals[1], PaymentSum("NETPAYPER", 4, 2, 4));
    EXPECT_EQ(netTotals[2], PaymentSum("NETPAYPER", 0, 2, 4));
    EXPECT_EQ(taxTotals[2], PaymentSum("TAXPDPER", 0, 2, 4));
    const QString text = EnquiryPrintText(print);
    EXPECT_TRUE(text.contains("Subtotal for 1 " +
                              QString::fromStdString(demo.employee(1).getString("LNAME"))))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains(QString::fromStdString(PaymentSum("NETPAYPER", 0, 2, 4).toString(2))));
}

// A tax refund is a negative amount: below every payment in an ascending
// sort, last in a descending one (as text it sorted after the positives).
TEST_F(EnquiryDemo, RefundsSortAsNumbersAndZeroIsABound) {
    EnquiryView v(demo.db(), 6);
    EnquiryLayout& l = v.layout();
    const int tax = Col(l, "TAXPDPER");
    l.addToSort(tax);
    v.refresh();
    const std::vector<Money> taxes = Column(v, tax);
    ASSERT_EQ(taxes.size(), 9u);
    EXPECT_TRUE(taxes.front().isNegative()) << taxes.front().toString();
    EXPECT_TRUE(std::is_sorted(taxes.begin(), taxes.end()));
    l.addToSort(tax);  // descending
    v.refresh();
    EXPECT_TRUE(std::get<Money>(v.cell(v.rowCount() - 1, tax)).isNegative());
    // A lower bound of 0 keeps the refund out; no bound keeps it in.
    ASSERT_FALSE(l.setRange(tax, "0", "", false));
    v.refresh();
    EXPECT_EQ(v.rowCount(), 8u);
    ASSERT_FALSE(l.setRange(tax, "", "", false));
    v.refresh();
    EXPECT_EQ(v.rowCount(), 9u);
    ASSERT_FALSE(l.setRange(tax, "", "0", false));
    v.refresh();
    EXPECT_EQ(v.rowCount(), 1u);
}

// "a" to "m" on last names keeps the names beginning with M; a quote in a
// bound is a character to compare, nothing more.
TEST_F(EnquiryDemo, TextRangesUpperCasedWithTheUpperBoundAsAPrefix) {
    EnquiryView v(demo.db(), 5);
    EnquiryLayout& l = v.layout();
    const int last = Col(l, "LNAME");
    auto names = [&] {
        std::vector<std::string> out;
        for (std::size_t r = 0; r < v.rowCount(); ++r) out.push_back(v.text(r, last).toStdString());
        std::sort(out.begin(), out.end());
        return out;
    };
    ASSERT_FALSE(l.setRange(last, "a", "m", false));
    v.refresh();
    const auto am = names();
    EXPECT_TRUE(std::find(am.begin(), am.end(), "Murphy") != am.end());
    EXPECT_TRUE(std::find(am.begin(), am.end(), "Kelly") != am.end());
    EXPECT_TRUE(std::find(am.begin(), am.end(), "O'Brien") == am.end());
    for (const std::string& n : am) EXPECT_LE(UpperAscii(n).substr(0, 1), "M") << n;
    ASSERT_FALSE(l.setRange(last, "o'brien", "O'BRIEN", false));
    v.refresh();
    EXPECT_EQ(names(), std::vector<std::string>{"O'Brien"});
    ASSERT_FALSE(l.setRange(last, "Mur\"phy", "Mur\"phy", false));
    v.refresh();
    EXPECT_EQ(v.rowCount(), 0u);
}

// Audit books show only their audit type; names resolve by employee number.
TEST_F(EnquiryDemo, AuditBooksKeepTheirTypeAndBooksOpenEmptyWithoutRows) {
    EnquiryView pay(demo.db(), 4);
    EXPECT_GE(pay.rowCount(), 9u);
    const int type = Col(EnquiryLayout(EnquiryBookOf(1, false).columns), "AUDTYPE");
    EnquiryView all(demo.db(), 1);
    std::size_t p = 0;
    for (std::size_t r = 0; r < all.rowCount(); ++r) p += all.text(r, type) == "P";
    EXPECT_EQ(p, pay.rowCount());
    EnquiryView general(demo.db(), 2);
    EXPECT_LT(general.rowCount(), all.rowCount());
    EXPECT_EQ(EnquiryView(demo.db(), 7).rowCount(), 0u);
    EXPECT_EQ(EnquiryView(demo.db(), 9).rowCount(), 0u);
}

// One width per column in headings, details and totals: a column whose
// display width is narrower than its figures widens to them, headings end
// where their figures end, and labels stand on lines of their own.
TEST_F(EnquiryDemo, PrintedColumnsShareOneWidthAndNumbersAreNeverCut) {
    EnquiryView v(demo.db(), 6);
    EnquiryLayout& l = v.layout();
    const int emp = Col(l, "EMPNO"), net = Col(l, "NETPAYPER"), tax = Col(l, "TAXPDPER");
    for (int i = 0; i < l.size(); ++i) l.setVisible(i, i == emp || i == net || i == tax);
    l.at(net).width = 3;  // narrower than any amount
    l.at(tax).width = 3;
    l.addToSort(emp);
    v.refresh();
    const EnquiryPrint print = BuildEnquiryPrint(v, {emp, -1, false});
    const QString total = QString::fromStdString(PaymentSum("NETPAYPER", 0, 1, 4).toString(2));
    const qsizetype netEnd = print.heading4.indexOf("Net Pay") + 7;
    const qsizetype taxEnd = print.heading5.indexOf("Refunded") + 8;
    int figures = 0;
    for (const EnquiryPrintLine& line : print.lines) {
        if (line.kind != EnquiryPrintLine::Kind::Text) continue;
        if (line.text.startsWith("Subtotal for ") || line.text.startsWith("Grand Totals")) {
            EXPECT_FALSE(line.text.contains('.')) << line.text.toStdString();
            continue;
        }
        ++figures;
        // Each figure ends under the end of its heading.
        EXPECT_TRUE(line.text.at(netEnd - 1).isDigit()) << line.text.toStdString();
        EXPECT_EQ(line.text.at(netEnd), ' ') << line.text.toStdString();
        EXPECT_TRUE(line.text.at(taxEnd - 1).isDigit()) << line.text.toStdString();
    }
    EXPECT_EQ(figures, 9 + 2 + 1);  // details, two sub-totals, the grand total
    EXPECT_TRUE(print.lines[print.lines.size() - 2].text.contains(total));
}

// The pages written as a PDF, and the words of that PDF outside the
// page's margins.
std::vector<std::string> SavedPdfFaults(const std::vector<RecordedPage>& pages,
                                        const fs::path& pdf) {
    RecordedPageSource source(pages);
    QString problem;
    if (!SaveReportPdf(source, pdf, QStringLiteral("Payments"), &problem))
        return {"not written: " + problem.toStdString()};
    return tvtest::PdfMarginFaults(pdf);
}

struct PrintCase {
    std::string name;
    fs::path dir;
};

std::map<std::string, std::string> ReadChoice(const fs::path& file) {
    std::map<std::string, std::string> out;
    std::istringstream in(tvtest::ReadBytes(file));
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) out[line.substr(0, eq)] = TrimBlanks(line.substr(eq + 1));
    }
    return out;
}

// One driver for every folder of tests/golden/enquiry_print.
TEST_F(EnquiryDemo, PrintedEnquiriesMatchTheirGoldenText) {
    const fs::path root = tvtest::fixturesDir().parent_path() / "golden" / "enquiry_print";
    ASSERT_TRUE(fs::is_directory(root));
    int cases = 0;
    for (const auto& entry : fs::directory_iterator(root)) {
        if (!entry.is_directory()) continue;
        ++cases;
        const std::string name = entry.path().filename().string();
        EnquiryView v(demo.db(), 6);
        EXPECT_TRUE(
            v.layout().loadLayoutText(tvtest::ReadBytes(entry.path() / "layout.BE")).empty())
            << name;
        v.refresh();
        const auto choice = ReadChoice(entry.path() / "choice.txt");
        EnquiryPrintChoice c;
        if (choice.count("subtotal")) c.subTotalColumn = Col(v.layout(), choice.at("subtotal"));
        if (choice.count("description"))
            c.descriptionColumn = Col(v.layout(), choice.at("description"));
        c.totalsOnly = choice.count("totalsOnly") && choice.at("totalsOnly") == "Y";
        const EnquiryPrint print = BuildEnquiryPrint(v, c);
        const std::string text = EnquiryPrintText(print).toStdString();
        if (std::getenv("TV_UPDATE_GOLDEN")) {
            std::ofstream(entry.path() / "expected.txt", std::ios::binary) << text;
        } else {
            EXPECT_EQ(text, tvtest::ReadBytes(entry.path() / "expected.txt")) << name;
        }
        TextPageSetup setup;
        setup.landscape = true;
        const TextReport report = EnquiryTextReport(print, "Demonstration Company", "Payments");
        const auto pages = TextReportPages(report, setup);
        ASSERT_FALSE(pages.empty()) << name;
        EXPECT_EQ(TextReportBands(report, setup), 1) << name;
        EXPECT_FALSE(TextReportCut(report, setup)) << name;
        EXPECT_TRUE(pages[0].allText().contains(print.heading4.trimmed())) << name;
        EXPECT_THAT(tvtest::PageFitFaults(pages), ::testing::IsEmpty()) << name;
        EXPECT_THAT(tvtest::TextOverlapFaults(pages), ::testing::IsEmpty()) << name;
        EXPECT_THAT(tvtest::DrawnMarginFaults(pages), ::testing::IsEmpty()) << name;
        const fs::path png = fs::path(TV_ENQUIRY_PNG_DIR);
        fs::create_directories(png);
        EXPECT_THAT(SavedPdfFaults(pages, png / ("print_" + name + ".pdf")), ::testing::IsEmpty())
            << name;
        QImage image((pages[0].size * 96.0 / 72.0).toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        ReplayPage(pages[0], painter);
        painter.end();
        EXPECT_TRUE(
            image.save(QString::fromStdString((png / ("print_" + name + ".png")).string())));
    }
    EXPECT_GE(cases, 3);
}

}  // namespace

namespace {

// Every column of the payments book chosen, with sub-totals by employee:
// on A4 portrait and landscape every column heading and every grand total
// is printed (in page bands that repeat the row labels), and nothing
// leaves the printable area.
TEST_F(EnquiryDemo, EveryColumnAndItsTotalsArePrintedInsideThePage) {
    EnquiryView v(demo.db(), 6);
    const EnquiryPrint print = EveryColumnByEmployee(v);
    ASSERT_GE(print.spans.size(), 50u);
    ASSERT_GE(print.labelColumns, 1);
    std::vector<QString> grand;  // the grand total figures, column by column
    const QString& last = print.lines[print.lines.size() - 2].text;
    for (const EnquiryPrint::Span& s : print.spans)
        if (const QString t = last.mid(s.start, s.width).trimmed(); !t.isEmpty())
            grand.push_back(t);
    ASSERT_GE(grand.size(), 20u);
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        TextPageSetup setup;
        setup.landscape = landscape;
        setup.printedAt = QDateTime(QDate(2026, 3, 2), QTime(9, 30));
        setup.fonts.detail.pointSize = 8;  // larger than the default: more bands
        const TextReport report =
            EnquiryTextReport(print, QString(70, QLatin1Char('W')), "Payments");
        const auto pages = TextReportPages(report, setup);
        const int bands = TextReportBands(report, setup);
        EXPECT_FALSE(TextReportCut(report, setup));
        EXPECT_GT(bands, 1);
        EXPECT_EQ(int(pages.size()) % bands, 0);
        EXPECT_THAT(tvtest::PageFitFaults(pages), ::testing::IsEmpty());
        EXPECT_THAT(tvtest::TextOverlapFaults(pages), ::testing::IsEmpty());
        const fs::path png = fs::path(TV_ENQUIRY_PNG_DIR);
        fs::create_directories(png);
        EXPECT_THAT(SavedPdfFaults(pages, png / (std::string("print_all_columns_") +
                                                 (landscape ? "landscape" : "portrait") + ".pdf")),
                    ::testing::IsEmpty());
        // Every band of every detail size the font form offers stays inside
        // the margins, on the display list and in the PDF.
        for (const double size : {6.0, 7.0, 9.0, 10.0, 12.0}) {
            TextPageSetup sized = setup;
            sized.fonts.detail.pointSize = size;
            const auto sizedPages = TextReportPages(report, sized);
            EXPECT_THAT(tvtest::PageFitFaults(sizedPages), ::testing::IsEmpty()) << size;
            EXPECT_THAT(SavedPdfFaults(sizedPages, png / "print_all_columns_sized.pdf"),
                        ::testing::IsEmpty())
                << size;
        }
        QString text;
        for (const RecordedPage& p : pages) text += p.allText();
        for (const EnquiryPrint::Span& s : print.spans) {
            const QString head = print.heading4.mid(s.start, s.width).trimmed();
            EXPECT_TRUE(head.isEmpty() || text.contains(head)) << head.toStdString();
        }
        for (const QString& figure : grand)
            EXPECT_TRUE(text.contains(figure)) << figure.toStdString();
        // Every band of page 1's lines repeats the employee number column.
        for (int b = 0; b < bands; ++b)
            EXPECT_TRUE(pages[std::size_t(b)].allText().contains("Emp No.")) << "band " << b;
        for (int b = 0; b < std::min(bands, 2); ++b) {
            const RecordedPage& page = pages[std::size_t(b)];
            QImage image((page.size * 96.0 / 72.0).toSize(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            ReplayPage(page, painter);
            painter.end();
            EXPECT_TRUE(image.save(QString::fromStdString(
                (png / ("print_all_columns_" + std::string(landscape ? "landscape" : "portrait") +
                        "_band" + std::to_string(b + 1) + ".png"))
                    .string())));
        }
    }
}

}  // namespace

namespace {

// The pages of every column as the report preview draws them at 96 dots
// an inch.  The screen face's rounded glyph widths set a printed line wider
// than it was measured: in portrait with the detail font at 8 points the
// last column of a band ran about 7 points past the right margin, though
// the display list and the PDF were inside.
TEST_F(EnquiryDemo, EveryColumnAsThePreviewDrawsItStaysInsideTheMargins) {
    EnquiryView v(demo.db(), 6);
    const EnquiryPrint print = EveryColumnByEmployee(v);
    for (const bool landscape : {false, true})
        for (const double size : {6.0, 7.0, 8.0, 9.0, 10.0, 12.0}) {
            TextPageSetup setup;
            setup.landscape = landscape;
            setup.fonts.detail.pointSize = size;
            const auto pages = TextReportPages(EnquiryTextReport(print, "Demo", "Payments"), setup);
            EXPECT_THAT(tvtest::DrawnMarginFaults(pages), ::testing::IsEmpty())
                << (landscape ? "landscape " : "portrait ") << size;
        }
}

}  // namespace

namespace {

// Every column of the payments book exported as a Word document and read
// by LibreOffice, where it is installed: a table a person can read.  The
// columns come in bands that fit across the page (each repeating the
// columns that name the row), no word is broken and no figure is split, and every
// word of the PDF LibreOffice makes lies inside the page's margins.  The
// first two pages are left as PNGs under the build folder to be looked at.
TEST_F(EnquiryDemo, EveryColumnExportedForWordReadsAsATableInLibreOffice) {
    const QString office = QStandardPaths::findExecutable("soffice");
    if (office.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    EnquiryView v(demo.db(), 6);
    EnquiryLayout& l = v.layout();
    for (int i = 0; i < l.size(); ++i) l.setVisible(i, true);
    v.refresh();
    const ExportTable table = v.exportTable(Date::fromYmd(2025, 3, 2));
    ASSERT_GE(table.headers.size(), 50);
    ASSERT_GE(table.labelColumns, 1);
    EXPECT_EQ(table.headers.front(), "Emp No.");
    tvtest::TempDir dir;
    std::string problem;
    ASSERT_TRUE(WriteExport(table, ExportFormat::Word, dir.path() / "payments.doc", &problem))
        << problem;
    QProcess run;
    run.start(office, {"-env:UserInstallation=file://" +
                           QString::fromStdString((dir.path() / "profile").string()),
                       "--headless", "--convert-to", "pdf", "--outdir",
                       QString::fromStdString(dir.path().string()),
                       QString::fromStdString((dir.path() / "payments.doc").string())});
    ASSERT_TRUE(run.waitForFinished(180000));
    const fs::path pdf = dir.path() / "payments.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << run.readAllStandardError().toStdString();
    EXPECT_THAT(tvtest::PdfMarginFaults(pdf), ::testing::IsEmpty());

    const tvtest::ToolResult text = tvtest::PdfText(pdf);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const QStringList words =
        QString::fromStdString(text.out).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    // Every heading word and every figure of the first row stands whole.
    for (const QString& heading : table.headers)
        for (const QString& word : heading.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            EXPECT_TRUE(words.contains(word)) << word.toStdString();
    for (const Cell& cell : table.rows.front())
        if (std::holds_alternative<Money>(cell)) {
            EXPECT_TRUE(words.contains(ExportCellText(cell))) << ExportCellText(cell).toStdString();
        }
    // More than one band, each under the employee number, the names and
    // the pay date.
    EXPECT_GE(words.count("Emp"), 2);
    EXPECT_EQ(words.count("Emp"), words.count("Last"));

    const fs::path png = fs::path(TV_ENQUIRY_PNG_DIR);
    fs::create_directories(png);
    const tvtest::ToolResult shot =
        tvtest::RunTool("pdftoppm", {"-png", "-r", "90", "-f", "1", "-l", "2", tvtest::Q(pdf),
                                     tvtest::Q(png / "word_export_all_columns")});
    EXPECT_EQ(shot.exitCode, 0) << shot.err;
}

}  // namespace

namespace {

// Last names of the demonstration company with three more: a small "de",
// a surname beyond every O and a small "ó".
class EnquiryIrishNames : public ::testing::Test {
protected:
    void SetUp() override {
        int empNo = 7;
        for (const char* name : {"de Búrca", "Zhang", "ó Dónaill"})
            tvtest::AddRow("EMPLOYEE", {{"EMPNO", empNo++}, {"FNAME", "Aoife"}, {"LNAME", name}});
    }
    std::vector<std::string> lastNames(const EnquiryView& v) const {
        const int last = Col(v.layout(), "LNAME");
        std::vector<std::string> out;
        for (std::size_t r = 0; r < v.rowCount(); ++r)
            out.push_back(TrimBlanks(v.text(r, last).toStdString()));
        return out;
    }
    tvtest::DemoPayRun demo;
};

// The employee enquiry orders last names as the employee search does:
// accented and small letters with their base capitals, "Ó Súilleabháin"
// among the O's (not after "Zhang"), and the other way round descending.
TEST_F(EnquiryIrishNames, LastNamesSortInTheOrderOfTheEmployeeSearch) {
    const std::vector<std::string> ascending = {"de Búrca",       "Doyle",      "Kelly",
                                                "Murphy",         "Ní Bhriain", "ó Dónaill",
                                                "Ó Súilleabháin", "O'Brien",    "Zhang"};
    EnquiryView v(demo.db(), 5);
    EnquiryLayout& l = v.layout();
    l.addToSort(Col(l, "LNAME"));
    v.refresh();
    EXPECT_EQ(lastNames(v), ascending);

    ClientDataSet search;
    FillEmployeeSearchList(demo.db(), search);
    std::vector<std::string> searchOrder;
    for (int r = 0; r < search.rowCount(); ++r)
        searchOrder.push_back(TrimBlanks(std::get<std::string>(search.value(r, "LNAME"))));
    EXPECT_EQ(searchOrder, ascending);

    l.addToSort(Col(l, "LNAME"));  // descending
    v.refresh();
    EXPECT_EQ(lastNames(v), std::vector<std::string>(ascending.rbegin(), ascending.rend()));
}

// A last-name range compares the names' keys: "A" to "O" takes every O,
// accented or small, and "ó" as a bound is the O it files under.  The
// range is saved and read back with the same rows, and a bound of 25
// accented characters is kept whole.
TEST_F(EnquiryIrishNames, LastNameRangesTakeAccentedAndSmallLetters) {
    EnquiryView v(demo.db(), 5);
    EnquiryLayout& l = v.layout();
    const int last = Col(l, "LNAME");
    l.addToSort(last);
    struct Case {
        const char *from, *to;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"A",
         "O",
         {"de Búrca", "Doyle", "Kelly", "Murphy", "Ní Bhriain", "ó Dónaill", "Ó Súilleabháin",
          "O'Brien"}},
        {"ó", "Ó", {"ó Dónaill", "Ó Súilleabháin", "O'Brien"}},
        {"ó súilleabháin", "O SUILLEABHAIN", {"Ó Súilleabháin"}},
        {"", "d", {"de Búrca", "Doyle"}},
        {"p", "", {"Zhang"}},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(l.setRange(last, c.from, c.to, false)) << c.from;
        v.refresh();
        EXPECT_EQ(lastNames(v), c.kept) << c.from << " to " << c.to;
    }

    ASSERT_FALSE(l.setRange(last, "a", "o", false));
    EnquiryView back(demo.db(), 5);
    EXPECT_TRUE(back.layout().loadLayoutText(l.layoutText()).empty());
    back.refresh();
    EXPECT_EQ(lastNames(back), cases[0].kept);

    const std::string whole = "Ó Súilleabháin Ní Bhriain";  // 25 characters
    ASSERT_FALSE(l.setRange(last, whole, whole + "x", false));
    EXPECT_EQ(l.at(last).lower, whole);
    EXPECT_EQ(l.at(last).upper, whole);
    ASSERT_TRUE(back.layout().loadLayoutText(l.layoutText()).empty());
    EXPECT_EQ(back.layout().at(last).lower, whole);
}

// Sub-totals break where the sort's key changes: line items "ó-1", "O-1"
// and "Ó-1" are one group (the sort put them together), labelled with the
// group's first value in capitals, and its total is theirs.
TEST_F(EnquiryIrishNames, SubTotalsGroupTextAsTheSortDoes) {
    const char* items[] = {"ó-1", "X-1", "O-1", "Ó-1"};
    const int nets[] = {100, 50, 20, 5};
    for (int i = 0; i < 4; ++i)
        tvtest::AddRow("PAYMENT", {{"EMPNO", 1},
                                   {"WEEKNO", 1},
                                   {"LineItemID", items[i]},
                                   {"NETPAYPER", Money::fromEuros(nets[i])}});
    EnquiryView v(demo.db(), 6);
    EnquiryLayout& l = v.layout();
    const int item = Col(l, "LineItemID"), net = Col(l, "NETPAYPER");
    l.addToSort(item);
    v.refresh();
    ASSERT_EQ(v.rowCount(), 4u);
    EXPECT_EQ(v.text(3, item), "X-1");

    const EnquiryPrint print = BuildEnquiryPrint(v, {item, -1, false});
    std::vector<int> visible;
    for (int i = 0; i < l.size(); ++i)
        if (l.at(i).visible) visible.push_back(i);
    const auto netCell =
        std::size_t(std::find(visible.begin(), visible.end(), net) - visible.begin());
    std::vector<std::pair<std::string, std::string>> totals;  // label, net total
    for (std::size_t i = 0; i + 1 < print.cells.rows.size(); ++i)
        if (print.cells.rows[i].size() == 1)
            totals.emplace_back(CellText(print.cells.rows[i][0]).trimmed().toStdString(),
                                std::get<Money>(print.cells.rows[i + 1][netCell]).toString(2));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Subtotal for Ó-1", "125.00"}, {"Subtotal for X-1", "50.00"}, {"Grand Totals", "175.00"}};
    EXPECT_EQ(totals, expected);
}

}  // namespace
