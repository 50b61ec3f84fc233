/*
 * Writes an ExportTable (its title, heading lines, column headers, rows of typed cells, footer and
 * label-column count) to each export format. The headers fix the column count: CellAt supplies a
 * blank for a cell a row lacks, and cells past the last header are never read. Text formats are
 * built whole as one string and passed to WriteFileAtomically. The workbook is built by
 * libxlsxwriter in a temporary folder and its bytes then go through the same call. Cell text comes
 * from ExportCellText, so money always shows two decimals; the rich-text writer measures its
 * columns and splits them into page-wide bands that repeat the row-label columns.
 */
#include "output/export/export_table.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "output/report/atomic_file.h"
#include "output/report/text_metrics.h"
#include "platform/values/codepage.h"
#include "platform/values/number_text.h"

namespace tv {

namespace {

// A shared blank stands in for the cells a short row lacks, so every row reads as wide as the
// headers.
const Cell& CellAt(const Row& row, qsizetype column) {
    static const Cell blank;
    const auto i = static_cast<std::size_t>(column);
    return i < row.size() ? row[i] : blank;
}

QString CsvField(const Cell& cell) {
    QString text = ExportCellText(cell);
    // Only text cells are quoted; numbers, dates and flags are written bare.
    if (!std::holds_alternative<QString>(cell)) return text;
    // For example, the text He said "hi", ok becomes "He said ""hi"", ok": inner quotes are
    // doubled and the whole field is wrapped in quotes.
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        text = QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
               QLatin1Char('"');
    return text;
}

// Lines end in CR LF.
QString CsvLine(const QStringList& fields) {
    return fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

// Line ends inside a cell become line breaks.
QString HtmlCell(const QString& text) {
    // Escaping runs first, so the inserted <br> tags are not escaped themselves.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// Money and whole numbers count as figures and are right-aligned in the HTML, plain-text and
// rich-text outputs; dates are not.
bool IsNumeric(const Cell& cell) {
    return std::holds_alternative<Money>(cell) || std::holds_alternative<std::int64_t>(cell);
}

// libxlsxwriter writes to a file name of its own; the workbook is built in
// a private temporary folder and then written in place as one piece.
bool WriteXlsx(const ExportTable& table, const std::filesystem::path& file, std::string* problem) {
    // The temporary folder and its workbook are removed when dir goes out of scope, after the
    // bytes have been read.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        if (problem)
            *problem = "No temporary folder for the workbook: " + dir.errorString().toStdString();
        return false;
    }
    const std::string temp = dir.filePath(QStringLiteral("export.xlsx")).toStdString();
    lxw_workbook* book = workbook_new(temp.c_str());
    if (!book) {
        if (problem) *problem = "The workbook could not be started.";
        return false;
    }
    // The sheet name is cut to 31 characters, and each character a sheet name may not hold becomes
    // a blank. An empty name passes null, so the library picks its default name.
    std::string sheetName = table.title.left(31).toStdString();
    for (char& c : sheetName)
        if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos) c = ' ';
    lxw_worksheet* sheet =
        workbook_add_worksheet(book, sheetName.empty() ? nullptr : sheetName.c_str());
    // There is one format per cell kind: bold headings, money with thousands separators and two
    // decimals, whole numbers, dd/mm/yyyy dates, and wrapped text.
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    lxw_format* whole = workbook_add_format(book);
    format_set_num_format(whole, "0");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* wrap = workbook_add_format(book);
    format_set_text_wrap(wrap);
    // Headings fill row 0. Data starts at row 1 with one sheet row per table row, even when a row
    // is all blank.
    for (qsizetype c = 0; c < table.headers.size(); ++c)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                               table.headers[c].toStdString().c_str(), bold);
    lxw_row_t r = 1;
    for (const Row& row : table.rows) {
        for (qsizetype c = 0; c < table.headers.size(); ++c) {
            const Cell& cell = CellAt(row, c);
            const auto col = static_cast<lxw_col_t>(c);
            if (const auto* m = std::get_if<Money>(&cell)) {
                // Two decimals as the reports print them; the double is the
                // nearest to the cents, so the cell reads back as written.
                const std::int64_t cents = RoundCurrency(2, *m).units() / Money::kCent;
                worksheet_write_number(sheet, r, col, static_cast<double>(cents) / 100.0, money);
            } else if (const auto* n = std::get_if<std::int64_t>(&cell)) {
                worksheet_write_number(sheet, r, col, static_cast<double>(*n), whole);
            } else if (const auto* d = std::get_if<Date>(&cell)) {
                // A blank date leaves its cell empty; any other date is written at midnight with
                // the date format.
                if (!d->isBlank()) {
                    lxw_datetime when{d->year(),
                                      static_cast<std::uint8_t>(d->month()),
                                      static_cast<std::uint8_t>(d->day()),
                                      0,
                                      0,
                                      0};
                    worksheet_write_datetime(sheet, r, col, &when, date);
                }
            } else if (const auto* f = std::get_if<bool>(&cell)) {
                worksheet_write_boolean(sheet, r, col, *f ? 1 : 0, nullptr);
            } else if (const auto* t = std::get_if<QString>(&cell)) {
                // Empty text writes nothing. Text containing a line break gets the wrap format so
                // that its lines show.
                if (!t->isEmpty())
                    worksheet_write_string(sheet, r, col, t->toStdString().c_str(),
                                           t->contains(QLatin1Char('\n')) ? wrap : nullptr);
            }
        }
        ++r;
    }
    // Closing the workbook writes it to the temporary path, and only then can its bytes be read
    // back.
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        if (problem)
            *problem = std::string("The workbook could not be written: ") + lxw_strerror(closed);
        return false;
    }
    QFile built(QString::fromStdString(temp));
    if (!built.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = "The workbook could not be read back: " + built.errorString().toStdString();
        return false;
    }
    const QByteArray bytes = built.readAll();
    // The bytes reach the target through WriteFileAtomically, as the text of every other format
    // does.
    return WriteFileAtomically(
        file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), problem);
}

