#pragma once
// The states an expense or benefit item and its submission lines pass
// through, by the one-letter codes the tables keep (`SubmitCfm` of
// EXPBENEFIT and EBSLines, `ROSAction` of EBSLines), and the names the
// clerk reads for them.
//
// An item is "N" until a submission carrying it is accepted ("P"), then
// "Y" once a check of its run reference finds it on the service; "I" when
// the service rejected it.  A line may in addition wait for an action
// ("D" delete, "R" replace, "X" send again) while its `ROSDone` is false.
// A rejected item is not stuck there: the check of its run reference lists
// it with the items the service does not hold, and "Reset payments to
// re-submit" sets it back to "N" (its line to "X"), so that once the
// employee's details are corrected the next submission sends it again.

#include <string>
#include <string_view>

namespace tv::expenses {

inline constexpr std::string_view kToSend = "N";
inline constexpr std::string_view kSent = "P";
inline constexpr std::string_view kConfirmed = "Y";
inline constexpr std::string_view kInvalid = "I";
inline constexpr std::string_view kDeleted = "D";

inline constexpr std::string_view kActionDelete = "D";
inline constexpr std::string_view kActionReplace = "R";
inline constexpr std::string_view kActionResend = "X";

// The name shown for a state code: "For Submission" N, "Not confirmed" P,
// "Confirmed" Y, "Invalid" I, "Deleted" D, "Replaced" R, "Re-submitted" X;
// empty for any other code.  Blanks around the code are ignored.
std::string ItemStateName(std::string_view code);

}  // namespace tv::expenses
