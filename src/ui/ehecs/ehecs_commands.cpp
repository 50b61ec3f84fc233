#include "ui/ehecs/ehecs_commands.h"

#include "ui/ehecs/ehecs_form.h"
#include "ui/shell/main_form.h"

namespace tv {

void RegisterEhecsCommands(TMainForm25& window, CompanySession& session) {
    window.setCommandHandler("CSOEHCES1Click",
                             [&window, &session] { ShowEHECS(session, &window); });
    window.setCommandHandler("mnuCSOUpdateClick",
                             [&window, &session] { ShowCSORecalc(session, &window); });
}

}  // namespace tv
