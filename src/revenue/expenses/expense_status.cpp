#include "revenue/expenses/expense_status.h"

#include <nlohmann/json.hpp>

#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"
#include "revenue/expenses/expense_states.h"

namespace tv::expenses {

namespace {

std::string Text(const nlohmann::json& o, const char* key) {
    if (!o.is_object() || !o.contains(key)) return {};
    const auto& v = o[key];
    return v.is_string() ? v.get<std::string>() : v.dump();
}

void Messages(const nlohmann::json& list, const std::string& lineItemId,
              std::vector<RosMessage>& out) {
    if (!list.is_array()) return;
    for (const auto& e : list)
        out.push_back({lineItemId.empty() ? Text(e, "id") : lineItemId, Text(e, "code"),
                       Text(e, "path"), Text(e, "description")});
}

int Count(const nlohmann::json& o, const char* key) {
    if (!o.is_object() || !o.contains(key) || !o[key].is_number_integer()) return 0;
    return o[key].get<int>();
}

}  // namespace

bool ParseExpenseStatus(const std::string& text, ExpenseStatusReply& r) {
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) return false;
    r.submissionId = Text(doc, "submissionID");
    r.status = Text(doc, "status");
    if (doc.contains("expenseBenefitSubmissionSummary") &&
        doc["expenseBenefitSubmissionSummary"].is_object()) {
        const auto& s = doc["expenseBenefitSubmissionSummary"];
        r.hasSummary = true;
        r.amount = Money::parse(Text(s, "amount")).value_or(Money());
        r.itemCount = Count(s, "expensesBenefitsCount");
        r.deleteCount = Count(s, "expensesBenefitsToDeleteCount");
    }
    if (doc.contains("invalidExpensesBenefits") && doc["invalidExpensesBenefits"].is_array())
        for (const auto& l : doc["invalidExpensesBenefits"])
            Messages(l.value("errors", nlohmann::json()), Text(l, "lineItemID"), r.invalid);
    if (doc.contains("expenseBenefitWarnings") && doc["expenseBenefitWarnings"].is_array())
        for (const auto& l : doc["expenseBenefitWarnings"])
            Messages(l.value("warnings", nlohmann::json()), Text(l, "lineItemID"), r.warnings);
    Messages(doc.value("validationErrors", nlohmann::json()), {}, r.validationErrors);
    return true;
}

void AppendExpenseMessage(xbase::Database& db, std::string_view msgType, std::string_view subId,
                          const RosMessage& m) {
    xbase::Cursor errors = db.cursor(tbl::RosErrors);
    ScopeBy(errors, key::RosErrorsByTypeMessage(msgType, subId));
    for (bool ok = errors.first(); ok; ok = errors.next())
        if (errors.getString(fld::LineItemID) == TrimBlanks(m.lineItemId) &&
            errors.getString(fld::Code) == TrimBlanks(m.code) &&
            errors.getString(fld::Path) == TrimBlanks(m.path) &&
            errors.getString(fld::DESC) == TrimBlanks(m.description))
            return;
    errors.clearScope();
    errors.append();
    errors.setString(fld::MsgType, msgType);
    errors.setString(fld::Msg_Ref, subId);
    if (!m.lineItemId.empty()) {
        errors.setString(fld::LineItemID, m.lineItemId);
        errors.setString(fld::EB_SubID, subId);
    }
    errors.setString(fld::Code, m.code);
    errors.setString(fld::Path, m.path);
    errors.setString(fld::DESC, m.description);
    errors.post();
}

