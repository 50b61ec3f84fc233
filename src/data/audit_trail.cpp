#include "data/audit_trail.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "data/catalogue.h"
#include "data/data_module.h"
#include "data/table_names.h"
#include "platform/values/clock.h"
#include "platform/values/codepage.h"
#include "platform/values/money.h"
#include "platform/values/text.h"
#include "rules/edition.h"

namespace tv {

namespace {

constexpr std::array<std::string_view, 43> kEmployeeFields = {
    "EMPNO",    "ACUTOFF1", "ATAXCREDIT", "LNAME",     "FNAME",    "ADDR1",    "ADDR2",
    "ADDR3",    "BASICPAY", "TAXBASIS",   "STD_RATE",  "HI_RATE",  "CEASED",   "DIRECTOR",
    "WELFARE",  "FASSCHEM", "PAYMETHOD",  "STARTDATE", "DOB",      "EMERGWK",  "FINISHDATE",
    "CSO_CATE", "CSO_TYPE", "HRSFACT",    "CONTRACT",  "AUTON2G",  "EXTFMUSC", "USCRATE1",
    "AUCUTOF1", "USCRATE2", "AUCUTOF2",   "USCRATE3",  "AUCUTOF3", "USCRATE4", "AUCUTOF4",
    "LPT_AMT",  "BIC",      "IBAN",       "EXT_PRSI",  "EMPL_ID",  "PENTRNUM", "OLD_PPSN",
    "WORKS_NO",
};

constexpr std::array<std::string_view, 58> kPaymentFields = {
    "EMPNO",     "STD_RATE",   "HI_RATE",    "WEEKNO",    "HOLPERS",    "BIK_AMT",    "DB_NONTAX",
    "EEKPSCHQ",  "PAYDATE",    "PAYTYPE",    "MONTHNO",   "GROSS_PAY",  "TAXCREDIT",  "TAXPDPER",
    "EE_RSI",    "ER_RSI",     "NETPAYPER",  "ACTPAY",    "PRSICLASS",  "INSWEEKS",   "CSOKEY",
    "POSTCODE",  "USC_EXMPT",  "PRSI_EXMPT", "EE_PGROSS", "ER_PGROSS",  "NTUSC_EXM",  "NTPRSI_EXM",
    "PRD_AMT",   "ERPRSIEX",   "CUMUSCGRS",  "USCPAID",   "USCRATE1",   "USCRATE2",   "USCRATE3",
    "USCCO1",    "USCCO2",     "USCCO3",     "USCRATE4",  "AFTERP45",   "FINISHDATE", "LPT_PAID",
    "BASICPAY",  "TAXBASIS",   "LineItemID", "SubmitCfm", "LS_TAX",     "LS_NONTAX",  "PAYNDX",
    "PT_TxlPay", "PT_TaxPaid", "PT_EEPrsi",  "PT_ERPrsi", "PT_USCPaid", "NonTxPyPer", "PSEQNUM",
    "RPNNum",    "NONGRPAY",
};

// A payment's taxable pay is kept twice in its audit row: as Taxable,
// the name a time sheet's copy uses, and under its own name.
constexpr std::pair<std::string_view, std::string_view> kTaxableCopy = {"Taxable", "TxlPayPer"};

DateTime SystemClock() {
    return ClockNow();
}

AuditClock g_clock = &SystemClock;

// Copies one field; a value the audit row's narrower field cannot hold is
// left blank there, so that recording an action never stops the action.
void CopyInto(xbase::Cursor& audit, int to, const xbase::Cursor& source, int from) {
    try {
        audit.copyField(to, source, from);
    } catch (const xbase::XbaseError& e) {
        if (e.code() != xbase::ErrorCode::ValueDoesNotFit) throw;
        audit.clear(to);
    }
}

// The fields one kind of audit row copies, as (audit, source) field
// numbers, found once for as long as both tables stay open: a pay run
// writes a row for every sheet.  Names either table lacks are left out.
// With `everyShared`, every other field of the source that the audit
// table also has follows the named ones, so that the copy is whole.
struct FieldPairs {
    std::weak_ptr<xbase::Table> audit, source;
    std::vector<std::pair<int, int>> pairs;
};

const std::vector<std::pair<int, int>>& PairsFor(
    FieldPairs& cache, const xbase::Cursor& audit, const xbase::Cursor& source,
    std::pair<std::string_view, std::string_view> first, std::span<const std::string_view> names,
    bool everyShared) {
    if (cache.audit.lock() == audit.tablePtr() && cache.source.lock() == source.tablePtr())
        return cache.pairs;
    cache.pairs.clear();
    auto add = [&](std::string_view auditField, std::string_view sourceField) {
        const int to = audit.table().fieldIndex(auditField);
        const int from = source.table().fieldIndex(sourceField);
        if (to < 0 || from < 0) return;
        for (const auto& taken : cache.pairs)
            if (taken.first == to) return;
        cache.pairs.emplace_back(to, from);
    };
    add(first.first, first.second);
    for (std::string_view name : names) add(name, name);
    if (everyShared)
        for (const xbase::FieldInfo& field : source.table().fields()) add(field.name, field.name);
    cache.audit = audit.tablePtr();
    cache.source = source.tablePtr();
    return cache.pairs;
}

// Copies `first` (audit field, source field), then each of `names`, then
// with `everyShared` the rest of the fields both tables have.
void CopyFields(FieldPairs& cache, xbase::Cursor& audit, const xbase::Cursor& source,
                std::pair<std::string_view, std::string_view> first,
                std::span<const std::string_view> names, bool everyShared = false) {
    for (const auto& [to, from] : PairsFor(cache, audit, source, first, names, everyShared))
        CopyInto(audit, to, source, from);
}

// The user name only changes with the process's user.
std::string UserName() {
    thread_local uid_t uid = ::geteuid();
    thread_local std::string name = GetWindowsUserName();
    if (::geteuid() != uid) {
        uid = ::geteuid();
        name = GetWindowsUserName();
    }
    return name;
}

// Starts a TRANSLOG row with the fields every writer fills, lets `extra`
// add its own and posts the row.
template <typename Extra>
void AppendAuditRow(xbase::Cursor& audit, std::string_view audAction, std::string_view audDet1,
                    std::string_view audDet2, std::string_view audType, Extra&& extra) {
    const DateTime now = g_clock();
    audit.append();
    // A row that fails half-filled is dropped, so the cursor can take the
    // action's next row.
    struct DropUnposted {
        xbase::Cursor& cursor;
        ~DropUnposted() {
            try {
                if (cursor.state() != xbase::Cursor::State::Browse) cursor.cancel();
            } catch (...) {
            }
        }
    } drop{audit};
    // The details quote names and files from anywhere, and the user and
    // computer names come from the system: each is spelt in the table's
    // letters, so that no action fails for its audit row.
    audit.setString(fld::AUDACTION, SpelledInCodePage(audAction));
    audit.setString(fld::AUDDET1, SpelledInCodePage(audDet1));
    audit.setString(fld::AUDDET2, SpelledInCodePage(audDet2));
    audit.setDate(fld::AUDDATE, now.date);
    audit.setString(fld::AUDUSER, SpelledInCodePage(UserName()));
    audit.setString(fld::AUDCOMPUT, SpelledInCodePage(GetComputerNameText()));
    audit.setMoney(fld::AUDTIME, Money::fromUnits(std::int64_t(now.hour()) * Money::kScale +
                                                  std::int64_t(now.minute()) * Money::kCent));
    audit.setString(fld::REL_VER, kRelease);
    audit.setString(fld::AUDTYPE, audType);
    extra(audit);
    audit.post();
}

}  // namespace

std::span<const std::string_view> AuditEmployeeFields() {
    return kEmployeeFields;
}
std::span<const std::string_view> AuditPaymentFields() {
    return kPaymentFields;
}

void WriteAuditEntry(xbase::Cursor& audit, std::string_view audAction, std::string_view audDet1,
                     std::string_view audDet2, std::string_view audType) {
    AppendAuditRow(audit, audAction, audDet1, audDet2, audType, [](xbase::Cursor&) {});
}

void WriteEmployeeAuditEntry(xbase::Cursor& auditRows, std::string_view audAction,
                             std::string_view audDet1, std::string_view audDet2,
                             std::string_view audType, const xbase::Cursor& employee) {
    AppendAuditRow(auditRows, audAction, audDet1, audDet2, audType, [&](xbase::Cursor& audit) {
        thread_local FieldPairs pairs;
        CopyFields(pairs, audit, employee, {"PPSNum", "RSINo"}, kEmployeeFields);
    });
}

void WritePaymentAuditEntry(xbase::Cursor& auditRows, std::string_view audAction,
                            std::string_view audDet1, std::string_view audDet2,
                            std::string_view audType, const xbase::Cursor& payment, bool netToGross,
                            std::string_view rowsCopy) {
    AppendAuditRow(auditRows, audAction, audDet1, audDet2, audType, [&](xbase::Cursor& audit) {
        audit.setBool(fld::NETTOGROSS, netToGross);
        thread_local FieldPairs pairs;
        // Every payment field the audit row has: a rolled-back payment is
        // recalled from this copy alone.
        CopyFields(pairs, audit, payment, kTaxableCopy, kPaymentFields, true);
        if (!rowsCopy.empty() && audit.hasField(fld::PAYROWS))
            audit.setMemo(fld::PAYROWS, rowsCopy);
    });
}

std::vector<std::string_view> AuditCopiesOfPaymentField(std::string_view field) {
    // The table files compare names by their first ten letters.
    auto same = [](std::string_view a, std::string_view b) {
        return SameNameIgnoringCase(StoredFieldName(a), StoredFieldName(b));
    };
    std::vector<std::string_view> copies;
    const CatalogueTable* audit = FindCatalogueTable(tbl::TransLog);
    const CatalogueTable* payment = FindCatalogueTable(tbl::Payment);
    if (!audit || !payment ||
        std::none_of(payment->fields.begin(), payment->fields.end(),
                     [&](const CatalogueField& f) { return same(f.name, field); }))
        return copies;
    for (const CatalogueField& f : audit->fields)
        if (same(f.name, field) ||
            (same(f.name, kTaxableCopy.first) && same(field, kTaxableCopy.second)))
            copies.push_back(f.name);
    return copies;
}

void WriteEmployeeIdAuditEntry(xbase::Cursor& auditRows, std::string_view audAction,
                               std::string_view audDet1, std::string_view audDet2,
                               std::string_view audType, std::string_view ppsNumber, int empNo) {
    AppendAuditRow(auditRows, audAction, audDet1, audDet2, audType, [&](xbase::Cursor& audit) {
        audit.setInt(fld::EMPNO, empNo);
        audit.setString(fld::PPSNUM, ppsNumber);
    });
}

std::string GetWindowsUserName() {
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_name || !*found->pw_name)
        return "N/A";
    return found->pw_name;
}

std::string GetComputerNameText() {
    std::array<char, 256> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0') return "N/A";
    return name.data();
}

AuditClock SetAuditClock(AuditClock clock) {
    AuditClock previous = g_clock;
    g_clock = clock ? clock : &SystemClock;
    return previous;
}

std::string PaymentMethodChangeText(std::string_view oldMethod, std::string_view newMethod) {
    return "From " + std::string(oldMethod) + " to " + std::string(newMethod);
}

std::optional<std::string> PaymentMethodBefore(std::string_view audDet2) {
    constexpr std::string_view from = "From ";
    if (!audDet2.starts_with(from)) return std::nullopt;
    const std::string_view rest = audDet2.substr(from.size());
    const std::size_t to = rest.find(" to ");
    if (to == std::string_view::npos) return std::nullopt;
    return std::string(rest.substr(0, to));
}

}  // namespace tv
