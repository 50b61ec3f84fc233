#pragma once
// What the program reads of a company's table files itself, without the
// table engine: whether each file holds as many records as its header
// says, and a field of a table's first record.
//
// A .dbf file starts with a header: the record count at bytes 4-7 (little
// endian), the header length at bytes 8-9 and the record length at bytes
// 10-11; the records follow the header, one after the other.  A file cut
// short (a copy that stopped, a disk that filled up) holds fewer records
// than its header counts.  Opening such a table through the engine would
// quietly take the count down to what is there and lose the rest.
//
// A header can also lie: field descriptors (32 bytes each from byte 32,
// ended by 0x0D) whose lengths do not add up to the record length, a
// header length that is not where the descriptors end, or a count far
// below the records the file holds.  The engine would then read every
// record from the wrong place, and anything it wrote (a trim, a blank
// filled in) would land in the middle of other records.  Such a file is
// reported before anything is written to any table.
//
// Memo fields hold the number of a block of the table's .fpt file (a
// 512-byte header with the block size at bytes 6-7, big endian; each memo
// a block starting with its type and length, big endian).  A number that
// points into the header or past the end, or a block whose length runs
// past the end, is found here; the engine reads such a memo as blank.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// A table file shorter than its header says.
struct TableShortfall {
    std::string table;                // the catalogue name ("EMPLOYEE")
    std::filesystem::path file;       // the .dbf file
    std::uint32_t headerCount = 0;    // records the header counts
    std::uint32_t recordsInFile = 0;  // whole records the file holds
    bool headerIncomplete = false;    // the file does not even hold its header
    // Set when the header does not describe the file: why, as a sentence
    // naming the file ("the field lengths of EMPLOYEE.DBF add up to ...").
    std::string headerProblem;
    std::uint32_t missing() const { return headerCount - recordsInFile; }
};

// Checks the .dbf file of every catalogue table present in `folder`: its
// header first (descriptors, header length, record length, and a file no
// more than one record and the end marker longer than the records it
// counts, unless an end marker follows those records or an interrupted
// write group's journal will set the count), then its length.  A file
// whose last record is only partly there (every other record whole) is
// trimmed to its whole records, its header count with it: that is what an
// interrupted write of one record leaves, and nothing else is lost.  Every
// other fault is returned and its file left as it is; when any is found,
// no file is trimmed either.  `trimmed` receives the names of the tables
// trimmed.
std::vector<TableShortfall> CheckTableFileLengths(const std::filesystem::path& folder,
                                                  std::vector<std::string>* trimmed = nullptr);

// Why `dbf` is far longer than its header says (more than one record and
// the end marker beyond the records it counts, and no end marker after
// them), as a sentence naming the file; "" when it is not, or when the
// file does not hold a header at all.  For checking a table file before
// it replaces a company's.
std::string TableFileLongerThanHeader(const std::filesystem::path& dbf);

// The number of records a table's .dbf file holds that are not marked
// deleted (each record's first byte "*" when it is), counted up to the
// records its header counts; nullopt when the file does not hold its
// header.
std::optional<std::uint32_t> LiveRecordCount(const std::filesystem::path& dbf);

// True when the header of `dbf` describes the file and the file holds
// every record the header counts (and no more than one record and the end
// marker beyond them): the checks CheckTableFileLengths makes, for one file
// of any name, trimming nothing.
bool TableFileIsWhole(const std::filesystem::path& dbf);

// A memo field of a record that points at no memo of the table's .fpt.
struct UnreadableMemo {
    std::string table;         // the catalogue name ("EMPLOYEE")
    std::uint32_t record = 0;  // the record number, from 1
    std::string field;         // the memo field ("NOTES")
    std::string reason;        // why, naming the memo file
};

// The unreadable memos of every catalogue table with memo fields present
// in `folder`, in table and record order.  Tables whose header does not
// describe them, or without a readable memo file, are left to the other
// checks.  Reads only.
std::vector<UnreadableMemo> FindUnreadableMemos(const std::filesystem::path& folder);

// The text of a character field of the first record of a table file, read
// straight from the file (trailing blanks removed, converted from
// Windows-1252 to UTF-8); nullopt when the file, the field or the record
// cannot be read.  For naming a company whose tables another program has
// open.
std::optional<std::string> ReadFirstRecordField(const std::filesystem::path& dbf,
                                                std::string_view field);

}  // namespace tv
