/*
 * Turns the bytes of a time-sheet CSV file into import rows, and writes the template such a file
 * starts from. ReadTimeSheetFile decodes the bytes and splits them with SplitCsvRecords, then
 * keeps the records above the heading line as a preview. It reads the heading line through
 * ReadHeadingLine into the mapped columns and hands each later record to one ImportLineReader,
 * which matches it to an employee and fills an ImportRow. The reader writes into the same
 * TimeSheetFile the heading step filled, so the columns must be set before the first data line is
 * read. ImportedRowsOf then turns the rows that import into one result per non-zero amount.
 */
#include "payrun/timesheet_import.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/values/codepage.h"
#include "platform/values/text.h"

namespace tv {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string Upper(std::string_view s) {
    // Trimmed and upper-cased, so " totals " compares equal to "TOTALS".
    return UpperAscii(TrimBlanks(s));
}

bool AllBlank(const std::vector<std::string>& fields) {
    return std::all_of(fields.begin(), fields.end(),
                       [](const std::string& f) { return TrimBlanks(f).empty(); });
}

// An employee number as the key cell holds it: digits only, blanks around.
std::optional<int> EmployeeNumberOf(std::string_view cell) {
    const std::string t = TrimBlanks(cell);
    // At most nine digits, so the value stays below 1,000,000,000 and fits an int; " 0042 " gives
    // 42, while "42a" or a blank cell gives no number.
    if (t.empty() || t.size() > 9) return std::nullopt;
    int n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A field of the template: quoted, a quote inside doubled.
std::string Quoted(std::string_view text) {
    // Example: He said "hi" becomes "He said ""hi""" with the outer quotes added.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// A field that holds a separator, a quote or a line break is quoted.
std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    return Quoted(text);
}

// Notes of one line are joined by " ; " in the order they arise; the first gets no separator.
void AddNote(std::string& note, std::string_view text) {
    if (!note.empty()) note += " ; ";
    note += text;
}

}  // namespace

std::string DecodeTimeSheetText(std::string_view bytes) {
    // The mark is dropped before the UTF-8 check, so a file with a mark followed by bytes that are
    // not UTF-8 is read as Windows-1252 without the mark.
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes.remove_prefix(kUtf8Bom.size());
    if (IsValidUtf8(bytes)) return std::string(bytes);
    // A single byte that breaks UTF-8 makes the whole text be read as Windows-1252, not just that
    // byte.
    return Cp1252ToUtf8(bytes);
}

std::vector<std::vector<std::string>> SplitCsvRecords(std::string_view text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> fields;
    std::string field;
    bool inQuotes = false;
    bool content = false;  // the record has at least one character
    // Ends the current record. The last field is kept only when the record had a character, so an
    // empty line gives a record with no fields, while "a," gives "a" and an empty field.
    auto endRecord = [&] {
        if (content) fields.push_back(std::move(field));
        records.push_back(std::move(fields));
        fields.clear();
        field.clear();
        content = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside quotes a comma or line break is text and a doubled quote is one quote. A single
        // quote closes quoting but stays in the same field: "x""y",z gives x"y and z, and "a"b
        // gives ab.
        if (inQuotes) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                inQuotes = false;
            }
            continue;
        }
        // A line break outside quotes ends the record. CR LF counts as one break, while CR CR
        // gives an empty record between the two.
        if (c == '\r' || c == '\n') {
            endRecord();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            continue;
        }
        content = true;
        // A quote opens quoting wherever it appears, so blanks before it stay part of the field.
        if (c == '"') {
            inQuotes = true;
        } else if (c == ',') {
            fields.push_back(std::move(field));
            field.clear();
        } else {
            field += c;
        }
    }
    // Text that does not end in a line break still gives its last record; text that does end in
    // one gives no extra empty record.
    if (content || inQuotes) {
        content = true;
        endRecord();
    }
    return records;
}

// Every missing part is collected, not only the first, in the order heading line, key heading,
// mappings.
std::vector<std::string> CheckImportSetup(const ImportSetup& setup) {
    std::vector<std::string> out;
    if (setup.headingLine == 0)
        out.emplace_back("Line Number for Column Headings must be specified");
    if (TrimBlanks(setup.keyHeading).empty())
        out.emplace_back("Unique Employee Reference must be specified");
    if (setup.mappings.empty()) out.emplace_back("No field mappings found");
    return out;
}

