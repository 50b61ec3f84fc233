/*
 * Binds the main window's two bank file menu commands to ShowPayPathFile on the given session,
 * with format 'E' for the standard file and 'S' for SEPA.
 */
#include "ui/output/bank_commands.h"

#include "ui/output/bank_payment_form.h"
#include "ui/shell/main_form.h"

namespace tv {

void RegisterBankFileCommands(TMainForm25& window, CompanySession& session) {
    window.setCommandHandler("mnuPayPathClick",
                             [&window, &session] { ShowPayPathFile(session, 'E', &window); });
    window.setCommandHandler("mnuSEPAFileClick",
                             [&window, &session] { ShowPayPathFile(session, 'S', &window); });
}

}  // namespace tv
