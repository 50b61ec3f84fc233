#pragma once
// The prompt service on screen: Qt message boxes and file choosers.

#include <functional>

#include "platform/prompts.h"

namespace tv {

// Message boxes and file choosers on screen.  The confirmation window is the
// program's own form, which lives above this layer: the program hands it in
// as `confirmDialog`; without it confirmations use a Yes/No message box.
class QtPrompter : public Prompter {
public:
    using ConfirmDialog = std::function<bool(const Prompt&)>;
    explicit QtPrompter(ConfirmDialog confirmDialog = {});

protected:
    PromptButton showMessage(const Prompt& prompt) override;
    std::optional<std::filesystem::path> showChooser(const Prompt& prompt) override;

private:
    ConfirmDialog confirmDialog_;
};

}  // namespace tv
