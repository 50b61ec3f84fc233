#pragma once
// What the log viewer shows, without widgets.  One viewer serves several
// kinds of text, each chosen by a letter:
//   "S" today's SMTP log of the output folder ("SMTPLog_dd_mm_yyyy.txt"),
//   "I" today's IBAN generation log ("IBAN_Gen_dd_mm_yyyy.txt"),
//   "C" the table of the alternative SEPA characters (no file).
// A kind names its caption, its file, the subject of the mail to support,
// and whether its text holds personal data (the IBAN log does: employees'
// bank accounts), which the viewer warns about before mailing it.
//
// Printed lines are wrapped at the page's width rather than cut off.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/date.h"

namespace tv {

struct LogViewerKind {
    std::string letter;       // "S", "I", "C"
    std::string caption;      // the window's title
    std::string filePrefix;   // "SMTPLog_"; empty: no file
    std::string mailSubject;  // "SMTP Server Log "
    bool personalData = false;
};

// The kind of a letter (any case); nullopt for an unknown letter.
std::optional<LogViewerKind> LogViewerKindOf(std::string_view letter);

// The kind's file of a day in the output folder; empty for "C".
std::filesystem::path LogViewerFile(const LogViewerKind& kind,
                                    const std::filesystem::path& outputFolder, Date day);

// The lines of a text file (CRLF or LF) as UTF-8, a line in Windows-1252
// converted; empty when the file cannot be read.
std::vector<std::string> ReadLogLines(const std::filesystem::path& file);

// The SEPA character table, one line per row: character, replacement and
// description separated by blanks.
std::vector<std::string> SepaCharacterLines();

// The warning shown before a log holding personal data is mailed.
std::string PersonalDataMailWarning(const LogViewerKind& kind);

// Splits a line into pieces no wider than `maxWidth` as `width` measures
// them, breaking after a blank where one is in reach, else inside a word.
// An empty line stays one empty piece.
std::vector<std::string> WrapLogLine(std::string_view line, int maxWidth,
                                     const std::function<int(std::string_view)>& width);

}  // namespace tv