namespace {

// The columns of the heading line that name the employee (1-based; 0 none).
struct KeyColumns {
    std::size_t key = 0, name = 0;
};

// The heading line: the headings, the employee columns and the columns that
// feed a pay rate, with a note for what the line lacks.
KeyColumns ReadHeadingLine(const std::vector<std::string>& fields, const ImportSetup& setup,
                           TimeSheetFile& out) {
    const std::string keyHeading = TrimBlanks(setup.keyHeading);
    const std::string nameHeading = TrimBlanks(setup.nameHeading);
    KeyColumns cols;
    int blanks = 0;
    for (std::size_t p = 1; p <= fields.size(); ++p) {
        std::string h = TrimBlanks(fields[p - 1]);
        // Blank headings are numbered by their count: blanks in columns 2 and 5 become Blank0 and
        // Blank1.
        if (h.empty()) h = "Blank" + std::to_string(blanks++);
        out.headings.push_back(h);
        // The key heading is checked first, so a heading equal to both counts as the key. If a
        // heading appears twice, the later column is kept.
        if (!keyHeading.empty() && h == keyHeading)
            cols.key = p;
        else if (!nameHeading.empty() && h == nameHeading)
            cols.name = p;
        // Only the first mapping with this heading is taken, so a column feeds at most one rate.
        const auto m =
            std::find_if(setup.mappings.begin(), setup.mappings.end(),
                         [&](const ImportMapping& x) { return TrimBlanks(x.heading) == h; });
        if (m == setup.mappings.end()) continue;
        // A mapped column past kMaxImportColumns is noted and left out of columns, so its cells
        // are never read.
        if (p > std::size_t(kMaxImportColumns)) {
            out.notes.push_back("Column " + std::to_string(p) + " \"" + h +
                                "\" is after column 50 and is not read");
            continue;
        }
        // The total starts at zero and readAmounts adds to it; the index in columns is also the
        // index in each row's amounts.
        out.columns.push_back({static_cast<int>(p), TrimBlanks(m->rateDesc), h, Money()});
    }
    if (cols.key == 0) out.notes.push_back("The heading line has no column \"" + keyHeading + "\"");
    if (out.columns.empty())
        out.notes.emplace_back("No column of the heading line feeds a pay rate");
    return cols;
}

// Reads the lines under the heading line: matches each to an employee of
// the run and reads its amounts.
class ImportLineReader {
public:
    // The maps hold pointers into employees and status, so both spans must outlive the reader. A
    // blank works number is not indexed. With a duplicate number, the first employee is kept,
    // since emplace leaves an existing key.
    ImportLineReader(const ImportSetup& setup, std::span<const ImportEmployee> employees,
                     std::span<const ImportStatusRow> status, TimeSheetFile& out)
        : setup_(setup), refName_(setup.byExternalId ? "External ID" : "Emp. No."), out_(out) {
        for (const ImportEmployee& e : employees) {
            byNumber_.emplace(e.empNo, &e);
            const std::string w = TrimBlanks(e.worksNo);
            if (!w.empty()) byWorksNo_.emplace(w, &e);
        }
        for (const ImportStatusRow& s : status) statusOf_.emplace(s.empNo, &s);
    }

    void read(const std::vector<std::string>& fields, int line, KeyColumns cols) {
        ImportRow row;
        row.lineNo = line;
        // Each row gets one amount per mapped column, zero until read, even when the line does not
        // import.
        row.amounts.assign(out_.columns.size(), Money());
        // A blank line becomes a row with only this note; it is not matched, counted or totalled.
        if (fields.empty() || AllBlank(fields)) {
            row.note = "Empty line - nothing to import";
            out_.rows.push_back(std::move(row));
            return;
        }
        std::string note;
        // A short line, such as 3 fields with the key in column 5, is noted and then read as a
        // blank key.
        if (cols.key > 0 && fields.size() < cols.key)
            AddNote(note, "Line has " + std::to_string(fields.size()) +
                              " fields, the employee reference is in column " +
                              std::to_string(cols.key));
        const std::string keyCell = cols.key > 0 && cols.key <= fields.size()
                                        ? TrimBlanks(fields[cols.key - 1])
                                        : std::string();
        if (keyCell.empty()) AddNote(note, "Cannot match blank " + refName_);
        row.tsNum = keyCell;
        if (cols.name > 0 && cols.name <= fields.size())
            row.tsEmpName = TrimBlanks(fields[cols.name - 1]);

        const ImportEmployee* emp = find(keyCell);
        if (emp)
            matchEmployee(*emp, cols, row, note);
        else
            AddNote(note, "Unable to match " + refName_);
        // Amounts are read even when no employee matched, so they show on the row, but only a
        // match adds them to the column totals.
        readAmounts(fields, emp != nullptr, row, note);
        // A line that does not import leaves the employee free for a later
        // line.
        if (emp && !row.updateOk && firstLineOf_[emp->empNo] == line)
            firstLineOf_.erase(emp->empNo);
        row.note = std::move(note);
        // importCount counts only rows whose updateOk survived both matching and reading the
        // amounts.
        if (row.updateOk) ++out_.importCount;
        out_.rows.push_back(std::move(row));
    }

private:
    const ImportEmployee* find(const std::string& keyCell) const {
        if (keyCell.empty()) return nullptr;
        // By external ID, the trimmed cell must equal a trimmed works number exactly. By number,
        // it must be all digits, so "0042" finds employee 42.
        if (setup_.byExternalId) {
            if (auto it = byWorksNo_.find(keyCell); it != byWorksNo_.end()) return it->second;
        } else if (const auto n = EmployeeNumberOf(keyCell)) {
            if (auto it = byNumber_.find(*n); it != byNumber_.end()) return it->second;
        }
        return nullptr;
    }

