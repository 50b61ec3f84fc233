#include "revenue/employer_identity.h"

#include "data/table_names.h"
#include "platform/values/text.h"
#include "platform/xbase/database.h"

namespace tv {

EmployerIdentity ReadEmployerIdentity(xbase::Database& payroll) {
    EmployerIdentity id;
    xbase::Cursor account = payroll.cursor(tbl::Account);
    if (!account.first()) return id;
    id.regNo = TrimBlanks(account.getString(fld::EMPREGNO));
    id.agentTain = UpperAscii(TrimBlanks(account.getString(fld::AGTTAIN)));
    id.name = account.getString(fld::CONAME);
    id.companyId = account.getString(fld::COMP_ID);
    return id;
}

}  // namespace tv
