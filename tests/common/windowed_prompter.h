#pragma once
// A scripted prompter whose messages come up in a window of their own, as
// the program's message boxes do: the window is shown and made active, so
// the box that had the focus on the form loses it to the message (and
// says its editing is finished, as on a real screen), and the form is made
// active again when the message is answered.  It counts how many messages
// were up at the same time, so a test can pin one message at a time.
// Part of the widget test support.

#include <functional>
#include <string>
#include <vector>

#include "platform/prompts.h"

namespace tvtest {

class WindowedPrompter : public tv::ScriptedPrompter {
public:
    using tv::ScriptedPrompter::ScriptedPrompter;
    // The most messages shown at the same time so far.
    int mostAtOnce() const { return mostAtOnce_; }
    // The texts of the messages that one key press or click, `act`, puts
    // up once the events it queued have been handled.
    std::vector<std::string> saidBy(const std::function<void()>& act);

protected:
    tv::PromptButton showMessage(const tv::Prompt& prompt) override;

private:
    int open_ = 0;
    int mostAtOnce_ = 0;
};

}  // namespace tvtest