    // The employee the line names: in this run, not yet entered, not on an
    // earlier line; the name on the line checked against his.
    void matchEmployee(const ImportEmployee& emp, KeyColumns cols, ImportRow& row,
                       std::string& note) {
        // updateOk starts true here and each failed check below clears it, while the notes still
        // collect every problem.
        row.empNo = emp.empNo;
        row.updateOk = true;
        const auto st = statusOf_.find(emp.empNo);
        if (st == statusOf_.end()) {
            row.updateOk = false;
            AddNote(note, "Not in this payrun");
        } else if (!st->second->tsOk) {
            row.updateOk = false;
            AddNote(note,
                    st->second->reason == '1' ? "Already Processed" : "Time Sheet Already Entered");
        }
        row.empName = TrimBlanks(emp.lName) + ", " + TrimBlanks(emp.fName);
        row.worksNo = TrimBlanks(emp.worksNo);
        // The stored name is padded with blanks; only its letters count.
        if (cols.name == 0 || row.tsEmpName.find(TrimBlanks(emp.lName)) == std::string::npos)
            AddNote(note, "Warning - name does not match");
        // The first line naming an employee keeps the entry, and a later one is refused and told
        // which line holds it. The entry is made even when this line will not import, and read
        // removes it then.
        if (auto [it, fresh] = firstLineOf_.emplace(emp.empNo, row.lineNo); !fresh) {
            row.updateOk = false;
            AddNote(note, "Employee already on line " + std::to_string(it->second));
        }
    }

    // The line's amounts; a matched employee's count towards the column
    // totals.
    void readAmounts(const std::vector<std::string>& fields, bool matched, ImportRow& row,
                     std::string& note) {
        bool hasValue = false;
        for (std::size_t c = 0; c < out_.columns.size(); ++c) {
            const std::size_t p = static_cast<std::size_t>(out_.columns[c].position);
            // A line too short for this column leaves its amount at zero.
            if (p > fields.size()) continue;
            const std::string cell = TrimBlanks(fields[p - 1]);
            if (cell.empty()) continue;
            const std::optional<Money> amount = Money::parse(cell);
            // A cell that does not parse refuses the whole line, but the other columns are still
            // read.
            if (!amount) {
                row.updateOk = false;
                AddNote(note, "Not a number in " + out_.columns[c].heading + ": " + cell);
                continue;
            }
            row.amounts[c] = *amount;
            // Only a non-zero amount counts, so a line of blanks and zeros does not import.
            if (!amount->isZero()) hasValue = true;
            if (matched) out_.columns[c].total += *amount;
        }
        // Cells past column 50 are noted only when one holds more than blanks.
        if (fields.size() > std::size_t(kMaxImportColumns) &&
            !AllBlank({fields.begin() + kMaxImportColumns, fields.end()}))
            AddNote(note, "Columns after 50 are not read");
        if (!hasValue) {
            row.updateOk = false;
            AddNote(note, "All values are zero - no time sheet will be created");
        }
    }

    const ImportSetup& setup_;
    const std::string refName_;
    TimeSheetFile& out_;
    std::map<int, const ImportEmployee*> byNumber_;
    std::map<std::string, const ImportEmployee*, std::less<>> byWorksNo_;
    std::map<int, const ImportStatusRow*> statusOf_;
    std::map<int, int> firstLineOf_;  // employee -> the line that imports for them
};

}  // namespace

