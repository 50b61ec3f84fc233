#include "rules/identifiers.h"

#include <algorithm>

#include "platform/values/number_text.h"
#include "platform/values/text.h"

namespace tv {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isIdChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '-' || c == '_';
}

// The character at a 1-based position, or 0 when the text is shorter.
char32_t charAt(std::string_view text, int position) {
    if (position < 1) return 0;
    const std::u32string chars = Utf8ToChars(text);
    return static_cast<std::size_t>(position) <= chars.size()
               ? chars[static_cast<std::size_t>(position) - 1]
               : 0;
}

}  // namespace

// ---- PPS numbers ---------------------------------------------------------

std::string PPSNFromNumber(std::int64_t number) {
    const std::string digits = ZeroPadInt(number < 0 ? -(number % 10000000) : number % 10000000, 7);
    int sum = 0;
    for (int i = 0; i < 7; ++i) sum += (digits[static_cast<std::size_t>(i)] - '0') * (8 - i);
    return digits + PPSNCheckLetter(sum % 23);
}

std::string PPSNWithoutSuffix(std::string_view ppsn) {
    const std::u32string chars = Utf8ToChars(ppsn);
    return CharsToUtf8(std::u32string_view(chars).substr(0, 8));
}

bool HasPPSNSuffixXTZ(std::string_view ppsn) {
    const char32_t c = charAt(ppsn, 9);
    return c == U'X' || c == U'T' || c == U'Z';
}

bool HasPPSNSuffixW(std::string_view ppsn) {
    return charAt(ppsn, 9) == U'W';
}

// ---- Employment identifiers and other references ----------------------------

std::string NextUniqueEmplId(std::string_view ppsn, std::string_view currentId,
                             std::string_view prefix, int empNo, const EmplIdIsUnique& isUnique) {
    std::string candidate =
        IsBlankText(currentId) ? std::string(prefix) + "01" : IncTrailingNumber(currentId, 1);
    for (int attempt = 0; attempt < 98; ++attempt) {
        if (isUnique(ppsn, candidate, empNo)) return candidate;
        candidate = IncTrailingNumber(candidate, 1);
    }
    return {};
}

bool IsUniqueWorksNumFor(std::string_view worksNum, std::string_view ppsn, int empNo,
                         const WorksNumIsUnique& isUnique) {
    return IsBlankText(worksNum) || isUnique(worksNum, ppsn, empNo);
}

bool IsValidEmpIdChars(std::string_view text) {
    return std::all_of(text.begin(), text.end(), isIdChar);
}

bool IsValidRosIdChars(std::string_view text) {
    return IsValidEmpIdChars(text);
}

std::string DirectorTypeText(std::string_view code) {
    if (code == "P") return "PROPRIETARY";
    if (code == "N") return "NON_PROPRIETARY";
    return {};
}

// ---- Notification flags ------------------------------------------------------

bool IsNotifyFlagSet(int position, std::string_view flags) {
    return charAt(flags, position) == U'1';
}

bool IsNotifyFlagSetFor(int position, std::string_view flags, std::string_view relatedValue) {
    return !IsBlankText(relatedValue) && IsNotifyFlagSet(position, flags);
}

std::string MakeNotifyFlags(bool a, bool b, bool c) {
    return std::string{a ? '1' : '0', b ? '1' : '0', c ? '1' : '0'};
}

// ---- Employer registration numbers -----------------------------------------------

bool IsHRegNo(std::string_view regNo) {
    return regNo.size() == 9 && (regNo[0] == '8' || regNo[0] == '9' || regNo[0] == 'X') &&
           regNo[8] == 'H';
}

bool IsValidRegNo(std::string_view regNo) {
    if (regNo.size() != 8 && regNo.size() != 9) return false;
    for (std::size_t i = 0; i < 7; ++i)
        if (!isDigit(regNo[i])) return false;
    for (std::size_t i = 7; i < regNo.size(); ++i) {
        const char c = regNo[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}

// ---- Format checks -------------------------------------------------------------

bool IsValidCbrNumber(std::string_view text) {
    if (IsBlankText(text)) return true;
    const std::string_view head = text.substr(0, 2);
    const bool knownPrefix = head == "EN" || head == "LU" || head == "GE" || head == "KA";
    // The number names the statistics return's file: nothing that could
    // lead out of its folder.
    const bool pathFree = text.find_first_of("/\\") == std::string_view::npos &&
                          text.find("..") == std::string_view::npos;
    return knownPrefix && Utf8ToChars(text).size() >= 10 &&
           text.find(' ') == std::string_view::npos && pathFree;
}

bool IsValidPhoneNumber(std::string_view text, std::string_view kind) {
    if (IsBlankText(text)) return true;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c) || c == '-'; }))
        return false;
    const bool hasDash = text.find('-') != std::string_view::npos;
    if (kind == "C") return hasDash;
    if (kind == "R") return !hasDash;
    return true;
}

bool IsValidPenTrNum(std::string_view text) {
    if (IsBlankText(text)) return true;
    return text.size() == 8 && text.substr(0, 2) == "PB" &&
           std::all_of(text.begin() + 2, text.end(), isDigit);
}

namespace {
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAsciiUpperLetter(char c) {
    return c >= 'A' && c <= 'Z';
}
}  // namespace

char PPSNCheckLetter(int remainder) {
    int r = remainder % 23;
    if (r < 0) r += 23;
    return PPSNCheckLetters[static_cast<std::size_t>(r)];
}

bool IsValidPPSN(std::string_view ppsn) {
    if (ppsn.size() <= 7) return false;
    int sum = 0;
    for (std::size_t i = 0; i < 7; ++i) {
        if (!IsAsciiDigit(ppsn[i])) return false;
        sum += static_cast<int>(8 - i) * (ppsn[i] - '0');
    }
    int suffixValue = 0;
    if (ppsn.size() == 9) {
        const char c = ppsn[8];
        if (c == 'H') return false;
        // The old suffixes "T" (among A-V), "X" and "W" weigh nothing, as
        // does any other character.
        if (c == 'T')
            suffixValue = 0;
        else if (c >= 'A' && c <= 'V')
            suffixValue = c - 'A' + 1;
        else if (c == 'Z')
            suffixValue = 1;
    }
    sum += 9 * suffixValue;
    return ppsn[7] == PPSNCheckLetter(sum % 23);
}

bool IsPlausibleEmail(std::string_view address, bool /*fromEditForm*/) {
    if (IsBlankText(address)) return true;
    if (address.find('@') == std::string_view::npos) return false;
    for (char c : address)
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return false;
    return true;
}

bool IsEmpRegNoFormat(std::string_view regNo) {
    if (regNo.size() < 8) return false;
    for (std::size_t i = 0; i < 7; ++i)
        if (!IsAsciiDigit(regNo[i])) return false;
    return IsAsciiUpperLetter(regNo[7]);
}

}  // namespace tv
