#pragma once
// TReportPreviewForm, "Report Preview": a text report (text_report.h) on
// screen as panels of its headings over a grid of its lines, with the
// zoom (100 or 150 per cent; it opens at 150), "&Fonts", "&Print",
// "Printer &Setup", "&Close" and, when the caller hands over the report's
// cells, "Export".
//
// The five report fonts, the dot-matrix option and the orientation are
// read from the report's title (heading 2) in the program settings when
// the preview opens (report_fonts.h) and written back there when it
// closes, if the user has been through the font dialog.  With the
// dot-matrix option on, the screen keeps the form's own fonts and rules
// print as rows of characters.
//
// The page number at the top right is that of the page the current line
// prints on.
//
// Printing shows the print dialog, lays the pages out on the paper and in
// the orientation of the printer chosen (A4 unless it has other paper) and
// prints them; "Part of the report may be truncated when sent to the
// printer !" (Cancel or Ignore) is asked only when a column is wider than
// the page, so part of it would still be cut.  "Printer &Setup" chooses
// paper and orientation; the thin divider shows where the page ends on
// screen.

#include <QDateTime>
#include <QDialog>
#include <QPrinter>
#include <functional>
#include <memory>

#include "output/export/export_table.h"
#include "output/report/text_report.h"
#include "ui/kit/clock_dates.h"
#include "ui/report/report_font_form.h"

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSettings;
class QToolButton;

namespace tv {

class Prompter;

inline constexpr const char* kTruncatedQuestion =
    "Part of the report may be truncated when sent to the printer !";

class TReportPreviewForm : public QDialog {
public:
    // Shows the print dialog for `pages` pages; false cancels.
    using PrintSetup = std::function<bool(QPrinter& printer, int pages)>;
    // Shows the printer set-up dialog; false when cancelled.
    using PageSetup = std::function<bool(QPrinter& printer)>;

    TReportPreviewForm(TextReport report, QSettings& settings, Prompter& prompter,
                       QWidget* parent = nullptr, QDateTime now = ClockQDateTime());
    ~TReportPreviewForm() override;

    // ExportPreview: shows "Export", which exports these cells (title
    // heading 2, header heading 1, an empty line and heading 3).
    void setExportTable(const ExportTable* table);
    void setPrintSetup(PrintSetup setup) { printSetup_ = std::move(setup); }
    void setPageSetup(PageSetup setup) { pageSetup_ = std::move(setup); }
    // The chooser the font dialog uses (the default: the font dialog).
    void setFontChooser(TReportFontForm::FontChooser chooser) { chooser_ = std::move(chooser); }

    void ZoomInButtonClick();
    void ZoomOutButtonClick();
    void FontButtonClick();
    // True when the pages went to the printer.
    bool PrintButtonClick();
    void PrintSetupButtonClick();
    void ExportButtonClick();

    int zoom() const { return zoom_; }
    const ReportFonts& fonts() const { return fonts_; }
    bool landscape() const;
    // The pages as they would print now.
    std::vector<RecordedPage> pages() const;
    QPrinter& printer() { return *printer_; }

    QLabel* NameLabel = nullptr;
    QToolButton *ZoomInButton = nullptr, *ZoomOutButton = nullptr;
    QPushButton *ExportButton = nullptr, *FontButton = nullptr, *PrintButton = nullptr,
                *PrintSetupButton = nullptr, *CloseButton = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QLabel *Heading1Panel = nullptr, *Heading2Panel = nullptr, *Heading3Panel = nullptr;
    QLabel *DateLabel = nullptr, *PageLabel = nullptr;
    QFrame *Heading4Panel = nullptr, *Heading5Panel = nullptr;
    QLabel *Heading4Label = nullptr, *Heading5Label = nullptr;
    QListWidget* PreviewGrid = nullptr;
    QFrame* DividerPanel = nullptr;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TextPageSetup pageSetup() const;
    void applyFonts();
    void layoutPanels();
    void showPageNumber();
    void setZoom(int percent);

    TextReport report_;
    QSettings& settings_;
    Prompter& prompter_;
    QDateTime now_;
    ReportFonts fonts_;
    ReportFonts design_;  // the form's own fonts, kept for the dot-matrix screen
    bool fontsChanged_ = false;
    int zoom_ = 100;
    const ExportTable* table_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    PrintSetup printSetup_;
    PageSetup pageSetup_;
    TReportFontForm::FontChooser chooser_;
    QWidget* content_ = nullptr;
    std::vector<int> linePages_;  // the page each line prints on
};

// The enquiry print's way in: the preview of `report`, exporting `cells`
// when given, with the program's settings.  The dialog's result.
int ShowTextReportPreview(const TextReport& report, Prompter& prompter, QWidget* parent = nullptr,
                          const ExportTable* cells = nullptr);

}  // namespace tv