TimeSheetFile ReadTimeSheetFile(std::string_view bytes, const ImportSetup& setup,
                                std::span<const ImportEmployee> employees,
                                std::span<const ImportStatusRow> status) {
    // out is filled both here and through the reader's reference, so it must outlive reader.
    TimeSheetFile out;
    ImportLineReader reader(setup, employees, status, out);
    KeyColumns cols;
    bool headingSeen = false;
    const std::vector<std::vector<std::string>> records =
        SplitCsvRecords(DecodeTimeSheetText(bytes));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::vector<std::string>& fields = records[i];
        // The line is the record's 1-based index; a quoted line break joins physical lines into
        // one record, so the two counts can differ.
        const int line = static_cast<int>(i) + 1;
        // With headingLine 0 no record is preview or heading: each goes to the reader with no key
        // column and gets "Cannot match blank".
        if (line < setup.headingLine) {
            out.preview.push_back(fields);
            continue;
        }
        // The heading step fills out.columns, which sizes every row's amounts, so it must run
        // before any data line.
        if (line == setup.headingLine) {
            headingSeen = true;
            cols = ReadHeadingLine(fields, setup, out);
            continue;
        }
        // Below the heading line a totals or end line ends the file.
        if (!fields.empty()) {
            const std::string first = Upper(fields[0]);
            // Only the first field is checked, and the stop line itself becomes no row.
            if (first == "TOTALS" || first == "END") break;
        }
        reader.read(fields, line, cols);
    }
    // A file shorter than the heading line has no columns and no rows; only this note explains
    // why.
    if (!headingSeen && setup.headingLine > 0)
        out.notes.push_back("The file ends before its heading line (line " +
                            std::to_string(setup.headingLine) + ")");
    return out;
}

// Rows that do not import are skipped. A row with 8 under Basic and 0 under Overtime gives one
// result: Basic, 8.
std::vector<ImportedTimeSheetRow> ImportedRowsOf(const TimeSheetFile& file) {
    std::vector<ImportedTimeSheetRow> out;
    for (const ImportRow& r : file.rows) {
        if (!r.updateOk) continue;
        for (std::size_t c = 0; c < file.columns.size() && c < r.amounts.size(); ++c)
            if (!r.amounts[c].isZero())
                out.push_back({r.empNo, file.columns[c].rateDesc, r.amounts[c]});
    }
    return out;
}

std::string AddTimeSheetsQuestion(int count) {
    return "Add " + std::to_string(count) + " Time Sheets?";
}

std::string TimeSheetTemplateBytes(std::string_view companyName,
                                   std::span<const TemplateRate> rates,
                                   std::span<const TemplateEmployee> employees) {
    // The byte-order mark comes first so spreadsheets read the file as UTF-8.
    std::string out(kUtf8Bom);
    out += CsvField(TrimBlanks(companyName)) + "\r\n";
    out += "Dates:\r\n";
    out += "Number," + Quoted("External ID") + ",FullName,FirstName,LastName";
    int rateColumns = 0;
    // A blank description gets no column, and TemplateImportSetup skips it too, keeping mappings
    // and columns in step; rates "Basic", "", "Overtime" give two columns.
    for (const TemplateRate& r : rates) {
        const std::string d = TrimBlanks(r.desc);
        if (d.empty()) continue;
        out += "," + Quoted(d);
        ++rateColumns;
    }
    out += "\r\n";
    // Ceased employees are left out and the rest are ordered by employee number; stable_sort keeps
    // equal numbers in the given order.
    std::vector<const TemplateEmployee*> sorted;
    for (const TemplateEmployee& e : employees)
        if (!e.ceased) sorted.push_back(&e);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto* a, const auto* b) { return a->empNo < b->empNo; });
    for (const TemplateEmployee* e : sorted) {
        const std::string first = TrimBlanks(e->fName), last = TrimBlanks(e->lName);
        // With no first name, the full name is just the last name, with no leading blank.
        const std::string full = first.empty() ? last : first + " " + last;
        out += std::to_string(e->empNo) + "," + Quoted(TrimBlanks(e->worksNo)) + "," +
               Quoted(full) + "," + Quoted(first) + "," + Quoted(last);
        // One 0 per rate column written in the heading.
        for (int i = 0; i < rateColumns; ++i) out += ",0";
        out += "\r\n";
    }
    return out;
}

ImportSetup TemplateImportSetup(std::span<const TemplateRate> rates) {
    ImportSetup s;
    s.headingLine = 3;
    s.byExternalId = false;
    s.keyHeading = "Number";
    s.nameHeading = "FullName";
    for (const TemplateRate& r : rates) {
        const std::string d = TrimBlanks(r.desc);
        // Each rate is fed by the column headed with its own trimmed description, the text the
        // template writes there.
        if (!d.empty()) s.mappings.push_back({d, d});
    }
    return s;
}

}  // namespace tv
