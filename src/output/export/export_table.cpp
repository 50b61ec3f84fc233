#include "output/export/export_table.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>

#include "output/report/atomic_file.h"
#include "platform/values/number_text.h"

namespace tv {

namespace {

const Cell& CellAt(const Row& row, qsizetype column) {
    static const Cell blank;
    const auto i = static_cast<std::size_t>(column);
    return i < row.size() ? row[i] : blank;
}

QString CsvField(const Cell& cell) {
    QString text = ExportCellText(cell);
    if (!std::holds_alternative<QString>(cell)) return text;
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        text = QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
               QLatin1Char('"');
    return text;
}

QString CsvLine(const QStringList& fields) {
    return fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

// Line ends inside a cell become line breaks.
QString HtmlCell(const QString& text) {
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

bool IsNumeric(const Cell& cell) {
    return std::holds_alternative<Money>(cell) || std::holds_alternative<std::int64_t>(cell);
}

// libxlsxwriter writes to a file name of its own; the workbook is built in
// a private temporary folder and then written in place as one piece.
bool WriteXlsx(const ExportTable& table, const std::filesystem::path& file, std::string* problem) {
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
    std::string sheetName = table.title.left(31).toStdString();
    for (char& c : sheetName)
        if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos) c = ' ';
    lxw_worksheet* sheet =
        workbook_add_worksheet(book, sheetName.empty() ? nullptr : sheetName.c_str());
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
                if (!t->isEmpty())
                    worksheet_write_string(sheet, r, col, t->toStdString().c_str(),
                                           t->contains(QLatin1Char('\n')) ? wrap : nullptr);
            }
        }
        ++r;
    }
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
    return WriteFileAtomically(
        file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), problem);
}

}  // namespace

QString ExportCellText(const Cell& cell) {
    if (const auto* m = std::get_if<Money>(&cell)) return QString::fromStdString(m->toString(2));
    return CellText(cell);
}

std::string CsvText(const ExportTable& table) {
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

std::optional<ExportFormat> ExportFormatOf(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".csv") return ExportFormat::Csv;
    if (ext == ".htm" || ext == ".html") return ExportFormat::Html;
    if (ext == ".xlsx") return ExportFormat::Xlsx;
    return std::nullopt;
}

bool WriteExport(const ExportTable& table, ExportFormat format, const std::filesystem::path& file,
                 std::string* problem) {
    switch (format) {
        case ExportFormat::Csv:
            return WriteFileAtomically(file, CsvText(table), problem);
        case ExportFormat::Html:
            return WriteFileAtomically(file, HtmlText(table), problem);
        case ExportFormat::Xlsx:
            return WriteXlsx(table, file, problem);
    }
    return false;
}

}  // namespace tv
