// Tallyvane Payroll: program entry.
#include <QApplication>

#include "app/program.h"
#include "core/confirmation_form.h"
#include "platform/prompts.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallyvane Payroll"));
    QApplication::setOrganizationName(QStringLiteral("Tallyvane"));

    tv::QtPrompter prompter(tv::ShowConfirmationForm);
    tv::ScopedPrompter installed(prompter);

    tv::ProgramBlock program;
    QStringList arguments = QApplication::arguments();
    if (!arguments.isEmpty()) arguments.removeFirst();
    if (!program.Start(arguments)) return 0;  // the running copy shows itself
    return app.exec();
}
