#pragma once
// A document whose pages are laid out when they are first asked for, so
// that the first page of a long report can be shown before the rest is
// done.  The preview, the printer and the PDF writer read pages through
// it; a finished display list is a source too.

#include <climits>
#include <vector>

#include "output/report/recorded_pages.h"

namespace tv {

class PageSource {
public:
    virtual ~PageSource() = default;
    // Page n (from 1), laid out if need be; nullptr when the document has
    // fewer pages.  The page stays valid for the life of the source.
    virtual const RecordedPage* page(int n) = 0;
    // Lays out the whole document and gives its page count.
    virtual int pageCount() = 0;
};

// A source over pages already laid out.
class RecordedPageSource : public PageSource {
public:
    explicit RecordedPageSource(std::vector<RecordedPage> pages) : pages_(std::move(pages)) {}
    const RecordedPage* page(int n) override {
        return n >= 1 && n <= static_cast<int>(pages_.size())
                   ? &pages_[static_cast<std::size_t>(n - 1)]
                   : nullptr;
    }
    int pageCount() override { return static_cast<int>(pages_.size()); }
    const std::vector<RecordedPage>& pages() const { return pages_; }

private:
    std::vector<RecordedPage> pages_;
};

// Every page of a source, laid out in full.
std::vector<RecordedPage> AllPages(PageSource& source);

}  // namespace tv
