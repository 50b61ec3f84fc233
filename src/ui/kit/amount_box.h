#pragma once
// Reading an amount or a number of units typed into a box.
//
// Blank reads as 0.  Text that is not an amount ("1e12", "NaN", "--5",
// "1,2,3") is never read as 0 or as some other figure: the box refuses it,
// says so ("'<text>' is not a valid number"), keeps the focus with the
// text selected, and the caller saves nothing.

#include <QString>
#include <optional>
#include <string>

#include "platform/values/money.h"

class QLineEdit;

namespace tv {

// The amount in `box`; nothing (after the message) when the text is not an
// amount.  While that message is up, a box left for it refuses quietly,
// so one bad entry gives one message.
std::optional<Money> ReadAmountBox(QLineEdit* box);

// The message for text that is not an amount.
std::string NotAnAmountMessage(const QString& text);

}  // namespace tv
