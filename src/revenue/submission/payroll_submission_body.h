#pragma once
// The JSON body of one payroll submission, written from the lines that the
// gathering prepared (SubmissionLine, by the field names of PRSLines): the
// values a line carries are exactly the values sent, so the record made
// after the reply holds what the service received.
//
// Amounts are written from the fixed-point integer as the shortest decimal
// text ("1234.5", "0"), never through a floating-point number.  Key order
// is that of the service's published examples.
//
// Line item IDs come from LineItemIdSequence: the company prefix, the time
// of building as "mmddhhmmss" and a four-digit counter.  The sequence never
// goes back: a body built in the same second as the last one carries on
// from its counter, and past 9999 the time part moves on by a second, so
// every ID of the company is new.  The caller keeps its state between
// bodies (ReadLineItemIdState / WriteLineItemIdState, in the company's
// options file) and writes it before the submission is held.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/date.h"
#include "platform/values/money.h"
#include "revenue/submission/submission_record.h"

namespace tv {

// "1234.5", "-0.01", "0": the amount in euros in its shortest form.
std::string MoneyJsonText(Money amount);

// The company ID reduced to letters, digits, "_" and "-"; "A" when blank.
std::string LineItemIdPrefix(std::string_view companyId);

struct LineItemIdState {
    DateTime last;    // the time part of the last ID given (blank date: none)
    int counter = 0;  // its counter
};

class LineItemIdSequence {
public:
    LineItemIdSequence(std::string prefix, DateTime now, LineItemIdState state);
    std::string next();
    const LineItemIdState& state() const { return state_; }

private:
    std::string prefix_;
    LineItemIdState state_;
};

LineItemIdState ReadLineItemIdState(const std::filesystem::path& companyFolder);
void WriteLineItemIdState(const std::filesystem::path& companyFolder, const LineItemIdState& s);

// The body of the lines of `runRef` and `subId` among `lines` and the
// deletions of `runRef`; gives each of those lines its line item ID (set
// in the line).  Lines whose PR_RunRef / PR_SubID differ are left alone.
std::string BuildPayslipsJson(std::vector<SubmissionLine>& lines,
                              const std::vector<SubmissionDeletion>& deletions,
                              std::string_view runRef, std::string_view subId,
                              LineItemIdSequence& ids);

}  // namespace tv
