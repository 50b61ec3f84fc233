#include "data/catalogue_tables.h"

namespace tv {

std::vector<xbase::FieldDef> CatalogueFieldDefs(const CatalogueTable& table) {
    std::vector<xbase::FieldDef> fields;
    fields.reserve(table.fields.size());
    for (const CatalogueField& f : table.fields)
        fields.push_back({std::string(StoredFieldName(f.name)), f.type, f.length, f.decimals});
    return fields;
}

std::vector<xbase::TagDef> CatalogueTagDefs(const CatalogueTable& table) {
    std::vector<xbase::TagDef> tags;
    tags.reserve(table.tags.size());
    for (const CatalogueTag& t : table.tags) {
        xbase::TagDef def;
        def.name = std::string(t.name);
        def.expression = std::string(t.expression);
        def.descending = t.descending;
        tags.push_back(std::move(def));
    }
    return tags;
}

std::shared_ptr<xbase::Table> CreateCatalogueTable(xbase::Database& db, const CatalogueTable& table,
                                                   bool overwrite) {
    xbase::CreateOptions options;
    options.overwrite = overwrite;
    return db.createTable(table.name, CatalogueFieldDefs(table), CatalogueTagDefs(table), options);
}

}  // namespace tv
