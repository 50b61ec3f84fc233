// The demonstration company's 37 tables as other programs see them: every
// tag of every index file read by Perl's XBase::Index, every table by
// python3-dbf and pgdbf.
#include <gtest/gtest.h>

#include <algorithm>

#include "company/first_start.h"
#include "data/catalogue.h"
#include "platform/xbase/xbase_test_util.h"
#include "rules/edition.h"

namespace {

class DemoCompanyFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tv::EnsureYearFolder(year.path()).ok());
        folder = year.path() / std::string(tv::kDemoCompanyNumber);
    }
    tvtest::TempDir year;
    std::filesystem::path folder;
};

TEST_F(DemoCompanyFiles, EveryTagOfEveryTableReadsInAnIndependentReader) {
    if (!xbtest::HaveXBaseIndex())
        GTEST_SKIP() << "Perl's XBase::Index (libdbd-xbase-perl) is not installed";
    int indexed = 0;
    for (const tv::CatalogueTable& table : tv::CompanyCatalogue()) {
        EXPECT_EQ(xbtest::CompareWithIndependentReader(folder, std::string(table.name)), "");
        indexed += !table.tags.empty();
    }
    EXPECT_EQ(indexed, 35);  // all but ACCOUNT and TRANSLOG
}

TEST_F(DemoCompanyFiles, EveryTableReadsInPython3DbfAndPgdbf) {
    const bool pgdbf = std::system("command -v pgdbf >/dev/null 2>&1") == 0;
    std::string all;
    for (const tv::CatalogueTable& table : tv::CompanyCatalogue()) {
        const auto dbf =
            tv::xbase::detail::FindCaseInsensitive(folder, std::string(table.name) + ".DBF");
        ASSERT_TRUE(dbf) << table.name;
        all.append(" ").append(xbtest::Quote(dbf->string()));
    }
    std::string dumped;
    EXPECT_NO_THROW(dumped = xbtest::DbfTool("dump" + all));
    EXPECT_EQ(std::count(dumped.begin(), dumped.end(), '\n'), 37) << dumped.substr(0, 2000);
    for (const tv::CatalogueTable& table : tv::CompanyCatalogue()) {
        const auto dbf =
            tv::xbase::detail::FindCaseInsensitive(folder, std::string(table.name) + ".DBF");
        if (!pgdbf) continue;
        std::string args = "-s cp1252 ";
        if (auto fpt =
                tv::xbase::detail::FindCaseInsensitive(folder, std::string(table.name) + ".FPT"))
            args += "-m " + xbtest::Quote(fpt->string()) + " ";
        EXPECT_NO_THROW(
            xbtest::Shell("pgdbf " + args + xbtest::Quote(dbf->string()) + " >/dev/null"))
            << table.name;
    }
    if (!pgdbf) GTEST_SKIP() << "pgdbf is not installed; python3-dbf read every table";
}

}  // namespace
