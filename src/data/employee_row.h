#pragma once
// One row of the EMPLOYEE table as the features read it: identity and
// address, PRSI and USC flags, the Revenue payroll notification's figures,
// the PRSA details, the automatic pay rates and the year-to-date
// cumulatives.  Plain values, read once here so that the pay run, the
// submission to Revenue and the payslips see the same row the same way;
// each feature builds its own narrower view from it.
//
// Texts are as the cursor gives them (trailing blanks removed); flags kept
// as texts ("Y"/"N") in the table stay texts here, so that each reader
// keeps its own reading of them.

#include <array>
#include <string>

#include "calc/sheet_input.h"
#include "calc/sheet_rows.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/cursor.h"

namespace tv {

// An automatic pay rate of the employee: AUTORATE/UNITS/HRS1 for the
// first, AUTORATEn/UNITSn/HRSn for the second to the sixth.
struct EmployeeAutoRate {
    std::string rate;
    Money units, hours;
    bool operator==(const EmployeeAutoRate&) const = default;
};

// The cumulative figures of the tax year so far.
struct EmployeeCumulatives {
    Money taxCredit;    // CUMTXCRD
    Money pay;          // CUMPAY
    Money taxable;      // CumTaxable
    Money netTaxable;   // CumNetTxlPay
    Money nonGrossPay;  // CumNonGP
    Money tax;          // CUMTAX
    Money cutOff;       // CUMCUTOFF
    Money nonTax;       // CUMNONTAX
    Money prsi;         // CUMRSI
    Money net;          // CUMNETT
    Money actualPay;    // CUMACTPAY
    Money eePrsi;       // CUMEERSI
    Money erPrsi;       // CUMERRSI
    Money dbNonTax;     // CUMDBNTX
    Money uscGross;     // CUMGSLEVY
    Money uscPaid;      // CUMUSCPaid
    Money lptPaid;      // LPT_PAID
    Money erPrsa;       // CumERPSA
    bool operator==(const EmployeeCumulatives&) const = default;
};

struct EmployeeRow {
    int empNo = 0;                             // EMPNO
    std::string firstName, lastName;           // FNAME, LNAME
    std::string rsiNo;                         // RSINO (the PPSN)
    std::string emplId, worksNo;               // EMPL_ID, WORKS_NO
    std::string dept;                          // DEPT
    std::array<std::string, 3> address;        // ADDR1-3
    std::string county, eirCode, ctryCode;     // COUNTY, EIRCode, CTRYCode
    Date dob, startDate, finishDate;           // DOB, STARTDATE, FINISHDATE
    bool ceased = false;                       // CEASED
    bool subDets = false;                      // SubDets: send full details
    std::string exlOrd;                        // EXL_ORD
    std::string payslipPin;                    // EPIN_PS, as stored
    std::string psNote;                        // PS_Note
    std::string taxBasis;                      // TAXBASIS
    bool director = false, fasScheme = false;  // DIRECTOR, FASSCHEM
    bool minor = false, retired = false;       // MINOR, RETIRED
    bool classJ = false, contract = false;     // CLASSJ, CONTRACT
    std::string extPrsi, prsiExRs;             // EXT_PRSI, PRSIEX_RS
    std::string extFmUsc, uscW53;              // EXTFMUSC, USC_W53
    int emergWk = 0;                           // EMERGWK
    int lastPsn = 0;                           // LastPSN
    int lastProc = 0;                          // LASTPROC
    int insWeeks = 0;                          // INSWEEKS
    Money medInsBik;                           // MEDINSBIK
    Money aTaxCredit, aCutOff1;                // ATAXCREDIT, ACUTOFF1
    std::array<Money, 3> aUscCutOff;           // AUCUTOF1-3
    std::array<Money, 4> uscRates;             // USCRATE1-4
    Money lptAmt;                              // LPT_AMT
    std::string rpnNum;                        // RPNNum
    std::string prsaCertType;                  // PRSACERTTP
    Money annSalary, racOth;                   // ANNSALARY, RAC_OTH
    std::string provId, prsaScheme;            // PROVID, PRSASCHEME
    std::string csoType, csoCate, nesCode;     // CSO_TYPE, CSO_CATE, NESCODE
    Money basicPay, hrsFact;                   // BASICPAY, HRSFACT
    bool autoUpd = false, autoN2G = false;     // AUTOUPD, AUTON2G
    std::array<EmployeeAutoRate, 6> autoRates;
    EmployeeCumulatives cumulatives;
    bool operator==(const EmployeeRow&) const = default;
};

// The current row of a cursor on EMPLOYEE.
EmployeeRow ReadEmployeeRow(const xbase::Cursor& employee);
// The same, with the field numbers kept in `places` from one row to the
// next: for a reader of many rows.
EmployeeRow ReadEmployeeRow(const xbase::Cursor& employee, xbase::FieldPlaces& places);

// Writes what a processed sheet moves on the employee, with the figures to
// date after it, into the current record of a cursor on EMPLOYEE (being
// edited).  `places` keeps the field numbers from one employee to the next.
void WriteSheetEmployeeUpdate(xbase::Cursor& employee, const SheetEmployeeUpdate& e,
                              const YearToDate& ytd, xbase::FieldPlaces& places);

}  // namespace tv