// A cell on one line: line ends (and tabs) become blanks.
QString OneLine(const Cell& cell) {
    // Used by the plain-text, tab, DIF and SYLK writers, which give each cell one line. Tabs are
    // replaced too, so a tab-delimited cell cannot split into two columns.
    QString t = ExportCellText(cell);
    for (QChar& c : t)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return t;
}

QString RtfEscaped(const QString& text) {
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Backslash and braces are RTF control characters and take a backslash. A line end inside
        // a cell becomes a \line break, and carriage returns and tabs become blanks.
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\line ");
        else if (c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            out += QLatin1Char(' ');
        else if (u < 0x80)
            out += c;
        else  // \uN takes a signed 16-bit number, with "?" for readers without Unicode
            out += QStringLiteral("\\u%1?").arg(static_cast<int>(static_cast<std::int16_t>(u)));
    }
    return out;
}

// DIF text is written in Windows-1252 by way of Utf8ToCp1252.
std::string Ansi(const QString& text) {
    return Utf8ToCp1252(text.toStdString());
}

// A DIF or SYLK number: money with its two decimals, whole numbers plainly.
std::optional<QString> NumberText(const Cell& cell) {
    // Dates and flags get no number and are written as text.
    if (const auto* m = std::get_if<Money>(&cell)) return QString::fromStdString(m->toString(2));
    if (const auto* n = std::get_if<std::int64_t>(&cell)) return QString::number(*n);
    return std::nullopt;
}

}  // namespace

// Money always shows exactly two decimals through toString(2); every other kind takes CellText's
// form.
QString ExportCellText(const Cell& cell) {
    if (const auto* m = std::get_if<Money>(&cell)) return QString::fromStdString(m->toString(2));
    return CellText(cell);
}

