#pragma once
// A company folder of the test's own: every catalogue table created empty
// in a fresh temporary folder, and the data module pointed at it.  The
// destructor closes the data module's datasets and files and clears the
// data path again, so the next test starts with no company open.
//
//   tvtest::CompanyFixture company;
//   auto& emp = company.session().Data().tblEmployee();   // opened on demand
//   company.db() is the company database (the session's PayrollData())

#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <variant>

#include "common/test_session.h"
#include "common/test_support.h"
#include "data/catalogue_tables.h"
#include "data/company_action.h"
#include "data/company_lock.h"
#include "data/company_session.h"
#include "data/data_module.h"

namespace tvtest {

class CompanyFixture {
public:
    // `createTables` false leaves the folder empty (for tests of the
    // structure update, which creates the tables itself).
    explicit CompanyFixture(bool createTables = true) {
        Session().Data().SetDataPath(dir_.path());
        if (createTables) {
            for (const tv::CatalogueTable& table : tv::CompanyCatalogue())
                tv::CreateCatalogueTable(db(), table, false);
            db().closeAll();
        }
    }
    ~CompanyFixture() {
        try {
            Session().Data().CloseDatasets();
            Session().Data().CloseFiles();
            Session().Data().SetDataPath({});
        } catch (...) {
        }
    }
    CompanyFixture(const CompanyFixture&) = delete;
    CompanyFixture& operator=(const CompanyFixture&) = delete;

    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_.path() / name; }
    tv::xbase::Database& db() { return Session().PayrollData(); }
    tv::CompanySession& session() { return Session(); }

    // Appends the one ACCOUNT row with the given data version.
    void addAccountRow(std::string_view version = "25.0000") {
        tv::CompanyAction action(db());
        auto account = action.cursor("ACCOUNT");
        account.append();
        account.setString("VERSION", version);
        account.post();
        action.commit();
    }

private:
    TempDir dir_;
};

// One field value of a row a test appends.
struct FieldValue {
    std::string_view name;
    std::variant<int, const char*, tv::Money, tv::Date, bool> value;
};

// Runs `write` inside an action of its own, or inside the action already
// open, as a test's set-up writes rows the way the program would.
template <typename Write>
void InAction(Write&& write) {
    tv::xbase::Database& db = Session().PayrollData();
    if (db.inTransaction()) {
        write();
        return;
    }
    tv::CompanyAction action(db);
    write();
    action.commit();
}

// Appends a row inside the action the test has open.
inline void AddRowInOpenAction(std::string_view table, std::initializer_list<FieldValue> fields) {
    auto c = Session().Data().PayrollData().cursor(table);
    c.append();
    for (const FieldValue& f : fields) {
        if (auto* i = std::get_if<int>(&f.value)) c.setInt(f.name, *i);
        if (auto* s = std::get_if<const char*>(&f.value)) c.setString(f.name, *s);
        if (auto* m = std::get_if<tv::Money>(&f.value)) c.setMoney(f.name, *m);
        if (auto* d = std::get_if<tv::Date>(&f.value)) c.setDate(f.name, *d);
        if (auto* b = std::get_if<bool>(&f.value)) c.setBool(f.name, *b);
    }
    c.post();
}

// Appends a row to a table of the open company with the given fields.
inline void AddRow(std::string_view table, std::initializer_list<FieldValue> fields) {
    InAction([&] { AddRowInOpenAction(table, fields); });
}

// True when another open of the company could take its lock now.
inline bool LockIsFree(const std::filesystem::path& folder) {
    int probe = tv::OpenCompanyLockFile(true, folder);
    const bool free = probe >= 0;
    tv::CloseCompanyLockFile(probe);
    return free;
}

}  // namespace tvtest
