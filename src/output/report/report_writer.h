#pragma once
// The imperative report engine: a report routine drives it with drawing
// calls (start a document, print at the margins or at tab stops, move down
// a line, rules and shading, tables, new pages, end the document) and it
// lays the pages out on a device grid of `resolution` dots per inch,
// handing every page within the print range to a PageSink as display-list
// items in points.  Positions given in units (inch, millimetre, point)
// are measured from the margins and kept within them; the current
// position, tabs and table columns are whole device dots.
//
// Destinations: the preview (pages drawn on the sink given to startDoc,
// each inside a black frame when the page border is on), the printer and
// the print file (both through a PrintSystem).  A print-file job goes to
// the printer's driver with the printer's output file set to the file name
// ("rptworks.prn" when none is set); endDoc puts the printer's own
// destination back.  Three hooks run around the pages: on print at the
// very start of startDoc, on first page at its end, on new page at every
// newPage (after the page has started: headings).
//
// Text is filled by default: each text first fills its cell with the
// brush, as an opaque text over shading would; the transparent text style
// leaves what lies under the text uncovered.
//
// Every page is laid out identically whatever reaches the sink: pages
// outside the range are laid out and dropped, so the page total is always
// the report's.  The page is A4 (portrait or landscape) unless setPaper
// names the printer's paper, with no unprintable strip unless one is set.
//
// Failures: the first failure of the sink (its problem() turns non-empty,
// or it throws) aborts the job: nothing more is drawn, endDoc() returns
// false and problem() holds the one message to show.  A tab number that
// does not exist is reported through the prompter ("Tab does not exist!")
// and prints nothing.

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <climits>
#include <functional>
#include <optional>
#include <vector>

#include "output/report/page_sink.h"
#include "output/report/print_system.h"

namespace tv {

class Prompter;

enum class Units { Inch, MM, Point };
enum class Justify { Left, Right, Center };
enum class LineMeasure { TextHeight, LinesPerInch };
enum class LineWidth { Default, Fine, Normal, Double, Thick, Heavy };
enum class HeaderStyle { Normal, DoubleLine, ThickLine };
enum class Destination { Preview, Printer, File };
// Filled: text covers what lies under its cell with the brush.
enum class TextBackground { Filled, Transparent };

// The print file of a print-file job whose file name is empty.
inline constexpr const char* kDefaultPrintFile = "rptworks.prn";

class ReportWriter {
public:
    explicit ReportWriter(Prompter& prompter);

    // Set up (before startDoc).
    void setResolution(int dotsPerInch) { dpi_ = dotsPerInch > 0 ? dotsPerInch : 300; }
    int resolution() const { return dpi_; }
    // During a document the margins follow at once, the position goes to
    // the page's top and is kept there (setPagePosition); the pages started
    // from then on take the new orientation.
    void setLandscape(bool landscape);
    bool landscape() const { return landscape_; }
    // The paper's portrait size in points (A4 unless set).
    void setPaper(const QSizeF& portraitPoints);
    // The unprintable strip of a printer at the left and top, in inches.
    void setPrintableOffset(double leftInches, double topInches);
    void setUnits(Units units);
    void setMargins(double top, double bottom, double left, double right);
    void setAutoPage(bool on) { autoPage_ = on; }
    void setLineMeasure(LineMeasure m) { lineMeasure_ = m; }
    void setLinesPerInch(int n) { linesPerInch_ = n; }
    void setLineWidth(LineWidth w) { lineWidth_ = w; }
    void setPrintRange(int first, int last);
    void setTitle(const QString& title) { title_ = title; }
    const QString& title() const { return title_; }
    void setDestination(Destination d) { destination_ = d; }
    Destination destination() const { return destination_; }
    void setFileName(const QString& name) { fileName_ = name; }
    const QString& fileName() const { return fileName_; }
    // The file a print-file job is written to: the file name, or
    // "rptworks.prn" when it is empty.
    QString printFileName() const;
    // A black frame round each preview page.
    void setPageBorder(bool on) { pageBorder_ = on; }
    bool pageBorder() const { return pageBorder_; }
    void setTextStyle(TextBackground style) { textStyle_ = style; }
    TextBackground textStyle() const { return textStyle_; }
    // Run at the start of startDoc, at its end, and by each newPage after
    // the page has started (headings).
    void setOnPrint(std::function<void()> hook) { onPrint_ = std::move(hook); }
    void setOnFirstPage(std::function<void()> hook) { onFirstPage_ = std::move(hook); }
    void setOnNewPage(std::function<void()> hook) { onNewPage_ = std::move(hook); }

