// The prompt service: scripted answers, what is recorded, and the loud
// failure of a prompt nobody expected.
#include "platform/prompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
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

// Runs `onModal` on each modal dialog that opens while `body` runs.  A
// handler returns false to be called again on the next tick; a dialog still open after a second is
// rejected, so a test can never hang on it.
void WithModalHandler(const std::function<bool(QWidget*)>& onModal,
                      const std::function<void()>& body) {
    QTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        const bool done = onModal(modal);
        auto* d = qobject_cast<QDialog*>(modal);
        if (d && d->isVisible() && (done || ++ticks > 50)) d->reject();
    });
    timer.start(20);
    body();
    timer.stop();
}

TEST(QtPrompter, MessageBoxesShowTheirButtonsAndDefaults) {
    QtPrompter prompter;
    QString title, text;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    PromptButton answer = PromptButton::None;
    WithModalHandler(
        [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) {
                ADD_FAILURE() << "not a message box";
                return true;
            }
            title = box->windowTitle();
            text = box->text();
            defaultButton = box->standardButton(box->defaultButton());
            QTest::keyClick(box, Qt::Key_Escape);
            return true;
        },
        [&] {
            answer = prompter.yesNoCancel("Save the changes\r\nto Murphy?", "Employee",
                                          PromptButton::No);
        });
    EXPECT_EQ(answer, PromptButton::Cancel);
    EXPECT_EQ(title, "Employee");
    EXPECT_EQ(text, "Save the changes\nto Murphy?");
    EXPECT_EQ(defaultButton, QMessageBox::No);

    // A blank caption gets the title of its kind; Enter takes the default.
    WithModalHandler(
        [&](QWidget* w) {
            title = w->windowTitle();
            QTest::keyClick(w, Qt::Key_Return);
            return true;
        },
        [&] { prompter.information("Backup complete"); });
    EXPECT_EQ(title, "Information");
    // Without the program's own form a confirmation is a Yes/No box.
    WithModalHandler(
        [&](QWidget* w) {
            QTest::keyClick(w, Qt::Key_Return);
            return true;
        },
        [&] { EXPECT_FALSE(prompter.confirm("Delete?", "", /*defaultNo=*/true)); });
}

TEST(QtPrompter, FileChoosersReturnThePathOrNothing) {
    tvtest::TempDir dir;
    std::ofstream(dir / "sheet.csv") << "1,2";
    QtPrompter prompter;
    std::optional<std::filesystem::path> chosen;
    WithModalHandler(
        [&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (!d) return true;
            // Type the name as a user would.
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!edit) return false;
            edit->setText(QString::fromStdString((dir / "sheet.csv").string()));
            static_cast<QDialog*>(d)->accept();  // QFileDialog hides accept()
            return true;
        },
        [&] { chosen = prompter.openFileName("Choose the time sheet file", dir.path()); });
    EXPECT_EQ(chosen, dir / "sheet.csv");

    WithModalHandler([](QWidget*) { return true; },
                     [&] { chosen = prompter.folderName("Choose a folder", dir.path()); });
    EXPECT_EQ(chosen, std::nullopt);
}

}  // namespace
}  // namespace tv