std::string CsvText(const ExportTable& table) {
    // The text opens with a byte-order mark, so a spreadsheet opening the UTF-8 file recognises
    // its encoding.
    QString out = QStringLiteral("\uFEFF");
    QStringList heads;
    for (const QString& h : table.headers) heads << CsvField(Cell(h));
    out += CsvLine(heads);
    for (const Row& row : table.rows) {
        QStringList fields;
        for (qsizetype c = 0; c < table.headers.size(); ++c) fields << CsvField(CellAt(row, c));
        out += CsvLine(fields);
    }
    return out.toStdString();
}

std::string HtmlText(const ExportTable& table) {
    // The escaped title fills both the <title> and the <h1>, and each heading becomes a <th> cell.
    QString out =
        QStringLiteral(
            "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
            "</head>\n<body>\n<h1>%1</h1>\n<table border=\"1\" cellspacing=\"0\" "
            "cellpadding=\"3\">\n"
            "<tr>")
            .arg(table.title.toHtmlEscaped());
    for (const QString& h : table.headers) out += QStringLiteral("<th>%1</th>").arg(HtmlCell(h));
    out += QStringLiteral("</tr>\n");
    for (const Row& row : table.rows) {
        out += QStringLiteral("<tr>");
        for (qsizetype c = 0; c < table.headers.size(); ++c) {
            const Cell& cell = CellAt(row, c);
            out +=
                IsNumeric(cell) ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>");
            out += HtmlCell(ExportCellText(cell)) + QStringLiteral("</td>");
        }
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    return out.toStdString();
}

std::string PlainText(const ExportTable& table) {
    // Each column is as wide, in characters, as the larger of its heading and its widest one-line
    // cell.
    const qsizetype n = table.headers.size();
    std::vector<qsizetype> width(static_cast<std::size_t>(n));
    for (qsizetype c = 0; c < n; ++c) width[std::size_t(c)] = table.headers[c].size();
    for (const Row& row : table.rows)
        for (qsizetype c = 0; c < n; ++c)
            width[std::size_t(c)] = std::max(width[std::size_t(c)], OneLine(CellAt(row, c)).size());
    // line() pads each column to its width, on the left or the right as right(c) says. It joins
    // the columns with two blanks and chops the trailing blanks before ending the line with CR LF.
    auto line = [&](auto text, auto right) {
        QString out;
        for (qsizetype c = 0; c < n; ++c) {
            const QString t = text(c);
            out += right(c) ? t.rightJustified(width[std::size_t(c)])
                            : t.leftJustified(width[std::size_t(c)]);
            if (c + 1 < n) out += QStringLiteral("  ");
        }
        while (out.endsWith(QLatin1Char(' '))) out.chop(1);
        return out + QStringLiteral("\r\n");
    };
    QString out;
    // The output runs in this order: title, heading lines, a blank line, headings, a rule of
    // dashes for each column, the rows, then the footer after a blank line.
    if (!table.title.isEmpty()) out += table.title + QStringLiteral("\r\n");
    for (const QString& l : table.headerLines) out += l + QStringLiteral("\r\n");
    out += QStringLiteral("\r\n");
    out += line([&](qsizetype c) { return table.headers[c]; }, [](qsizetype) { return false; });
    out += line([&](qsizetype c) { return QString(width[std::size_t(c)], QLatin1Char('-')); },
                [](qsizetype) { return false; });
    // Figures are right-aligned; headings and text are left-aligned.
    for (const Row& row : table.rows)
        out += line([&](qsizetype c) { return OneLine(CellAt(row, c)); },
                    [&](qsizetype c) { return IsNumeric(CellAt(row, c)); });
    if (!table.footer.isEmpty())
        out += QStringLiteral("\r\n") + table.footer + QStringLiteral("\r\n");
    return out.toStdString();
}

namespace {

// The rich-text page: landscape A4 less half-inch margins, in twips, and
// the table set in 8 points (cells padded by kRtfGap each side).
constexpr int kRtfPageWidth = 16838, kRtfPageHeight = 11906, kRtfMargin = 720;
// For example, 16838 less two 720 margins leaves 15398 twips of text width; a quarter of that,
// 3849, is the widest column.
constexpr int kRtfTextWidth = kRtfPageWidth - 2 * kRtfMargin;
constexpr int kRtfGap = 60;
// Eight points is written as \fs16, because \fs counts half-points.
constexpr double kRtfPointSize = 8;
// A text cell wider than this wraps between its words.
constexpr int kRtfWidestColumn = kRtfTextWidth / 4;

// TextWidthPt gives points, and a point is twenty twips. The 1.25 leaves room for the wider
// fallback face, and the result is rounded up, so a word 10 points wide measures 250 twips.
int Twips(const QString& text, bool bold) {
    FontSpec font;
    font.pointSize = kRtfPointSize;
    font.bold = bold;
    // Measured in Arial's widths; a reader without Arial sets the text in
    // a wider face (DejaVu Sans, bold a quarter wider), which must fit too.
    return static_cast<int>(std::ceil(TextWidthPt(font, text) * 20 * 1.25));
}

// The widest word of a text: what its cell cannot be narrower than.
int WidestWord(const QString& text, bool bold) {
    // Line ends count as blanks and empty pieces between repeated blanks are skipped; empty text
    // gives 0.
    int widest = 0;
    for (const QString& word : QString(text)
                                   .replace(QLatin1Char('\n'), QLatin1Char(' '))
                                   .split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, Twips(word, bold));
    return widest;
}

// A row with text in its first cell alone (a sub-total's label, a closing
// note): a line of its own across the table.
bool LineRow(const Row& row) {
    // An empty row, or one whose first cell is not text, is never a line row; a row of a single
    // text cell always is.
    if (row.empty() || !std::holds_alternative<QString>(row.front())) return false;
    for (std::size_t c = 1; c < row.size(); ++c)
        if (!ExportCellText(row[c]).isEmpty()) return false;
    return true;
}

// Each column as wide as its widest figure or line of text (a long text
// up to kRtfWidestColumn, wrapping between words beyond it), never
// narrower than the widest word of its heading or cells, padding included.
// Rows that are lines of their own take no part.
std::vector<int> RtfColumnWidths(const ExportTable& table) {
    std::vector<int> widths;
    for (qsizetype c = 0; c < table.headers.size(); ++c) {
        // Heading words are measured bold, as the heading row prints them; heading text does not
        // count towards the line width.
        int words = WidestWord(table.headers[c], true);
        int lines = 0;
        for (const Row& row : table.rows) {
            if (LineRow(row)) continue;
            const QString text = ExportCellText(CellAt(row, c));
            words = std::max(words, WidestWord(text, false));
            for (const QString& line : text.split(QLatin1Char('\n')))
                lines = std::max(lines, Twips(line, false));
        }
        // For example, a column whose longest line is 5000 twips and whose widest word is 900 gets
        // min(5000, 3849) = 3849, padded to 3969. A single 4500-twip word would override the cap.
        const int content = std::max(words, std::min(lines, kRtfWidestColumn));
        // Even with padding, no column is wider than the text width.
        widths.push_back(std::min(kRtfTextWidth, content + 2 * kRtfGap));
    }
    return widths;
}

// The columns of each band: the first band from the first column, every
// other band the row-label columns (when they take no more than a third
// of the width) followed by the next columns that fit across the page.
std::vector<std::vector<int>> RtfBands(const std::vector<int>& widths, int labelColumns) {
    const int n = static_cast<int>(widths.size());
    // Label columns repeat only while their running total stays within a third of the text width.
    // The first column that would pass that limit stops the repeat, and so do the ones after it.
    int repeated = 0, labels = 0;
    while (repeated < std::min(labelColumns, n) &&
           (labels + widths[std::size_t(repeated)]) * 3 <= kRtfTextWidth)
        labels += widths[std::size_t(repeated++)];
    // For example, widths 2000, 3000, 6000, 6000 and 6000 with one label column give the bands
    // 0-1-2 and 0-3-4.
    std::vector<std::vector<int>> bands;
    for (int next = 0; next < n;) {
        std::vector<int> band;
        int used = 0;
        // Every band after the first begins with the repeated label columns.
        if (!bands.empty())
            for (int k = 0; k < repeated; ++k) {
                band.push_back(k);
                used += widths[std::size_t(k)];
            }
        const std::size_t fixed = band.size();
        // A band always takes at least one new column, even one wider than the room left, so the
        // loop always advances.
        while (next < n &&
               (band.size() == fixed || used + widths[std::size_t(next)] <= kRtfTextWidth)) {
            used += widths[std::size_t(next)];
            band.push_back(next++);
        }
        bands.push_back(std::move(band));
    }
    // With no columns, a single empty band still yields one table.
    if (bands.empty()) bands.push_back({});
    return bands;
}

// One band as a table: its heading row, repeated at the top of every
// page the table runs onto, then a row per row of the table; a line row
// is one cell across the band.
QString RtfBandTable(const ExportTable& table, const std::vector<int>& band,
                     const std::vector<int>& widths) {
    // Each cell gets a thin single border on all four sides. \cellx takes the cell's right edge,
    // measured from the left of the row.
    const QString border = QStringLiteral(
        "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
        "\\clbrdrr\\brdrs\\brdrw10\\cellx%1");
    // rowDef writes one cell definition for each band column at its running right edge, or a
    // single cell spanning the whole band for a line row. A heading row also gets \trhdr, so it
    // repeats at the top of each page.
    auto rowDef = [&](bool heading, bool line) {
        QString def = QStringLiteral("\\trowd\\trgaph%1\\trleft0").arg(kRtfGap);
        if (heading) def += QStringLiteral("\\trhdr");
        int x = 0;
        for (int c : band) {
            x += widths[std::size_t(c)];
            if (!line) def += border.arg(x);
        }
        if (line) def += border.arg(x);
        return def + QStringLiteral("\n");
    };
    QString out = rowDef(true, false);
    for (int c : band)
        out += QStringLiteral("\\pard\\intbl\\b %1\\b0\\cell\n").arg(RtfEscaped(table.headers[c]));
    out += QStringLiteral("\\row\n");
    for (const Row& row : table.rows) {
        // A line row shows its first cell once across the band, in every band, so a sub-total
        // label appears beside each split of the columns.
        if (LineRow(row)) {
            out += rowDef(false, true) + QStringLiteral("\\pard\\intbl %1\\cell\n\\row\n")
                                             .arg(RtfEscaped(ExportCellText(row.front())));
            continue;
        }
        out += rowDef(false, false);
        for (int c : band) {
            const Cell& v = CellAt(row, c);
            out += QStringLiteral("\\pard\\intbl%1 %2\\cell\n")
                       .arg(IsNumeric(v) ? QStringLiteral("\\qr") : QString(),
                            RtfEscaped(ExportCellText(v)));
        }
        out += QStringLiteral("\\row\n");
    }
    return out;
}

}  // namespace

std::string RtfText(const ExportTable& table) {
    QString out = QStringLiteral(
                      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n"
                      "\\paperw%1\\paperh%2\\landscape\\margl%3\\margr%3\\margt%3\\margb%3\n"
                      "\\uc1\\f0\\fs%4\n")
                      .arg(kRtfPageWidth)
                      .arg(kRtfPageHeight)
                      .arg(kRtfMargin)
                      .arg(static_cast<int>(kRtfPointSize * 2));
    // The title is set bold at 14 points (\fs28), followed by each heading line as a paragraph of
    // its own.
    if (!table.title.isEmpty())
        out += QStringLiteral("{\\pard\\b\\fs28 %1\\par}\n").arg(RtfEscaped(table.title));
    for (const QString& l : table.headerLines)
        out += QStringLiteral("{\\pard %1\\par}\n").arg(RtfEscaped(l));
    // The widths are measured once and shared by all bands, so a column is equally wide wherever
    // it repeats.
    const std::vector<int> widths = RtfColumnWidths(table);
    const std::vector<std::vector<int>> bands = RtfBands(widths, table.labelColumns);
    for (std::size_t b = 0; b < bands.size(); ++b) {
        // An empty paragraph between bands keeps their tables apart.
        if (b > 0) out += QStringLiteral("\\pard\\par\n");
        out += RtfBandTable(table, bands[b], widths);
    }
    // A closing empty paragraph ends the last table before the footer.
    out += QStringLiteral("\\pard\\par\n");
    if (!table.footer.isEmpty())
        out += QStringLiteral("{\\pard\\fs16 %1\\par}\n").arg(RtfEscaped(table.footer));
    out += QStringLiteral("}\n");
    return out.toStdString();
}

std::string TsvText(const ExportTable& table) {
    // Tabs join the fields without quoting. OneLine has already turned tabs and line ends into
    // blanks, so every cell stays in its column.
    QString out = QStringLiteral("\uFEFF");
    QStringList heads;
    for (const QString& h : table.headers) heads << OneLine(Cell(h));
    out += heads.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    for (const Row& row : table.rows) {
        QStringList fields;
        for (qsizetype c = 0; c < table.headers.size(); ++c) fields << OneLine(CellAt(row, c));
        out += fields.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return out.toStdString();
}

std::string DifText(const ExportTable& table) {
    // A DIF string is quoted; a quote inside one is doubled.
    auto str = [](const QString& t) {
        return "1,0\r\n\"" + Ansi(QString(t).replace(QLatin1Char('"'), QStringLiteral("\"\""))) +
               "\"\r\n";
    };
    const qsizetype n = table.headers.size();
    // The header gives the title, the column count (VECTORS), the row count including the heading
    // row (TUPLES) and then DATA. Each is a topic line, a number pair and a string, so three rows
    // give a TUPLES count of 4.
    std::string out = "TABLE\r\n0,1\r\n\"" + Ansi(table.title) + "\"\r\n";
    out += "VECTORS\r\n0," + std::to_string(n) + "\r\n\"\"\r\n";
    out += "TUPLES\r\n0," + std::to_string(table.rows.size() + 1) + "\r\n\"\"\r\n";
    out += "DATA\r\n0,0\r\n\"\"\r\n";
    // Each row, the heading row first, starts with the -1,0 BOT special entry.
    out += "-1,0\r\nBOT\r\n";
    for (const QString& h : table.headers) out += str(OneLine(Cell(h)));
    for (const Row& row : table.rows) {
        out += "-1,0\r\nBOT\r\n";
        for (qsizetype c = 0; c < n; ++c) {
            const Cell& v = CellAt(row, c);
            // A figure becomes a numeric entry: 0 with the value, then V. Anything else becomes a
            // string entry: 1,0 and then its quoted text.
            if (const auto number = NumberText(v))
                out += "0," + number->toStdString() + "\r\nV\r\n";
            else
                out += str(OneLine(v));
        }
    }
    // EOD closes the data.
    out += "-1,0\r\nEOD\r\n";
    return out;
}

std::string SylkText(const ExportTable& table) {
    // A SYLK text is quoted; a semicolon inside one is doubled.
    auto text = [](const QString& t) {
        return "K\"" + QString(t).replace(QLatin1Char(';'), QStringLiteral(";;")).toStdString() +
               "\"";
    };
    const qsizetype n = table.headers.size();
    // The ID record comes first. Then B gives the table's bounds: the rows plus the heading row,
    // and the column count.
    std::string out = "ID;PTallyvane Payroll\r\n";
    out += "B;Y" + std::to_string(table.rows.size() + 1) + ";X" + std::to_string(n) + "\r\n";
    // Headings fill row 1, because SYLK rows and columns count from 1; data starts at row 2.
    for (qsizetype c = 0; c < n; ++c)
        out +=
            "C;Y1;X" + std::to_string(c + 1) + ";" + text(OneLine(Cell(table.headers[c]))) + "\r\n";
    std::size_t y = 2;
    for (const Row& row : table.rows) {
        for (qsizetype c = 0; c < n; ++c) {
            const Cell& v = CellAt(row, c);
            const std::string at = "C;Y" + std::to_string(y) + ";X" + std::to_string(c + 1) + ";";
            // A figure goes as a bare K value. Empty text writes no record at all, leaving the
            // cell empty.
            if (const auto number = NumberText(v))
                out += at + "K" + number->toStdString() + "\r\n";
            else if (const QString t = OneLine(v); !t.isEmpty())
                out += at + text(t) + "\r\n";
        }
        ++y;
    }
    // E ends the file.
    out += "E\r\n";
    return out;
}

const std::vector<ExportFormatInfo>& ExportFormats() {
    // Word is rich text under a .doc name, and WriteExport writes both from RtfText.
    static const std::vector<ExportFormatInfo> formats{
        {ExportFormat::Xlsx, "Excel workbook", "Excel workbook (*.xlsx)", ".xlsx"},
        {ExportFormat::Html, "HTML", "HTML file (*.html *.htm)", ".html"},
        {ExportFormat::Word, "Word document", "Word document, rich text (*.doc)", ".doc"},
        {ExportFormat::Text, "Text", "Text file (*.txt)", ".txt"},
        {ExportFormat::Rtf, "Rich text", "Rich text file (*.rtf)", ".rtf"},
        {ExportFormat::Csv, "Comma delimited", "Comma delimited (*.csv)", ".csv"},
        {ExportFormat::Tsv, "Tab delimited", "Tab delimited (*.tsv *.tab)", ".tsv"},
        {ExportFormat::Dif, "DIF", "Data Interchange Format (*.dif)", ".dif"},
        {ExportFormat::Sylk, "SYLK", "Symbolic Link (*.slk)", ".slk"},
    };
    return formats;
}

const ExportFormatInfo& ExportFormatInfoOf(ExportFormat format) {
    for (const ExportFormatInfo& f : ExportFormats())
        if (f.format == format) return f;
    // A format not in the list falls back to the first entry, the workbook.
    return ExportFormats().front();
}

// The day and month are two digits and the year is four.
QString ExportFooter(const QDate& date) {
    return QStringLiteral("Exported from Tallyvane Payroll 2025 - ") +
           date.toString(QStringLiteral("dd/MM/yyyy"));
}

std::optional<ExportFormat> ExportFormatOf(const std::filesystem::path& file) {
    // The extension keeps its dot and is lower-cased, so "REPORT.CSV" maps to Csv; a file without
    // a listed extension gives nullopt.
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".csv") return ExportFormat::Csv;
    if (ext == ".htm" || ext == ".html") return ExportFormat::Html;
    if (ext == ".xlsx") return ExportFormat::Xlsx;
    if (ext == ".txt") return ExportFormat::Text;
    if (ext == ".rtf") return ExportFormat::Rtf;
    if (ext == ".doc") return ExportFormat::Word;
    if (ext == ".tsv" || ext == ".tab") return ExportFormat::Tsv;
    if (ext == ".dif") return ExportFormat::Dif;
    if (ext == ".slk") return ExportFormat::Sylk;
    return std::nullopt;
}

bool WriteExport(const ExportTable& table, ExportFormat format, const std::filesystem::path& file,
                 std::string* problem) {
    // Rich text and Word share RtfText; the workbook alone goes through WriteXlsx.
    switch (format) {
        case ExportFormat::Csv:
            return WriteFileAtomically(file, CsvText(table), problem);
        case ExportFormat::Html:
            return WriteFileAtomically(file, HtmlText(table), problem);
        case ExportFormat::Xlsx:
            return WriteXlsx(table, file, problem);
        case ExportFormat::Text:
            return WriteFileAtomically(file, PlainText(table), problem);
        case ExportFormat::Rtf:
        case ExportFormat::Word:
            return WriteFileAtomically(file, RtfText(table), problem);
        case ExportFormat::Tsv:
            return WriteFileAtomically(file, TsvText(table), problem);
        case ExportFormat::Dif:
            return WriteFileAtomically(file, DifText(table), problem);
        case ExportFormat::Sylk:
            return WriteFileAtomically(file, SylkText(table), problem);
    }
    // Reached only for a value outside the formats the switch lists.
    return false;
}

}  // namespace tv
