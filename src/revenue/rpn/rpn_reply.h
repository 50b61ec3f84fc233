#pragma once
// The revenue service's RPN reply as the program reads it.  Every RPN
// exchange (a look-up since a date, a look-up of named employments, a
// new-employee notification) and an imported RPN file yield the same
// JSON object; ParseRpnReply turns it into the staged RPNs, the
// employments without an RPN and the validation errors, without touching
// any table.  Writing it (the RPNHeader row and the ROSErrors rows) is
// WriteRpnReplyHeader, run by the caller inside the action that also
// applies the RPNs, so that one reply is stored whole or not at all.
//
// Rules of reading that differ from a plain transcription of the JSON:
// - "exclusionOrder" and "statePensionCont" are optional in the contract
//   and absent from every published reply: only JSON true gives "Y", an
//   absent or false value "N" (an exclusion order stops income tax, so it
//   must never be assumed);
// - "rpnNumber" is a string in the contract and a number in older
//   replies: both are read, and compared as numbers; a number that does
//   not fit the tables' three digits is kept with `numberProblem` set so
//   that it is reported, never truncated;
// - a reply that is not a JSON object, or lacks a key the reader needs,
//   is refused whole (nothing is staged or stored).

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/company_action.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/database.h"
#include "revenue/received_text.h"

namespace tv {

class Prompter;

// One RPN as staged (the fields of the RPN table).  Optional members are
// those the reply may leave out; absent values are not stored.
struct StagedRpn {
    std::string rpnNumberText;  // as received, trimmed
    int rpnNumber = 0;          // the number; 0 when numberProblem is set
    std::string numberProblem;  // why the number cannot be stored ("" when it can)
    // Why the employee's identifiers cannot be trusted: a PPSN or
    // employment ID of the wrong JSON type, read as blank ("" when sound).
    std::string idProblem;
    std::string ppsn;                                // PPSNUM
    std::string employmentId;                        // EMPL_ID
    Date issueDate;                                  // RPN_ISSUE
    std::optional<int> empNo;                        // EMPNO from "employerReference"
    std::string firstName;                           // FNAME
    std::string familyName;                          // LNAME
    std::string oldPpsn;                             // Old_PPSN
    Date effectiveDate;                              // RPN_SDATE
    Date endDate;                                    // RPN_EDATE
    Date cessationDate;                              // CessDate (blank when absent)
    std::string taxBasis;                            // TAXBASIS: "C", "W" or "E"
    std::string exclusionOrder;                      // EXL_ORD: "Y" only for JSON true
    std::string statePension;                        // SPC: "Y" only for JSON true
    std::optional<Money> taxCredits;                 // ATAXCREDIT
    std::optional<Money> stdRate;                    // STD_RATE (not stored when 0)
    std::optional<Money> hiRate;                     // HI_RATE (not stored when 0)
    std::optional<Money> cutOff1;                    // ACUTOFF1 (0 included)
    std::optional<Money> payForTax;                  // PAYE_GROSS
    std::optional<Money> taxDeducted;                // TAX_PAID
    std::string uscExempt;                           // EXTFMUSC: "Y" for "EXEMPT"
    std::array<std::optional<Money>, 4> uscRates;    // USCRATE1-4 (not when 0)
    std::array<std::optional<Money>, 4> uscCutOffs;  // AUCUTOF1-4 (not when 0)
    std::optional<Money> payForUsc;                  // USC_GROSS
    std::optional<Money> uscDeducted;                // USC_TAX
    std::optional<Money> lpt;                        // LPT_AMT
    std::string prsiExempt;                          // EXT_PRSI: "Y" or ""
    std::string prsiClass;                           // PRSICLASS
    int rpnRef = 0;                                  // RPN_Ref once stored
    // Why an identifier cannot be stored (characters the tables cannot
    // hold), or, for a new company's employees, a name: the RPN is then
    // not stored ("" when it can be).
    std::string nameProblem;
    // The outcome of applying it.
    std::string note;
    bool applied = false;

