// The support commands as the main window runs them.
#include "ui/company/support_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QtGlobal>
#include <string>

#include "common/company_fixture.h"
#include "data/company_options.h"
#include "platform/prompts.h"
#include "ui/company/support_forms.h"
#include "ui/kit/modal_runner.h"
#include "ui/shell/main_form.h"

namespace tv {
namespace {

// Opens a company with a named account as the session. It then checks that the support commands
// are registered on the main window, and that picking PIT3 in the development settings dialog
// writes the option and retitles the window.
TEST(SupportCommands, DevelopmentSettingsChangeTheCaptionOfTheOpenCompany) {
    tvtest::CompanyFixture company;
    company.addAccountRow();
    tvtest::InAction([] {
        auto acc = tvtest::Session().PayrollData().cursor("ACCOUNT");
        acc.first();
        acc.edit();
        acc.setString("CONAME", "Murphy Bakery Ltd");
        acc.setString("EMPREGNO", "1234567T");
        acc.post();
    });
    // The edited account row is posted and the tables closed before the session is activated.
    company.db().closeAll();
    company.session().SetActive(true, 2);
    ScriptedPrompter prompts;
    ScopedPrompter scope(prompts);
    TMainForm25 form(company.session());
    RegisterSupportCommands(form, company.session());
    for (const char* handler : {"mnuShowDevClick", "mnuImportPITEmployeesClick",
                                "mnuPrinterSetupClick", "USCSubmissionIntegrity1Click"})
        EXPECT_TRUE(form.hasCommandHandler(handler)) << handler;

    std::string shown;
    // Each modal dialog the commands open comes to this runner instead of running. The runner
    // records the dialog's object name, clicks PIT3 if it is the development settings form, and
    // rejects the dialog.
    ScopedModalRunner runner([&shown](QDialog& d) {
        shown = d.objectName().toStdString();
        if (auto* dev = qobject_cast<TfrmDevlSettings*>(&d)) dev->rbPit3->click();
        d.reject();
        return d.result();
    });
    form.command("mnuShowDevClick")->trigger();
    EXPECT_EQ(shown, "frmDevlSettings");
    // The option is written by the click itself, even though the dialog was then rejected, and the
    // caption picks it up.
    EXPECT_EQ(ReadOptSetting(company.path(), "PIT3Data", "ROS"), 1);
    EXPECT_TRUE(form.windowTitle().endsWith("** PIT3 Company")) << form.windowTitle().toStdString();

    form.command("mnuImportPITEmployeesClick")->trigger();
    // The name the runner last recorded shows that the import command opened its own dialog.
    EXPECT_EQ(shown, "frmTestImport");
    company.session().SetActive(false);
}

// A PDF-format printer is not taken as the program's printer and leaves LPDEST as it was; a
// rejected setup dialog also leaves it unchanged.
TEST(SupportCommands, PrinterSetupSetsTheProgramsPrinterOnlyForAPrinter) {
    // LPDEST is saved first, so both checks compare against whatever value the environment started
    // with.
    const QByteArray before = qgetenv("LPDEST");
    QPrinter pdf;
    pdf.setOutputFormat(QPrinter::PdfFormat);
    EXPECT_FALSE(UseAsProgramPrinter(pdf));
    EXPECT_EQ(qgetenv("LPDEST"), before);

    std::string title;
    ScopedModalRunner runner([&title](QDialog& d) {
        title = d.windowTitle().toStdString();
        d.reject();
        return d.result();
    });
    RunPrinterSetup(nullptr);
    EXPECT_EQ(title, "Printer Setup");
    EXPECT_EQ(qgetenv("LPDEST"), before);  // cancelled: nothing changes
}

}  // namespace
}  // namespace tv
