#pragma once
// A report's display list written as a PDF: each page at its own size
// (portrait or landscape), in the shipped fonts.  Pages are laid out as
// they are written, so a long report is never held twice.  Needs a
// QGuiApplication.

#include <QIODevice>
#include <QString>
#include <climits>
#include <filesystem>

#include "output/report/page_source.h"

namespace tv {

struct PageRange {
    int first = 1;
    int last = INT_MAX;
    bool contains(int page) const { return page >= first && page <= last; }
};

// Writes the pages of `range` into `device` (open for writing).  False
// with the reason in `problem` when the document has no page in the range
// or the PDF could not be written.
bool WriteReportPdf(PageSource& source, QIODevice& device, const QString& title,
                    QString* problem = nullptr, PageRange range = {});

// As above, into a file written atomically (the old file stays when it
// fails).
bool SaveReportPdf(PageSource& source, const std::filesystem::path& file, const QString& title,
                   QString* problem = nullptr, PageRange range = {});

}  // namespace tv
