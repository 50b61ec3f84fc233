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
    std::uint32_t missing() const { return headerCount - recordsInFile; }
};

// Checks the .dbf file of every catalogue table present in `folder`.  A
// file whose last record is only partly there (every other record whole)
// is trimmed to its whole records, its header count with it: that is what
// an interrupted write of one record leaves, and nothing else is lost.
// Every larger shortfall is returned, and its file left as it is.
// `trimmed` receives the names of the tables trimmed.
std::vector<TableShortfall> CheckTableFileLengths(const std::filesystem::path& folder,
                                                  std::vector<std::string>* trimmed = nullptr);

// The text of a character field of the first record of a table file, read
// straight from the file (trailing blanks removed, converted from
// Windows-1252 to UTF-8); nullopt when the file, the field or the record
// cannot be read.  For naming a company whose tables another program has
// open.
std::optional<std::string> ReadFirstRecordField(const std::filesystem::path& dbf,
                                                std::string_view field);

}  // namespace tv
