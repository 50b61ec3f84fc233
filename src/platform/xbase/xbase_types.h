#pragma once
// Shared declarations of the xBase table engine: field and tag
// descriptions, engine settings and the one error type every engine call
// throws.  See xbase.h for the overview of the engine.

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tv::xbase {

// The message the record dialogs show when a record cannot be locked.
inline constexpr std::string_view kRecordLockedMessage = "Transaction locked by another user";

// One field of a table: type 'C' character, 'N' number, 'D' date,
// 'L' logical, 'M' memo.  Dates are 8 long, logicals 1, memos 10; a name
// longer than ten characters is stored as its first ten.
struct FieldDef {
    std::string name;
    char type = 'C';
    int length = 0;
    int decimals = 0;

    bool operator==(const FieldDef&) const = default;
};

// One index tag: chosen by name (any case), ordered by the key expression,
// ascending or descending.  Filtered and unique tags are not supported and
// are refused when a table is created or reindexed.
struct TagDef {
    std::string name;
    std::string expression;
    std::string filter;
    bool unique = false;
    bool descending = false;

    bool operator==(const TagDef&) const = default;
};

// A field as laid out in a record: the definition plus its byte offset
// (the deleted flag is byte 0, so the first field starts at 1).
struct FieldInfo : FieldDef {
    int offset = 0;
};

enum class OpenMode {
    Default,    // as EngineSettings::exclusiveByDefault says
    Exclusive,  // no other process may open the table
    Shared,     // other processes may open it shared; writes take record locks
};

// Engine-wide settings of one Database.
struct EngineSettings {
    bool exclusiveByDefault = true;
    bool showDeletedByDefault = false;  // deleted records hidden unless asked
    int lockAttempts = 5;               // every file and record lock
    std::chrono::milliseconds lockDelay{100};
    // A company database: every record written to its tables must belong to
    // a write group (Database::beginTransaction), so that no change reaches
    // the files piecemeal.  Scratch tables (CreateOptions::scratch) are
    // exempt.
    bool writesNeedGroup = false;
};

enum class ErrorCode {
    NotFound,         // table file, field or tag missing
    AlreadyExists,    // create without overwrite over an existing table
    Locked,           // file or record held by another user
    BadFormat,        // not a FoxPro table, corrupt header or memo
    BadExpression,    // parse or type error in a key or filter expression
    ValueDoesNotFit,  // number too wide for its field, bad number text
    InvalidState,     // e.g. post without edit, write to a closed table
    Io,               // the operating system refused a read or write
};

class XbaseError : public std::runtime_error {
public:
    XbaseError(ErrorCode code, const std::string& message)
        : std::runtime_error(message), code_(code) {}
    ErrorCode code() const { return code_; }

private:
    ErrorCode code_;
};

}  // namespace tv::xbase
