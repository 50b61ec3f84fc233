#pragma once
// The prompt service: every message box, question, confirmation and file
// chooser of the program goes through the current `Prompter`.
//
// The program installs a `QtPrompter` at start.  Tests install a
// `ScriptedPrompter` holding the answers they expect to give, in order; it
// records every prompt shown and never opens a window.  Until a prompter is
// installed the current one refuses every prompt loudly (it throws), so that
// no test can ever block on a modal dialog it forgot to script.
//
// Texts are UTF-8.  Messages may use "\r\n" for line breaks as the stored
// texts do; the Qt prompter shows them as plain line breaks.

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

enum class PromptKind {
    Message,       // message box with one or more buttons
    Confirmation,  // the program's own yes/no confirmation window
    OpenFile,      // choose an existing file
    SaveFile,      // choose a file name to write
    Folder,        // choose a folder
};

enum class PromptIcon { None, Information, Warning, Error, Question };

enum class PromptButton { None, Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// One prompt as shown; also the record a ScriptedPrompter keeps.
struct Prompt {
    PromptKind kind = PromptKind::Message;
    std::string caption;  // window title; blank gives the platform's default
    std::string text;     // message, or the chooser's title
    PromptIcon icon = PromptIcon::None;
    std::vector<PromptButton> buttons;                // message boxes and confirmations
    PromptButton defaultButton = PromptButton::None;  // the answer of Enter
    int height = 0;  // confirmation window height in pixels; 0 keeps its design size

    // File and folder choosers.
    std::filesystem::path folder;  // folder to start in
    std::string fileName;          // suggested file name (save)
    std::string filter;            // e.g. "CSV files (*.csv);;All files (*)"

    bool hasButton(PromptButton b) const;
    // The answer of Escape: Cancel when offered, else No, else the only
    // button; None when Escape has no meaning for this prompt.
    PromptButton escapeButton() const;
};

// Readable names for messages and test output ("Yes", "Information", ...).
std::string_view PromptButtonName(PromptButton b);
std::string_view PromptIconName(PromptIcon i);
std::string_view PromptKindName(PromptKind k);
// One line describing a prompt, for failure messages.
std::string DescribePrompt(const Prompt& p);

class Prompter {
public:
    virtual ~Prompter() = default;

    // Shows a Message or Confirmation prompt; returns the button chosen.
    // Both refuse (PromptRefused) while a write action is open: a question
    // asked there would hold the company's tables for as long as the user
    // looks at it, and an answer could not undo what was already written.
    PromptButton ask(const Prompt& prompt);
    // Shows an OpenFile, SaveFile or Folder prompt; nullopt when cancelled.
    std::optional<std::filesystem::path> choosePath(const Prompt& prompt);

    // Message boxes with an OK button.  A blank caption gives the platform's
    // default title.
    void information(std::string_view text, std::string_view caption = {});
    void warning(std::string_view text, std::string_view caption = {});
    void error(std::string_view text, std::string_view caption = {});
    // Any message box: buttons, default button and icon as given.
    PromptButton message(std::string_view text, std::string_view caption, PromptIcon icon,
                         std::vector<PromptButton> buttons,
                         PromptButton defaultButton = PromptButton::None);
    // Yes/No question; true for Yes.
    bool yesNo(std::string_view text, std::string_view caption = {}, bool defaultNo = false,
               PromptIcon icon = PromptIcon::Question);
    // Yes/No/Cancel question; returns the button.
    PromptButton yesNoCancel(std::string_view text, std::string_view caption = {},
                             PromptButton defaultButton = PromptButton::Yes,
                             PromptIcon icon = PromptIcon::Question);
    // The program's confirmation window (Yes and No, Escape answers No).
    bool confirm(std::string_view text, std::string_view caption, bool defaultNo, int height = 0);

