// The shared status window.
#include "ui/kit/status_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "common/test_support.h"

namespace tv {
namespace {

TEST(TStatusForm, BlankTextHidesAndTextShowsAgain) {
    TStatusForm& form = StatusForm();
    EXPECT_TRUE(StatusFormExists());
    EXPECT_EQ(&StatusForm(), &form);  // one instance for the process
    EXPECT_EQ(form.windowTitle(), "StatusForm");
    EXPECT_EQ(form.cursor().shape(), Qt::WaitCursor);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));

    form.ShowMessage("Copying company...");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.StatusPanel->text(), "Copying company...");

    form.ShowMessage("   ");
    EXPECT_FALSE(form.isVisible());
    form.ShowMessage("Reindexing PAYMENT");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.StatusPanel->text(), "Reindexing PAYMENT");
    form.ShowMessage("");
    EXPECT_FALSE(form.isVisible());

    DestroyStatusForm();
    EXPECT_FALSE(StatusFormExists());
    // Commands that run before it exists simply get a new one.
    StatusForm().ShowMessage("Backing up 002");
    EXPECT_TRUE(StatusForm().isVisible());
    DestroyStatusForm();
}

// Work run aside leaves the window's thread running: a timer on it ticks
// while the work waits for that tick, the status window shows the line
// shown before (or, with none, the waiting text) as the one window taking
// input, with the hourglass; afterwards all is as it was, and what the
// work throws comes out of runAside.
TEST(ScreenStatusDisplay, WorkRunsAsideWhileTheWindowKeepsRunning) {
    ScreenStatusDisplay display;
    QWidget window;
    window.show();
    struct Case {
        const char* shownBefore;
        const char* shownDuring;
    };
    for (const Case c : {Case{"", "Handing the message over..."},
                         Case{"Emailing : Payslip 1", "Emailing : Payslip 1"}}) {
        display.showMessage(c.shownBefore);
        std::atomic<bool> ticked{false};
        QString shown;
        QWidget* takingInput = nullptr;
        bool hourglass = false;
        tvtest::TimerTickWatch watch([&] {
            if (ticked) return;
            shown = StatusForm().StatusPanel->text();
            takingInput = QApplication::activeModalWidget();
            hourglass = QApplication::overrideCursor() != nullptr;
            ticked = true;
        });
        // The work ends once the window's thread has ticked; held on that
        // thread it would wait its ten seconds in vain.
        display.runAside(
            [&ticked] {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!ticked && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            },
            "Handing the message over...");
        watch.stop();
        ASSERT_TRUE(ticked) << c.shownBefore;
        EXPECT_EQ(shown, c.shownDuring);
        EXPECT_EQ(takingInput, &StatusForm()) << c.shownBefore;
        EXPECT_TRUE(hourglass) << c.shownBefore;

        EXPECT_EQ(StatusForm().isVisible(), *c.shownBefore != 0) << c.shownBefore;
        EXPECT_EQ(StatusForm().windowModality(), Qt::NonModal) << c.shownBefore;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.shownBefore;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.shownBefore;
    }
    display.showMessage("");

    EXPECT_THROW(display.runAside([] { throw std::runtime_error("the PDF could not be made"); },
                                  "Generating 1 payslip"),
                 std::runtime_error);
    EXPECT_FALSE(StatusForm().isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace tv
