#pragma once
// Identifier helpers (PPS numbers, employment identifiers, works numbers,
// run and submission references), format checks of a few settings fields,
// and the employee's three notification flags.
//
// The routines that read the employee table pass their uniqueness question
// to the caller: the data module answers it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tv {

// PPSN check letters by remainder modulo 23: 0 gives "W", 1 to 22 "A" to "V".
inline constexpr std::string_view PPSNCheckLetters = "WABCDEFGHIJKLMNOPQRSTUV";
// The check letter for a remainder 0..22 (taken modulo 23 otherwise).
char PPSNCheckLetter(int remainder);

// Seven digits, the modulus-23 check letter and an optional ninth
// character that takes part in the check; a ninth "H" is refused.
bool IsValidPPSN(std::string_view ppsn);

// ---- PPS numbers ---------------------------------------------------------

// The number zero-filled to seven digits (a longer one keeps its last seven,
// a negative one counts by its size) followed by its check letter:
// 1234567 -> "1234567T", 0 -> "0000000W".
std::string PPSNFromNumber(std::int64_t number);
// The first eight characters.
std::string PPSNWithoutSuffix(std::string_view ppsn);
// A ninth character "X", "T" or "Z": a withdrawn suffix that must go.
bool HasPPSNSuffixXTZ(std::string_view ppsn);
// A ninth character "W": a second number of the same person.
bool HasPPSNSuffixW(std::string_view ppsn);

// ---- Employment identifiers and other references ----------------------------

// The data module's answer whether an employment identifier is free for a
// PPS number and employee.
using EmplIdIsUnique =
    std::function<bool(std::string_view ppsn, std::string_view emplId, int empNo)>;
// The first identifier the data module accepts: prefix + "01" when the
// current identifier is blank, else the current one advanced by one, each
// rejected candidate advanced again; empty after 98 rejections.
std::string NextUniqueEmplId(std::string_view ppsn, std::string_view currentId,
                             std::string_view prefix, int empNo, const EmplIdIsUnique& isUnique);

// The data module's works-number test (it warns itself when the number is
// taken).
using WorksNumIsUnique =
    std::function<bool(std::string_view worksNum, std::string_view ppsn, int empNo)>;
// True for a blank works number without asking; else the data module's answer.
bool IsUniqueWorksNumFor(std::string_view worksNum, std::string_view ppsn, int empNo,
                         const WorksNumIsUnique& isUnique);

// Letters A-Z in either case, digits, "-" and "_" only; empty passes.
// Employment identifiers, and run references, submission and request
// identifiers typed by the user.
bool IsValidEmpIdChars(std::string_view text);
bool IsValidRosIdChars(std::string_view text);

// "P" -> "PROPRIETARY", "N" -> "NON_PROPRIETARY", else empty.
std::string DirectorTypeText(std::string_view code);

// ---- Notification flags (EMPLOYEE.NOT_FLAGS) ---------------------------------
// Position 1 start date, 2 director type, 3 pension tracing number.

// The flags text is at least `position` long and has "1" there.
bool IsNotifyFlagSet(int position, std::string_view flags);
// False when the related value is blank, else IsNotifyFlagSet.
bool IsNotifyFlagSetFor(int position, std::string_view flags, std::string_view relatedValue);
// Three characters "1"/"0" in the order a, b, c.
std::string MakeNotifyFlags(bool a, bool b, bool c);

// ---- Employer registration numbers -------------------------------------------

// A test employer registration number: exactly 9 characters, the first
// "8", "9" or "X" and the ninth "H" (upper case only).
bool IsHRegNo(std::string_view regNo);
// 8 or 9 characters: seven digits, then letters of either case.
bool IsValidRegNo(std::string_view regNo);

// A blank address passes; otherwise it needs an "@" and no blank.  The
// flag (edit forms pass true) does not change the answer.
bool IsPlausibleEmail(std::string_view address, bool fromEditForm);
// At least 8 characters: seven digits then a letter A to Z.
bool IsEmpRegNoFormat(std::string_view regNo);

// ---- Format checks of settings fields (a blank text passes each) -------------

// Business register number: begins "EN", "LU", "GE" or "KA", at least ten
// characters, no blank, and neither "/", "\" nor "..".
bool IsValidCbrNumber(std::string_view text);
// Digits and "-" only; kind "C" needs a "-", kind "R" allows none.
bool IsValidPhoneNumber(std::string_view text, std::string_view kind);
// Pension tracing number: "PB" and six digits.
bool IsValidPenTrNum(std::string_view text);

}  // namespace tv
