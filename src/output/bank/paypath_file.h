#pragma once
// The standard-18 (Paypath) credit transfer file: fixed records of single
// bytes (Windows-1252), each ending CRLF: VOL1, HDR1 and UHL1 labels of 80
// bytes, one 100-byte credit record per ticked row in list order, one
// contra (debit) record for the company's account, and the UTL1 trailer.
// The contra and the trailer carry the count and sum of the credit records
// actually written.  A control character in a text becomes a blank, so no
// field can break a line.

#include <string>
#include <vector>

#include "output/bank/bank_file_details.h"
#include "output/bank/bank_payment_list.h"

namespace tv {

// The file's bytes; `created` is the creation date of the header.
std::string PaypathFileBytes(const BankFileDetails& details,
                             const std::vector<BankPaymentRow>& rows, Date created);

// "yyddd": two-digit year and day of the year (1 January = 001).
std::string PaypathProcessingDate(Date date);
// Amount in cents zero-filled to `width`.
std::string PaypathAmount(Money amount, int width);

}  // namespace tv
