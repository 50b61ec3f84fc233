/*
 * Runs a reindex over the test company with the table-update window installed, then clears the
 * window factory and drives a form by hand through a reindex pass and a structure-update pass.
 * Each pass sets the title and a "File n/37" counter; a reindex hides the record bar and a
 * structure update shows it. Starting table 3 shows the table's name and catalogue description and
 * moves the table bar to 3.
 */
#include "ui/company/table_update_form.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>

#include "common/company_fixture.h"
#include "data/catalogue.h"
#include "platform/prompts.h"

namespace tv {
namespace {

TEST(TableUpdateForm, ShowsTheTableBeingWorkedOn) {
    tvtest::CompanyFixture company;
    ScriptedPrompter script;
    ScopedPrompter installed(script);
    InstallTableUpdateWindow();
    EXPECT_TRUE(UpdateSystemFiles(tvtest::Session().Data(), kReindexTables, script));
    // An empty factory undoes the earlier installation before the form is built by hand.
    SetTableUpdateWindowFactory({});

    TTableUpdateForm form;
    form.BeginPass(kReindexTables, kCompanyTableCount);
    EXPECT_EQ(form.windowTitle(), "Reindexing Company Files");
    EXPECT_EQ(form.lblCounter->text(), "File 0/37");
    EXPECT_FALSE(form.pbRecords->isVisible());
    form.TableStarted(3, kCompanyTableCount, *FindCatalogueTable("DEPTS"));
    EXPECT_EQ(form.lblCounter->text(), "File 3/37");
    EXPECT_EQ(form.lblFileName->text(), "DEPTS");
    EXPECT_EQ(form.lblDescription->text(), "Departments");
    EXPECT_EQ(form.pbTables->value(), 3);
    form.BeginPass(kStructureUpdate, kCompanyTableCount);
    EXPECT_EQ(form.windowTitle(), "Updating System Files");
    EXPECT_TRUE(form.pbRecords->isVisible());
    form.close();
}

}  // namespace
}  // namespace tv