    // Document.  The pages go to `sink` (the preview, a recording, a PDF);
    // the page border is drawn in the preview destination only.
    void startDoc(PageSink& sink);
    // The pages go to the printer, or into the print file when the
    // destination is File; the job takes the title unless it is a file.
    void startDoc(PrintSystem& printer);
    void newPage();
    // Ends the document; false when the job failed (problem() says why).
    bool endDoc();
    bool inProgress() const { return inProgress_; }
    int pageNum() const { return pageNum_; }
    int pageTotal() const { return pageTotal_; }
    int lineNum() const { return lineNum_; }
    const QString& problem() const { return problem_; }

    // Position (device dots unless "units").
    void nextLine();
    void previousLine();
    void setLineNum(int n);
    bool isPageEnd() const;
    void goToXPos(double x);
    void goToYPos(double y);
    void goToXY(double x, double y);
    void setPosition(int x, int y);
    int xPos() const { return x_; }
    int yPos() const { return y_; }
    // The position in units from the left and top margins.
    double xPosUnits() const { return (x_ - left_) / scaleX(); }
    double yPosUnits() const { return (y_ - top_) / scaleY(); }
    // Keeps the current position (startDoc keeps the page's top);
    // resetPagePosition goes back to the one kept.
    void setPagePosition();
    void resetPagePosition();
    void goToPageTop();
    void goToPageBottom();
    void home(Justify where);  // X to the left margin, right margin or centre
    int leftMargin() const { return left_; }
    int rightMargin() const { return right_; }
    int topMargin() const { return top_; }
    int bottomMargin() const { return bottom_; }
    // One line's advance in dots under the current measure and font.
    int lineSpacing() const;

    // Font.
    void setFont(const FontSpec& font) { font_ = font; }
    const FontSpec& font() const { return font_; }
    void setFontName(const QString& name) { font_.family = name; }
    void setFontSize(double points) { font_.pointSize = points; }
    void setFontColor(QRgb color) { font_.color = color; }
    void setFontBold(bool on) { font_.bold = on; }
    void setFontItalic(bool on) { font_.italic = on; }
    void setFontUnderline(bool on) { font_.underline = on; }
    void setFontStrikeout(bool on) { font_.strikeout = on; }
    void fontRegular();
    void setFontAngle(const QString& name, double points, double degrees);

    // Text.
    void print(const QString& text);
    void printJustify(Justify justify, const QString& text);
    void printLeft(const QString& text);
    void printCenter(const QString& text);
    void printRight(const QString& text);
    void printLine(const QString& text);
    void printParagraph(const QString& text);
    void printMemo(const QStringList& lines);

    // Rules, shading and shapes.
    void setPen(QRgb color, int widthDots);
    // Black, one dot wide.
    void setPenDefault() { setPen(0xff000000, 1); }
    void setBrush(std::optional<QRgb> fill) { brush_ = fill; }
    // Solid white.
    void setBrushDefault() { brush_ = 0xffffffff; }
    void drawLine();
    void drawDblLine();
    void drawBorder();
    void shadeLine(QRgb color);
    void lineTo(double x, double y);
    void rectangle(double x1, double y1, double x2, double y2);
    void ellipse(double x1, double y1, double x2, double y2);
    void roundRect(double x1, double y1, double x2, double y2, double cornerX, double cornerY);

    // Pictures, at their own physical size (96 dots per inch when unset).
    void drawGraphic(const QImage& picture);
    void positionGraphic(Justify justify, const QImage& picture);
    void stretchGraphic(const QImage& picture, double x1, double y1, double x2, double y2);

    // Tabs, numbered from 1 in the order set.
    void clearTabs() { tabs_.clear(); }
    int setTab(Justify justify, double position);
    void printTab(int n, const QString& text);
    void goToTab(int n);

