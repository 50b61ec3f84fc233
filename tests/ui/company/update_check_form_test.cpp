/*
 * Tests the update-check forms against signed release manifests held in memory and against hosts
 * that never answer. A test publisher signs manifests with an Ed25519 key, and the controller and
 * reader verify them with its public key. The reader runs off the window's thread, and
 * WaitForTheCheck pumps the event loop until the form's read ends. The tests cover the offer and
 * its confirmation, a refused signature, the confirmation dialog's keyboard round and link, the
 * Help menu's commands and auto-check switch, and a silent host that must hold up neither the form
 * nor the window.
 */
#include "ui/company/update_check_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>

#include "common/layout_check.h"
#include "common/silent_server.h"
#include "common/tab_round.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "platform/app_settings.h"
#include "platform/prompts.h"
#include "ui/kit/link_label.h"
#include "ui/kit/link_opener.h"
#include "ui/kit/modal_runner.h"
#include "ui/shell/main_form.h"

namespace fs = std::filesystem;

namespace tv {
namespace {

// A publisher's key of the test's own, and manifests signed with it.
class TestPublisher {
public:
    // The key comes from a fixed 32-byte seed, so every run signs with the same key pair; the
    // public half is read back into the fixed-size key the checker takes.
    TestPublisher() {
        std::array<unsigned char, 32> seed{};
        seed.fill(0x33);
        key_ = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size());
        std::size_t size = publicKey_.size();
        EVP_PKEY_get_raw_public_key(key_, publicKey_.data(), &size);
    }
    ~TestPublisher() { EVP_PKEY_free(key_); }
    TestPublisher(const TestPublisher&) = delete;
    TestPublisher& operator=(const TestPublisher&) = delete;

    const UpdatePublicKey& publicKey() const { return publicKey_; }
    // Signs the body directly with Ed25519, which OpenSSL requires to be done with a null digest,
    // and puts a Signature line with the 64-byte signature in base64 before the body. The body
    // names the channel's control file, the release and a download address.
    std::string manifest(UpdateChannel channel, const std::string& release) const {
        const std::string body = "File: " + ControlFileName(channel) + "\nRelease: " + release +
                                 "\nDownload: https://www.tallyvane.ie/downloads/payroll.exe\n";
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        std::array<unsigned char, 64> sig{};
        std::size_t size = sig.size();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_);
        EVP_DigestSign(ctx, sig.data(), &size, reinterpret_cast<const unsigned char*>(body.data()),
                       body.size());
        EVP_MD_CTX_free(ctx);
        return "Signature: " +
               QByteArray(reinterpret_cast<const char*>(sig.data()), 64).toBase64().toStdString() +
               "\n" + body;
    }

private:
    EVP_PKEY* key_ = nullptr;
    UpdatePublicKey publicKey_{};
};

// Serves fetches by path from the files map; a path not in the map fails as NotFound with the text
// "404".
class MemorySource : public UpdateSource {
public:
    UpdateFetchResult fetch(std::string_view path) override {
        const auto it = files.find(std::string(path));
        if (it == files.end()) return {UpdateFetchFailure::NotFound, {}, "404"};
        return {UpdateFetchFailure::None, it->second, {}};
    }
    std::map<std::string, std::string> files;
};

// Runs the event loop until the form's read is over (at most `limit`
// milliseconds), saying what a timer saw of the loop meanwhile.
tvtest::TimerTicks WaitForTheCheck(const TfrmChkForUpdates& form, int limit = 10000) {
    return tvtest::TimerTicksWhile([&form] { return form.checking(); }, limit);
}

// Checks the layout and saves the grab under the given file name, which already includes .png; the
// form is not shown here.
void Render(QWidget& form, const char* name) {
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty()) << name;
    const fs::path png = TV_COMPANY_UI_PNG_DIR;
    fs::create_directories(png);
    EXPECT_TRUE(form.grab().save(QString::fromStdString((png / name).string()))) << name;
}

// offer places a manifest at the channel's control-file path. controller builds a checker over
// that same source and public key, whose ask step shows the confirmation with the page address for
// release notes.
class UpdateCheckFormTest : public ::testing::Test {
protected:
    void offer(UpdateChannel channel, const std::string& text) {
        source_.files[ControlFilePath(channel)] = text;
    }
    UpdateCheckController controller() {
        return UpdateCheckController(prompter_, source_, publisher_.publicKey(),
                                     [](const std::string& online, const std::string& local) {
                                         return AskToUpdate(online, local,
                                                            "https://www.tallyvane.ie/"
                                                            "payroll-updates-2025");
                                     });
    }
    // The test's files, read as the form reads: off the window's thread.
    UpdateReader reader() {
        UpdateReader r;
        // Each read is bounded at five seconds.
        r.limit = std::chrono::seconds(5);
        r.read = [this](UpdateChannel channel, const std::atomic<bool>&) {
            return CheckForRelease(source_, channel, publisher_.publicKey());
        };
        return r;
    }

