#pragma once
// Tables as an earlier build of this data version wrote them: the
// catalogue's fields of a table up to a given field, before the fields
// that follow were added.  RewriteAsEarlierBuild turns a company's table
// into one, keeping its live rows (each field the earlier table has, as
// stored), so that a company made and processed by this build can be
// opened as one the previous build left behind.
//
//   tvtest::RewriteAsEarlierBuild(folder, "PAYMENT", "PHI_AMT");

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/test_support.h"
#include "data/catalogue.h"
#include "data/catalogue_tables.h"
#include "data/company_action.h"
#include "data/data_module.h"
#include "platform/xbase/xbase.h"

namespace tvtest {

// The catalogue's fields of `table` up to and with `last`.
inline std::vector<tv::xbase::FieldDef> FieldsUpTo(std::string_view table, std::string_view last) {
    auto fields = tv::CatalogueFieldDefs(*tv::FindCatalogueTable(table));
    const auto at =
        std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.name == last; });
    if (at != fields.end()) fields.erase(at + 1, fields.end());
    return fields;
}

namespace detail {

inline void CopyRows(tv::xbase::Cursor& from, tv::xbase::Cursor& to,
                     const std::vector<tv::xbase::FieldDef>& fields) {
    for (bool ok = from.first(); ok; ok = from.next()) {
        to.append();
        for (const auto& f : fields) {
            if (f.type == 'M')
                to.setMemo(f.name, from.getMemo(f.name));
            else
                to.copyField(f.name, from, f.name);
        }
        to.post();
    }
}

}  // namespace detail

// Replaces `table` in the company folder by the table of the earlier build
// that ended with `last`, holding the same live rows.
inline void RewriteAsEarlierBuild(const std::filesystem::path& folder, std::string_view table,
                                  std::string_view last) {
    const auto fields = FieldsUpTo(table, last);
    const std::filesystem::path aside = folder / "earlier-build";
    std::filesystem::create_directories(aside);
    tv::xbase::Database company(folder, tv::DataModuleEngineSettings());
    tv::xbase::Database kept(aside, tv::DataModuleEngineSettings());
    tv::xbase::CreateOptions overwrite;
    overwrite.overwrite = true;
    kept.createTable(table, fields, {}, overwrite);
    {
        tv::CompanyAction action(kept);
        auto from = company.cursor(table);
        auto to = action.cursor(table);
        detail::CopyRows(from, to, fields);
        action.commit();
    }
    company.closeAll();
    company.createTable(table, fields, {}, overwrite);
    {
        tv::CompanyAction action(company);
        auto from = kept.cursor(table);
        auto to = action.cursor(table);
        detail::CopyRows(from, to, fields);
        action.commit();
    }
    kept.closeAll();
    company.closeAll();
    std::filesystem::remove_all(aside);
}

}  // namespace tvtest