    // Tables.
    void defineTable(int columns);
    void setTableColWidth(int column, double width);
    void setTableColJustify(int column, Justify justify);
    void setTableHeader(int column, const QString& text);
    void setTableLeftPos(double position);
    void setTableHorzOff(double value);
    void setTableVertOff(double value);
    void setTableBorder(bool on) { tableBorder_ = on; }
    void setTableHeaderShown(bool on) { tableHeader_ = on; }
    void setWrapTableText(bool on) { wrapTableText_ = on; }
    void setHeaderStyle(HeaderStyle s) { headerStyle_ = s; }
    void startTable();
    void printTableHeader();
    void printTableText(int column, const QString& text);
    void nextTableLine();
    void nextTableRow();
    void endTable();
    struct Column {
        int left = 0, width = 0;
        Justify justify = Justify::Left;
        QString header;
    };
    const std::vector<Column>& tableColumns() const { return columns_; }

private:
    struct Tab {
        int pos;
        Justify justify;
    };
    double scaleX() const;
    double scaleY() const;
    int pageWidth() const;
    int pageHeight() const;
    void convertMargins();
    int clampX(int x) const;
    int clampY(int y) const;
    int unitX(double x) const;  // a position in units from the left margin
    int unitY(double y) const;
    int textWidth(const QString& text) const;
    int textHeight() const;
    bool visible() const;
    QPointF pt(int x, int y) const;
    double ptLen(double dots) const { return dots * 72.0 / dpi_; }
    PageCanvas* canvas();
    void fail(const QString& message);
    template <class Call>
    void guard(const Call& call);
    void begin(PageSink* sink, PrintSystem* printer);
    void beginPage();
    void restorePrinter();
    void drawText(int x, int y, const QString& text);
    void drawRule(int x1, int y1, int x2, int y2, double widthDots);
    void drawShape(ShapeKind kind, int x1, int y1, int x2, int y2, QSizeF corner = {});
    int yAfterNextLine() const;
    void layoutColumns();

    Prompter& prompter_;
    PageSink* sink_ = nullptr;
    PageCanvas* canvas_ = nullptr;
    int dpi_ = 300;
    bool landscape_ = false;
    double paperPtW_ = kA4WidthPt, paperPtH_ = kA4HeightPt;
    double offsetInchX_ = 0, offsetInchY_ = 0;
    Units units_ = Units::Inch;
    double mTop_ = 1, mBottom_ = 1, mLeft_ = 1, mRight_ = 1;
    int top_ = 0, bottom_ = 0, left_ = 0, right_ = 0;
    bool autoPage_ = false;
    LineMeasure lineMeasure_ = LineMeasure::TextHeight;
    int linesPerInch_ = 0;
    LineWidth lineWidth_ = LineWidth::Default;
    int printFirst_ = 1, printLast_ = 999;
    QString title_;
    Destination destination_ = Destination::Preview;
    QString fileName_;
    bool pageBorder_ = false;
    TextBackground textStyle_ = TextBackground::Filled;
    std::function<void()> onPrint_, onFirstPage_, onNewPage_;
    PrintSystem* printer_ = nullptr;        // the job's print system, while it runs
    std::optional<QString> printerOutput_;  // the printer's own, while redirected
    int savedX_ = 0, savedY_ = 0;
    bool inProgress_ = false;
    bool aborted_ = false;
    QString problem_;
    int pageNum_ = 1, pageTotal_ = 1, lineNum_ = 1;
    int x_ = 0, y_ = 0;
    FontSpec font_;
    QRgb penColor_ = 0xff000000;
    int penWidth_ = 1;
    std::optional<QRgb> brush_ = 0xffffffff;
    std::vector<Tab> tabs_;
    std::vector<Column> columns_;
    int tableLeft_ = 0, horzOff_ = 0, vertOff_ = 0;
    int rowTop_ = 0, rowTextTop_ = 0, rowBottom_ = 0;
    bool rowHasText_ = false;
    bool tableBorder_ = true, tableHeader_ = true, wrapTableText_ = true;
    HeaderStyle headerStyle_ = HeaderStyle::Normal;
};

}  // namespace tv
