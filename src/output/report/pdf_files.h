#pragma once
// PDF documents after drawing, through qpdf: encryption with AES-256
// (revision 6) and chosen permissions, merging in order, and reading the
// page count back (which checks that a file is a whole PDF).  Documents
// are handled as bytes; failures throw std::runtime_error with qpdf's
// reason.

#include <string>
#include <string_view>
#include <vector>

namespace tv {

// What a reader of an encrypted document may do besides reading it.
struct PdfPermissions {
    bool accessibility = true;
    bool copy = true;
    bool assemble = true;
    bool annotate = true;
    bool fillForms = true;
    bool modify = true;
    bool printHighResolution = true;
};

// The document encrypted with AES-256 (R6) and the permissions; an empty
// user password opens it without asking.
std::string EncryptPdf(std::string_view pdf, const std::string& userPassword,
                       const std::string& ownerPassword, const PdfPermissions& permissions);

// How one split-off page is protected.
struct PdfEncryption {
    std::string userPassword, ownerPassword;
    PdfPermissions permissions;
};

// Each page of the document as a document of its own, encrypted as
// `encryptions` says for that page (one entry per page).  Drawing a run as
// one document and splitting it sets each font up once, not once a page.
// The pages are encrypted by `threads` threads (0: one per core, at most
// 8); the documents' text does not depend on it.
std::vector<std::string> SplitPdfPages(std::string_view pdf,
                                       const std::vector<PdfEncryption>& encryptions,
                                       int threads = 0);

// One document holding the pages of `pdfs` in their order; `password`
// opens each input (empty for unprotected ones).
std::string MergePdfs(const std::vector<std::string>& pdfs, const std::string& password = {});

// The first document with the pages of the others after its own, in
// order; its title and other details stay.  The pages' content is copied
// as it stands (not decoded and compressed again).
std::string JoinPdfs(const std::vector<std::string_view>& pdfs);

// The number of pages; throws when the bytes are not a readable PDF.
int PdfPageCount(std::string_view pdf, const std::string& password = {});

}  // namespace tv
