// The page layer: the atomic writer, the PDF writer with the compiled-in
// fonts, the recording sink, and encryption and merging through qpdf.

#include <gtest/gtest.h>

#include <QBuffer>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/test_support.h"
#include "output/report/atomic_file.h"
#include "output/report/pdf_files.h"
#include "output/report/pdf_sink.h"
#include "output/report/recorded_pages.h"
#include "pdf_tools.h"

namespace {

namespace fs = std::filesystem;

// A PDF of pages, each with one line of text.
std::string TextPdf(const std::vector<QString>& lines) {
    // The sink writes into an in-memory buffer, so the document comes back as a string; tests that
    // need a file on disk pass it through the atomic writer first.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tv::PdfSink sink(buffer, "test", "Tallyvane Payroll");
    // Each line gets its own page, so n lines give an n-page document, which the page counts below
    // depend on.
    for (const QString& line : lines)
        sink.newPage().text(QRectF(36, 36, 400, 20), tv::TextAlign::Left, {12, false, false}, line);
    // This is an EXPECT rather than an ASSERT because the helper returns a value; after a failed
    // finish the bytes written so far are still returned, and the calling test then fails on their
    // content.
    EXPECT_TRUE(sink.finish()) << sink.problem().toStdString();
    return bytes.toStdString();
}

// Only names directly inside the folder are listed, in iterator order, which is unspecified; the
// tests compare against one-entry lists, where order cannot matter.
std::vector<std::string> Files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    return names;
}

