#include "data/employee_row.h"

#include <string_view>

#include "data/table_names.h"

namespace tv {

namespace {

int Int(const xbase::Cursor& c, std::string_view field) {
    return static_cast<int>(c.getInt(field));
}

struct AutoRateFields {
    std::string_view rate, units, hours;
};

constexpr AutoRateFields kAutoRateFields[6] = {
    {fld::AUTORATE, fld::UNITS, fld::HRS1},   {fld::AUTORATE2, fld::UNITS2, fld::HRS2},
    {fld::AUTORATE3, fld::UNITS3, fld::HRS3}, {fld::AUTORATE4, fld::UNITS4, fld::HRS4},
    {fld::AUTORATE5, fld::UNITS5, fld::HRS5}, {fld::AUTORATE6, fld::UNITS6, fld::HRS6},
};

EmployeeCumulatives ReadCumulatives(const xbase::Cursor& e) {
    EmployeeCumulatives y;
    y.taxCredit = e.getMoney(fld::CUMTXCRD);
    y.pay = e.getMoney(fld::CUMPAY);
    y.taxable = e.getMoney(fld::CumTaxable);
    y.netTaxable = e.getMoney(fld::CumNetTxlPay);
    y.nonGrossPay = e.getMoney(fld::CumNonGP);
    y.tax = e.getMoney(fld::CUMTAX);
    y.cutOff = e.getMoney(fld::CUMCUTOFF);
    y.nonTax = e.getMoney(fld::CUMNONTAX);
    y.prsi = e.getMoney(fld::CUMRSI);
    y.net = e.getMoney(fld::CUMNETT);
    y.actualPay = e.getMoney(fld::CUMACTPAY);
    y.eePrsi = e.getMoney(fld::CUMEERSI);
    y.erPrsi = e.getMoney(fld::CUMERRSI);
    y.dbNonTax = e.getMoney(fld::CUMDBNTX);
    y.uscGross = e.getMoney(fld::CUMGSLEVY);
    y.uscPaid = e.getMoney(fld::CUMUSCPaid);
    y.lptPaid = e.getMoney(fld::LPT_PAID);
    y.erPrsa = e.getMoney(fld::CumERPSA);
    return y;
}

}  // namespace

EmployeeRow ReadEmployeeRow(const xbase::Cursor& e) {
    EmployeeRow r;
    r.empNo = Int(e, fld::EMPNO);
    r.firstName = e.getString(fld::FNAME);
    r.lastName = e.getString(fld::LNAME);
    r.rsiNo = e.getString(fld::RSINO);
    r.emplId = e.getString(fld::EMPL_ID);
    r.worksNo = e.getString(fld::WORKS_NO);
    r.dept = e.getString(fld::DEPT);
    r.address = {e.getString(fld::ADDR1), e.getString(fld::ADDR2), e.getString(fld::ADDR3)};
    r.county = e.getString(fld::COUNTY);
    r.eirCode = e.getString(fld::EIRCode);
    r.ctryCode = e.getString(fld::CTRYCode);
    r.dob = e.getDate(fld::DOB);
    r.startDate = e.getDate(fld::STARTDATE);
    r.finishDate = e.getDate(fld::FINISHDATE);
    r.ceased = e.getBool(fld::CEASED);
    r.subDets = e.getBool(fld::SubDets);
    r.exlOrd = e.getString(fld::EXL_ORD);
    r.payslipPin = e.getString(fld::EPIN_PS);
    r.psNote = e.getString(fld::PS_Note);
    r.taxBasis = e.getString(fld::TAXBASIS);
    r.director = e.getBool(fld::DIRECTOR);
    r.fasScheme = e.getBool(fld::FASSCHEM);
    r.minor = e.getBool(fld::MINOR);
    r.retired = e.getBool(fld::RETIRED);
    r.classJ = e.getBool(fld::CLASSJ);
    r.contract = e.getBool(fld::CONTRACT);
    r.extPrsi = e.getString(fld::EXT_PRSI);
    r.prsiExRs = e.getString(fld::PRSIEX_RS);
    r.extFmUsc = e.getString(fld::EXTFMUSC);
    r.uscW53 = e.getString(fld::USC_W53);
    r.emergWk = Int(e, fld::EMERGWK);
    r.lastPsn = Int(e, fld::LastPSN);
    r.lastProc = Int(e, fld::LASTPROC);
    r.insWeeks = Int(e, fld::INSWEEKS);
    r.medInsBik = e.getMoney(fld::MEDINSBIK);
    r.aTaxCredit = e.getMoney(fld::ATAXCREDIT);
    r.aCutOff1 = e.getMoney(fld::ACUTOFF1);
    r.aUscCutOff = {e.getMoney(fld::AUCUTOF1), e.getMoney(fld::AUCUTOF2),
                    e.getMoney(fld::AUCUTOF3)};
    r.uscRates = {e.getMoney(fld::USCRATE1), e.getMoney(fld::USCRATE2), e.getMoney(fld::USCRATE3),
                  e.getMoney(fld::USCRATE4)};
    r.lptAmt = e.getMoney(fld::LPT_AMT);
    r.rpnNum = e.getString(fld::RPNNum);
    r.prsaCertType = e.getString(fld::PRSACERTTP);
    r.annSalary = e.getMoney(fld::ANNSALARY);
    r.racOth = e.getMoney(fld::RAC_OTH);
    r.provId = e.getString(fld::PROVID);
    r.prsaScheme = e.getString(fld::PRSASCHEME);
    r.csoType = e.getString(fld::CSO_TYPE);
    r.csoCate = e.getString(fld::CSO_CATE);
    r.nesCode = e.getString(fld::NESCODE);
    r.basicPay = e.getMoney(fld::BASICPAY);
    r.hrsFact = e.getMoney(fld::HRSFACT);
    r.autoUpd = e.getBool(fld::AUTOUPD);
    r.autoN2G = e.getBool(fld::AUTON2G);
    for (std::size_t i = 0; i < r.autoRates.size(); ++i) {
        const AutoRateFields& f = kAutoRateFields[i];
        r.autoRates[i] = {e.getString(f.rate), e.getMoney(f.units), e.getMoney(f.hours)};
    }
    r.cumulatives = ReadCumulatives(e);
    return r;
}

}  // namespace tv
