#include "ui/company/update_check_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <QAction>
#include <QByteArray>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <map>
#include <memory>

#include "common/layout_check.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "platform/app_settings.h"
#include "platform/prompts.h"
#include "ui/kit/modal_runner.h"
#include "ui/shell/main_form.h"

namespace fs = std::filesystem;

namespace tv {
namespace {

// A publisher's key of the test's own, and manifests signed with it.
class TestPublisher {
public:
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

class MemorySource : public UpdateSource {
public:
    UpdateFetchResult fetch(std::string_view path) override {
        const auto it = files.find(std::string(path));
        if (it == files.end()) return {UpdateFetchFailure::NotFound, {}, "404"};
        return {UpdateFetchFailure::None, it->second, {}};
    }
    std::map<std::string, std::string> files;
};

void Render(QWidget& form, const char* name) {
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty()) << name;
    const fs::path png = TV_COMPANY_UI_PNG_DIR;
    fs::create_directories(png);
    EXPECT_TRUE(form.grab().save(QString::fromStdString((png / name).string()))) << name;
}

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

    TestPublisher publisher_;
    MemorySource source_;
    ScriptedPrompter prompter_;
    ScopedPrompter installed_{prompter_};
};

TEST_F(UpdateCheckFormTest, TheCheckFormShowsTheReleaseOfferedAndOffersTheUpdate) {
    offer(UpdateChannel::Regular, publisher_.manifest(UpdateChannel::Regular, "25.00.01"));
    auto check = controller();
    TfrmChkForUpdates form(check, /*beta=*/false, /*companyOpen=*/false);
    EXPECT_EQ(form.windowTitle(), "Check for update online");
    EXPECT_EQ(form.grpVersion->title(), " Version Information ");
    EXPECT_EQ(form.lblThisVersionValue->text(), "25.00.00");
    EXPECT_FALSE(form.btnCheck->isEnabled());
    form.FormShow();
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
    EXPECT_EQ(confirmations, (std::vector<std::string>{"25.00.01 / 25.00.00"}));
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_THAT(prompter_.shown()[0].text,
                ::testing::HasSubstr("https://www.tallyvane.ie/downloads/payroll.exe"));
}

TEST_F(UpdateCheckFormTest, ARefusedFileIsNamedOnTheStatusLineAndOffersNothing) {
    // The beta channel's file with its signature altered.
    offer(UpdateChannel::Beta, publisher_.manifest(UpdateChannel::Beta, "25.00.02")
                                   .replace(std::string("Signature: ").size(), 4, "AAAA"));
    auto check = controller();
    TfrmChkForUpdates form(check, /*beta=*/true, /*companyOpen=*/true);
    form.FormShow();
    EXPECT_EQ(form.windowTitle(), "Check for a Beta Update");
    EXPECT_FALSE(form.btnCheck->isEnabled());
    EXPECT_TRUE(form.lblUpdateAvailableValue->text().isEmpty());
    EXPECT_EQ(form.lblStatus->text(), "Refused: the update information's signature is not valid");
    EXPECT_TRUE(prompter_.shown().empty());
    Render(form, "update_check_beta_refused.png");
}

TEST_F(UpdateCheckFormTest, TheConfirmationShowsBothReleasesAndUpdateLaterAsksAgain) {
    TfrmConfirmUpdate form("25.00.01", "25.00.00", "https://www.tallyvane.ie/payroll-updates-2025");
    EXPECT_EQ(form.windowTitle(), "Payroll 2025 Update Available");
    EXPECT_EQ(form.lblThisVersion->text(), "This version");
    EXPECT_EQ(form.lblOnline->text(), "Available Online");
    EXPECT_EQ(form.lblOnlineValue->text(), "25.00.01");
    EXPECT_THAT(form.lblWhatsNew->text().toStdString(),
                ::testing::HasSubstr("href=\"https://www.tallyvane.ie/payroll-updates-2025\""));
    EXPECT_EQ(form.lblNote->text(),
              "This information will also be available in the\n\"What's New\" section of Help "
              "File after updating.");
    Render(form, "update_confirm_form.png");

    // "Update Later" asks; Yes updates after all, No declines.
    for (const auto& [answer, expected] :
         {std::pair{PromptButton::Yes, true}, std::pair{PromptButton::No, false}}) {
        ScriptedPrompter prompter;
        ScopedPrompter installed(prompter);
        prompter.answer(answer);
        ScopedModalRunner runner([](QDialog& d) {
            qobject_cast<TfrmConfirmUpdate*>(&d)->btnUpdateLater->click();
            return d.result();
        });
        EXPECT_EQ(AskToUpdate("25.00.01", "25.00.00", "https://x.ie/"), expected);
        ASSERT_EQ(prompter.shown().size(), 1u);
        EXPECT_EQ(prompter.shown()[0].caption, "Real-time PAYE Reporting");
        EXPECT_EQ(prompter.shown()[0].icon, PromptIcon::Warning);
        EXPECT_THAT(prompter.shown()[0].text,
                    ::testing::EndsWith("NOT recommended.\r\nUpdate now ?"));
    }
}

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

}  // namespace
}  // namespace tv
