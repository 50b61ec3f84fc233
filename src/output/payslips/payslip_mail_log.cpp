/*
 * Supplies the log viewer's data without widgets. LogViewerKindOf maps a letter to a kind, and
 * LogViewerFile builds that kind's dated file path. ReadLogLines loads the file as UTF-8 lines,
 * SepaCharacterLines renders the SEPA table for kind "C", and WrapLogLine splits a line for
 * printing by a width measure the caller supplies. The functions share no state; a kind from
 * LogViewerKindOf is what the others take.
 */
#include "output/payslips/payslip_mail_log.h"

#include <fstream>

#include "platform/values/codepage.h"
#include "platform/values/text.h"
#include "rules/iban_sepa.h"

namespace tv {

namespace {

// Bytes of the UTF-8 character that starts at `text[i]`.
std::size_t CharLength(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte sets the length: 0xF0 and up opens a 4-byte sequence, 0xE0 a 3-byte one and
    // 0xC0 a 2-byte one. ASCII and stray continuation bytes count as 1, so a walk over the text
    // always advances.
    const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // Clamped so a sequence cut short at the end never reaches past the text; a 3-byte lead as the
    // last byte gives 1.
    return std::min(len, text.size() - i);
}

}  // namespace

std::optional<LogViewerKind> LogViewerKindOf(std::string_view letter) {
    if (letter == "S" || letter == "s")
        return LogViewerKind{"S", "View SMTP Log File", "SMTPLog_", "SMTP Server Log ", false};
    if (letter == "I" || letter == "i")
        return LogViewerKind{"I", "IBAN Generation Log", "IBAN_Gen_", "IBAN Generation Log ", true};
    if (letter == "C" || letter == "c")
        return LogViewerKind{"C", "Alternative Character Set for SEPA", "", "SMTP Server Log ",
                             false};
    return std::nullopt;
}

std::filesystem::path LogViewerFile(const LogViewerKind& kind,
                                    const std::filesystem::path& outputFolder, Date day) {
    // Kind "C" has no prefix, so it gets an empty path and its lines come from SepaCharacterLines
    // instead.
    if (kind.filePrefix.empty()) return {};
    // The prefix, the day as dd_mm_yyyy and ".txt": the same name RunPayslips appends its session
    // log to.
    return outputFolder / (kind.filePrefix + day.format("dd_mm_yyyy") + ".txt");
}

std::vector<std::string> ReadLogLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    // An absent or unreadable file gives no lines rather than an error.
    if (!in) return lines;
    for (std::string line; std::getline(in, line);) {
        // The file is read in binary, so a CRLF line keeps its CR through getline; dropping it
        // here makes both line endings give the same text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The IBAN log is written in the tables' code page, the mail log in
        // UTF-8: a line that is not UTF-8 is read as Windows-1252.
        if (!IsValidUtf8(line)) line = Cp1252ToUtf8(line);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> SepaCharacterLines() {
    std::vector<std::string> lines;
    for (const SepaCharRule& rule : SepaCharMap)
        lines.push_back(CharsToUtf8(std::u32string(1, rule.character)) + " " +
                        std::string(1, rule.replacement) + " " + std::string(rule.description));
    return lines;
}

std::string PersonalDataMailWarning(const LogViewerKind& kind) {
    // TrimBlanksA drops the trailing blank of subjects such as "IBAN Generation Log ", so the
    // sentence reads "The IBAN Generation Log holds ...". Of the three kinds, only "I" sets
    // personalData.
    return "The " + TrimBlanksA(kind.mailSubject) +
           " holds employees' bank account numbers (IBANs) and names.\r\n\r\n"
           "Send it to support only when support has asked for it, and only by a secure "
           "route.\r\n\r\nDo you want to hand it to your mail program?";
}

std::vector<std::string> WrapLogLine(std::string_view line, int maxWidth,
                                     const std::function<int(std::string_view)>& width) {
    std::vector<std::string> out;
    // An empty line, or one that already fits, is returned as one piece without measuring any part
    // of it.
    if (line.empty() || width(line) <= maxWidth) {
        out.emplace_back(line);
        return out;
    }
    std::size_t start = 0;
    while (start < line.size()) {
        // The longest run of whole characters that fits (at least one).
        std::size_t end = start + CharLength(line, start);
        std::size_t lastBreak = std::string_view::npos;
        while (end < line.size()) {
            const std::size_t next = end + CharLength(line, end);
            // Measures the whole piece from start rather than summing characters, and stops before
            // the first character that would overflow.
            if (width(line.substr(start, next - start)) > maxWidth) break;
            // Remembers the position just past the last blank that still fits, so a break leaves
            // the blank at the end of the piece.
            if (line[end] == ' ') lastBreak = end + 1;
            end = next;
        }
        // The piece breaks at the blank only when the line goes on past it and a blank lies after
        // start; otherwise it is cut inside a word. For "ab cd" at width 4 with one unit per byte,
        // end reaches 4 and lastBreak is 3, giving "ab " and "cd".
        if (end < line.size() && lastBreak != std::string_view::npos && lastBreak > start)
            end = lastBreak;
        out.emplace_back(line.substr(start, end - start));
        start = end;
    }
    return out;
}

}  // namespace tv
