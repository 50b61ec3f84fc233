#pragma once
// A company folder of the test's own: every catalogue table created empty
// in a fresh temporary folder, and the data module pointed at it.  The
// destructor closes the data module's datasets and files and clears the
// data path again, so the next test starts with no company open.
//
//   tvtest::CompanyFixture company;
//   auto& emp = tv::MainDataModule().tblEmployee();   // opened on demand
//   company.db() is the company database (MainDataModule().PayrollData())

#include "common/test_support.h"
#include "core/catalogue_tables.h"
#include "core/data_module.h"

#include <filesystem>
#include <string_view>

namespace tvtest {

class CompanyFixture {
public:
    // `createTables` false leaves the folder empty (for tests of the
    // structure update, which creates the tables itself).
    explicit CompanyFixture(bool createTables = true) {
        tv::MainDataModule().SetDataPath(dir_.path());
        if (createTables) {
            for (const tv::CatalogueTable& table : tv::CompanyCatalogue())
                tv::CreateCatalogueTable(db(), table, false);
            db().closeAll();
        }
    }
    ~CompanyFixture() {
        try {
            tv::MainDataModule().CloseDatasets();
            tv::MainDataModule().CloseFiles();
            tv::MainDataModule().SetDataPath({});
        } catch (...) {
        }
    }
    CompanyFixture(const CompanyFixture&) = delete;
    CompanyFixture& operator=(const CompanyFixture&) = delete;

    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_.path() / name; }
    tv::xbase::Database& db() { return tv::MainDataModule().PayrollData(); }

    // Appends the one ACCOUNT row with the given data version.
    void addAccountRow(std::string_view version = "25.0000") {
        auto account = db().cursor("ACCOUNT");
        account.append();
        account.setString("VERSION", version);
        account.post();
    }

private:
    TempDir dir_;
};

}  // namespace tvtest