    TestPublisher publisher_;
    MemorySource source_;
    ScriptedPrompter prompter_;
    ScopedPrompter installed_{prompter_};
};

// Showing the form starts a read with the check button disabled; when the read ends, the offered
// release and status appear and the button is enabled. Clicking the button runs the controller,
// whose confirmation here answers Update Now, after which one prompt gives the download address.
TEST_F(UpdateCheckFormTest, TheCheckFormShowsTheReleaseOfferedAndOffersTheUpdate) {
    offer(UpdateChannel::Regular, publisher_.manifest(UpdateChannel::Regular, "25.00.01"));
    auto check = controller();
    TfrmChkForUpdates form(check, reader(), /*beta=*/false, /*companyOpen=*/false);
    EXPECT_EQ(form.windowTitle(), "Check for update online");
    EXPECT_EQ(form.grpVersion->title(), " Version Information ");
    EXPECT_EQ(form.lblThisVersionValue->text(), "25.00.00");
    EXPECT_FALSE(form.btnCheck->isEnabled());
    form.FormShow();
    WaitForTheCheck(form);
    EXPECT_EQ(form.lblUpdateAvailableValue->text(), "25.00.01");
    EXPECT_TRUE(form.btnCheck->isEnabled());
    EXPECT_EQ(form.lblStatus->text(), "Version 25.00.01 is available");
    Render(form, "update_check_form.png");

    // "Check for updates": the confirmation, "Update Now", then only the
    // address to get the release from.
    std::vector<std::string> confirmations;
    ScopedModalRunner runner([&](QDialog& d) {
        auto* confirm = qobject_cast<TfrmConfirmUpdate*>(&d);
        EXPECT_NE(confirm, nullptr);
        if (!confirm) return static_cast<int>(QDialog::Rejected);
        confirmations.push_back(confirm->lblOnlineValue->text().toStdString() + " / " +
                                confirm->lblThisVersionValue->text().toStdString());
        confirm->btnUpdateNow->click();
        return d.result();
    });
    prompter_.answer(PromptButton::Ok);
    form.btnCheck->click();
    // Right after the click a read is in progress, and the button stays disabled until it ends.
    EXPECT_TRUE(form.checking());
    EXPECT_FALSE(form.btnCheck->isEnabled()) << "one read at a time";
    WaitForTheCheck(form);
    EXPECT_EQ(confirmations, (std::vector<std::string>{"25.00.01 / 25.00.00"}));
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_THAT(prompter_.shown()[0].text,
                ::testing::HasSubstr("https://www.tallyvane.ie/downloads/payroll.exe"));
}

// Overwriting four base64 characters just after "Signature: " alters the signature. The refused
// manifest leaves the button disabled and the available value empty, names the reason on the
// status line and raises no prompt.
TEST_F(UpdateCheckFormTest, ARefusedFileIsNamedOnTheStatusLineAndOffersNothing) {
    // The beta channel's file with its signature altered.
    offer(UpdateChannel::Beta, publisher_.manifest(UpdateChannel::Beta, "25.00.02")
                                   .replace(std::string("Signature: ").size(), 4, "AAAA"));
    auto check = controller();
    TfrmChkForUpdates form(check, reader(), /*beta=*/true, /*companyOpen=*/true);
    form.FormShow();
    WaitForTheCheck(form);
    EXPECT_EQ(form.windowTitle(), "Check for a Beta Update");
    EXPECT_FALSE(form.btnCheck->isEnabled());
    EXPECT_TRUE(form.lblUpdateAvailableValue->text().isEmpty());
    EXPECT_EQ(form.lblStatus->text(), "Refused: the update information's signature is not valid");
    EXPECT_TRUE(prompter_.shown().empty());
    Render(form, "update_check_beta_refused.png");
}

