/*
 * Turns employee table rows into EmployeeRow values and writes the results of a pay sheet back to
 * a row. ReadRow reads every column through a key function in one fixed order. The two
 * ReadEmployeeRow overloads differ only in how a name becomes a FieldKey: either straight from the
 * name, or through a FieldPlaces that is started on the cursor's table and asked for each name in
 * turn. WriteSheetEmployeeUpdate writes the sheet's employee fields and year-to-date totals
 * through a RowWriter built on the same kind of places object.
 */
#include "data/employee_row.h"

#include <string_view>

#include "data/row_writer.h"
#include "data/table_names.h"

namespace tv {

namespace {

// Narrows the engine's integer to the int fields of EmployeeRow.
int Int(const xbase::Cursor& c, xbase::FieldKey field) {
    return static_cast<int>(c.getInt(field));
}

struct AutoRateFields {
    std::string_view rate, units, hours;
};

// Entry i gives the rate, units and hours columns of one auto rate: entry 0 uses AUTORATE, UNITS
// and HRS1, and entry 5 uses AUTORATE6, UNITS6 and HRS6.
constexpr AutoRateFields kAutoRateFields[6] = {
    {fld::AUTORATE, fld::UNITS, fld::HRS1},   {fld::AUTORATE2, fld::UNITS2, fld::HRS2},
    {fld::AUTORATE3, fld::UNITS3, fld::HRS3}, {fld::AUTORATE4, fld::UNITS4, fld::HRS4},
    {fld::AUTORATE5, fld::UNITS5, fld::HRS5}, {fld::AUTORATE6, fld::UNITS6, fld::HRS6},
};

// Reads the eighteen running totals through the caller's key, so with FieldPlaces these lookups
// continue the sequence of ReadRow's reads.
template <class Key>
EmployeeCumulatives ReadCumulatives(const xbase::Cursor& e, Key&& key) {
    EmployeeCumulatives y;
    y.taxCredit = e.getMoney(key(fld::CUMTXCRD));
    y.pay = e.getMoney(key(fld::CUMPAY));
    y.taxable = e.getMoney(key(fld::CumTaxable));
    y.netTaxable = e.getMoney(key(fld::CumNetTxlPay));
    y.nonGrossPay = e.getMoney(key(fld::CumNonGP));
    y.tax = e.getMoney(key(fld::CUMTAX));
    y.cutOff = e.getMoney(key(fld::CUMCUTOFF));
    y.nonTax = e.getMoney(key(fld::CUMNONTAX));
    y.prsi = e.getMoney(key(fld::CUMRSI));
    y.net = e.getMoney(key(fld::CUMNETT));
    y.actualPay = e.getMoney(key(fld::CUMACTPAY));
    y.eePrsi = e.getMoney(key(fld::CUMEERSI));
    y.erPrsi = e.getMoney(key(fld::CUMERRSI));
    y.dbNonTax = e.getMoney(key(fld::CUMDBNTX));
    y.uscGross = e.getMoney(key(fld::CUMGSLEVY));
    y.uscPaid = e.getMoney(key(fld::CUMUSCPaid));
    y.lptPaid = e.getMoney(key(fld::LPT_PAID));
    y.erPrsa = e.getMoney(key(fld::CumERPSA));
    return y;
}

// The row through `key`, which gives the FieldKey of each name in turn.
template <class Key>
EmployeeRow ReadRow(const xbase::Cursor& e, Key&& key) {
    EmployeeRow r;
    r.empNo = Int(e, key(fld::EMPNO));
    r.firstName = e.getString(key(fld::FNAME));
    r.lastName = e.getString(key(fld::LNAME));
    r.rsiNo = e.getString(key(fld::RSINO));
    r.emplId = e.getString(key(fld::EMPL_ID));
    r.worksNo = e.getString(key(fld::WORKS_NO));
    r.dept = e.getString(key(fld::DEPT));
    // A braced list evaluates its elements left to right, so ADDR1, ADDR2 and ADDR3 reach key in
    // that order, and the sequence of names that FieldPlaces sees stays fixed.
    r.address = {e.getString(key(fld::ADDR1)), e.getString(key(fld::ADDR2)),
                 e.getString(key(fld::ADDR3))};
    r.county = e.getString(key(fld::COUNTY));
    r.eirCode = e.getString(key(fld::EIRCode));
    r.ctryCode = e.getString(key(fld::CTRYCode));
    r.dob = e.getDate(key(fld::DOB));
    r.startDate = e.getDate(key(fld::STARTDATE));
    r.finishDate = e.getDate(key(fld::FINISHDATE));
    r.ceased = e.getBool(key(fld::CEASED));
    r.subDets = e.getBool(key(fld::SubDets));
    r.exlOrd = e.getString(key(fld::EXL_ORD));
    r.payslipPin = e.getString(key(fld::EPIN_PS));
    r.psNote = e.getString(key(fld::PS_Note));
    r.taxBasis = e.getString(key(fld::TAXBASIS));
    r.director = e.getBool(key(fld::DIRECTOR));
    r.fasScheme = e.getBool(key(fld::FASSCHEM));
    r.minor = e.getBool(key(fld::MINOR));
    r.retired = e.getBool(key(fld::RETIRED));
    r.classJ = e.getBool(key(fld::CLASSJ));
    r.contract = e.getBool(key(fld::CONTRACT));
    r.extPrsi = e.getString(key(fld::EXT_PRSI));
    r.prsiExRs = e.getString(key(fld::PRSIEX_RS));
    r.extFmUsc = e.getString(key(fld::EXTFMUSC));
    r.uscW53 = e.getString(key(fld::USC_W53));
    r.emergWk = Int(e, key(fld::EMERGWK));
    r.lastPsn = Int(e, key(fld::LastPSN));
    r.lastProc = Int(e, key(fld::LASTPROC));
    r.insWeeks = Int(e, key(fld::INSWEEKS));
    r.medInsBik = e.getMoney(key(fld::MEDINSBIK));
    r.aTaxCredit = e.getMoney(key(fld::ATAXCREDIT));
    r.aCutOff1 = e.getMoney(key(fld::ACUTOFF1));
    r.aUscCutOff = {e.getMoney(key(fld::AUCUTOF1)), e.getMoney(key(fld::AUCUTOF2)),
                    e.getMoney(key(fld::AUCUTOF3))};
    r.uscRates = {e.getMoney(key(fld::USCRATE1)), e.getMoney(key(fld::USCRATE2)),
                  e.getMoney(key(fld::USCRATE3)), e.getMoney(key(fld::USCRATE4))};
    r.lptAmt = e.getMoney(key(fld::LPT_AMT));
    r.rpnNum = e.getString(key(fld::RPNNum));
    r.prsaCertType = e.getString(key(fld::PRSACERTTP));
    r.annSalary = e.getMoney(key(fld::ANNSALARY));
    r.racOth = e.getMoney(key(fld::RAC_OTH));
    r.provId = e.getString(key(fld::PROVID));
    r.prsaScheme = e.getString(key(fld::PRSASCHEME));
    r.csoType = e.getString(key(fld::CSO_TYPE));
    r.csoCate = e.getString(key(fld::CSO_CATE));
    r.nesCode = e.getString(key(fld::NESCODE));
    r.basicPay = e.getMoney(key(fld::BASICPAY));
    r.hrsFact = e.getMoney(key(fld::HRSFACT));
    r.autoUpd = e.getBool(key(fld::AUTOUPD));
    r.autoN2G = e.getBool(key(fld::AUTON2G));
    // The loop is bounded by the size of autoRates but indexes the six-entry table, so autoRates
    // must hold no more than six entries; each entry reads its rate, units and hours in that
    // order.
    for (std::size_t i = 0; i < r.autoRates.size(); ++i) {
        const AutoRateFields& names = kAutoRateFields[i];
        r.autoRates[i] = {e.getString(key(names.rate)), e.getMoney(key(names.units)),
                          e.getMoney(key(names.hours))};
    }
    r.cumulatives = ReadCumulatives(e, key);
    return r;
}

}  // namespace

EmployeeRow ReadEmployeeRow(const xbase::Cursor& employee) {
    // Each name becomes a FieldKey as it stands; nothing is kept between reads.
    return ReadRow(employee, [](std::string_view name) { return xbase::FieldKey(name); });
}

EmployeeRow ReadEmployeeRow(const xbase::Cursor& employee, xbase::FieldPlaces& places) {
    // start ties places to this cursor's table before the first call to next; the reads then ask
    // for each name in ReadRow's order.
    places.start(employee.table());
    return ReadRow(employee,
                   [&](std::string_view name) { return xbase::FieldKey(places.next(name)); });
}

// In the order processing has always written them.
void WriteSheetEmployeeUpdate(xbase::Cursor& employee, const SheetEmployeeUpdate& e,
                              const YearToDate& ytd, xbase::FieldPlaces& places) {
    // The sheet's own fields (e) and the year-to-date totals (ytd) go to the same row through one
    // RowWriter that shares places, so places sees the calls below in exactly this sequence.
    RowWriter w(employee, places);
    w.text(fld::TAXBASIS, e.taxBasis);
    w.integer(fld::LastPSN, e.lastPsn);
    w.integer(fld::EMERGWK, e.emergWk);
    // CUMTXCRD takes ytd.creditUsed and CUMCUTOFF takes ytd.cutOffUsed; the annual ATAXCREDIT and
    // ACUTOFF1 columns are not written here.
    w.money(fld::CUMTXCRD, ytd.creditUsed);
    w.money(fld::CUMPAY, ytd.pay);
    w.money(fld::CumNonGP, ytd.nonGrossPay);
    w.money(fld::CUMTAX, ytd.tax);
    w.money(fld::CUMCUTOFF, ytd.cutOffUsed);
    w.money(fld::CUMNONTAX, ytd.nonTax);
    w.money(fld::CumNetTxlPay, ytd.netTaxable);
    w.money(fld::CumTaxable, ytd.taxable);
    // LASTPROC, MEDINSBIK and later INSWEEKS come from the sheet update e and sit between the
    // totals rather than in a group of their own.
    w.integer(fld::LASTPROC, e.lastProc);
    w.money(fld::MEDINSBIK, e.medInsBik);
    w.money(fld::CUMGSLEVY, ytd.uscGross);
    w.money(fld::CUMUSCPaid, ytd.uscPaid);
    w.money(fld::CumERPSA, ytd.erPrsa);
    w.money(fld::LPT_PAID, ytd.lptPaid);
    w.money(fld::CUMEERSI, ytd.eePrsi);
    w.money(fld::CUMERRSI, ytd.erPrsi);
    w.money(fld::CUMRSI, ytd.prsi);
    w.integer(fld::INSWEEKS, e.insWeeks);
    w.money(fld::CUMDBNTX, ytd.dbNonTax);
    w.money(fld::CUMNETT, ytd.net);
    w.money(fld::CUMACTPAY, ytd.actualPay);
}

}  // namespace tv
