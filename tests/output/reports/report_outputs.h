#pragma once
// What every report test does with a finished report: every item inside
// the page's margins and no two texts running into each other
// (page_fit.h, on the display list and on the PDF), its display list against
// tests/golden/<report>/<case>/expected.txt (written with TV_UPDATE_GOLDEN=1), a PNG of page 1
// under the build folder to be looked at, and the PDF's text (through pdftotext).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/test_support.h"
#include "output/page_fit.h"
#include "output/pdf_tools.h"
#include "output/report/page_source.h"
#include "output/report/recorded_pages.h"
#include "output/report/report_pdf.h"

namespace tvtest {

// Page 1 of the pages as a PNG under the build folder, to be looked at.
inline void SaveFirstPagePng(const std::vector<tv::RecordedPage>& pages, const std::string& name) {
    if (pages.empty()) return;
    const std::filesystem::path png = std::filesystem::path(TV_REPORTS_PNG_DIR);
    std::filesystem::create_directories(png);
    QImage image((pages.front().size * 96.0 / 72.0).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    tv::ReplayPage(pages.front(), painter);
    painter.end();
    EXPECT_TRUE(image.save(QString::fromStdString((png / (name + ".png")).string())));
}

// The pages written as a PDF beside the PNGs, and the words of that PDF
// that lie outside the page's margins.
inline std::vector<std::string> SavedPdfFaults(const std::vector<tv::RecordedPage>& pages,
                                               const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(TV_REPORTS_PNG_DIR);
    std::filesystem::create_directories(dir);
    tv::RecordedPageSource source(pages);
    QString problem;
    const std::filesystem::path pdf = dir / (name + ".pdf");
    if (!tv::SaveReportPdf(source, pdf, QString::fromStdString(name), &problem))
        return {"not written: " + problem.toStdString()};
    return PdfMarginFaults(pdf);
}

inline std::string ReportOutputs(tv::PageSource& source, const std::string& report,
                                 const std::string& goldenCase, const std::filesystem::path& out) {
    namespace fs = std::filesystem;
    const std::vector<tv::RecordedPage> pages = tv::AllPages(source);
    EXPECT_THAT(PageFitFaults(pages), ::testing::IsEmpty()) << report;
    EXPECT_THAT(DrawnMarginFaults(pages), ::testing::IsEmpty()) << report;
    EXPECT_THAT(TextOverlapFaults(pages), ::testing::IsEmpty()) << report;
    const std::string dump = tv::DumpPages(pages).toStdString();
    const fs::path golden = fixturesDir().parent_path() / "golden" / report / goldenCase;
    if (std::getenv("TV_UPDATE_GOLDEN")) {
        fs::create_directories(golden);
        std::ofstream(golden / "expected.txt", std::ios::binary) << dump;
    } else {
        EXPECT_EQ(dump, ReadBytes(golden / "expected.txt")) << report << "/" << goldenCase;
    }
    const fs::path png = fs::path(TV_REPORTS_PNG_DIR);
    fs::create_directories(png);
    if (const tv::RecordedPage* first = source.page(1)) {
        QImage image((first->size * 96.0 / 72.0).toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        tv::ReplayPage(*first, painter);
        painter.end();
        EXPECT_TRUE(image.save(QString::fromStdString((png / (report + ".png")).string())));
    }
    const fs::path pdf = out / (report + ".pdf");
    QString problem;
    EXPECT_TRUE(tv::SaveReportPdf(source, pdf, QString::fromStdString(report), &problem))
        << problem.toStdString();
    EXPECT_THAT(PdfMarginFaults(pdf), ::testing::IsEmpty()) << report;
    const ToolResult text = PdfText(pdf, {}, true);
    EXPECT_EQ(text.exitCode, 0) << text.err;
    // The PDF names its paper: A4, whichever way round.
    const ToolResult info = PdfInfo(pdf);
    EXPECT_NE(info.out.find("(A4)"), std::string::npos) << report << ": " << info.out;
    return text.out;
}

}  // namespace tvtest
