#include "ui/company/support_commands.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QtGlobal>

#include "data/company_session.h"
#include "ui/company/support_forms.h"
#include "ui/kit/modal_runner.h"
#include "ui/shell/main_form.h"

namespace tv {

bool UseAsProgramPrinter(const QPrinter& printer) {
    if (printer.outputFormat() != QPrinter::NativeFormat) return false;
    const QString name = printer.printerName().trimmed();
    if (name.isEmpty()) return false;
    // Every QPrinter made later in this process starts on the print
    // system's default, which LPDEST names for this process only: other
    // programs and the user's own default stay as they were.
    return qputenv("LPDEST", name.toLocal8Bit());
}

void RunPrinterSetup(QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    // Choosing the printer only: what to print is asked by each print.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (RunModal(dialog) == QDialog::Accepted) UseAsProgramPrinter(printer);
}

void RegisterSupportCommands(TMainForm25& form, CompanySession& session) {
    TMainForm25* window = &form;
    CompanySession* company = &session;
    form.setCommandHandler("mnuShowDevClick", [window, company] {
        ShowDevelopmentSettings(*company, window);
        // The caption names the test environment chosen.
        window->RefreshCompanyDisplay();
    });
    form.setCommandHandler("mnuImportPITEmployeesClick",
                           [window, company] { ImportTestEmployees(*company, window); });
    form.setCommandHandler("mnuPrinterSetupClick", [window] { RunPrinterSetup(window); });
    // A hidden item whose check was withdrawn: choosing it does nothing.
    form.setCommandHandler("USCSubmissionIntegrity1Click", [] {});
}

}  // namespace tv
