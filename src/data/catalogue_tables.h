#pragma once
// The bridge between the company table catalogue and the table engine:
// the engine's field and tag lists for a catalogue entry, and creating a
// company table from it.

#include <memory>
#include <vector>

#include "data/catalogue.h"
#include "platform/xbase/xbase.h"

namespace tv {

// The fields as the engine stores them (names cut to ten characters).
std::vector<xbase::FieldDef> CatalogueFieldDefs(const CatalogueTable& table);
std::vector<xbase::TagDef> CatalogueTagDefs(const CatalogueTable& table);

// Creates the table's files in the database's folder with the catalogue's
// fields and tags.  Without overwrite an existing table is an error
// (xbase::ErrorCode::AlreadyExists).
std::shared_ptr<xbase::Table> CreateCatalogueTable(xbase::Database& db, const CatalogueTable& table,
                                                   bool overwrite);

}  // namespace tv
