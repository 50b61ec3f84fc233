#include "data/catalogue_tables.h"

#include <gtest/gtest.h>

#include <cctype>

#include "common/test_support.h"

namespace {

// Field names are stored in upper case; compare the rest exactly.
std::vector<tv::xbase::FieldDef> UpperFieldNames(std::vector<tv::xbase::FieldDef> fields) {
    for (auto& f : fields)
        for (char& c : f.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return fields;
}

// Every company table can be created from the catalogue, reads back with
// the catalogue's structure, and every tag's key evaluates on a record.
TEST(CatalogueTables, AllCompanyTablesCreateAndIndex) {
    tvtest::TempDir dir;
    tv::xbase::Database db(dir.path());
    for (const tv::CatalogueTable& table : tv::CompanyCatalogue()) {
        SCOPED_TRACE(std::string(table.name));
        tv::CreateCatalogueTable(db, table, false);
        EXPECT_EQ(UpperFieldNames(db.readStructure(table.name)),
                  UpperFieldNames(tv::CatalogueFieldDefs(table)));
        auto cursor = db.cursor(table.name);
        cursor.append();
        cursor.post();
        for (const tv::CatalogueTag& tag : table.tags) {
            cursor.setTag(tag.name);
            EXPECT_TRUE(cursor.first()) << tag.name;
            EXPECT_EQ(cursor.recNo(), 1) << tag.name;
        }
    }
    EXPECT_THROW(tv::CreateCatalogueTable(db, tv::CompanyCatalogue()[0], false),
                 tv::xbase::XbaseError);
    db.closeAll();
    EXPECT_NO_THROW(tv::CreateCatalogueTable(db, tv::CompanyCatalogue()[0], true));
}

}  // namespace
