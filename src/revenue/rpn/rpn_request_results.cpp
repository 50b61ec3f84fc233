/*
 * Reads back what the RPN request form lists after a request: the rows kept in the RPN table, the
 * RPNHeader row of one reply and the error messages of ROSErrors. Each function opens its own
 * cursor and copies the fields into plain structs, trimming padded text, so the caller keeps no
 * cursor open.
 */
#include "revenue/rpn/rpn_request_results.h"

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"
#include "platform/xbase/cursor.h"

namespace tv {

std::vector<StoredRpnLine> ReadStoredRpnLines(xbase::Database& db) {
    std::vector<StoredRpnLine> lines;
    xbase::Cursor rpn = db.cursor(tbl::Rpn);
    // Walks from the first record to the last as the cursor delivers them; an empty table gives an
    // empty vector.
    for (bool ok = rpn.first(); ok; ok = rpn.next()) {
        StoredRpnLine l;
        l.rpnRef = rpn.getInt(fld::RPN_Ref);
        l.rpnNum = TrimBlanks(rpn.getString(fld::RPN_Num));
        l.empNo = rpn.getInt(fld::EMPNO);
        l.lastName = TrimBlanks(rpn.getString(fld::LNAME));
        l.firstName = TrimBlanks(rpn.getString(fld::FNAME));
        l.ppsn = TrimBlanks(rpn.getString(fld::PPSNUM));
        l.employmentId = TrimBlanks(rpn.getString(fld::EMPL_ID));
        // Left untrimmed, unlike the other text fields, so a caller comparing it must allow for
        // the stored padding.
        l.applied = rpn.getString(fld::Applied);
        l.note = TrimBlanks(rpn.getString(fld::Note));
        lines.push_back(std::move(l));
    }
    return lines;
}

std::optional<StoredRpnHeader> ReadStoredRpnHeader(xbase::Database& db, std::int64_t rpnRef) {
    xbase::Cursor header = db.cursor(tbl::RpnHeader);
    // The reference is compared again after the seek, so a seek that lands on some other reply's
    // header gives nullopt, not that header.
    if (!SeekBy(header, key::RpnHeaderByRef(rpnRef)) || header.getInt(fld::RPN_Ref) != rpnRef)
        return std::nullopt;
    StoredRpnHeader h;
    h.rpnRef = rpnRef;
    h.employerName = TrimBlanks(header.getString(fld::ER_Name));
    h.regNo = TrimBlanks(header.getString(fld::EMPREGNO));
    h.agentTain = TrimBlanks(header.getString(fld::AGTTAIN));
    h.dateStamp = TrimBlanks(header.getString(fld::DateStamp));
    h.taxYear = TrimBlanks(header.getString(fld::TaxYear));
    h.rpns = header.getInt(fld::TotRPNs);
    h.noRpns = header.getInt(fld::TotNoRPN);
    h.errors = header.getInt(fld::TotValErr);
    return h;
}

std::vector<RosErrorLine> ReadRosErrorLines(xbase::Database& db) {
    std::vector<RosErrorLine> lines;
    xbase::Cursor err = db.cursor(tbl::RosErrors);
    for (bool ok = err.first(); ok; ok = err.next()) {
        // The type is compared as stored, exactly "1"; every other row is skipped.
        if (err.getString(fld::MsgType) != "1") continue;
        lines.push_back({err.getInt(fld::RPN_Ref), TrimBlanks(err.getString(fld::Code)),
                         TrimBlanks(err.getString(fld::Path)),
                         TrimBlanks(err.getString(fld::DESC))});
    }
    return lines;
}

}  // namespace tv
