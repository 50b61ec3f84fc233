#pragma once
// The pay-item dialog's state: one pay line built in memory from a chosen
// pay rate and the units typed, with the one-expense-per-payslip rule.
// Nothing is written here: the time-sheet controller posts the line when
// the dialog saves it, so a dialog that is cancelled (or a program that
// stops) leaves no blank line behind.  Refusals are told through the
// prompter it is given.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "payrun/pay_line.h"
#include "payrun/timesheet_store.h"

namespace tv {

class Prompter;

enum class PayItemMode { Add, Edit, View };

// The caption of a pay item's units for its item type: "No. of Days" (D),
// "Amount" (E), "Units" (M), "Units/Amount" otherwise.
std::string PayItemUnitsLabel(std::string_view itemType);

class PayItemController {
public:
    // Why the time sheet could not hold the line in place of the one
    // edited (or beside its lines, for a line added): the figure its
    // sheet's field cannot hold, naming the box typed; "" when it can.
    using SheetRefusal = std::function<std::string(const PayLine& line)>;

    // `usedRateCodes`: the rate codes of the sheet's expense and benefit
    // lines; `line` the line edited or viewed (a blank line to add);
    // `sheetRefusal` the sheet's check (none: every line fits).
    // `rates` and `prompter` must outlive the controller.
    PayItemController(const PayRateTable& rates, PayItemMode mode, LineEmployee employee,
                      std::vector<std::string> usedRateCodes, Prompter& prompter, PayLine line = {},
                      SheetRefusal sheetRefusal = {});

    PayItemMode mode() const { return mode_; }
    const PayLine& line() const { return line_; }
    const LineEmployee& employee() const { return employee_; }
    const PayRateTable& rates() const { return rates_; }
    // The chosen rate's item type and rate ("" and 0 before a choice).
    const std::string& payType() const { return payType_; }
    Money rateMultiplier() const { return rateMultiplier_; }
    // "Units/Amount", "Remote Daily Allowance", "Expense/Benefit", "Multiplier".
    std::string typeLabel() const;
    // The caption of the units box for the chosen rate's type.
    std::string unitsLabel() const { return PayItemUnitsLabel(payType_); }
    std::string caption() const;
    bool changed() const { return changed_; }

    // Choosing a rate; false (with the warning) when it is an expense or
    // benefit already used on this payslip: the line keeps its fields.
    bool chooseRate(std::string_view desc);
    // False (with the warning, the line unchanged) when the hours the
    // units make on a multiplier line do not fit the line's HOURS, or the
    // days of a remote working allowance make pay its sheet cannot hold
    // (the sheet's refusal, naming "No. of Days").
    bool setUnits(Money units);
    void setHours(Money hours);

    // "Save": false with a warning when no rate is chosen or the hours
    // the units make on a multiplier line could not be worked out when the
    // rate was chosen (the line cannot hold them) and none were typed since,
    // or with the error when the amount does not fit (units and hours
    // become 0).
    // True when the line is ready to be posted, with the hours it holds
    // (worked out from the units as the rate was chosen or the units
    // changed, or typed since).  The line still counts as changed until
    // it is posted: the sheet may yet refuse it.
    bool save();
    // The saved line was posted: it no longer counts as changed, and an
    // added expense rate is remembered as used.
    void posted();
    // "Add another pay item?" Yes: a new blank line for the same sheet.
    void startAnother();

private:
    void recompute();

    const PayRateTable& rates_;
    Prompter& prompter_;
    PayItemMode mode_;
    LineEmployee employee_;
    std::vector<std::string> usedRateCodes_;
    SheetRefusal sheetRefusal_;
    std::string originalRateCode_;
    PayLine line_;
    std::string payType_;
    Money rateMultiplier_;
    // The hours the units make on a multiplier line did not fit the line
    // when the rate was chosen, and none have been typed since.
    bool hoursNotWorkedOut_ = false;
    bool changed_ = false;
};

inline constexpr std::string_view kPayItemCaption = "Time Sheet Pay Item";
inline constexpr std::string_view kSelectPayRate = "A Pay Rate must be selected";

}  // namespace tv
