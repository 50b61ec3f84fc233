#pragma once
// The SEPA credit transfer file (ISO 20022 pain.001.001.03): one payment
// block debiting the company's account on the debit date, one credit
// transfer per ticked row in list order.  UTF-8 without a byte-order mark;
// every text reduced to the SEPA character set with its Latin letters
// kept as their base letters (SepaFileText: "Muñoz" is written "Munoz",
// never "Muoz"), so that the receiving bank sees the payee's name; amounts with two decimals
// and a point whatever the locale; counts and control sums taken from the
// transfers written.  Identifiers are held to the message's 35 characters
// by cutting the reference part and keeping the employee number and the
// stamp that make them unique.

#include <optional>
#include <string>
#include <vector>

#include "output/bank/bank_file_details.h"
#include "output/bank/bank_payment_list.h"

namespace tv {

// The end-to-end identifier of a row: its reference (or, when blank, the
// narrative) in the strict SEPA set, the employee number and the stamp,
// without blanks, cut to 35 characters from the reference's end.
std::string SepaEndToEndId(const BankPaymentRow& row, std::string_view narrative,
                           std::string_view stamp);

// A row's IBAN and BIC as written: blanks removed, capitals.
void CleanSepaAccount(BankPaymentRow& row);
// Why a ticked row cannot be written (an IBAN failing its check digits or
// shape, a BIC of the wrong shape, a blank name); nullopt when it can.
std::optional<std::string> SepaRowProblem(const BankPaymentRow& row);
// True for an IBAN of two letters, two digits and up to 30 letters and
// digits whose ISO 7064 MOD 97-10 check holds, for every country.
bool IbanChecksOut(std::string_view iban);

// The document's bytes; `now` is the creation time in the group header.
std::string SepaFileBytes(const BankFileDetails& details, const std::vector<BankPaymentRow>& rows,
                          const DateTime& now);

}  // namespace tv
