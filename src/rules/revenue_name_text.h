#pragma once
// A person's name, or a line of an address, as the revenue service is
// sent it.  The service's contract takes plain letters, digits, a few
// Irish accented letters and some punctuation, and it holds the name it
// is sent: a letter dropped here is a letter missing from the employee's
// record there.  So a typographic space, apostrophe, dash or ellipsis is
// first written as the plain blank, "'", "-" or "..." the contract takes
// and an invisible character is dropped ("O’Brien" -> "O'Brien",
// "Laoghaire–Rathdown" -> "Laoghaire-Rathdown", "Cill Mhantáin" pasted
// with a non-breaking space stays two words, "Mac·Giolla" with a soft
// hyphen is "MacGiolla"; PlainTypographicMarks), and every Latin letter
// as its base letters in its own case, as the bank files write a payee's
// name ("Søren Færch" -> "Soren Faerch", "Weiß" -> "Weiss", "Muñoz" ->
// "Munoz", "Mª" -> "Ma"); only then is the text reduced to the SEPA
// character set with its replacements ("&" -> "+"; SepaCleanText in mode
// "R"), where "'", "-" and "." are kept, at the ends of a line too: what
// remains is plain A-Z, a-z, 0-9, the blank and the SEPA punctuation.  A
// character that is no Latin letter (a Greek letter, a currency sign) is
// still dropped.  Blanks at the ends are left to the caller.
//
// Every request that carries a name (payroll and expense submissions, the
// new-employee notification), the list of ceased employees and the List
// of Employees file take their names from here, so that one employee is
// known by one name everywhere; the requests that carry an address take
// its county from here too.

#include <string>
#include <string_view>

namespace tv {

std::string RevenueNameText(std::string_view text);

// The county of an address as the service is sent it, on a payslip and on
// an expense or benefit item alike: written as an address line is, every
// letter as its base letters, then wholly in capitals, without blanks at
// the ends ("Dún Laoghaire" -> "DUN LAOGHAIRE", "Ciarraí" -> "CIARRAI").
// A county whose letters fold to more than the contract's 35 characters
// ("Æ" -> "AE", "ß" -> "SS") is held to its first 35, as the service
// refuses a longer one.
std::string RevenueCountyText(std::string_view county);

// The most characters of a county the service takes.
inline constexpr int kRevenueCountyLength = 35;

}  // namespace tv
