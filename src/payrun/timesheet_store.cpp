#include "payrun/timesheet_store.h"

#include <algorithm>

#include "data/company_action.h"
#include "data/null_init.h"
#include "payrun/calc_tables.h"
#include "platform/index_key_numbers.h"
#include "platform/xbase/xbase.h"

namespace tv {

namespace {

std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

bool IsYes(const xbase::Cursor& c, std::string_view field) {
    const std::string v = c.getString(field);
    return !v.empty() && (v.front() == 'Y' || v.front() == 'y');
}

int Int(const xbase::Cursor& c, std::string_view field) {
    return static_cast<int>(c.getInt(field));
}

StoredSheet ReadSheet(const xbase::Cursor& w) {
    StoredSheet s;
    s.recNo = w.recNo();
    s.week = Int(w, "WEEKNO");
    s.empNo = Int(w, "EMPNO");
    s.payNdx = w.getString("PayNdx");
    s.processed = w.getBool("PROCESSED");
    s.inclHols = w.getBool("INCLHOLS");
    s.holPers = Int(w, "HOLPERS");
    s.netToGross = w.getBool("NETTOGROSS");
    s.totals = ReadSheetTotals(w);
    s.dbNonTax = w.getMoney("DB_NONTAX");
    s.eekpschq = w.getBool("EEKPSCHQ");
    s.dbMater = w.getBool("DB_MATER");
    s.modInsWks = w.getBool("ModInsWks");
    s.spInsWks = Int(w, "SpInsWks");
    s.cNetPay = w.getMoney("CNETPAY");
    s.cActPay = w.getMoney("CACTPAY");
    return s;
}

void WriteSheetFields(xbase::Cursor& w, const StoredSheet& s) {
    w.setInt("WEEKNO", s.week);
    w.setInt("EMPNO", s.empNo);
    w.setString("PayNdx", s.payNdx);
    w.setBool("PROCESSED", s.processed);
    w.setBool("INCLHOLS", s.inclHols);
    w.setInt("HOLPERS", s.holPers);
    w.setBool("NETTOGROSS", s.netToGross);
    WriteSheetTotals(w, s.totals);
    w.setMoney("DB_NONTAX", s.dbNonTax);
    w.setBool("EEKPSCHQ", s.eekpschq);
    w.setBool("DB_MATER", s.dbMater);
    w.setBool("ModInsWks", s.modInsWks);
    w.setInt("SpInsWks", s.spInsWks);
    w.setMoney("CNETPAY", s.cNetPay);
    w.setMoney("CACTPAY", s.cActPay);
}

PayLine ReadLine(const xbase::Cursor& g) {
    PayLine l;
    l.recNo = g.recNo();
    l.desc = g.getString("DESC");
    l.units = g.getMoney("UNITS");
    l.hours = g.getMoney("HOURS");
    l.total = g.getMoney("TOTAL");
    l.taxable = g.getBool("TAXABLE");
    l.bik = g.getBool("BIK");
    l.medIns = g.getBool("MEDINS");
    l.phiBik = g.getBool("PHI_BIK");
    l.sbrBik = g.getBool("SBR_BIK");
    l.incLevEx = g.getBool("IncLevEx");
    l.prsiEx = g.getBool("PRSIEx");
    l.lumpSum = g.getBool("LumpSum");
    l.exFmGP = g.getBool("ExFmGP");
    l.csoType = g.getString("CSOTYPE");
    l.rateCode = g.getString("RateCode");
    l.expCode = g.getString("ExpCode");
    l.itemType = g.getString("ItemType");
    return l;
}

void WriteLineFields(xbase::Cursor& g, const StoredSheet& s, const PayLine& l) {
    g.setInt("WEEKNO", s.week);
    g.setInt("EMPNO", s.empNo);
    g.setString("PayNdx", s.payNdx);
    g.setString("DESC", l.desc);
    g.setMoney("UNITS", l.units);
    g.setMoney("HOURS", l.hours);
    g.setMoney("TOTAL", l.total);
    g.setBool("TAXABLE", l.taxable);
    g.setBool("BIK", l.bik);
    g.setBool("MEDINS", l.medIns);
    g.setBool("PHI_BIK", l.phiBik);
    g.setBool("SBR_BIK", l.sbrBik);
    g.setBool("IncLevEx", l.incLevEx);
    g.setBool("PRSIEx", l.prsiEx);
    g.setBool("LumpSum", l.lumpSum);
    g.setBool("ExFmGP", l.exFmGP);
    g.setString("CSOTYPE", l.csoType);
    g.setString("RateCode", l.rateCode);
    g.setString("ExpCode", l.expCode);
    g.setString("ItemType", l.itemType);
}

void WriteOneSheet(xbase::Cursor& weekly, xbase::Cursor& gross, SheetWrite& write) {
    StoredSheet& s = *write.sheet;
    if (write.deleteSheet) {
        gross.setTag("Tag4");
        const std::string key = SheetKey(s.empNo, s.week, s.payNdx);
        gross.setScope(key, key);
        std::vector<std::uint32_t> lines;
        for (bool ok = gross.first(); ok && !gross.eof(); ok = gross.next())
            lines.push_back(gross.recNo());
        gross.clearScope();
        gross.setTag("");
        for (std::uint32_t recNo : lines)
            if (gross.go(recNo)) gross.deleteRecord();
        if (s.recNo && weekly.go(s.recNo)) weekly.deleteRecord();
        return;
    }
    if (s.recNo && weekly.go(s.recNo)) {
        weekly.edit();
        WriteSheetFields(weekly, s);
        weekly.post();
    } else {
        weekly.append();
        WriteSheetFields(weekly, s);
        ZeroNullFields(weekly);
        s.recNo = weekly.recNo();
    }
    for (std::uint32_t recNo : write.removedLines)
        if (recNo && gross.go(recNo)) gross.deleteRecord();
    if (!write.lines) return;
    for (PayLine& l : *write.lines) {
        if (l.recNo && gross.go(l.recNo)) {
            gross.edit();
            WriteLineFields(gross, s, l);
            gross.post();
        } else {
            gross.append();
            gross.setInt("REFERENCE", 0);
            WriteLineFields(gross, s, l);
            ZeroNullFields(gross);
            l.recNo = gross.recNo();
        }
    }
}

}  // namespace

TimeSheetTotals ReadSheetTotals(const xbase::Cursor& w) {
    TimeSheetTotals t;
    t.grossPay = w.getMoney("GROSSPAY");
    t.taxable = w.getMoney("TAXABLE");
    t.nonTaxable = w.getMoney("NONTAXABLE");
    t.bikAmt = w.getMoney("BIK_AMT");
    t.medInsBik = w.getMoney("MEDINSBIK");
    t.uscExmpt = w.getMoney("USC_EXMPT");
    t.prsiExmpt = w.getMoney("PRSI_EXMPT");
    t.ntUscExm = w.getMoney("NTUSC_EXM");
    t.ntPrsiExm = w.getMoney("NTPRSI_EXM");
    t.sbrAmt = w.getMoney("SBR_AMT");
    t.lsTax = w.getMoney("LS_TAX");
    t.lsNonTax = w.getMoney("LS_NONTAX");
    t.nonGrPay = w.getMoney("NonGrPay");
    t.phiAmt = w.getMoney("PHI_AMT");
    t.smBnExmpt = w.getMoney("SmBnExmpt");
    return t;
}

void WriteSheetTotals(xbase::Cursor& w, const TimeSheetTotals& t) {
    w.setMoney("GROSSPAY", t.grossPay);
    w.setMoney("TAXABLE", t.taxable);
    w.setMoney("NONTAXABLE", t.nonTaxable);
    w.setMoney("BIK_AMT", t.bikAmt);
    w.setMoney("MEDINSBIK", t.medInsBik);
    w.setMoney("USC_EXMPT", t.uscExmpt);
    w.setMoney("PRSI_EXMPT", t.prsiExmpt);
    w.setMoney("NTUSC_EXM", t.ntUscExm);
    w.setMoney("NTPRSI_EXM", t.ntPrsiExm);
    w.setMoney("SBR_AMT", t.sbrAmt);
    w.setMoney("LS_TAX", t.lsTax);
    w.setMoney("LS_NONTAX", t.lsNonTax);
    w.setMoney("NonGrPay", t.nonGrPay);
    w.setMoney("PHI_AMT", t.phiAmt);
    w.setMoney("SmBnExmpt", t.smBnExmpt);
}

std::string SheetKey(int empNo, int week, std::string_view payNdx) {
    return StrKey(empNo, 5) + StrKey(week, 2) + std::string(payNdx);
}

PayRateTable::PayRateTable(std::vector<PayRate> rates) : rates_(std::move(rates)) {
    for (std::size_t i = 0; i < rates_.size(); ++i) byDesc_.emplace(TrimRight(rates_[i].desc), i);
}

const PayRate* PayRateTable::find(std::string_view desc) const {
    const auto it = byDesc_.find(TrimRight(std::string(desc)));
    return it == byDesc_.end() ? nullptr : &rates_[it->second];
}

PayRateTable ReadPayRates(xbase::Database& db) {
    std::vector<PayRate> rates;
    xbase::Cursor r = db.cursor("RATES1");
    r.setTag("Tag2");
    for (bool ok = r.first(); ok && !r.eof(); ok = r.next()) {
        PayRate p;
        p.desc = r.getString("DESC");
        p.rate = r.getMoney("RATE");
        p.rateType = r.getString("RATETYPE");
        p.taxable = r.getBool("TAXABLE");
        p.bik = r.getBool("BIK");
        p.medIns = r.getBool("MEDINS");
        p.phi = r.getBool("PHI");
        p.sbrBik = r.getBool("SBR_BIK");
        p.incLevEx = r.getBool("IncLevEx");
        p.prsiEx = r.getBool("PRSIEx");
        p.lumpSum = r.getBool("LumpSum");
        p.exFmGP = r.getBool("ExFmGP");
        p.csoType = r.getString("CSOTYPE");
        p.rateCode = r.getString("RateCode");
        p.expCode = r.getString("ExpCode");
        rates.push_back(std::move(p));
    }
    return PayRateTable(std::move(rates));
}

RunEmployee ReadRunEmployee(const xbase::Cursor& e) {
    RunEmployee r;
    r.empNo = Int(e, "EMPNO");
    r.fName = e.getString("FNAME");
    r.lName = e.getString("LNAME");
    r.rpnNum = e.getString("RPNNum");
    r.prsiExRs = e.getString("PRSIEX_RS");
    r.ceased = e.getBool("CEASED");
    r.autoUpd = e.getBool("AUTOUPD");
    r.autoN2G = e.getBool("AUTON2G");
    r.lastProc = Int(e, "LASTPROC");
    r.basicPay = e.getMoney("BASICPAY");
    r.hrsFact = e.getMoney("HRSFACT");
    r.extPrsi = IsYes(e, "EXT_PRSI");
    r.uscW53 = IsYes(e, "USC_W53");
    r.autoRates[0] = {e.getString("AUTORATE"), e.getMoney("UNITS"), e.getMoney("HRS1")};
    for (int i = 2; i <= 6; ++i) {
        const std::string n = std::to_string(i);
        r.autoRates[std::size_t(i - 1)] = {e.getString("AUTORATE" + n), e.getMoney("UNITS" + n),
                                           e.getMoney("HRS" + n)};
    }
    return r;
}

std::vector<RunEmployee> ReadRunEmployees(xbase::Database& db, std::string_view letter) {
    std::vector<RunEmployee> out;
    xbase::Cursor e = db.cursor("EMPLOYEE");
    e.setTag("Tag3");
    e.setScope(letter, letter);
    for (bool ok = e.first(); ok && !e.eof(); ok = e.next()) out.push_back(ReadRunEmployee(e));
    std::stable_sort(out.begin(), out.end(),
                     [](const RunEmployee& a, const RunEmployee& b) { return a.empNo < b.empNo; });
    return out;
}

struct SheetReader::Cursors {
    explicit Cursors(xbase::Database& db)
        : weekly(db.cursor("WEEKLY")), gross(db.cursor("GROSS")), payment(db.cursor("PAYMENT")) {
        weekly.setTag("Tag2");
        gross.setTag("Tag4");
        payment.setTag("Tag5");
    }
    xbase::Cursor weekly, gross, payment;
};

SheetReader::SheetReader(xbase::Database& db) : cursors_(std::make_unique<Cursors>(db)) {}

SheetReader::~SheetReader() = default;

std::vector<StoredSheet> SheetReader::periodSheets(int empNo, int week) {
    std::vector<StoredSheet> out;
    xbase::Cursor& w = cursors_->weekly;
    const std::string key = SheetKey(empNo, week);
    w.setScope(key, key);
    for (bool ok = w.first(); ok && !w.eof(); ok = w.next()) out.push_back(ReadSheet(w));
    return out;
}

std::vector<PayLine> SheetReader::sheetLines(int empNo, int week, std::string_view payNdx) {
    std::vector<PayLine> out;
    xbase::Cursor& g = cursors_->gross;
    const std::string key = SheetKey(empNo, week, payNdx);
    g.setScope(key, key);
    for (bool ok = g.first(); ok && !g.eof(); ok = g.next()) out.push_back(ReadLine(g));
    std::sort(out.begin(), out.end(),
              [](const PayLine& a, const PayLine& b) { return a.recNo < b.recNo; });
    return out;
}

bool SheetReader::sheetHasLines(int empNo, int week, std::string_view payNdx) {
    // A scope reads only the keys of this sheet (a seek would walk past
    // every deleted line that follows).
    xbase::Cursor& g = cursors_->gross;
    const std::string key = SheetKey(empNo, week, payNdx);
    g.setScope(key, key);
    return g.first() && !g.eof();
}

std::vector<PaymentKey> SheetReader::paymentKeys(int empNo) {
    std::vector<PaymentKey> out;
    xbase::Cursor& p = cursors_->payment;
    const std::string key = StrKey(empNo, 5);
    p.setScope(key, key);
    for (bool ok = p.first(); ok && !p.eof(); ok = p.next())
        out.push_back({Int(p, "WEEKNO"), p.getString("PayNdx")});
    return out;
}

std::vector<OtherPayment> SheetReader::paymentsInWeeks(int empNo, WeekRange weeks) {
    std::vector<OtherPayment> out;
    xbase::Cursor& p = cursors_->payment;
    p.setScope(SheetKey(empNo, weeks.from, "01"), SheetKey(empNo, weeks.to, "99"));
    for (bool ok = p.first(); ok && !p.eof(); ok = p.next())
        out.push_back({Int(p, "WEEKNO"), Int(p, "MONTHNO"), p.getString("PAYTYPE")});
    return out;
}

std::vector<StoredSheet> ReadPeriodSheets(xbase::Database& db, int empNo, int week) {
    return SheetReader(db).periodSheets(empNo, week);
}

std::vector<PayLine> ReadSheetLines(xbase::Database& db, int empNo, int week,
                                    std::string_view payNdx) {
    return SheetReader(db).sheetLines(empNo, week, payNdx);
}

void WriteSheets(xbase::Database& db, std::vector<SheetWrite>& writes, std::string_view auditAction,
                 std::string_view auditDet1, std::string_view auditDet2) {
    // Record numbers are handed back only once the group is durable.
    std::vector<StoredSheet> sheetsBefore;
    std::vector<std::vector<PayLine>> linesBefore;
    for (const SheetWrite& w : writes) {
        sheetsBefore.push_back(*w.sheet);
        linesBefore.push_back(w.lines ? *w.lines : std::vector<PayLine>{});
    }
    try {
        CompanyAction action(db);
        xbase::Cursor weekly = action.cursor("WEEKLY");
        xbase::Cursor gross = action.cursor("GROSS");
        for (SheetWrite& w : writes) WriteOneSheet(weekly, gross, w);
        action.audit(auditAction, auditDet1, auditDet2, "P");
        action.commit();
    } catch (...) {
        for (std::size_t i = 0; i < writes.size(); ++i) {
            writes[i].sheet->recNo = sheetsBefore[i].recNo;
            if (writes[i].lines)
                for (std::size_t j = 0; j < writes[i].lines->size(); ++j)
                    (*writes[i].lines)[j].recNo = linesBefore[i][j].recNo;
        }
        throw;
    }
}

void WriteUscWeek53Choices(xbase::Database& db, const std::vector<std::pair<int, bool>>& choices) {
    if (choices.empty()) return;
    CompanyAction action(db);
    xbase::Cursor e = action.cursor("EMPLOYEE");
    e.setTag("Tag1");
    for (const auto& [empNo, yes] : choices) {
        if (!e.seek(static_cast<double>(empNo))) continue;
        e.edit();
        e.setString("USC_W53", yes ? "Y" : "N");
        e.post();
    }
    action.audit("Edit", "USC Week 53", std::to_string(choices.size()) + " employees", "E");
    action.commit();
}

struct PreviewReader::Cursors {
    explicit Cursors(xbase::Database& db)
        : employee(db.cursor("EMPLOYEE")),
          deduction(db.cursor("DEDUCTION")),
          history(db.cursor("EMPHIST")),
          previous(db.cursor("OLDEMPP45")) {
        employee.setTag("Tag1");
        deduction.setTag("Tag1");
        history.setTag("Tag1");
        previous.setTag("Tag1");
    }
    xbase::Cursor employee, deduction, history, previous;
};

PreviewReader::PreviewReader(xbase::Database& db)
    : db_(db), cursors_(std::make_unique<Cursors>(db)) {}

PreviewReader::~PreviewReader() = default;

PreviewInput PreviewInputOf(xbase::Database& db, const PreviewRun& run, int empNo,
                            const StoredSheet& sheet) {
    return PreviewReader(db).read(run, empNo, sheet);
}

PreviewInput PreviewReader::read(const PreviewRun& run, int empNo, const StoredSheet& sheet) {
    xbase::Database& db = db_;
    PreviewInput in;
    in.run = run;
    in.sheet.mainSheet = sheet.payNdx == "01";
    in.sheet.holidayPeriods = sheet.inclHols ? sheet.holPers : 0;
    in.sheet.netToGross = sheet.netToGross;
    in.sheet.totals = sheet.totals;
    in.sheet.dbNonTax = sheet.dbNonTax;
    in.sheet.eekpschq = sheet.eekpschq;

    xbase::Cursor& e = cursors_->employee;
    if (!e.seek(static_cast<double>(empNo))) return in;
    PreviewEmployee& p = in.employee;
    p.empNo = empNo;
    p.taxBasis = e.getString("TAXBASIS");
    p.ppsnBlank = e.getString("RSINO").empty();
    p.emergWk = Int(e, "EMERGWK");
    p.aTaxCredit = e.getMoney("ATAXCREDIT");
    p.aCutOff1 = e.getMoney("ACUTOFF1");
    for (int i = 0; i < 3; ++i)
        p.aUscCutOff[std::size_t(i)] = e.getMoney("AUCUTOF" + std::to_string(i + 1));
    for (int i = 0; i < 4; ++i)
        p.uscRatePercent[std::size_t(i)] = e.getMoney("USCRATE" + std::to_string(i + 1));
    p.extPrsi = IsYes(e, "EXT_PRSI");
    p.extFmUsc = IsYes(e, "EXTFMUSC");
    p.uscW53 = IsYes(e, "USC_W53");
    p.classJ = e.getBool("CLASSJ");
    p.minor = e.getBool("MINOR");
    p.contract = e.getBool("CONTRACT");
    p.retired = e.getBool("RETIRED");
    p.director = e.getBool("DIRECTOR");
    p.fasScheme = e.getBool("FASSCHEM");
    p.lastProc = Int(e, "LASTPROC");
    p.cumNetTxlPay = e.getMoney("CumNetTxlPay");
    p.cumTax = e.getMoney("CUMTAX");
    p.cumGsLevy = e.getMoney("CUMGSLEVY");
    p.cumUscPaid = e.getMoney("CUMUSCPaid");
    p.lptAmt = e.getMoney("LPT_AMT");
    p.lptPaid = e.getMoney("LPT_PAID");
    p.prsaCertType = e.getString("PRSACERTTP");
    p.startDate = e.getDate("STARTDATE");
    p.dob = e.getDate("DOB");
    p.annSalary = e.getMoney("ANNSALARY");
    p.racOth = e.getMoney("RAC_OTH");
    if (p.fasScheme) p.uscGrossOfClassesA8A9 = UscGrossOfClassesA8A9(db, empNo);

    if (in.sheet.mainSheet) {
        xbase::Cursor& d = cursors_->deduction;
        if (d.seek(static_cast<double>(empNo))) {
            PreviewDeductions s;
            s.prdAmt = d.getMoney("PRD_AMT");
            s.prdActive = d.getBool("PRDACTIVE");
            s.healthIns = d.getMoney("HEALTHINS");
            s.healthAct = d.getBool("HEALTHACT");
            s.hlthNoTax = d.getBool("HLTHNOTAX");
            s.hlthNoRsi = d.getBool("HLTHNORSI");
            s.pension = d.getMoney("PENSION");
            s.penActive = d.getBool("PENACTIVE");
            s.penNoTax = d.getBool("PENNOTAX");
            s.racAmt = d.getMoney("RAC_AMT");
            s.racActiv = d.getBool("RAC_ACTIV");
            s.racNoTax = d.getBool("RAC_NOTAX");
            for (int i = 0; i < 3; ++i) {
                const std::string n = std::to_string(i + 1);
                const std::size_t k = std::size_t(i);
                s.deduct[k] = d.getMoney("DEDUCT" + n);
                s.dActive[k] = d.getBool("D" + n + "ACTIVE");
                s.dNoTax[k] = d.getBool("D" + n + "NOTAX");
                s.dNoRsi[k] = d.getBool("D" + n + "NORSI");
                s.dNoLevy[k] = d.getBool("D" + n + "NOLEVY");
            }
            s.prsaEe = d.getMoney("PRSAEE");
            s.prsaActiv = d.getBool("PRSA_ACTIV");
            if (s.prsaActiv) p.priorPrsaRelief = PriorPrsaReliefOfEmployee(db, empNo);
            in.deductions = s;
        }
    }
    xbase::Cursor& h = cursors_->history;
    if (h.seek(static_cast<double>(empNo)))
        in.history = PreviewEmploymentHistory{h.getMoney("THISEMPPAY"), h.getMoney("THISEMPTAX"),
                                              h.getMoney("MYS_USCPD"), h.getMoney("GROSS_LEVY"),
                                              h.getMoney("MYS_LPT")};
    xbase::Cursor& o = cursors_->previous;
    const std::string key = std::to_string(empNo);
    o.setScope(key, key);
    for (bool ok = o.first(); ok && !o.eof(); ok = o.next()) {
        if (o.getBool("PROCESSED")) continue;
        in.previous.push_back({o.getMoney("P45PAY"), o.getMoney("P45TAX"), o.getMoney("P45_USCGRS"),
                               o.getMoney("P45_USCPD")});
    }
    return in;
}

}  // namespace tv
