#pragma once
// The lines of an employee's tax card as the employee form's grid lists
// them: one line for each of the employee's PAYMENT rows, in the order of
// the employee key (Tag3), one text for each column of kTaxCardColumns.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/table_names.h"
#include "platform/values/money.h"
#include "platform/xbase/database.h"

namespace tv {

// The PAYMENT fields shown, in column order.  The empty name is the total
// PRSI column (employee's plus employer's), which has no field of its own.
inline constexpr std::array<std::string_view, 31> kTaxCardColumns = {fld::WEEKNO,
                                                                     fld::PAYDATE,
                                                                     fld::RPNNum,
                                                                     fld::PayNdx,
                                                                     fld::GROSS_PAY,
                                                                     fld::NonGrPay,
                                                                     fld::NONTXPYPER,
                                                                     fld::GP_TODATE,
                                                                     fld::TC_TODATE,
                                                                     fld::CUMCUTOFF,
                                                                     fld::CUMTXPD,
                                                                     fld::TAXPDPER,
                                                                     fld::NETPAYPER,
                                                                     fld::ACTPAY,
                                                                     fld::EE_RSI,
                                                                     fld::ER_RSI,
                                                                     "",
                                                                     fld::PRSICLASS,
                                                                     fld::INSWEEKS,
                                                                     fld::TAXBASIS,
                                                                     fld::CUMPDLEVY,
                                                                     fld::USCPAID,
                                                                     fld::USC_W53,
                                                                     fld::LPT_PAID,
                                                                     fld::AFTERP45,
                                                                     fld::FINISHDATE,
                                                                     fld::LS_TAX,
                                                                     fld::LS_NONTAX,
                                                                     fld::LineItemID,
                                                                     fld::SubmitCfm,
                                                                     fld::PSeqNum};
// The column of the total PRSI.
inline constexpr std::size_t kTaxCardTotalPrsiColumn = 16;

struct TaxCardLine {
    // By column: the field's text as stored, except the payment kind ("P"
    // for the period's primary payment "01", else "S") and the two dates
    // (dd/mm/yyyy, "" when blank).  The total PRSI column is empty; its
    // amount is totalPrsi.
    std::array<std::string, kTaxCardColumns.size()> texts;
    Money totalPrsi;
    std::int64_t weekNo = 0;
};

// The employee's tax card lines; none when the employee has no payments.
std::vector<TaxCardLine> ReadTaxCardLines(xbase::Database& db, int empNo);

}  // namespace tv
