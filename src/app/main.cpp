// Tallyvane Payroll: program entry.
#include <QApplication>

#include "app/program.h"
#include "platform/private_files.h"
#include "platform/prompts.h"
#include "rules/edition.h"
#include "ui/company/table_update_form.h"
#include "ui/kit/confirmation_form.h"
#include "ui/kit/qt_prompter.h"
#include "ui/kit/status_form.h"

int main(int argc, char** argv) {
    // Runs before the application object and any window exist, so it comes before any file the
    // program creates.
    tv::KeepNewFilesPrivate();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(
        tv::kProgramTitle.data(), static_cast<qsizetype>(tv::kProgramTitle.size())));
    QApplication::setOrganizationName(QStringLiteral("Tallyvane"));

    tv::QtPrompter prompter(tv::ShowConfirmationForm);
    // The prompter and status display are installed before the program block is built, because its
    // service members take CurrentPrompter() in their initialisers.
    tv::ScopedPrompter installed(prompter);
    tv::ScreenStatusDisplay statusDisplay;
    tv::SetCurrentStatusDisplay(&statusDisplay);
    tv::InstallTableUpdateWindow();

    tv::ProgramBlock program;
    QStringList arguments = QApplication::arguments();
    // The first entry is the program's own name, which Start must not receive.
    if (!arguments.isEmpty()) arguments.removeFirst();
    if (!program.Start(arguments)) return 0;  // the running copy shows itself
    return app.exec();
}