// Covers the confirmation dialog's texts, keyboard round and link, then AskToUpdate's Update Later
// path, which prompts once with a warning.
TEST_F(UpdateCheckFormTest, TheConfirmationShowsBothReleasesAndUpdateLaterAsksAgain) {
    TfrmConfirmUpdate form("25.00.01", "25.00.00", "https://www.tallyvane.ie/payroll-updates-2025");
    EXPECT_EQ(form.windowTitle(), "Payroll 2025 Update Available");
    EXPECT_EQ(form.lblThisVersion->text(), "This version");
    EXPECT_EQ(form.lblOnline->text(), "Available Online");
    EXPECT_EQ(form.lblOnlineValue->text(), "25.00.01");
    EXPECT_EQ(form.lblNote->text(),
              "This information will also be available in the\n\"What's New\" section of Help "
              "File after updating.");

    // "What's New" is a stop of the keyboard's round, above the buttons;
    // "Update Now" keeps the focus (Return confirms).  Return or Space on
    // the link opens the page through the program's opener; Esc leaves.
    std::vector<std::string> opened;
    // The opener records each URL instead of opening it.
    ScopedLinkOpener opener([&](const std::string& url) {
        opened.push_back(url);
        return std::string();
    });
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(QApplication::focusWidget(), form.btnUpdateNow);
    EXPECT_THAT(tvtest::TabRoundFaults(form.btnUpdateNow), ::testing::IsEmpty());
    EXPECT_THAT(tvtest::VisualOrderFaults(&form, form.btnUpdateNow), ::testing::IsEmpty());
    // Shift+Tab from Update Now lands on the link, the stop directly above the buttons.
    QTest::keyClick(form.btnUpdateNow, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), form.lblWhatsNew);
    QApplication::processEvents();
    Render(form, "update_confirm_form.png");
    QTest::keyClick(form.lblWhatsNew, Qt::Key_Return);
    QTest::keyClick(form.lblWhatsNew, Qt::Key_Space);
    // Return and Space each open the page once, giving two identical entries.
    EXPECT_EQ(opened, std::vector<std::string>(2, "https://www.tallyvane.ie/payroll-updates-2025"));
    QTest::keyClick(form.lblWhatsNew, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);

    // "Update Later" asks; Yes updates after all, No declines.
    for (const auto& [answer, expected] :
         {std::pair{PromptButton::Yes, true}, std::pair{PromptButton::No, false}}) {
        // A fresh prompter for each answer keeps each pass's prompt count at one.
        ScriptedPrompter prompter;
        ScopedPrompter installed(prompter);
        prompter.answer(answer);
        ScopedModalRunner runner([](QDialog& d) {
            qobject_cast<TfrmConfirmUpdate*>(&d)->btnUpdateLater->click();
            return d.result();
        });
        // Yes on the follow-up prompt makes AskToUpdate return true even though Update Later was
        // clicked; No makes it return false.
        EXPECT_EQ(AskToUpdate("25.00.01", "25.00.00", "https://x.ie/"), expected);
        ASSERT_EQ(prompter.shown().size(), 1u);
        EXPECT_EQ(prompter.shown()[0].caption, "Real-time PAYE Reporting");
        EXPECT_EQ(prompter.shown()[0].icon, PromptIcon::Warning);
        EXPECT_THAT(prompter.shown()[0].text,
                    ::testing::EndsWith("NOT recommended.\r\nUpdate now ?"));
    }
}

// Settings go to a temporary ini file through the redirect, with auto check starting as Y. The
// origin is a port nothing listens on, with a two-second fetch limit, so both menu checks end with
// the unreachable-server status.
TEST_F(UpdateCheckFormTest, TheHelpMenuRunsTheChecksAndSwitchesTheAutomaticCheck) {
    tvtest::TempDir dir;
    AppSettingsRedirect redirect(dir / "settings.ini");
    {
        AppSettings store;
        AutoCheckSetting(store, "Y");
    }
    TMainForm25 window(tvtest::Session());
    UpdateCheckSettings settings;
    settings.origin = "https://127.0.0.1:9";  // nothing listens: the check finds nothing
    settings.fetch.timeoutSeconds = 2;
    RegisterUpdateCheckCommands(window, settings);

    std::vector<std::string> titles;
    ScopedModalRunner runner([&](QDialog& d) {
        titles.push_back(d.windowTitle().toStdString());
        if (auto* f = qobject_cast<TfrmChkForUpdates*>(&d)) {
            WaitForTheCheck(*f);
            EXPECT_FALSE(f->btnCheck->isEnabled());
            EXPECT_EQ(f->lblStatus->text(), "The update server could not be reached");
        }
        d.reject();
        return d.result();
    });
    window.menuItem("Help > Check for updates... > Check for Update")->trigger();
    window.menuItem("Help > Check for updates... > Check for Beta Update")->trigger();
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Check for update online", "Check for a Beta Update"}));
    EXPECT_TRUE(prompter_.shown().empty());

    // Each trigger flips the stored value, and the action's text then names the next switch.
    QAction* sw = window.command("SwitchAutoCheckClick");
    ASSERT_NE(sw, nullptr);
    EXPECT_TRUE(sw->isEnabled());
    sw->trigger();
    EXPECT_EQ(sw->text(), "Switch On Auto Check");
    EXPECT_EQ(AppSettings().text("Register/2025/AutoCheck"), "N");
    sw->trigger();
    EXPECT_EQ(sw->text(), "Switch Off Auto Check");
    EXPECT_EQ(AppSettings().text("Register/2025/AutoCheck"), "Y");
}