ExpenseStatusCounts RecordExpenseStatus(xbase::Database& db, const ExpenseStatusReply& reply,
                                        StatusReader reader) {
    ExpenseStatusCounts counts;
    CompanyAction action(db);
    const std::string subId = TrimBlanks(reply.submissionId);
    xbase::Cursor heads = action.cursor(tbl::EbsHead);
    if (!subId.empty() && SeekBy(heads, key::EbsHeadBySubmission(subId))) {
        heads.edit();
        heads.setString(fld::Status, reply.status);
        if (reply.hasSummary) {
            heads.setMoney(fld::AMOUNT, reply.amount);
            heads.setInt(fld::ItemCnt, reply.itemCount);
            heads.setInt(fld::DeleteCnt, reply.deleteCount);
        }
        if (reader == StatusReader::Check && reply.status == "COMPLETED")
            heads.setBool(fld::EBRunChk, true);
        heads.post();
    }
    xbase::Cursor lines = action.cursor(tbl::EbsLines);
    xbase::Cursor items = action.cursor(tbl::ExpBenefit);
    for (const RosMessage& m : reply.invalid) {
        ++counts.invalid;
        AppendExpenseMessage(db, "3", subId, m);
        const std::string id = TrimBlanks(m.lineItemId);
        if (id.empty() || !SeekBy(lines, key::EbsLinesByLineItem(id))) continue;
        const bool unknownPrevious = TrimBlanks(m.code) == "2049";
        const std::string prev = lines.getString(fld::PrevItemID);
        lines.edit();
        lines.setBool(fld::ROSInvalid, true);
        lines.setString(fld::ROSNote, m.description);
        lines.setString(fld::SubmitCfm, kInvalid);
        lines.setBool(fld::ROSDone, true);
        lines.setString(fld::ROSStatus,
                        unknownPrevious ? "Prev Line Item Not found in ROS" : "Invalid");
        lines.post();
        if (SeekBy(items, key::ExpBenefitByLineItem(id))) {
            items.edit();
            items.setString(fld::SubmitCfm, unknownPrevious ? kToSend : kInvalid);
            items.post();
        }
        if (prev.empty() || prev == id || !SeekBy(lines, key::EbsLinesByLineItem(prev))) continue;
        lines.edit();
        if (unknownPrevious) {
            lines.setString(fld::ROSStatus, "Not found in ROS");
            lines.setBool(fld::ROSDone, true);
            lines.setBool(fld::ROSInvalid, true);
            lines.setString(fld::SubmitCfm, kDeleted);
        } else {
            lines.setBool(fld::ROSDone, false);
            lines.setString(fld::ROSStatus, "Replacement failed");
        }
        lines.post();
    }
    for (const RosMessage& m : reply.warnings) {
        ++counts.warnings;
        AppendExpenseMessage(db, reader == StatusReader::AfterSending ? "5" : "4", subId, m);
        const std::string id = TrimBlanks(m.lineItemId);
        if (id.empty() || !SeekBy(lines, key::EbsLinesByLineItem(id))) continue;
        lines.edit();
        lines.setBool(fld::ROSWarn, true);
        lines.setString(fld::ROSNote, m.description);
        lines.setString(fld::ROSStatus, "Warning");
        lines.setBool(fld::ROSDone, true);
        lines.post();
    }
    for (const RosMessage& m : reply.validationErrors) {
        ++counts.errors;
        AppendExpenseMessage(db, "2", subId, {{}, m.code, m.path, m.description});
        // An error naming a line: a deletion of it that this submission
        // carried did not happen; it waits to be sent again.
        const std::string id = TrimBlanks(m.lineItemId);
        if (id.empty()) continue;
        ScopeBy(lines, key::EbsLinesByLineItem(id));
        for (bool ok = lines.first(); ok; ok = lines.next()) {
            if (lines.getString(fld::SubmitCfm) != kDeleted ||
                lines.getString(fld::ROSAction) != kActionDelete)
                continue;
            lines.edit();
            lines.setString(fld::SubmitCfm, kSent);
            lines.setBool(fld::ROSDone, false);
            lines.setString(fld::ROSNote, m.description);
            lines.setString(fld::ROSStatus, "Submitted Expense/Benefit");
            lines.post();
        }
        lines.clearScope();
    }
    action.commit();
    return counts;
}

}  // namespace tv::expenses
