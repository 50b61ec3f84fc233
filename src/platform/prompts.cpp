/*
 * Builds prompts (messages, confirmations, file and folder choosers) as Prompt values and passes
 * them through a Prompter's ask or choosePath, which check for an active refusal before calling
 * the subclass's showMessage or showChooser. A process-wide current prompter starts as a refusing
 * one that throws UnexpectedPrompt for any prompt, and SetCurrentPrompter swaps it in and out.
 * While any PromptRefusal object is alive, every prompt throws PromptRefused before it is shown.
 * ScriptedPrompter answers from a queue of scripted answers used in order, records every prompt
 * that reaches it, and reports mismatches through its failure handler or by throwing.
 */
#include "platform/prompts.h"

#include <algorithm>

namespace tv {

// ---------------------------------------------------------------------------
// Prompt

bool Prompt::hasButton(PromptButton b) const {
    return std::find(buttons.begin(), buttons.end(), b) != buttons.end();
}

// Cancel is preferred over No. For example, Yes/No/Cancel gives Cancel, Yes/No gives No, and a
// lone OK gives OK. Retry/Ignore gives None because no rule fits.
PromptButton Prompt::escapeButton() const {
    if (hasButton(PromptButton::Cancel)) return PromptButton::Cancel;
    if (hasButton(PromptButton::No)) return PromptButton::No;
    if (buttons.size() == 1) return buttons.front();
    return PromptButton::None;
}

std::string_view PromptButtonName(PromptButton b) {
    switch (b) {
        case PromptButton::None:
            return "None";
        case PromptButton::Ok:
            return "OK";
        case PromptButton::Cancel:
            return "Cancel";
        case PromptButton::Yes:
            return "Yes";
        case PromptButton::No:
            return "No";
        case PromptButton::Retry:
            return "Retry";
        case PromptButton::Abort:
            return "Abort";
        case PromptButton::Ignore:
            return "Ignore";
    }
    // Reached only for a value that matches no enumerator, such as one cast from an integer.
    return "?";
}

std::string_view PromptIconName(PromptIcon i) {
    switch (i) {
        case PromptIcon::None:
            return "None";
        case PromptIcon::Information:
            return "Information";
        case PromptIcon::Warning:
            return "Warning";
        case PromptIcon::Error:
            return "Error";
        case PromptIcon::Question:
            return "Question";
    }
    return "?";
}

std::string_view PromptKindName(PromptKind k) {
    switch (k) {
        case PromptKind::Message:
            return "message";
        case PromptKind::Confirmation:
            return "confirmation";
        case PromptKind::OpenFile:
            return "open-file chooser";
        case PromptKind::SaveFile:
            return "save-file chooser";
        case PromptKind::Folder:
            return "folder chooser";
    }
    return "?";
}

// Produces text like: message "Save": "Quit now?" [Yes/No]. Choosers get no bracketed list because
// they carry no buttons.
std::string DescribePrompt(const Prompt& p) {
    std::string s(PromptKindName(p.kind));
    s += " \"" + p.caption + "\": \"" + p.text + "\"";
    if (p.kind == PromptKind::Message || p.kind == PromptKind::Confirmation) {
        s += " [";
        for (std::size_t i = 0; i < p.buttons.size(); ++i) {
            if (i) s += '/';
            s += PromptButtonName(p.buttons[i]);
        }
        s += "]";
    }
    return s;
}

// ---------------------------------------------------------------------------
// Prompter conveniences

void Prompter::information(std::string_view text, std::string_view caption) {
    message(text, caption, PromptIcon::Information, {PromptButton::Ok}, PromptButton::Ok);
}

void Prompter::warning(std::string_view text, std::string_view caption) {
    message(text, caption, PromptIcon::Warning, {PromptButton::Ok}, PromptButton::Ok);
}

void Prompter::error(std::string_view text, std::string_view caption) {
    message(text, caption, PromptIcon::Error, {PromptButton::Ok}, PromptButton::Ok);
}

PromptButton Prompter::message(std::string_view text, std::string_view caption, PromptIcon icon,
                               std::vector<PromptButton> buttons, PromptButton defaultButton) {
    Prompt p;
    p.kind = PromptKind::Message;
    p.caption = std::string(caption);
    p.text = std::string(text);
    p.icon = icon;
    p.buttons = std::move(buttons);
    // A prompt with no buttons would have no answer, so OK is added. This also keeps front() below
    // valid.
    if (p.buttons.empty()) p.buttons.push_back(PromptButton::Ok);
    // A default that is not offered falls back to the first button. For example, yesNoCancel with
    // default Ok ends up with Yes as its default.
    p.defaultButton = p.hasButton(defaultButton) ? defaultButton : p.buttons.front();
    return ask(p);
}

bool Prompter::yesNo(std::string_view text, std::string_view caption, bool defaultNo,
                     PromptIcon icon) {
    return message(text, caption, icon, {PromptButton::Yes, PromptButton::No},
                   defaultNo ? PromptButton::No : PromptButton::Yes) == PromptButton::Yes;
}

PromptButton Prompter::yesNoCancel(std::string_view text, std::string_view caption,
                                   PromptButton defaultButton, PromptIcon icon) {
    // The default is passed on unchanged; message() replaces it with Yes when it is not one of the
    // three buttons.
    return message(text, caption, icon, {PromptButton::Yes, PromptButton::No, PromptButton::Cancel},
                   defaultButton);
}

bool Prompter::confirm(std::string_view text, std::string_view caption, bool defaultNo,
                       int height) {
    // Unlike yesNo, this uses the Confirmation kind, always shows the Question icon and carries a
    // height.
    Prompt p;
    p.kind = PromptKind::Confirmation;
    p.caption = std::string(caption);
    p.text = std::string(text);
    p.icon = PromptIcon::Question;
    p.buttons = {PromptButton::Yes, PromptButton::No};
    p.defaultButton = defaultNo ? PromptButton::No : PromptButton::Yes;
    p.height = height;
    return ask(p) == PromptButton::Yes;
}

std::optional<std::filesystem::path> Prompter::openFileName(std::string_view title,
                                                            const std::filesystem::path& folder,
                                                            std::string_view filter) {
    // A chooser's title goes into text and its caption stays empty, so DescribePrompt shows "" for
    // the caption.
    Prompt p;
    p.kind = PromptKind::OpenFile;
    p.text = std::string(title);
    p.folder = folder;
    p.filter = std::string(filter);
    return choosePath(p);
}

std::optional<std::filesystem::path> Prompter::saveFileName(std::string_view title,
                                                            const std::filesystem::path& folder,
                                                            std::string_view fileName,
                                                            std::string_view filter) {
    Prompt p;
    p.kind = PromptKind::SaveFile;
    p.text = std::string(title);
    p.folder = folder;
    p.fileName = std::string(fileName);
    p.filter = std::string(filter);
    return choosePath(p);
}

std::optional<std::filesystem::path> Prompter::folderName(std::string_view title,
                                                          const std::filesystem::path& folder) {
    Prompt p;
    p.kind = PromptKind::Folder;
    p.text = std::string(title);
    p.folder = folder;
    return choosePath(p);
}

// ---------------------------------------------------------------------------
// The current prompter

namespace {

// Installed until the program (or a test) installs a real one: any prompt
// here is a prompt nobody was ready to answer.
class RefusingPrompter final : public Prompter {
protected:
    // Both overrides throw, so a prompt asked with no prompter installed never returns a value.
    PromptButton showMessage(const Prompt& p) override {
        throw UnexpectedPrompt("prompt shown with no prompter installed: " + DescribePrompt(p));
    }
    std::optional<std::filesystem::path> showChooser(const Prompt& p) override {
        throw UnexpectedPrompt("prompt shown with no prompter installed: " + DescribePrompt(p));
    }
};

RefusingPrompter g_refusing;
// g_current is never null: SetCurrentPrompter maps a null argument back to g_refusing.
Prompter* g_current = &g_refusing;
// Counts the PromptRefusal objects alive now. Prompts stay refused until the outermost one is
// destroyed.
int g_refusals = 0;

// Checked before anything is shown, so a refused prompt reaches neither the user nor a script, and
// ScriptedPrompter does not record it.
void RequirePromptsAllowed(const Prompt& p) {
    if (g_refusals > 0)
        throw PromptRefused("prompt asked while changes were being saved: " + DescribePrompt(p));
}

}  // namespace

PromptButton Prompter::ask(const Prompt& prompt) {
    // ask and choosePath are the only paths in this file into showMessage and showChooser, so the
    // refusal check cannot be bypassed through them.
    RequirePromptsAllowed(prompt);
    return showMessage(prompt);
}

std::optional<std::filesystem::path> Prompter::choosePath(const Prompt& prompt) {
    RequirePromptsAllowed(prompt);
    return showChooser(prompt);
}

// The constructor and destructor pair up, so nested refusals simply raise and lower the count.
PromptRefusal::PromptRefusal() {
    ++g_refusals;
}
PromptRefusal::~PromptRefusal() {
    --g_refusals;
}
bool PromptsRefused() {
    return g_refusals > 0;
}

Prompter& CurrentPrompter() {
    return *g_current;
}

// Returns the previous prompter so the caller can restore it. The refusing prompter comes back as
// nullptr, and passing that nullptr back in reinstalls the refusing prompter.
Prompter* SetCurrentPrompter(Prompter* prompter) {
    Prompter* previous = g_current;
    g_current = prompter ? prompter : &g_refusing;
    return previous == &g_refusing ? nullptr : previous;
}

// ---------------------------------------------------------------------------
// ScriptedPrompter

ScriptedPrompter::ScriptedPrompter(FailureHandler onFailure) : onFailure_(std::move(onFailure)) {}

// Answers are queued in order, and each prompt that reaches the script uses the front one.
// Returning *this lets a test chain answers: answer(Yes).answerEscape().
ScriptedPrompter& ScriptedPrompter::answer(PromptButton button) {
    answers_.push_back({AnswerKind::Button, button, {}});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::answerDefault() {
    answers_.push_back({AnswerKind::Default, PromptButton::None, {}});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::answerEscape() {
    answers_.push_back({AnswerKind::Escape, PromptButton::None, {}});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::answerPath(const std::filesystem::path& path) {
    answers_.push_back({AnswerKind::Path, PromptButton::None, path});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::cancelChooser() {
    answers_.push_back({AnswerKind::CancelChooser, PromptButton::None, {}});
    return *this;
}

// The message is recorded first and then passed to the handler. With no handler it is thrown, so
// the return after each fail() call runs only when a handler returns normally.
void ScriptedPrompter::fail(const std::string& message) {
    failures_.push_back(message);
    if (onFailure_)
        onFailure_(message);
    else
        throw UnexpectedPrompt(message);
}

std::vector<std::string> ScriptedPrompter::shownTexts() const {
    std::vector<std::string> texts;
    texts.reserve(shown_.size());
    for (const Prompt& p : shown_) texts.push_back(p.text);
    return texts;
}

// The prompt is recorded even when the script then fails, so shownTexts lists every prompt that
// reached the script. The escape button is computed first so that a failure can still return its
// answer.
PromptButton ScriptedPrompter::showMessage(const Prompt& prompt) {
    shown_.push_back(prompt);
    const PromptButton safe = prompt.escapeButton();
    if (prompt.kind != PromptKind::Message && prompt.kind != PromptKind::Confirmation) {
        // A wrong kind or an empty queue fails without using up an answer.
        fail("a chooser was asked as a message: " + DescribePrompt(prompt));
        return safe;
    }
    if (answers_.empty()) {
        fail("unexpected " + DescribePrompt(prompt));
        return safe;
    }
    const Answer a = answers_.front();
    // The answer is removed before its kind is checked, so a queued chooser answer is used up by
    // the message that rejects it.
    answers_.erase(answers_.begin());
    PromptButton chosen = PromptButton::None;
    switch (a.kind) {
        case AnswerKind::Button:
            chosen = a.button;
            break;
        case AnswerKind::Default:
            // message() has already made the default one of the offered buttons, but a
            // Confirmation sets its default directly.
            chosen = prompt.defaultButton;
            break;
        case AnswerKind::Escape:
            chosen = prompt.escapeButton();
            break;
        case AnswerKind::Path:
        case AnswerKind::CancelChooser:
            fail("a chooser answer was queued but this came: " + DescribePrompt(prompt));
            return safe;
    }
    // A scripted button the prompt does not offer is a failure. For example, answer(Cancel) to a
    // Yes/No prompt fails. An Escape answer to a Retry/Ignore prompt gives None and also fails.
    if (chosen == PromptButton::None || !prompt.hasButton(chosen)) {
        fail("the answer " + std::string(PromptButtonName(chosen)) + " is not offered by " +
             DescribePrompt(prompt));
        return safe;
    }
    return chosen;
}

std::optional<std::filesystem::path> ScriptedPrompter::showChooser(const Prompt& prompt) {
    shown_.push_back(prompt);
    if (prompt.kind == PromptKind::Message || prompt.kind == PromptKind::Confirmation) {
        fail("a message was asked as a chooser: " + DescribePrompt(prompt));
        return std::nullopt;
    }
    if (answers_.empty()) {
        fail("unexpected " + DescribePrompt(prompt));
        return std::nullopt;
    }
    const Answer a = answers_.front();
    answers_.erase(answers_.begin());
    switch (a.kind) {
        case AnswerKind::Path:
            return a.path;
        case AnswerKind::CancelChooser:
            // A cancel returns nullopt, the same value as the failure returns, so only the
            // recorded failures tell the two apart.
            return std::nullopt;
        case AnswerKind::Button:
        case AnswerKind::Default:
        case AnswerKind::Escape:
            break;
    }
    // A button answer given to a chooser has already been removed from the queue when this failure
    // is reported.
    fail("a button answer was queued but this came: " + DescribePrompt(prompt));
    return std::nullopt;
}

}  // namespace tv
