// The prompt service: scripted answers, what is recorded, and the loud
// failure of a prompt nobody expected.
#include "platform/prompts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "common/test_support.h"

namespace tv {
namespace {

TEST(ScriptedPrompter, AnswersInOrderAndRecordsEveryPrompt) {
    ScriptedPrompter script;
    ScopedPrompter installed(script);
    script.answer(PromptButton::Ok)
        .answer(PromptButton::No)
        .answer(PromptButton::Cancel)
        .answer(PromptButton::Yes)
        .answerPath("/data/in.csv")
        .cancelChooser();

    Prompter& p = CurrentPrompter();
    p.warning("Disk nearly full", "Backup");
    EXPECT_FALSE(p.yesNo("Continue?", "Import", /*defaultNo=*/true));
    EXPECT_EQ(p.yesNoCancel("Save changes?", "Employee", PromptButton::No), PromptButton::Cancel);
    EXPECT_TRUE(p.confirm("Delete Murphy?", "", /*defaultNo=*/true));
    EXPECT_EQ(p.openFileName("Choose the time sheet file", "/data", "CSV files (*.csv)"),
              std::filesystem::path("/data/in.csv"));
    EXPECT_EQ(p.folderName("Choose a folder"), std::nullopt);
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_TRUE(script.failures().empty());

    const auto& shown = script.shown();
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0].kind, PromptKind::Message);
    EXPECT_EQ(shown[0].caption, "Backup");
    EXPECT_EQ(shown[0].text, "Disk nearly full");
    EXPECT_EQ(shown[0].icon, PromptIcon::Warning);
    EXPECT_EQ(shown[0].buttons, std::vector<PromptButton>{PromptButton::Ok});

    EXPECT_EQ(shown[1].icon, PromptIcon::Question);
    EXPECT_EQ(shown[1].defaultButton, PromptButton::No);
    EXPECT_EQ(shown[2].defaultButton, PromptButton::No);
    EXPECT_EQ(shown[2].buttons.size(), 3u);

    EXPECT_EQ(shown[3].kind, PromptKind::Confirmation);
    EXPECT_EQ(shown[3].defaultButton, PromptButton::No);

    EXPECT_EQ(shown[4].kind, PromptKind::OpenFile);
    EXPECT_EQ(shown[4].text, "Choose the time sheet file");
    EXPECT_EQ(shown[4].folder, std::filesystem::path("/data"));
    EXPECT_EQ(shown[4].filter, "CSV files (*.csv)");
    EXPECT_EQ(shown[5].kind, PromptKind::Folder);
}

// Enter gives the default button; Escape gives Cancel, else No, else the
// only button.
TEST(ScriptedPrompter, EnterAndEscapeFollowThePromptsButtons) {
    struct Case {
        std::vector<PromptButton> buttons;
        PromptButton defaultButton;
        PromptButton enter;
        PromptButton escape;
    };
    const Case cases[] = {
        {{PromptButton::Yes, PromptButton::No},
         PromptButton::Yes,
         PromptButton::Yes,
         PromptButton::No},
        {{PromptButton::Yes, PromptButton::No},
         PromptButton::No,
         PromptButton::No,
         PromptButton::No},
        {{PromptButton::Yes, PromptButton::No, PromptButton::Cancel},
         PromptButton::Yes,
         PromptButton::Yes,
         PromptButton::Cancel},
        {{PromptButton::Ok, PromptButton::Cancel},
         PromptButton::Ok,
         PromptButton::Ok,
         PromptButton::Cancel},
        {{PromptButton::Ok}, PromptButton::Ok, PromptButton::Ok, PromptButton::Ok},
    };
    for (const Case& c : cases) {
        ScriptedPrompter script;
        script.answerDefault().answerEscape();
        EXPECT_EQ(script.message("q", "c", PromptIcon::Question, c.buttons, c.defaultButton),
                  c.enter);
        EXPECT_EQ(script.message("q", "c", PromptIcon::Question, c.buttons, c.defaultButton),
                  c.escape);
    }
    // A default the prompt does not offer falls back to its first button.
    ScriptedPrompter script;
    script.answerDefault();
    EXPECT_EQ(
        script.message("q", "c", PromptIcon::Information, {PromptButton::Ok}, PromptButton::Yes),
        PromptButton::Ok);
}

TEST(ScriptedPrompter, UnexpectedPromptThrowsByDefault) {
    ScriptedPrompter script;
    EXPECT_THROW(script.information("Surprise"), UnexpectedPrompt);
    EXPECT_THROW(script.openFileName("Which file?"), UnexpectedPrompt);
    // Each failure names the prompt it was about.
    ASSERT_EQ(script.failures().size(), 2u);
    EXPECT_NE(script.failures()[0].find("Surprise"), std::string::npos);
    EXPECT_NE(script.failures()[1].find("Which file?"), std::string::npos);
}

// With a handler that does not throw, every kind of mismatch is reported
// and the prompt answered safely.
TEST(ScriptedPrompter, MismatchesAreReportedAndAnsweredSafely) {
    std::vector<std::string> reported;
    ScriptedPrompter script([&reported](const std::string& m) { reported.push_back(m); });

    script.answerPath("/tmp/x");  // a path for a question
    EXPECT_FALSE(script.yesNo("Overwrite?"));
    script.answer(PromptButton::Yes);  // a button for a chooser
    EXPECT_EQ(script.saveFileName("Save as"), std::nullopt);
    script.answer(PromptButton::Yes);  // a button the box does not have
    EXPECT_EQ(script.message("Done", "", PromptIcon::Information, {PromptButton::Ok}),
              PromptButton::Ok);
    EXPECT_EQ(script.yesNoCancel("Save?"), PromptButton::Cancel);  // nothing queued

    EXPECT_EQ(reported.size(), 4u);
    EXPECT_EQ(script.failures(), reported);
    EXPECT_EQ(script.shown().size(), 4u);
}

TEST(CurrentPrompter, RefusesUntilOneIsInstalledAndScopesRestore) {
    EXPECT_THROW(CurrentPrompter().information("nobody listens"), UnexpectedPrompt);
    EXPECT_THROW(CurrentPrompter().folderName("where?"), UnexpectedPrompt);

    ScriptedPrompter outer;
    {
        ScopedPrompter a(outer);
        EXPECT_EQ(&CurrentPrompter(), &outer);
        ScriptedPrompter inner;
        {
            ScopedPrompter b(inner);
            EXPECT_EQ(&CurrentPrompter(), &inner);
        }
        EXPECT_EQ(&CurrentPrompter(), &outer);
    }
    EXPECT_THROW(CurrentPrompter().information("again nobody"), UnexpectedPrompt);
}

}  // namespace
}  // namespace tv
