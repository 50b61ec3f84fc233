#include "revenue/submission/correction_recall.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "calc/sheet_input.h"
#include "company/rebuild_cumulatives.h"
#include "company/written_order.h"
#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"

namespace tv {

namespace {

constexpr std::string_view kRollBack = "RollBack";

bool Flag(const SubmissionLine& l, std::string_view f) {
    return l.flag(f);
}

// Copies `field` of `from` into `to` under `as` when `from` has it.
void CopyValue(SubmissionLine& to, std::string_view as, const SubmissionLine& from,
               std::string_view field) {
    if (const SubmissionValue* v = from.find(field)) to.set(as, *v);
}

// The latest "RollBack" audit row of the line: a payment rolled back,
// recalled and rolled back again has more than one, and the last one
// holds what was paid last.
std::uint32_t LatestRollBackRow(xbase::Cursor& audit, const std::string& lineItemId) {
    std::uint32_t found = 0;
    for (bool ok = audit.first(); ok; ok = audit.next())
        if (audit.getString(fld::AUDACTION) == kRollBack &&
            audit.getString(fld::LineItemID) == lineItemId)
            found = audit.recNo();
    return found;
}

// The time sheet of the rebuilt payment.
SubmissionLine SheetOf(const SubmissionLine& p, const RecallItem& item, bool netToGross) {
    SubmissionLine s;
    s.set(fld::EMPNO, std::int64_t{item.empNo});
    s.set(fld::WEEKNO, std::int64_t{item.weekNo});
    s.set(fld::PayNdx, item.payNdx);
    s.set(fld::GROSSPAY, p.money(fld::GROSS_PAY));
    s.set(fld::TAXABLE, p.money(fld::TXLPAYPER));
    s.set(fld::NONTAXABLE, p.money(fld::NONTXPYPER));
    s.set(fld::PROCESSED, true);
    s.set(fld::INCLHOLS, p.integer(fld::HOLPERS) > 0);
    for (std::string_view f :
         {fld::HOLPERS, fld::BIK_AMT, fld::DB_NONTAX, fld::EEKPSCHQ, fld::MEDINSBIK, fld::USC_EXMPT,
          fld::PRSI_EXMPT, fld::NTUSC_EXM, fld::NTPRSI_EXM, fld::DB_MATER, fld::SBR_AMT,
          fld::LS_TAX, fld::LS_NONTAX, fld::NonGrPay, fld::PHI_AMT})
        CopyValue(s, f, p, f);
    s.set(fld::CNETPAY, p.money(fld::NETPAYPER));
    s.set(fld::CACTPAY, p.money(fld::ACTPAY));
    s.set(fld::NETTOGROSS, netToGross);
    return s;
}

std::vector<std::pair<std::string, int>> ClassWeeksOf(const SubmissionLine& p) {
    std::vector<std::pair<std::string, int>> weeks;
    if (p.integer(fld::INSWEEKS) > 0)
        weeks.emplace_back(p.text(fld::PRSICLASS), static_cast<int>(p.integer(fld::INSWEEKS)));
    for (int n = 2; n <= 4; ++n) {
        const std::string w = fld::InsWks(n);
        if (p.integer(w) > 0)
            weeks.emplace_back(p.text(fld::PrsiCl(n)), static_cast<int>(p.integer(w)));
    }
    return weeks;
}

void AddClassWeeks(xbase::Cursor& history, int empNo, const std::string& cls, int weeks) {
    if (SeekBy(history, key::ClassHistByClassEmployee(cls, empNo))) {
        history.edit();
        history.setInt(fld::NOWEEKS, history.getInt(fld::NOWEEKS) + weeks);
    } else {
        history.append();
        history.setString(fld::CLASS, cls);
        history.setInt(fld::EMPNO, empNo);
        history.setInt(fld::NOWEEKS, weeks);
    }
    history.post();
}

}  // namespace

std::vector<RecallPayItem> RecallPayItems(const SubmissionLine& sheet) {
    std::vector<RecallPayItem> rows;
    Money counted;
    const auto add = [&](RecallPayItem row, bool counts) {
        if (counts) counted += row.amount;
        rows.push_back(std::move(row));
    };
    const auto lastCso = [&] { return rows.empty() ? std::string("X") : rows.back().csoType; };
    const Money lsTax = sheet.money(fld::LS_TAX);
    const Money lsNonTax = sheet.money(fld::LS_NONTAX);
    const Money bik = sheet.money(fld::BIK_AMT);
    const Money sbr = sheet.money(fld::SBR_AMT);
    const Money med = sheet.money(fld::MEDINSBIK);
    if (!lsTax.isZero()) add({"R Tax Lump Sum", lsTax, true, true, true, false, false, "X"}, false);
    if (!lsNonTax.isZero())
        add({"R NonTax Lump Sum", lsNonTax, true, false, false, false, false, "X"}, false);
    if (!bik.isZero()) {
        if (!sbr.isZero()) add({"R SBR BIK", sbr, false, false, false, true, true, "I"}, true);
        if (!med.isZero()) add({"R Med BIK", med, false, false, false, true, false, "H"}, true);
        const Money rest = bik - sbr - med;
        if (!rest.isZero()) add({"R BIK", rest, false, false, false, true, false, "H"}, true);
    }
    // The taxable pay that is not a benefit: plain pay, less what of it is
    // exempt from USC or PRSI, which gets rows of its own.
    Money remainder = sheet.money(fld::TAXABLE) - bik;
    const Money usc = sheet.money(fld::USC_EXMPT);
    const Money prsi = sheet.money(fld::PRSI_EXMPT);
    if (!remainder.isZero()) {
        if (usc.isZero() && prsi.isZero()) {
            add({"R Taxable", remainder, false, false, false, false, false, lastCso()}, true);
        } else {
            const auto exempt = [&](const char* desc, Money amount, bool levy, bool prsiEx) {
                add({desc, amount, false, levy, prsiEx, false, false, "R"}, true);
                remainder -= amount;
            };
            if (usc.isZero()) {
                exempt("R PRSI Ex", prsi, false, true);
            } else if (prsi.isZero()) {
                exempt("R USC Ex", usc, true, false);
            } else {
                const Money both = std::min(usc, prsi);
                exempt("R USC Ex", both, true, true);
                if (usc - both > Money()) exempt("R USC2 Ex", usc - both, true, false);
                if (prsi - both > Money()) exempt("R Prsi Ex", prsi - both, false, true);
            }
            if (remainder > Money())
                add({"R Gross pay", remainder, false, false, false, false, false, "R"}, true);
        }
    }
    const Money nonTax = sheet.money(fld::GROSSPAY) - counted;
    if (nonTax > Money())
        add({"R Gross NTax", nonTax, false, false, false, false, false, lastCso()}, false);
    return rows;
}

std::vector<SubmissionLine> RecallDeductions(const SubmissionLine& setup,
                                             const SubmissionLine& payment, int holidayPeriods) {
    std::vector<SubmissionLine> rows;
    const std::int64_t periods = std::int64_t{holidayPeriods} + 1;
    const auto row = [&](const char* type, std::string desc, Money amount) -> SubmissionLine& {
        SubmissionLine r;
        r.set(fld::TYPE, std::string(type));
        r.set(fld::DESC, std::move(desc));
        r.set(fld::AMT, amount);
        rows.push_back(std::move(r));
        return rows.back();
    };
    if (!payment.money(fld::PRSA_EE).isZero() || !payment.money(fld::PRSA_ER).isZero()) {
        SubmissionLine& r = row("S", "PRSA", payment.money(fld::PRSA_EE));
        r.set(fld::NOTAX, true);
        r.set(fld::NOMCODE, setup.text(fld::NOMPRSA));
        r.set(fld::ERCONT, payment.money(fld::PRSA_ER));
        r.set(fld::NOMER, setup.text(fld::NOMPRSAER));
    }
    if (!payment.money(fld::PENSION).isZero()) {
        SubmissionLine& r = row("P", setup.text(fld::PENDESC), payment.money(fld::PENSION));
        r.set(fld::NOTAX, Flag(setup, fld::PENNOTAX));
        r.set(fld::NOPRSI, Flag(setup, fld::PENNOTAX));
        r.set(fld::NOMCODE, setup.text(fld::NOMPEN));
        r.set(fld::ERCONT, setup.money(fld::ERPENCONT) * periods);
        r.set(fld::NOMER, setup.text(fld::NOMPENER));
    }
    if (!payment.money(fld::HEALTH).isZero()) {
        SubmissionLine& r = row("H", setup.text(fld::HEALTHDESC), payment.money(fld::HEALTH));
        r.set(fld::NOTAX, Flag(setup, fld::HLTHNOTAX));
        r.set(fld::NOPRSI, Flag(setup, fld::HLTHNORSI));
        r.set(fld::NOMCODE, setup.text(fld::NOMHLTH));
        r.set(fld::ERCONT, setup.money(fld::HLTHERCONT) * periods);
        r.set(fld::NOMER, setup.text(fld::NOMHLTHER));
    }
    for (int n = 1; n <= 3; ++n) {
        const std::string d = std::to_string(n);
        const Money amount = payment.money(fld::Deduct(n));
        if (amount.isZero()) continue;
        SubmissionLine& r = row(d.c_str(), setup.text(fld::DedDesc(n)), amount);
        r.set(fld::NOTAX, Flag(setup, fld::DedNoTax(n)));
        r.set(fld::NOPRSI, Flag(setup, fld::DedNoRsi(n)));
        r.set(fld::NOMCODE, setup.text(fld::NomEe(n)));
        r.set(fld::ERCONT, setup.money(fld::DedErCont(n)));
        r.set(fld::NOMER, setup.text(fld::NomEr(n)));
        r.set(fld::NOLEVY, Flag(setup, fld::DedNoLevy(n)));
    }
    if (!payment.money(fld::LPT_PAID).isZero())
        row("T", "LPT", payment.money(fld::LPT_PAID)).set(fld::NOMCODE, setup.text(fld::NOM_LPT));
    if (!payment.money(fld::PRD_AMT).isZero()) {
        SubmissionLine& r = row("D", "ASC", payment.money(fld::PRD_AMT));
        r.set(fld::NOTAX, true);
        r.set(fld::NOMCODE, setup.text(fld::NOM_PRD));
    }
    if (!payment.money(fld::RAC_AMT).isZero()) {
        SubmissionLine& r = row("R", "RAC", payment.money(fld::RAC_AMT));
        r.set(fld::NOTAX, Flag(setup, fld::RAC_NOTAX));
        r.set(fld::NOMCODE, setup.text(fld::NOMRAC));
    }
    return rows;
}

namespace {

bool IsBlankText(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

// The deleted rows of `key` that `wanted` accepts, in record order.
template <typename Wanted>
std::vector<std::uint32_t> DeletedRows(xbase::Cursor& c, const TagKey& key, Wanted wanted) {
    std::vector<std::uint32_t> rows;
    c.setShowDeleted(true);
    ScopeBy(c, key);
    for (bool ok = c.first(); ok; ok = c.next())
        if (c.deleted() && wanted(c)) rows.push_back(c.recNo());
    c.clearScope();
    c.setShowDeleted(false);
    return rows;
}

bool LiveRowOf(xbase::Cursor& c, const TagKey& key) {
    ScopeBy(c, key);
    const bool found = c.first();
    c.clearScope();
    return found;
}

enum class SheetRows { Found, Gone, Ambiguous };

// The rows the rollback took from the sheet of `item`, whose payment row
// is `payment` (deleted, current).  Gone when no deleted processed sheet
// is left (packed away, or a live sheet holds the key); Ambiguous when
// two or more are, whose rows cannot be told apart.
SheetRows FindRolledBackRows(xbase::Database& db, const xbase::Cursor& payment, RecallItem& item) {
    const int empNo = item.empNo, week = item.weekNo;
    xbase::Cursor weekly = db.cursor(tbl::Weekly);
    const TagKey sheetKey = key::WeeklyByWeekEmployee(week, empNo, item.payNdx);
    if (LiveRowOf(weekly, sheetKey)) return SheetRows::Gone;
    item.rows.sheets = DeletedRows(
        weekly, sheetKey, [](const xbase::Cursor& c) { return c.getBool(fld::PROCESSED); });
    if (item.rows.sheets.size() != 1) {
        const bool none = item.rows.sheets.empty();
        item.rows.sheets.clear();
        return none ? SheetRows::Gone : SheetRows::Ambiguous;
    }
    const auto any = [](const xbase::Cursor&) { return true; };
    xbase::Cursor gross = db.cursor(tbl::Gross);
    item.rows.payLines =
        DeletedRows(gross, key::GrossByWeekEmployee(week, empNo, item.payNdx), any);
    std::vector<std::string> expenseCodes;
    for (std::uint32_t r : item.rows.payLines) {
        gross.setShowDeleted(true);
        if (gross.go(r) && !IsBlankText(gross.getString(fld::ExpCode)))
            expenseCodes.push_back(gross.getString(fld::RateCode));
        gross.setShowDeleted(false);
    }
    if (item.payNdx == "01") {
        xbase::Cursor deds = db.cursor(tbl::PayDed);
        item.rows.deductions =
            DeletedRows(deds, key::PayDedByWeekEmployee(week, empNo, item.payNdx), any);
        xbase::Cursor prsa = db.cursor(tbl::PrsaInfo);
        item.rows.prsa =
            DeletedRows(prsa, key::PrsaInfoByEmployee(empNo),
                        [&](const xbase::Cursor& c) { return c.getInt(fld::WEEKNO) == week; });
    }
    // The expense items as the rollback took them: those of the pay lines'
    // rate codes and any other carrying the payment's payslip number (a
    // payment recalled once from its rollback copy has rebuilt pay lines,
    // which name no expense).
    const int payslip = static_cast<int>(payment.getInt(fld::PSeqNum));
    xbase::Cursor items = db.cursor(tbl::ExpBenefit);
    const auto take = [&](const std::vector<std::uint32_t>& rows) {
        for (std::uint32_t r : rows)
            if (std::find(item.rows.expenses.begin(), item.rows.expenses.end(), r) ==
                item.rows.expenses.end())
                item.rows.expenses.push_back(r);
    };
    for (const std::string& code : expenseCodes)
        take(DeletedRows(items, key::ExpBenefitByEmployeeCodeSequence(empNo, code, payslip), any));
    if (payslip > 0)
        take(DeletedRows(items, key::ExpBenefitByEmployee(empNo), [&](const xbase::Cursor& c) {
            return c.getInt(fld::PSeqNum) == payslip;
        }));
    return SheetRows::Found;
}

// The whole number a kept row holds in `field`; nullopt when it holds none.
std::optional<std::int64_t> WholeValue(const CopiedRow& row, std::string_view field) {
    const std::string* text = row.find(field);
    std::int64_t n = 0;
    if (!text) return std::nullopt;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), n);
    if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return n;
}

// Whether every row of the copy the rollback kept belongs to the payment
// of `item` and fits its table: a row of a table processing writes beside
// a payment, of the payment's employee; deduction lines and the PRSA row
// only of a main sheet, of its week (and deduction lines of its sheet);
// an expense item only of `payslip`, the payment's number when it was
// rolled back; and every value one its field holds.
bool KeptRowsFit(xbase::Database& db, const std::vector<CopiedRow>& rows, const RecallItem& item,
                 std::int64_t payslip) {
    const bool mainSheet = TrimBlanks(item.payNdx) == "01";
    for (const CopiedRow& row : rows) {
        std::string_view table;
        for (std::string_view kept : {tbl::PayDed, tbl::PrsaInfo, tbl::ExpBenefit})
            if (SameNameIgnoringCase(row.table, kept)) table = kept;
        if (table.empty() || WholeValue(row, fld::EMPNO) != item.empNo) return false;
        if (table == tbl::ExpBenefit) {
            if (WholeValue(row, fld::PSeqNum) != payslip) return false;
        } else {
            if (!mainSheet || WholeValue(row, fld::WEEKNO) != item.weekNo) return false;
            const std::string* sheet = row.find(fld::PayNdx);
            if (table == tbl::PayDed && (!sheet || TrimBlanks(*sheet) != TrimBlanks(item.payNdx)))
                return false;
        }
        if (!CopiedRowMisfit(db.cursor(table).table().fields(), row).empty()) return false;
    }
    return true;
}

// The rows the rollback kept beside the payment in its audit row `audit`:
// nullopt when it kept none, or (`unusable`) when its copy is cut,
// damaged or does not fit the payment.
std::optional<std::vector<CopiedRow>> KeptRows(xbase::Database& db, const xbase::Cursor& audit,
                                               const RecallItem& item, bool& unusable) {
    unusable = false;
    if (!audit.hasField(fld::PAYROWS) || IsBlankText(audit.getRaw(fld::PAYROWS)))
        return std::nullopt;
    std::optional<std::vector<CopiedRow>> rows;
    try {
        rows = ReadPaymentRowsCopy(audit.getMemo(fld::PAYROWS));
    } catch (const xbase::XbaseError&) {
        rows.reset();  // a memo file that cannot be read holds no copy to use
    }
    if (!rows || !KeptRowsFit(db, *rows, item, audit.getInt(fld::PSeqNum))) {
        unusable = true;
        return std::nullopt;
    }
    return rows;
}

// The previous-employment rows the sheet had used, freed by the rollback.
std::vector<std::uint32_t> FreedPreviousEmployments(xbase::Database& db, const RecallItem& item) {
    xbase::Cursor p45 = db.cursor(tbl::OldEmpP45);
    ScopeBy(p45, key::OldEmpP45ByWeekEmployee(item.weekNo, item.empNo, item.payNdx));
    std::vector<std::uint32_t> rows;
    for (bool ok = p45.first(); ok; ok = p45.next())
        if (!p45.getBool(fld::PROCESSED)) rows.push_back(p45.recNo());
    return rows;
}

// The period, emergency flag and class weeks of the payment's values.
void TakePeriod(RecallItem& item, const SubmissionLine& p) {
    const std::string type = p.text(fld::PAYTYPE);
    item.payType = type.empty() ? 'W' : type[0];
    item.period =
        static_cast<int>(item.payType == 'M' ? p.integer(fld::MONTHNO) : p.integer(fld::WEEKNO));
    item.payDate = p.date(fld::PAYDATE);
    item.emergency = item.fromSheet && p.text(fld::TAXBASIS) == "E" && item.payNdx == "01";
    item.holidayPeriods = static_cast<int>(p.integer(fld::HOLPERS));
    item.classWeeks = ClassWeeksOf(p);
}

// The time sheet and pay items of `item.payment`, rebuilt; its deductions
// as the rollback kept them, else rebuilt from the employee's set-up.
void RebuildRows(xbase::Cursor& setups, RecallItem& item, int holidayPeriods) {
    if (!item.fromSheet) return;
    item.sheet = SheetOf(item.payment, item, item.netToGross);
    item.payItems = RecallPayItems(item.sheet);
    if (item.rowsKept) return;
    if (SeekBy(setups, key::DeductionByEmployee(item.empNo)))
        item.deductions =
            RecallDeductions(ReadSubmissionLine(setups), item.payment, holidayPeriods);
}

void Undelete(xbase::Cursor& c, const std::vector<std::uint32_t>& rows) {
    c.setShowDeleted(true);
    for (std::uint32_t r : rows)
        if (c.go(r) && c.deleted()) c.recall();
    c.setShowDeleted(false);
}

// An expense item back with its payment (`item`, a cursor on the
// restored EXPBENEFIT row) and the line that carried it to the service.
// The rollback marked that line for deletion ("D", not done): the deletion
// is no longer wanted, and the line stands as it did before, sent, or
// waiting to be sent again ("X") when the item was to be sent again.  A
// deletion already carried out leaves the line deleted, as the service
// holds it, and the item to be sent again, as a new one.
void SettleExpenseLine(CompanyAction& action, xbase::Cursor& item) {
    const std::string id = item.getString(fld::LineItemID);
    if (IsBlankText(id)) return;
    xbase::Cursor ebs = action.cursor(tbl::EbsLines);
    if (!SeekBy(ebs, key::EbsLinesByLineItem(id))) return;
    const bool toSendAgain = item.getString(fld::SubmitCfm) == "N";
    if (ebs.getString(fld::ROSAction) == "D" && !ebs.getBool(fld::ROSDone)) {
        ebs.edit();
        ebs.setString(fld::ROSAction, toSendAgain ? "X" : "");
        ebs.setBool(fld::ROSDone, !toSendAgain);
        ebs.post();
    } else if (ebs.getString(fld::SubmitCfm) == "D" && !toSendAgain) {
        item.edit();
        item.setString(fld::SubmitCfm, "N");
        item.post();
    }
}

void WriteRebuiltRows(CompanyAction& action, const RecallItem& item) {
    if (item.fromSheet) {
        xbase::Cursor sheets = action.cursor(tbl::Weekly);
        sheets.append();
        WriteSubmissionLine(sheets, item.sheet);
        sheets.post();
    }

    xbase::Cursor gross = action.cursor(tbl::Gross);
    for (const RecallPayItem& g : item.payItems) {
        gross.append();
        gross.setInt(fld::EMPNO, item.empNo);
        gross.setInt(fld::WEEKNO, item.weekNo);
        gross.setString(fld::PayNdx, item.payNdx);
        gross.setString(fld::DESC, g.desc);
        gross.setMoney(fld::TOTAL, g.amount);
        gross.setMoney(fld::UNITS, g.amount);
        gross.setBool(fld::LumpSum, true);
        gross.setBool(fld::ExFmGP, g.exFmGP);
        gross.setBool(fld::IncLevEx, g.incLevEx);
        gross.setBool(fld::PRSIEx, g.prsiEx);
        gross.setBool(fld::BIK, g.bik);
        gross.setBool(fld::SBR_BIK, g.sbrBik);
        gross.setString(fld::CSOTYPE, g.csoType);
        gross.post();
    }

    xbase::Cursor deds = action.cursor(tbl::PayDed);
    for (const SubmissionLine& d : item.deductions) {
        deds.append();
        deds.setInt(fld::EMPNO, item.empNo);
        deds.setInt(fld::WEEKNO, item.weekNo);
        deds.setString(fld::PayNdx, item.payNdx);
        WriteSubmissionLine(deds, d);
        deds.post();
    }

    for (const CopiedRow& row : item.keptRows) {
        std::string_view table;
        for (std::string_view kept : {tbl::PayDed, tbl::PrsaInfo, tbl::ExpBenefit})
            if (SameNameIgnoringCase(row.table, kept)) table = kept;
        if (table.empty()) continue;
        xbase::Cursor c = action.cursor(table);
        c.append();
        WriteCopiedRow(c, row);
        // The item belongs to the payment by its payslip number.
        if (table == tbl::ExpBenefit) c.setInt(fld::PSeqNum, item.payslipNumber);
        c.post();
        if (table == tbl::ExpBenefit) SettleExpenseLine(action, c);
    }
}

void RestoreRolledBackRows(CompanyAction& action, const RecallItem& item) {
    xbase::Cursor weekly = action.cursor(tbl::Weekly);
    Undelete(weekly, item.rows.sheets);
    xbase::Cursor gross = action.cursor(tbl::Gross);
    Undelete(gross, item.rows.payLines);
    xbase::Cursor deds = action.cursor(tbl::PayDed);
    Undelete(deds, item.rows.deductions);
    xbase::Cursor prsa = action.cursor(tbl::PrsaInfo);
    Undelete(prsa, item.rows.prsa);
    xbase::Cursor items = action.cursor(tbl::ExpBenefit);
    Undelete(items, item.rows.expenses);
    for (std::uint32_t r : item.rows.expenses)
        if (items.go(r)) SettleExpenseLine(action, items);
}

void MarkPreviousEmploymentsUsed(CompanyAction& action, const RecallItem& item) {
    xbase::Cursor p45 = action.cursor(tbl::OldEmpP45);
    for (std::uint32_t r : item.previousEmployments) {
        if (!p45.go(r)) continue;
        p45.edit();
        p45.setBool(fld::PROCESSED, true);
        p45.setDate(fld::PAYRUNDATE, item.payDate);
        p45.post();
    }
}

void MarkPeriodProcessed(CompanyAction& action, const RecallItem& item) {
    const std::string_view flag = item.payType == 'M'   ? fld::MTH_UPDATE
                                  : item.payType == 'F' ? fld::FN_UPDATE
                                                        : fld::WEEK_UPD;
    xbase::Cursor cal = action.cursor(tbl::TaxCal);
    for (bool ok = cal.first(); ok; ok = cal.next()) {
        const auto at = cal.getInt(item.payType == 'M' ? fld::MONTHNO : fld::WEEKNO);
        if (at != item.period || cal.getBool(flag)) continue;
        cal.edit();
        cal.setBool(flag, true);
        cal.post();
    }
}

// The mid-year start figures are taken by the first payment of an
// employee who has none, unless it is of the interval's first pay run:
// processing's rule, which the rollback undid when it left no payment.
void PlanStartFigures(xbase::Database& db, EmployeeRecall& employee) {
    const RecallItem* first = nullptr;
    for (const RecallItem& item : employee.items)
        if (item.source != RecallSource::Nothing && (!first || item.weekNo < first->weekNo))
            first = &item;
    if (!first) return;
    xbase::Cursor payments = db.cursor(tbl::Payment);
    if (SeekBy(payments, key::PaymentByEmployee(employee.empNo))) return;
    xbase::Cursor start = db.cursor(tbl::EmpHist);
    if (!SeekBy(start, key::EmpHistByEmployee(employee.empNo)) || start.getBool(fld::PROCESSED))
        return;
    EmploymentHistory figures;
    figures.thisEmpPay = start.getMoney(fld::THISEMPPAY);
    figures.thisEmpTax = start.getMoney(fld::THISEMPTAX);
    figures.mysUscPd = start.getMoney(fld::MYS_USCPD);
    figures.grossLevy = start.getMoney(fld::GROSS_LEVY);
    figures.mysLpt = start.getMoney(fld::MYS_LPT);
    const int interval = first->payType == 'M' ? 2 : first->payType == 'F' ? 1 : 0;
    const int month = first->payType == 'M' ? first->period : first->payDate.month();
    if (!figures.anyFigures() ||
        FirstPayRun(PayRun{interval, first->weekNo, month, first->payDate}))
        return;
    employee.startFigures = start.recNo();
    for (int i = 1; i <= 5; ++i) {
        const std::string cls = start.getString(fld::PrsiClass(i));
        if (!IsBlankText(cls))
            employee.startClassWeeks.emplace_back(cls,
                                                  static_cast<int>(start.getInt(fld::InsWeeks(i))));
    }
}

void CountStartFiguresAgain(CompanyAction& action, const EmployeeRecall& employee,
                            xbase::Cursor& history) {
    xbase::Cursor start = action.cursor(tbl::EmpHist);
    if (!start.go(employee.startFigures)) return;
    start.edit();
    start.setBool(fld::PROCESSED, true);
    start.post();
    for (const auto& [cls, weeks] : employee.startClassWeeks)
        AddClassWeeks(history, employee.empNo, cls, weeks);
}

// The recall of one employee in one action of its own.
RecallResult RecallEmployee(xbase::Database& db, const EmployeeRecall& employee) {
    RecallResult mine;
    {
        CompanyAction action(db);
        xbase::Cursor lines = action.cursor(tbl::PrsLines);
        lines.setTag(tag::PrsLinesByLineItem);
        xbase::Cursor payments = action.cursor(tbl::Payment);
        payments.setShowDeleted(true);
        xbase::Cursor history = action.cursor(tbl::ClassHist);
        if (employee.startFigures != 0) CountStartFiguresAgain(action, employee, history);
        bool restored = false;
        for (const RecallItem& item : employee.items) {
            if (item.source == RecallSource::Nothing) {
                mine.notFound.push_back(item.lineItemId);
                continue;
            }
            restored = true;
            if (item.source == RecallSource::Undelete) {
                payments.go(item.paymentRecord);
                if (payments.deleted()) payments.recall();
                if (item.rowsFound)
                    RestoreRolledBackRows(action, item);
                else
                    WriteRebuiltRows(action, item);
                MarkPreviousEmploymentsUsed(action, item);
                action.auditPayment("Uti", "Recall Deleted Payment", item.lineItemId, "P", payments,
                                    false);
            } else {
                payments.append();
                WriteSubmissionLine(payments, item.payment);
                payments.post();
                WriteRebuiltRows(action, item);
                MarkPreviousEmploymentsUsed(action, item);
                action.auditPayment("Uti", "Recreate Deleted Payment", item.lineItemId, "P",
                                    payments, item.netToGross);
            }
            for (const auto& [cls, weeks] : item.classWeeks)
                AddClassWeeks(history, item.empNo, cls, weeks);
            // Only pay worked out from a time sheet marks its period processed.
            if (item.fromSheet) MarkPeriodProcessed(action, item);
            ++mine.recalled;
            // Only a line whose payment is back stands as submitted again.  A
            // payment reset for re-submission before it was rolled back
            // comes back still to be sent: its line waits for that
            // submission as the reset left it, to be replaced (or sent
            // again, when the service had rejected it), so the service
            // never holds the payslip twice.
            const bool toSendAgain = payments.getString(fld::SubmitCfm) == "N";
            if (lines.seek(key::PrsLinesByLineItem(item.lineItemId).key)) {
                lines.edit();
                lines.setString(fld::ROSAction, !toSendAgain                             ? ""
                                                : lines.getString(fld::SubmitCfm) == "I" ? "X"
                                                                                         : "R");
                lines.setBool(fld::ROSDone, !toSendAgain);
                lines.post();
                ++mine.linesCleared;
            }
        }
        if (restored) {
            xbase::Cursor employees = action.cursor(tbl::Employee);
            if (SeekBy(employees, key::EmployeeByNumber(employee.empNo))) {
                employees.edit();
                employees.setInt(fld::LastPSN, employee.lastPsn);
                employees.setInt(fld::LASTPROC, employee.lastProc);
                if (employee.emergencyPeriods > 0)
                    employees.setInt(fld::EMERGWK,
                                     employees.getInt(fld::EMERGWK) + employee.emergencyPeriods);
                employees.post();
            }
        }
        action.commit();
    }
    for (const RecallItem& item : employee.items)
        if (item.source != RecallSource::Nothing && item.copyUnusable)
            mine.copiesNotUsed.push_back("Employee " + std::to_string(item.empNo) + ", week " +
                                         std::to_string(item.weekNo) + " (line " + item.lineItemId +
                                         ")");
    return mine;
}

// An employee's payments come back in the order they were first written
// (by the payslip number each was first written under), whatever order
// they were ticked in: a payment made anew is appended, and
// the figures to date of each were built on those written before it (an
// adjustment sent before its period's run on the adjustment, not on the
// period's main sheet).  Each payment made anew then takes the employee's
// next payslip number in that order.  `lastPsn` holds the employee's
// LastPSN raised to the numbers of the payments undeleted.
void NumberRecreatedPayments(EmployeeRecall& employee) {
    const auto writtenAs = [](const RecallItem& i) {
        return i.source == RecallSource::Nothing ? std::numeric_limits<int>::max() : i.firstPayslip;
    };
    std::stable_sort(
        employee.items.begin(), employee.items.end(),
        [&](const RecallItem& a, const RecallItem& b) { return writtenAs(a) < writtenAs(b); });
    for (RecallItem& item : employee.items) {
        if (item.source != RecallSource::Rebuild) continue;
        item.payslipNumber = ++employee.lastPsn;
        item.payment.set(fld::PSeqNum, std::int64_t{item.payslipNumber});
    }
}

}  // namespace