// A host that took the connection and never answered froze the window for
// the whole time the read may take: the menu's check now shows its form at
// once, the windows answer while it waits, the status line tells the wait
// and, at the read's time limit, that the server did not answer; closing
// the form while it waits ends the wait.  Held for the read, the window
// would be still for the whole limit, which no stall of a loaded machine
// comes near.
TEST_F(UpdateCheckFormTest, ASilentHostHoldsUpNeitherTheMenuCheckNorTheWindow) {
    tvtest::SilentServer silent;
    TMainForm25 window(tvtest::Session());
    UpdateCheckSettings settings;
    settings.origin = silent.origin();
    settings.fetch.timeoutSeconds = 5;
    // The limit in milliseconds, here 5000, against which the bounds below are set.
    const qint64 limitMs = settings.fetch.timeoutSeconds * 1000;
    RegisterUpdateCheckCommands(window, settings);
    QAction* check = window.menuItem("Help > Check for updates... > Check for Update");
    ASSERT_NE(check, nullptr);

    QElapsedTimer clock;
    qint64 shownAfter = -1, answeredAfter = -1;
    tvtest::TimerTicks ticks;
    std::string waiting, answered;
    {
        ScopedModalRunner runner([&](QDialog& d) {
            shownAfter = clock.elapsed();
            auto* form = qobject_cast<TfrmChkForUpdates*>(&d);
            EXPECT_NE(form, nullptr);
            if (!form) return static_cast<int>(QDialog::Rejected);
            // The runner shows the dialog itself and processes events, so the waiting status is
            // set before it is read and rendered.
            d.show();
            QApplication::processEvents();
            waiting = form->lblStatus->text().toStdString();
            EXPECT_TRUE(form->checking());
            EXPECT_FALSE(form->btnCheck->isEnabled());
            Render(d, "update_check_waiting.png");
            ticks = WaitForTheCheck(*form);
            answeredAfter = clock.elapsed();
            answered = form->lblStatus->text().toStdString();
            Render(d, "update_check_no_answer.png");
            d.reject();
            return d.result();
        });
        clock.start();
        check->trigger();
    }
    EXPECT_LT(shownAfter, limitMs / 2) << "the form waited for the host before it showed";
    EXPECT_EQ(waiting, "Checking for updates...");
    EXPECT_EQ(answered, "The update server did not answer in time");
    // With a limit of 5000 ms, the answer must come no earlier than 4500 ms and before 10000 ms.
    // At least two ticks, with no gap of 2500 ms or more, show that the loop kept running.
    EXPECT_GE(answeredAfter, limitMs - 500) << "given up before the read's time limit";
    EXPECT_LT(answeredAfter, 2 * limitMs) << "the read's time limit was not kept";
    EXPECT_GE(ticks.count, 2);
    EXPECT_LT(ticks.longestGapMs, limitMs / 2) << "the window did not answer while it waited";
    EXPECT_TRUE(prompter_.shown().empty());

    // Closed while it waits for a read allowed a minute: the command
    // returns long before the read could end.
    settings.fetch.timeoutSeconds = 60;
    // The commands are registered again so that the sixty-second limit takes effect.
    RegisterUpdateCheckCommands(window, settings);
    {
        ScopedModalRunner runner([&](QDialog& d) {
            auto* form = qobject_cast<TfrmChkForUpdates*>(&d);
            EXPECT_NE(form, nullptr);
            if (!form) return static_cast<int>(QDialog::Rejected);
            EXPECT_TRUE(form->checking());
            // The wait is cut off at 300 ms with the read still running, and the clock restarts
            // just before the reject, so only the time to close is measured.
            WaitForTheCheck(*form, 300);
            clock.restart();
            d.reject();
            return d.result();
        });
        check->trigger();
    }
    // Thirty seconds is half the read's limit, so passing shows that closing did not wait out the
    // read.
    EXPECT_LT(clock.elapsed(), 30000) << "closing waited for the host";
    EXPECT_TRUE(prompter_.shown().empty());
}

}  // namespace
}  // namespace tv
