#pragma once
// A prompter for the kill tests' children: prints every message the
// program shows, at once, so that the test knows what the user was told
// before the kill, and answers each with its default button.

#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/prompts.h"

namespace tvtest {

class PrintingPrompter : public tv::Prompter {
protected:
    tv::PromptButton showMessage(const tv::Prompt& p) override {
        std::printf("told: %s\n", p.text.c_str());
        std::fflush(stdout);
        if (p.defaultButton != tv::PromptButton::None) return p.defaultButton;
        return p.buttons.empty() ? tv::PromptButton::Ok : p.buttons.front();
    }
    std::optional<std::filesystem::path> showChooser(const tv::Prompt&) override {
        return std::nullopt;
    }
};

}  // namespace tvtest
