#include "payrun/pay_item.h"

#include <algorithm>

#include "platform/prompts.h"
#include "platform/values/text.h"

namespace tv {

PayItemController::PayItemController(const PayRateTable& rates, PayItemMode mode,
                                     LineEmployee employee, std::vector<std::string> usedRateCodes,
                                     Prompter& prompter, PayLine line, SheetRefusal sheetRefusal)
    : rates_(rates),
      prompter_(prompter),
      mode_(mode),
      employee_(employee),
      usedRateCodes_(std::move(usedRateCodes)),
      sheetRefusal_(std::move(sheetRefusal)),
      originalRateCode_(TrimBlanksA(line.rateCode)),
      line_(std::move(line)) {
    if (const PayRate* rate = rates_.find(line_.desc)) {
        payType_ = line_.itemType;
        rateMultiplier_ = rate->rate;
        if (payType_ == "E" && rateMultiplier_.isZero()) rateMultiplier_ = Money::fromEuros(1);
    }
}

std::string PayItemUnitsLabel(std::string_view itemType) {
    if (itemType == "D") return "No. of Days";
    if (itemType == "E") return "Amount";
    if (itemType == "M") return "Units";
    return "Units/Amount";
}

std::string PayItemController::typeLabel() const {
    if (payType_ == "A") return "Units/Amount";
    if (payType_ == "D") return "Remote Daily Allowance";
    if (payType_ == "E") return "Expense/Benefit";
    if (payType_ == "M") return "Multiplier";
    return {};
}

std::string PayItemController::caption() const {
    if (mode_ == PayItemMode::Edit) return "Edit Pay Item";
    if (mode_ == PayItemMode::View) return "View Pay Item";
    return std::string(kPayItemCaption);
}

bool PayItemController::chooseRate(std::string_view desc) {
    const PayRate* rate = rates_.find(desc);
    if (!rate) {
        if (TrimBlanksA(line_.desc).empty() && !line_.units.isZero())
            prompter_.warning(kSelectPayRate);
        return false;
    }
    if (IsExpenseItem(*rate, LineSource::Dialog, employee_.extPrsi)) {
        const std::string code = TrimBlanksA(rate->rateCode);
        const bool ownCode = mode_ == PayItemMode::Edit && code == originalRateCode_;
        const bool used =
            std::find(usedRateCodes_.begin(), usedRateCodes_.end(), code) != usedRateCodes_.end();
        if (!ownCode && used) {
            prompter_.warning("The expense/benefit <" + TrimBlanksA(rate->desc) +
                              "> is already used in this payslip");
            return false;
        }
    }
    line_.desc = rate->desc;
    changed_ = true;
    recompute();
    return true;
}

bool PayItemController::setUnits(Money units) {
    if (units == line_.units) return true;
    if (const PayRate* rate = rates_.find(line_.desc)) {
        const DerivedLine d =
            DerivePayLine(*rate, units, line_.hours, employee_, LineSource::Dialog, false, line_);
        if (!d.hoursRefusal.empty()) {
            prompter_.warning(d.hoursRefusal);
            return false;
        }
        // Days are refused as they are typed when their allowance is more
        // than the sheet can pay, not only once the line is saved.
        if (d.line.itemType == "D" && !d.tooLarge && sheetRefusal_) {
            if (const std::string why = sheetRefusal_(d.line); !why.empty()) {
                prompter_.warning(why);
                return false;
            }
        }
    }
    line_.units = units;
    changed_ = true;
    recompute();
    return true;
}

void PayItemController::setHours(Money hours) {
    if (hours == line_.hours) return;
    line_.hours = hours;
    hoursNotWorkedOut_ = false;
    changed_ = true;
}

void PayItemController::recompute() {
    const PayRate* rate = rates_.find(line_.desc);
    if (!rate) return;
    const DerivedLine d =
        DerivePayLine(*rate, line_.units, line_.hours, employee_, LineSource::Dialog, false, line_);
    payType_ = d.line.itemType;
    rateMultiplier_ = rate->rate;
    if (IsExpenseItem(*rate, LineSource::Dialog, employee_.extPrsi) && rateMultiplier_.isZero())
        rateMultiplier_ = Money::fromEuros(1);
    // The amount is checked against its field when saved.
    // So are the hours the units make: a line holding hours its field
    // cannot keeps the hours it had until it is saved.
    PayLine l = d.line;
    if (d.tooLarge) {
        l.units = line_.units;
        l.hours = line_.hours;
    }
    hoursNotWorkedOut_ = !d.hoursRefusal.empty();
    if (hoursNotWorkedOut_) l.hours = line_.hours;
    line_ = l;
}

bool PayItemController::save() {
    if (mode_ == PayItemMode::View) {
        changed_ = false;
        return false;
    }
    const PayRate* rate = rates_.find(line_.desc);
    if (!rate) {
        prompter_.warning(kSelectPayRate);
        return false;
    }
    // The hours were worked out from the units when the rate was chosen
    // or the units changed; Save keeps the hours shown, typed since or not,
    // unless the hours the units make could not be worked out (the line
    // cannot hold them) and none were typed since.
    const DerivedLine d =
        DerivePayLine(*rate, line_.units, line_.hours, employee_, LineSource::Dialog, false, line_);
    if (hoursNotWorkedOut_ && !d.hoursRefusal.empty()) {
        prompter_.warning(d.hoursRefusal);
        return false;
    }
    if (d.tooLarge) {
        prompter_.error(TooLargeMessage(d.refusedText), kTooLargeCaption);
        line_.units = Money();
        line_.hours = Money();
        line_.total = Money();
        return false;
    }
    PayLine l = d.line;
    l.hours = line_.hours;
    line_ = l;
    return true;
}

void PayItemController::posted() {
    if (!TrimBlanksA(line_.expCode).empty()) usedRateCodes_.push_back(TrimBlanksA(line_.rateCode));
    changed_ = false;
}

void PayItemController::startAnother() {
    line_ = PayLine{};
    payType_.clear();
    rateMultiplier_ = Money();
    hoursNotWorkedOut_ = false;
    changed_ = false;
}

}  // namespace tv
