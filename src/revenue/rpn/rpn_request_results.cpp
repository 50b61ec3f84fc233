#include "revenue/rpn/rpn_request_results.h"

#include "platform/values/text.h"
#include "platform/xbase/cursor.h"

namespace tv {

std::vector<StoredRpnLine> ReadStoredRpnLines(xbase::Database& db) {
    std::vector<StoredRpnLine> lines;
    xbase::Cursor rpn = db.cursor("RPN");
    for (bool ok = rpn.first(); ok; ok = rpn.next()) {
        StoredRpnLine l;
        l.rpnRef = rpn.getInt("RPN_Ref");
        l.rpnNum = TrimBlanks(rpn.getString("RPN_Num"));
        l.empNo = rpn.getInt("EMPNO");
        l.lastName = TrimBlanks(rpn.getString("LNAME"));
        l.firstName = TrimBlanks(rpn.getString("FNAME"));
        l.ppsn = TrimBlanks(rpn.getString("PPSNUM"));
        l.employmentId = TrimBlanks(rpn.getString("EMPL_ID"));
        l.applied = rpn.getString("Applied");
        l.note = TrimBlanks(rpn.getString("Note"));
        lines.push_back(std::move(l));
    }
    return lines;
}

std::vector<RosErrorLine> ReadRosErrorLines(xbase::Database& db) {
    std::vector<RosErrorLine> lines;
    xbase::Cursor err = db.cursor("ROSErrors");
    for (bool ok = err.first(); ok; ok = err.next()) {
        if (err.getString("MsgType") != "1") continue;
        lines.push_back({err.getInt("RPN_Ref"), TrimBlanks(err.getString("Code")),
                         TrimBlanks(err.getString("Path")), TrimBlanks(err.getString("Desc"))});
    }
    return lines;
}

}  // namespace tv
