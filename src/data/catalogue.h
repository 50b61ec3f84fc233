#pragma once
// The company table catalogue: the one definition of the structure of the
// 37 tables that make up a company folder.  The structure update creates
// and restructures the files from it, the reindex rebuilds their tags from
// it and the null initialisation walks it; nothing else may describe a
// company table's fields or tags.
//
// The order of the entries is binding: every pass over all tables runs in
// it and counts "File n/37" on screen.  Field names, types, lengths,
// decimals and field order, and every tag with its key expression, are the
// file format and must not change.

#include <span>
#include <string_view>

#include "platform/values/stored_number.h"

namespace tv {

// One field of a table file.  Types: 'C' character, 'N' number, 'D' date
// (length 8), 'L' logical (length 1), 'M' memo (length 10).  A few fields
// of other types than 'N' carry decimals; those decimals are part of the
// catalogue and are compared by the structure check.  No field allows
// nulls.
struct CatalogueField {
    std::string_view name;
    char type;
    int length;
    int decimals;
};

// One index tag.  Tags have no filter and none is unique; only the
// descending setting varies.
struct CatalogueTag {
    std::string_view name;
    std::string_view expression;
    bool descending;
};

struct CatalogueTable {
    std::string_view name;                   // file name without extension, and alias
    std::string_view description;            // shown while the table is worked on
    std::span<const CatalogueField> fields;  // in file order
    std::span<const CatalogueTag> tags;      // may be empty
};

inline constexpr int kCompanyTableCount = 37;

// The 37 company tables in their binding order.
std::span<const CatalogueTable> CompanyCatalogue();

// The catalogue entry whose name matches (without regard to case), or
// nullptr when no company table has that name.
const CatalogueTable* FindCatalogueTable(std::string_view name);

// The width and places of a number field of a company table, so that a
// box feeding it refuses what it cannot hold.  Throws
// std::invalid_argument for a table or field the catalogue lacks and for
// a field that is not a number.
NumberFieldSize NumberFieldOf(std::string_view table, std::string_view field);

// The name under which a field is held in a table file: a .dbf field name
// has at most ten characters, and two catalogue names are longer
// (`CumNetTxlPay`, `NetTxlPayTD`).  The catalogue keeps the names the
// program uses; the file holds their first ten characters.  The table
// engine and the structure check compare through this, so a file written
// earlier is not taken for a different structure.
std::string_view StoredFieldName(std::string_view name);

}  // namespace tv
