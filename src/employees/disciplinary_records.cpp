#include "employees/disciplinary_records.h"

#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "employees/employee_checks.h"
#include "employees/holiday_records.h"
#include "platform/typed_texts.h"

namespace tv {

std::vector<DisciplinaryRecord> LoadDisciplinary(xbase::Database& db, int empNo) {
    std::vector<DisciplinaryRecord> rows;
    xbase::Cursor c = db.cursor(tbl::Discip);
    if (!SeekBy(c, key::DiscipByEmployee(empNo))) return rows;
    for (; !c.eof() && c.getInt(fld::EMPNO) == empNo; c.next())
        rows.push_back({c.recNo(), static_cast<int>(c.getInt(fld::RECID)), empNo,
                        c.getDate(fld::DATE), c.getString(fld::TYPE), c.getString(fld::ISSUEDBY),
                        c.getString(fld::APPROVEDBY), c.getString(fld::DETAILS)});
    return rows;
}

std::optional<std::string> SettleDisciplinaryTexts(DisciplinaryRecord& r, Prompter& prompter) {
    TypedTexts typed;
    const auto add = [&](std::string_view field, std::string& text, std::string_view label) {
        typed.add(field, text, TextFieldWidth(tbl::Discip, field), label);
    };
    add(fld::TYPE, r.type, "Type");
    add(fld::ISSUEDBY, r.issuedBy, "Issued");
    add(fld::APPROVEDBY, r.approvedBy, "Approved");
    add(fld::DETAILS, r.details, "Details");
    return SettleTypedTexts(typed, prompter);
}

void StoreDisciplinary(xbase::Database& db, DisciplinaryRecord& r, std::string_view employeeName) {
    CompanyAction action(db);
    xbase::Cursor c = action.cursor(tbl::Discip);
    DisciplinaryRecord stored = r;
    const bool adding = r.recNo == 0;
    if (adding) {
        stored.recId = NextRecordId(db, tbl::Discip);
        c.append();
        c.setInt(fld::RECID, stored.recId);
        c.setInt(fld::EMPNO, stored.empNo);
    } else {
        if (!c.go(r.recNo)) throw xbase::XbaseError(xbase::ErrorCode::NotFound, "record has gone");
        c.edit();
    }
    c.setDate(fld::DATE, stored.date);
    c.setString(fld::TYPE, stored.type);
    c.setString(fld::ISSUEDBY, stored.issuedBy);
    c.setString(fld::APPROVEDBY, stored.approvedBy);
    c.setString(fld::DETAILS, stored.details);
    c.post();
    stored.recNo = c.recNo();
    action.audit(adding ? "Add" : "Edt", "Disciplinary Record",
                 std::string(employeeName) + " " + stored.date.toDmy(), "E");
    action.commit();
    r = stored;
}

void DeleteDisciplinary(xbase::Database& db, const DisciplinaryRecord& r,
                        std::string_view employeeName) {
    DeleteEmployeeRecordRow(db, tbl::Discip, r.recNo, "Disciplinary Record",
                            std::string(employeeName) + " " + r.date.toDmy());
}

}  // namespace tv