std::vector<EmployeeRecall> PlanRecall(xbase::Database& db,
                                       const std::vector<std::string>& lineItemIds) {
    std::vector<EmployeeRecall> plan;
    xbase::Cursor lines = db.cursor(tbl::PrsLines);
    lines.setTag(tag::PrsLinesByLineItem);
    xbase::Cursor payments = db.cursor(tbl::Payment);
    payments.setTag(tag::PaymentByLineItem);
    payments.setShowDeleted(true);
    xbase::Cursor audit = db.cursor(tbl::TransLog);
    xbase::Cursor employees = db.cursor(tbl::Employee);
    xbase::Cursor setups = db.cursor(tbl::Deduction);
    const FirstPayslipNumbers firstPayslips(db);

    for (const std::string& id : lineItemIds) {
        if (!lines.seek(key::PrsLinesByLineItem(id).key)) continue;
        RecallItem item;
        item.lineItemId = id;
        item.empNo = static_cast<int>(lines.getInt(fld::EMPNO));
        item.weekNo = static_cast<int>(lines.getInt(fld::WEEKNO));
        item.payNdx = lines.getRaw(fld::PayNdx);
        item.rpnNum = lines.getString(fld::RPNNum);

        auto at = std::find_if(plan.begin(), plan.end(),
                               [&](const EmployeeRecall& e) { return e.empNo == item.empNo; });
        if (at == plan.end()) {
            EmployeeRecall e;
            e.empNo = item.empNo;
            if (SeekBy(employees, key::EmployeeByNumber(item.empNo))) {
                e.lastPsn = static_cast<int>(employees.getInt(fld::LastPSN));
                e.lastProc = static_cast<int>(employees.getInt(fld::LASTPROC));
            }
            plan.push_back(std::move(e));
            at = plan.end() - 1;
        }
        EmployeeRecall& employee = *at;
        const std::uint32_t auditRow = LatestRollBackRow(audit, id);
        SubmissionLine copy;
        std::vector<std::string> blankInCopy;  // left blank, not read as 0 or false
        std::optional<std::vector<CopiedRow>> keptRows;
        bool copyUnusable = false;
        if (auditRow != 0) {
            audit.go(auditRow);
            copy = ReadSubmissionLine(audit);
            item.netToGross = copy.flag(fld::NETTOGROSS);
            for (const xbase::FieldInfo& f : audit.table().fields())
                if (audit.isBlank(f.name)) blankInCopy.push_back(f.name);
            keptRows = KeptRows(db, audit, item, copyUnusable);
        }
        const auto takeKeptRows = [&] {
            item.rowsKept = keptRows.has_value();
            item.copyUnusable = copyUnusable;
            if (keptRows) item.keptRows = *keptRows;
        };

        if (payments.seek(key::PaymentByLineItem(id).key)) {
            // Still in the table: undeleted in place (a live one stays as it is).
            item.source = RecallSource::Undelete;
            item.paymentRecord = payments.recNo();
            const SubmissionLine values = ReadSubmissionLine(payments);
            item.fromSheet = PaysTaxPeriod(payments);
            TakePeriod(item, values);
            item.payslipNumber = static_cast<int>(payments.getInt(fld::PSeqNum));
            item.firstPayslip = firstPayslips.of(id, item.payslipNumber);
            employee.lastPsn = std::max(employee.lastPsn, item.payslipNumber);
            if (payments.deleted() && !item.fromSheet) {
                item.rowsFound = true;  // nothing was written beside it
            } else if (payments.deleted()) {
                const SheetRows rows = FindRolledBackRows(db, payments, item);
                item.rowsFound = rows != SheetRows::Ambiguous;
                item.previousEmployments = FreedPreviousEmployments(db, item);
                if (rows == SheetRows::Ambiguous) {
                    item.payment = values;
                    takeKeptRows();
                    RebuildRows(setups, item, static_cast<int>(values.integer(fld::HOLPERS)));
                }
            } else {
                item.rowsFound = true;  // nothing was taken
                item.classWeeks.clear();
                item.emergency = false;
            }
        } else if (auditRow != 0) {
            item.source = RecallSource::Rebuild;
            item.auditRecord = auditRow;
            for (const auto& [name, value] : copy.fields())
                if (payments.hasField(name) &&
                    std::find(blankInCopy.begin(), blankInCopy.end(), name) == blankInCopy.end())
                    item.payment.set(name, value);
            // The payslip number it was written under, until the new one
            // is given (NumberRecreatedPayments).
            item.payslipNumber = static_cast<int>(copy.integer(fld::PSeqNum));
            item.firstPayslip = firstPayslips.of(id, item.payslipNumber);
            item.payment.set(fld::TXLPAYPER, copy.money(fld::TAXABLE));
            item.payment.set(fld::RPNNum, item.rpnNum);
            // A payment made for an adjustment stays one: it is no tax
            // period, and a rebuild must not take it for one.
            if (TrimBlanks(copy.text(fld::PS_Note)) != kAdjustmentNote)
                item.payment.set(fld::PS_Note, std::string(kRecalledNote));
            item.fromSheet = PaysTaxPeriod(audit);
            TakePeriod(item, item.payment);
            takeKeptRows();
            RebuildRows(setups, item, static_cast<int>(copy.integer(fld::HOLPERS)));
            if (item.fromSheet) item.previousEmployments = FreedPreviousEmployments(db, item);
        }
        if (item.source != RecallSource::Nothing) {
            // A payment without a time sheet processed no week.
            if (item.fromSheet && employee.lastProc < item.weekNo) employee.lastProc = item.weekNo;
            // Processing counted the sheet's own period and each holiday
            // period it paid, as the rollback takes them back.
            if (item.emergency) employee.emergencyPeriods += 1 + item.holidayPeriods;
        }
        employee.items.push_back(std::move(item));
    }
    for (EmployeeRecall& employee : plan) {
        NumberRecreatedPayments(employee);
        PlanStartFigures(db, employee);
    }
    return plan;
}

RecallResult ApplyRecall(xbase::Database& db, const std::vector<EmployeeRecall>& plan) {
    RecallResult result;
    for (const EmployeeRecall& employee : plan) {
        try {
            const RecallResult mine = RecallEmployee(db, employee);
            result.recalled += mine.recalled;
            result.linesCleared += mine.linesCleared;
            result.notFound.insert(result.notFound.end(), mine.notFound.begin(),
                                   mine.notFound.end());
            result.copiesNotUsed.insert(result.copiesNotUsed.end(), mine.copiesNotUsed.begin(),
                                        mine.copiesNotUsed.end());
        } catch (const xbase::XbaseError& e) {
            // The employee's action was rolled back whole; the others stand.
            result.failed.push_back("Employee " + std::to_string(employee.empNo) + ": " + e.what());
        }
    }
    return result;
}

}  // namespace tv