    // RPN_Num: the number right-aligned in three characters.
    std::string rpnNumField() const;
    // Why the RPN cannot be stored at all: its number, else its names.
    const std::string& storeProblem() const {
        return numberProblem.empty() ? nameProblem : numberProblem;
    }
};

struct NoRpnEntry {
    std::string ppsn;
    std::string employmentId;
};

struct RpnValidationError {
    std::string code, path, description;
};

struct RpnReply {
    std::string employerName;
    std::string employerRegNo;
    std::string taxYear;    // "" when absent
    std::string agentTain;  // "" when absent
    std::optional<int> totalRpnCount;
    std::string dateTimeEffective;  // as received
    Date effectiveDate;             // its first ten characters
    bool hasRpns = false, hasNoRpns = false, hasErrors = false;
    std::vector<StagedRpn> rpns;  // in reply order
    std::vector<NoRpnEntry> noRpns;
    std::vector<RpnValidationError> errors;
};

// The reply read, or nullopt with `problem` saying why it cannot be used
// (an empty problem for a text that is not JSON at all).
std::optional<RpnReply> ParseRpnReply(std::string_view text, std::string* problem = nullptr);

// What becomes of a received name that has characters without a written
// form in the tables (an emoji, a Chinese letter).
enum class UnwritableName {
    // The name's field is left blank and the user told; the RPN, with its
    // credits and rate bands, is stored all the same, as a reply's other
    // texts are (the RPNs of existing employees, matched on their PPSN).
    LeftBlank,
    // The RPN is not stored (nameProblem): an employee made from it would
    // have no name.
    RefusesRpn,
};

// The first names and surnames of the reply's RPNs made fit for the RPN
// and employee tables: an invisible character (a zero-width space, a byte
// order mark, a word joiner, a soft hyphen; WithoutInvisibleChars) is
// dropped, as from every text the program sends, then a letter the tables
// cannot hold is written in its close Latin form and a name longer than
// its field is cut (FitTextToField).  Returns one line per name that
// changed, saying what it becomes, which the user is shown before anything
// is stored.  A name with characters that have no written form is left
// blank or refuses its RPN (`unwritable`); an RPN with an identifier
// (PPSN, employment ID, previous PPSN, tax basis, PRSI class) that has any
// character the tables cannot hold gets its nameProblem (the field named)
// and is not stored.
std::vector<std::string> FitRpnNames(RpnReply& reply,
                                     UnwritableName unwritable = UnwritableName::LeftBlank);
// The changed names as one message.
std::string RpnNameChangesText(const std::vector<std::string>& lines);
inline constexpr std::string_view kRpnNamesCaption = "Names Changed to Fit the Tables";

// The reply's other texts made fit for the RPNHeader and ROSErrors rows
// (FitReceivedText): the employer name and number, the tax year, the
// stamp, and each validation error's code, path and description.  A text
// with letters that have a close Latin form is stored in that form; one
// with characters without a written form leaves its field blank, and the
// reply is stored all the same.  Returns one line per text that changed.
std::vector<std::string> FitRpnReplyTexts(RpnReply& reply);
inline constexpr std::string_view kRpnTextsCaption = kReceivedTextsCaption;

// Both of the above before a reply is stored, each change told to the
// user first (names, then the other texts).
void FitRpnReply(RpnReply& reply, Prompter& prompter);

// Appends the reply's RPNHeader row (reference = the last row's + 1) and
// one ROSErrors row (MsgType "1") per validation error; sets rpnRef on
// every staged RPN.  Writes inside the caller's action.
int WriteRpnReplyHeader(CompanyAction& action, RpnReply& reply);

// "yyyy-mm-dd..." read as a date (characters after the tenth ignored);
// a blank date when the text does not start with a valid date.
Date RosDateToDate(std::string_view text);

// An RPN file the user chose (saved from the revenue service's employer
// services), read and checked: a JSON object for this company's
// registration number and the tax year 2025.  Otherwise the user is told
// through `prompter` why (a file that is no JSON object with `notJsonText` after the file's
// name) and the result is empty.  The text is kept as it stands: names
// keep their blanks.
struct RpnFile {
    std::string text;               // the file's text, lines joined
    std::string dateTimeEffective;  // the file's own date, as written
};
std::optional<RpnFile> ReadCompanyRpnFile(const std::filesystem::path& file,
                                          std::string_view empRegNo, std::string_view notJsonText,
                                          Prompter& prompter);

}  // namespace tv

namespace tv {
// Writes the staged RPN's fields that have a value into the RPN row being
// edited or appended, with its RPN_Num, RPN_No, reference, note and
// applied mark.
void WriteStagedRpnFields(xbase::Cursor& row, const StagedRpn& rpn);
}  // namespace tv
