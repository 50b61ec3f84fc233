#pragma once
// The standard-18 (Paypath) credit transfer file: fixed records of single
// bytes, each ending CRLF: VOL1, HDR1 and UHL1 labels of 80 bytes, one
// 100-byte credit record per ticked row in list order, one contra (debit)
// record for the company's account, and the UTL1 trailer.  The contra and
// the trailer carry the count and sum of the credit records actually
// written.
//
// A bank's standard-18 import takes only the format's own character set:
// letters, digits, the blank and . & / -.  Every text field (names,
// references, the narrative, the company's codes) is written in that set,
// whatever the company's SEPA letters setting says (that setting is the
// SEPA file's).  Every letter is written as its capital, since banks'
// imports take no small letters, and a Latin letter with a mark, a stroke
// or two letters joined as its base letters ("Seán Ó Súilleabháin" ->
// "SEAN O SUILLEABHAIN", "Muñoz" -> "MUNOZ", "Søren" -> "SOREN", "Æ" ->
// "AE", "ß" -> "SS"), a typographic space, dash or ellipsis as the blank,
// "-" or "..." (a non-breaking space parts two words as a blank does; an
// apostrophe, typographic or not, is no character of the set); any other
// character,
// a control character included,
// becomes a blank, so that no field can break a line or shift the ones
// after it.

#include <string>
#include <string_view>
#include <vector>

#include "output/bank/bank_file_details.h"
#include "output/bank/bank_payment_list.h"

namespace tv {

// The file's bytes; `created` is the creation date of the header.
std::string PaypathFileBytes(const BankFileDetails& details,
                             const std::vector<BankPaymentRow>& rows, Date created);

// True for a character of the standard-18 set: A-Z, 0-9, the blank, ".",
// "&", "/" and "-".  Banks' imports refuse small letters, so there are none.
bool IsPaypathChar(char32_t c);
// The text in the standard-18 set: letters in capitals, Latin letters as
// their base letters (two for "Æ", "Œ", "Þ", "ß" and the like), the
// typographic marks as their plain text and invisible characters dropped
// (PlainTypographicMarks: "Mac·Giolla" with a soft hyphen is "MACGIOLLA",
// as the SEPA file and the revenue service have it), one blank for any
// other character outside the set.
std::string PaypathText(std::string_view utf8);

// "yyddd": two-digit year and day of the year (1 January = 001).
std::string PaypathProcessingDate(Date date);
// Amount in cents zero-filled to `width`.
std::string PaypathAmount(Money amount, int width);

}  // namespace tv
