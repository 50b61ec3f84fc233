#include "output/report/pdf_files.h"

#include <memory>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <stdexcept>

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
    writer.setOutputMemory();
    writer.write();
    std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

template <typename F>
auto Guarded(const char* what, F&& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(what) + ": " + e.what());
    }
}

}  // namespace

std::string EncryptPdf(std::string_view pdf, const std::string& userPassword,
                       const std::string& ownerPassword, const PdfPermissions& permissions) {
    return Guarded("PDF encryption failed", [&] {
        std::unique_ptr<QPDF> doc = Open(pdf, {});
        QPDFWriter writer(*doc);
        writer.setStaticID(false);
        writer.setR6EncryptionParameters(
            userPassword.c_str(), ownerPassword.c_str(), permissions.accessibility,
            permissions.copy, permissions.assemble, permissions.annotate, permissions.fillForms,
            permissions.modify, permissions.printHighResolution ? qpdf_r3p_full : qpdf_r3p_low,
            true);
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
        for (const std::string& pdf : pdfs) {
            sources.push_back(Open(pdf, password));
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*sources.back()).getAllPages())
                target.addPage(page, false);
        }
        QPDFWriter writer(merged);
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