    std::optional<std::filesystem::path> openFileName(std::string_view title,
                                                      const std::filesystem::path& folder = {},
                                                      std::string_view filter = {});
    std::optional<std::filesystem::path> saveFileName(std::string_view title,
                                                      const std::filesystem::path& folder = {},
                                                      std::string_view fileName = {},
                                                      std::string_view filter = {});
    std::optional<std::filesystem::path> folderName(std::string_view title,
                                                    const std::filesystem::path& folder = {});

protected:
    // What each kind of prompter does to show a prompt.
    virtual PromptButton showMessage(const Prompt& prompt) = 0;
    virtual std::optional<std::filesystem::path> showChooser(const Prompt& prompt) = 0;
};

// Thrown for a prompt asked while a write action is open (a fault of the
// code that asked: it must ask before the action opens, or report after).
class PromptRefused : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Refuses every prompt for the life of the object; the write gate holds
// one for each open action.  Nested holders count.
class PromptRefusal {
public:
    PromptRefusal();
    ~PromptRefusal();
    PromptRefusal(const PromptRefusal&) = delete;
    PromptRefusal& operator=(const PromptRefusal&) = delete;
};
// True while any PromptRefusal is alive.
bool PromptsRefused();

// The prompter every part of the program uses.
Prompter& CurrentPrompter();
// Installs a prompter (not owned) and returns the previous one; nullptr
// puts back the refusing default.
Prompter* SetCurrentPrompter(Prompter* prompter);

// Installs a prompter for the life of the object, then restores the
// previous one.
class ScopedPrompter {
public:
    explicit ScopedPrompter(Prompter& prompter) : previous_(SetCurrentPrompter(&prompter)) {}
    ~ScopedPrompter() { SetCurrentPrompter(previous_); }
    ScopedPrompter(const ScopedPrompter&) = delete;
    ScopedPrompter& operator=(const ScopedPrompter&) = delete;

private:
    Prompter* previous_;
};

// Thrown for a prompt nobody expected: a prompt shown while no prompter is
// installed, or one a ScriptedPrompter has no fitting answer for.
class UnexpectedPrompt : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Answers prompts from a queue, in order, and records every prompt shown.
// A prompt without a fitting answer (queue empty, a button answer for a
// chooser or a path for a message, a button the prompt does not offer) is
// reported through the failure handler; the default handler throws
// UnexpectedPrompt.  When the handler returns, the prompt is answered
// safely (Escape's answer, or a cancelled chooser).
class ScriptedPrompter : public Prompter {
public:
    using FailureHandler = std::function<void(const std::string& message)>;
    explicit ScriptedPrompter(FailureHandler onFailure = {});

    // Queue the next answer of a message or confirmation.
    ScriptedPrompter& answer(PromptButton button);
    // Queue "Enter": the prompt's default button.
    ScriptedPrompter& answerDefault();
    // Queue "Escape": see Prompt::escapeButton.
    ScriptedPrompter& answerEscape();
    // Queue the next answer of a file or folder chooser.
    ScriptedPrompter& answerPath(const std::filesystem::path& path);
    ScriptedPrompter& cancelChooser();

    // Every prompt shown so far, in order.
    const std::vector<Prompt>& shown() const { return shown_; }
    // Texts of the prompts shown, in order (handy for comparisons).
    std::vector<std::string> shownTexts() const;
    // Answers queued and not yet used.
    std::size_t pending() const { return answers_.size(); }
    // Failures reported so far.
    const std::vector<std::string>& failures() const { return failures_; }

protected:
    PromptButton showMessage(const Prompt& prompt) override;
    std::optional<std::filesystem::path> showChooser(const Prompt& prompt) override;

private:
    enum class AnswerKind { Button, Default, Escape, Path, CancelChooser };
    struct Answer {
        AnswerKind kind;
        PromptButton button = PromptButton::None;
        std::filesystem::path path;
    };
    void fail(const std::string& message);

    FailureHandler onFailure_;
    std::vector<Answer> answers_;  // front is next
    std::vector<Prompt> shown_;
    std::vector<std::string> failures_;
};

}  // namespace tv