TEST(AtomicFile, WritesReplacesAndAppendsWithoutLeavingTemporaryFiles) {
    tvtest::TempDir dir;
    const fs::path file = dir / "out.txt";
    ASSERT_TRUE(tv::WriteFileAtomically(file, "first"));
    EXPECT_EQ(tvtest::ReadBytes(file), "first");
    ASSERT_TRUE(tv::WriteFileAtomically(file, "second"));
    EXPECT_EQ(tvtest::ReadBytes(file), "second");
    ASSERT_TRUE(tv::AppendFileAtomically(file, "+more"));
    EXPECT_EQ(tvtest::ReadBytes(file), "second+more");
    // A single entry shows that neither the replace nor the append left any other file beside the
    // target.
    EXPECT_EQ(Files(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST(AtomicFile, AFailureKeepsTheOldFileAndSaysWhy) {
    tvtest::TempDir dir;
    std::string problem;
    // The parent folder does not exist, and the problem text is expected to name it.
    EXPECT_FALSE(tv::WriteFileAtomically(dir / "missing" / "out.txt", "x", &problem));
    EXPECT_NE(problem.find("missing"), std::string::npos) << problem;

    // The target is a folder: the rename fails, the folder stays, and no
    // temporary file is left beside it.
    fs::create_directory(dir / "taken");
    std::ofstream(dir / "taken" / "inside.txt") << "keep";
    EXPECT_FALSE(tv::WriteFileAtomically(dir / "taken", "x", &problem));
    // The folder's content is read back unchanged after the failed write.
    EXPECT_EQ(tvtest::ReadBytes(dir / "taken" / "inside.txt"), "keep");
    EXPECT_EQ(Files(dir.path()), std::vector<std::string>{"taken"});
}

TEST(PdfSink, WritesTextInTheCompiledInFontWithIrishAccents) {
    tvtest::TempDir dir;
    const fs::path pdf = dir / "text.pdf";
    ASSERT_TRUE(
        tv::WriteFileAtomically(pdf, TextPdf({QString::fromUtf8("Seán Ó Briain"), "Page two"})));
    // The text is read back out of the written file, so the accented name has to come back as the
    // same UTF-8 bytes that the literal holds for the find to match.
    const tvtest::ToolResult text = tvtest::PdfText(pdf);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("Seán Ó Briain"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Page two"), std::string::npos) << text.out;
    // pdffonts lists the faces the file uses, and the compiled-in face is looked for by name.
    const tvtest::ToolResult fonts = tvtest::RunTool("pdffonts", {tvtest::Q(pdf)});
    EXPECT_NE(fonts.out.find("LiberationSans"), std::string::npos) << fonts.out;
    // Two lines gave two pages.
    EXPECT_EQ(tv::PdfPageCount(tvtest::ReadBytes(pdf)), 2);
}

TEST(PdfSink, ADocumentWithoutPagesFails) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tv::PdfSink sink(buffer, "empty", "Tallyvane Payroll");
    // A sink finished with no page reports failure and leaves a non-empty reason in problem().
    EXPECT_FALSE(sink.finish());
    EXPECT_FALSE(sink.problem().isEmpty());
}

TEST(RecordingSink, KeepsPagesAndTheirTextsInOrder) {
    tv::RecordingSink sink;
    sink.newPage().text(QRectF(0, 0, 10, 10), tv::TextAlign::Left, {}, "one");
    tv::PageCanvas& second = sink.newPage();
    second.frame(QRectF(0, 0, 5, 5));
    second.text(QRectF(0, 0, 10, 10), tv::TextAlign::Right, {8, true, true}, "two");
    ASSERT_TRUE(sink.finish());
    ASSERT_EQ(sink.pageCount(), 2);
    // The single caption on the first page comes back followed by a newline.
    EXPECT_EQ(sink.pages()[0].allText(), "one\n");
    EXPECT_TRUE(sink.pages()[1].hasText("two"));
    // The frame and the caption each count as one op.
    EXPECT_EQ(sink.pages()[1].ops.size(), 2u);
}

TEST(PdfFiles, EncryptsWithAes256R6AndThePermissionsGiven) {
    tvtest::TempDir dir;
    tv::PdfPermissions perms;
    perms.modify = false;
    perms.fillForms = false;
    const fs::path pdf = dir / "locked.pdf";
    // The same password is given as both user and owner password; only modify and fillForms are
    // cleared, so extraction and high-resolution printing stay allowed, as checked below.
    ASSERT_TRUE(
        tv::WriteFileAtomically(pdf, tv::EncryptPdf(TextPdf({"Secret"}), "pw12", "pw12", perms)));

    // Without the password the info tool must fail, so the file is encrypted for reading and not
    // only restricted.
    EXPECT_NE(tvtest::PdfInfo(pdf).exitCode, 0) << "opens without the password";
    const tvtest::ToolResult text = tvtest::PdfText(pdf, "pw12");
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("Secret"), std::string::npos);

    const tvtest::ToolResult enc = tvtest::ShowEncryption(pdf, "pw12");
    EXPECT_NE(enc.out.find("R = 6"), std::string::npos) << enc.out;
    EXPECT_NE(enc.out.find("modify other: not allowed"), std::string::npos) << enc.out;
    EXPECT_NE(enc.out.find("modify forms: not allowed"), std::string::npos) << enc.out;
    EXPECT_NE(enc.out.find("extract for any purpose: allowed"), std::string::npos) << enc.out;
    EXPECT_NE(enc.out.find("print high resolution: allowed"), std::string::npos) << enc.out;
    // A wrong password throws instead of returning a count.
    EXPECT_THROW(tv::PdfPageCount(tvtest::ReadBytes(pdf), "wrong"), std::runtime_error);
    EXPECT_EQ(tv::PdfPageCount(tvtest::ReadBytes(pdf), "pw12"), 1);
}

TEST(PdfFiles, SplitGivesEachPageItsOwnDocumentAndPassword) {
    tvtest::TempDir dir;
    const std::vector<std::string> pages =
        tv::SplitPdfPages(TextPdf({"First", "Second"}), {{"one1", "one1", {}}, {"", "", {}}});
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_TRUE(tv::WriteFileAtomically(dir / "a.pdf", pages[0]));
    ASSERT_TRUE(tv::WriteFileAtomically(dir / "b.pdf", pages[1]));
    EXPECT_NE(tvtest::PdfInfo(dir / "a.pdf").exitCode, 0);
    const std::string first = tvtest::PdfText(dir / "a.pdf", "one1").out;
    EXPECT_NE(first.find("First"), std::string::npos);
    // Each part holds only its own page's text.
    EXPECT_EQ(first.find("Second"), std::string::npos);
    EXPECT_NE(tvtest::PdfText(dir / "b.pdf").out.find("Second"), std::string::npos);
    EXPECT_NE(tvtest::ShowEncryption(dir / "b.pdf").out.find("R = 6"), std::string::npos);
    // An empty settings list for a one-page document throws.
    EXPECT_THROW(tv::SplitPdfPages(TextPdf({"Only"}), {}), std::runtime_error);
}

TEST(PdfFiles, MergeKeepsTheOrderOfItsInputs) {
    tvtest::TempDir dir;
    // a is encrypted with empty passwords and b is plain, so the merge has to read both kinds.
    const std::string a = tv::EncryptPdf(TextPdf({"Alpha"}), "", "", {});
    const std::string b = TextPdf({"Bravo", "Charlie"});
    const fs::path merged = dir / "merged.pdf";
    // The inputs go b first, so the three pages must read Bravo, Charlie, Alpha.
    ASSERT_TRUE(tv::WriteFileAtomically(merged, tv::MergePdfs({b, a})));
    EXPECT_EQ(tv::PdfPageCount(tvtest::ReadBytes(merged)), 3);
    const std::string text = tvtest::PdfText(merged).out;
    const auto bravo = text.find("Bravo"), charlie = text.find("Charlie"),
               alpha = text.find("Alpha");
    // Only alpha is asserted found; if bravo or charlie were missing, npos is the largest value
    // and one of the two ordering checks fails anyway.
    ASSERT_NE(alpha, std::string::npos);
    EXPECT_LT(bravo, charlie);
    EXPECT_LT(charlie, alpha);
    // A single input that is not a PDF makes the whole merge throw.
    EXPECT_THROW(tv::MergePdfs({a, "not a pdf"}), std::runtime_error);
}

}  // namespace
