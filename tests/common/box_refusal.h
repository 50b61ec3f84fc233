#pragma once
// Leaving a box whose text its form refuses, the ways a user does, in form
// tests: Return, Enter and Tab pressed in the box, and a mouse click on a
// button of the form (its default button, its OK or Save).  Each way gives
// exactly one message, the expected one, and leaves the focus in the box
// with the text as typed (unless the box is said to show its record's value
// again); what the caller says must not happen (a request
// sent, a row saved, the form closed) has not happened.  Part of the
// widget test support (tv_testsupport_ui).
//
//   const tvtest::RefusedBox box{"edtPayRunRef", "Jan/2025",
//                                "Only letters, numbers, dash (-) or underscore (_) allowed"};
//   EXPECT_THAT(tvtest::RefusalFaults(form, box, prompter, submit, [&] { return sent(); }),
//               ::testing::IsEmpty());

#include <QString>
#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QWidget;

namespace tv {
class ScriptedPrompter;
}

namespace tvtest {

// A box of a form (by object name), a text it refuses and its message;
// whether the refused text stays in the box to be put right (a box may
// show its record's value again instead).
struct RefusedBox {
    const char* name;
    QString typed;
    std::string message;
    bool keepsText = true;
};

// What went wrong leaving `box` of `form` with its refused text by Return,
// Enter, Tab and a click on `button` (none when `button` is null), each
// fault named with the way of leaving; empty when nothing did.  The text is
// typed afresh (over what is there) before each way.  `prompter` is the one
// in scope, made to count a prompt it has no answer for rather than throw:
// the refusal is answered with its default button (Enter), a further
// message with its escape button (a question: No).  `harm` says what must
// not have happened after a refusal (empty: nothing did).
std::vector<std::string> RefusalFaults(QWidget* form, const RefusedBox& box,
                                       tv::ScriptedPrompter& prompter, QAbstractButton* button,
                                       const std::function<std::string()>& harm = {});

}  // namespace tvtest
