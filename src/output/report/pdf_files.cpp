/*
 * Turns PDF bytes into new PDF bytes through qpdf: each page split off and encrypted on its own, a
 * whole document encrypted, documents merged or joined, and pages counted. Open reads a document
 * from memory into a QPDF the caller owns, and Written serialises a configured QPDFWriter into a
 * string. Every public function runs its work inside Guarded, so any std::exception from qpdf or
 * from these checks reaches the caller as std::runtime_error, prefixed with the operation that
 * failed.
 */
#include "output/report/pdf_files.h"

#include <algorithm>
#include <memory>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <stdexcept>
#include <thread>

namespace tv {

namespace {

std::unique_ptr<QPDF> Open(std::string_view pdf, const std::string& password) {
    auto doc = std::make_unique<QPDF>();
    doc->setSuppressWarnings(true);
    doc->processMemoryFile("payslip.pdf", pdf.data(), pdf.size(),
                           password.empty() ? nullptr : password.c_str());
    return doc;
}

std::string Written(QPDFWriter& writer) {
    // Written straight into the string: a buffer first would hold each file
    // twice and copy it once more.
    std::string out;
    Pl_String sink("pdf", nullptr, out);
    writer.setOutputPipeline(&sink);
    writer.write();
    return out;
}

// The return type is whatever `f` returns. Only std::exception is caught and rewrapped; the
// message keeps the inner reason after "what: ".
template <typename F>
auto Guarded(const char* what, F&& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(what) + ": " + e.what());
    }
}

// The last argument also encrypts the document's metadata. Without high-resolution printing,
// readers may print only at low resolution.
void Encrypt(QPDFWriter& writer, const PdfEncryption& e) {
    writer.setR6EncryptionParameters(
        e.userPassword.c_str(), e.ownerPassword.c_str(), e.permissions.accessibility,
        e.permissions.copy, e.permissions.assemble, e.permissions.annotate, e.permissions.fillForms,
        e.permissions.modify, e.permissions.printHighResolution ? qpdf_r3p_full : qpdf_r3p_low,
        true);
}

}  // namespace

std::vector<std::string> SplitPdfPages(std::string_view pdf,
                                       const std::vector<PdfEncryption>& encryptions,
                                       int threadCount) {
    return Guarded("PDF split failed", [&] {
        // This document only counts pages, and the count must equal the number of encryptions, one
        // per page.
        const std::size_t count = QPDFPageDocumentHelper(*Open(pdf, {})).getAllPages().size();
        if (count != encryptions.size())
            throw std::runtime_error("the document has " + std::to_string(count) + " pages, not " +
                                     std::to_string(encryptions.size()));
        // The AES-256 key of each file is derived at a deliberate cost, so
        // the pages are written by several threads, each over its own copy
        // of the document (a QPDF object is not shared between threads).
        std::vector<std::string> out(count);
        const std::size_t wanted =
            threadCount > 0 ? static_cast<std::size_t>(threadCount)
                            : std::min<std::size_t>(std::thread::hardware_concurrency(), 8);
        // A few pages are not worth a thread each.
        const std::size_t threads = std::clamp<std::size_t>(std::min(wanted, count / 4), 1, 64);
        std::vector<std::string> errors(threads);
        // Part p takes pages p, p+threads, and so on. Each thread writes only its own slots of
        // `out` and `errors`, so they need no lock. An exception must not leave a thread's
        // function, since that would call std::terminate, so it is kept as text.
        auto work = [&](std::size_t part) {
            try {
                std::unique_ptr<QPDF> source = Open(pdf, {});
                std::vector<QPDFPageObjectHelper> pages =
                    QPDFPageDocumentHelper(*source).getAllPages();
                for (std::size_t i = part; i < count; i += threads) {
                    // Each page goes into a fresh empty document, appended as its only page.
                    QPDF single;
                    single.emptyPDF();
                    QPDFPageDocumentHelper(single).addPage(pages[i], false);
                    QPDFWriter writer(single);
                    Encrypt(writer, encryptions[i]);
                    out[i] = Written(writer);
                }
            } catch (const std::exception& e) {
                errors[part] = e.what();
            }
        };
        std::vector<std::thread> pool;
        // The calling thread does part 0 itself, so only threads-1 threads are started.
        for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work, t);
        work(0);
        for (std::thread& t : pool) t.join();
        // This runs only after every thread has joined. The first error in part order is thrown,
        // and Guarded prefixes it.
        for (const std::string& e : errors)
            if (!e.empty()) throw std::runtime_error(e);
        return out;
    });
}

std::string EncryptPdf(std::string_view pdf, const std::string& userPassword,
                       const std::string& ownerPassword, const PdfPermissions& permissions) {
    return Guarded("PDF encryption failed", [&] {
        std::unique_ptr<QPDF> doc = Open(pdf, {});
        QPDFWriter writer(*doc);
        Encrypt(writer, {userPassword, ownerPassword, permissions});
        return Written(writer);
    });
}

std::string MergePdfs(const std::vector<std::string>& pdfs, const std::string& password) {
    return Guarded("PDF merge failed", [&] {
        QPDF merged;
        merged.emptyPDF();
        QPDFPageDocumentHelper target(merged);
        // The sources must live until the merged file is written: qpdf
        // copies their objects lazily.
        std::vector<std::unique_ptr<QPDF>> sources;
        // Inputs are appended in order, all opened with the same password. With no inputs, the
        // written document has no pages.
        for (const std::string& pdf : pdfs) {
            sources.push_back(Open(pdf, password));
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*sources.back()).getAllPages())
                target.addPage(page, false);
        }
        QPDFWriter writer(merged);
        return Written(writer);
    });
}

std::string JoinPdfs(const std::vector<std::string_view>& pdfs) {
    return Guarded("PDF join failed", [&] {
        if (pdfs.empty()) throw std::runtime_error("no document to join");
        // The later documents must live until the joined one is written:
        // qpdf copies their objects lazily.
        std::vector<std::unique_ptr<QPDF>> docs;
        for (std::string_view pdf : pdfs) docs.push_back(Open(pdf, {}));
        // The first document is the target, so its own objects, title and details are what gets
        // written.
        QPDFPageDocumentHelper target(*docs.front());
        for (std::size_t i = 1; i < docs.size(); ++i)
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*docs[i]).getAllPages())
                target.addPage(page, false);
        QPDFWriter writer(*docs.front());
        // Stream data is written as it was read, neither decoded nor compressed again.
        writer.setStreamDataMode(qpdf_s_preserve);
        return Written(writer);
    });
}

int PdfPageCount(std::string_view pdf, const std::string& password) {
    return Guarded("Not a readable PDF", [&] {
        std::unique_ptr<QPDF> doc = Open(pdf, password);
        return static_cast<int>(QPDFPageDocumentHelper(*doc).getAllPages().size());
    });
}

}  // namespace tv
