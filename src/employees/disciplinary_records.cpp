#include "employees/disciplinary_records.h"

#include "data/company_action.h"
#include "employees/holiday_records.h"

namespace tv {

std::vector<DisciplinaryRecord> LoadDisciplinary(xbase::Database& db, int empNo) {
    std::vector<DisciplinaryRecord> rows;
    xbase::Cursor c = db.cursor("DISCIP");
    c.setTag("Tag2");
    if (!c.seek(static_cast<double>(empNo))) return rows;
    for (; !c.eof() && c.getInt("EMPNO") == empNo; c.next())
        rows.push_back({c.recNo(), static_cast<int>(c.getInt("RECID")), empNo, c.getDate("DATE"),
                        c.getString("TYPE"), c.getString("ISSUEDBY"), c.getString("APPROVEDBY"),
                        c.getString("DETAILS")});
    return rows;
}

void StoreDisciplinary(xbase::Database& db, DisciplinaryRecord& r, std::string_view employeeName) {
    CompanyAction action(db);
    xbase::Cursor c = action.cursor("DISCIP");
    DisciplinaryRecord stored = r;
    const bool adding = r.recNo == 0;
    if (adding) {
        stored.recId = NextRecordId(db, "DISCIP");
        c.append();
        c.setInt("RECID", stored.recId);
        c.setInt("EMPNO", stored.empNo);
    } else {
        if (!c.go(r.recNo)) throw xbase::XbaseError(xbase::ErrorCode::NotFound, "record has gone");
        c.edit();
    }
    c.setDate("DATE", stored.date);
    c.setString("TYPE", stored.type);
    c.setString("ISSUEDBY", stored.issuedBy);
    c.setString("APPROVEDBY", stored.approvedBy);
    c.setString("DETAILS", stored.details);
    c.post();
    stored.recNo = c.recNo();
    action.audit(adding ? "Add" : "Edt", "Disciplinary Record",
                 std::string(employeeName) + " " + stored.date.toDmy(), "E");
    action.commit();
    r = stored;
}

void DeleteDisciplinary(xbase::Database& db, const DisciplinaryRecord& r,
                        std::string_view employeeName) {
    DeleteEmployeeRecordRow(db, "DISCIP", r.recNo, "Disciplinary Record",
                            std::string(employeeName) + " " + r.date.toDmy());
}

}  // namespace tv
