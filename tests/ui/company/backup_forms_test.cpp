// The archive password dialogs and the backup form's wiring.
#include "ui/company/backup_forms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "common/backup_test_util.h"
#include "common/layout_check.h"
#include "common/status_wait.h"
#include "common/widget_typing.h"
#include "platform/mail_test_server.h"
#include "platform/prompts.h"
#include "platform/zip_archive.h"
#include "rules/edition.h"
#include "ui/kit/status_form.h"

namespace fs = std::filesystem;

namespace tv {
namespace {

using tvtest::AccountText;
using tvtest::FakeCompany;
using tvtest::MakeCompanyFolder;

// Each case builds a fresh dialog, so no entry carries over; the table shows that password() gives
// the typed text only after OK, and an empty string both for a blank entry and for Cancel, so a
// caller cannot tell those two apart.
TEST(TPasswordDlg, OkWithABlankEntryIsCancel) {
    struct Case {
        QString typed;
        bool clickOk;
        std::string expected;
    };
    const Case cases[] = {
        {"Bakery#2025", true, "Bakery#2025"},
        {"", true, ""},
        {"Bakery#2025", false, ""},
    };
    for (const Case& c : cases) {
        TPasswordDlg dlg;
        EXPECT_EQ(dlg.windowTitle(), "Backup File Password");
        EXPECT_EQ(dlg.Label1->text(), "Enter password:");
        EXPECT_EQ(dlg.Password->echoMode(), QLineEdit::Password);
        // open() shows the dialog without blocking, so the typing and the click below run in this
        // same thread.
        dlg.open();
        tvtest::typeText(dlg.Password, c.typed);
        QTest::mouseClick(c.clickOk ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
        // Either button hides the dialog; only the returned password tells the cases apart.
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.password(), c.expected) << c.typed.toStdString();
    }
}

TEST(TSetPasswordDlg, BothEntriesMustMatch) {
    // The scripted prompter takes the dialog's warning in place of a real message box; its one
    // queued Ok answers the mismatch warning below.
    ScriptedPrompter prompts;
    ScopedPrompter installed(prompts);
    prompts.answer(PromptButton::Ok);

    TSetPasswordDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Set a password for the Backup File");
    EXPECT_TRUE(dlg.lblWarning->text().startsWith("WARNING :\nWhen you add password protection"));
    EXPECT_EQ(dlg.edtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dlg.edtPassword2->echoMode(), QLineEdit::Password);
    dlg.show();
    // The dialog is made the active window because hasFocus, checked after the mismatch, only
    // holds for a widget in the active window.
    QApplication::setActiveWindow(&dlg);
    tvtest::typeText(dlg.edtPassword, "Seán#2025");
    // The two entries differ only by the accent on one letter, so the match must be exact on
    // non-ASCII text and not fold accents.
    tvtest::typeText(dlg.edtPassword2, "Sean#2025");
    QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    EXPECT_EQ(prompts.shownTexts(),
              std::vector<std::string>{"Password and re-typed password must be the same!"});
    EXPECT_EQ(prompts.shown()[0].icon, PromptIcon::Warning);
    EXPECT_TRUE(dlg.isVisible());
    // After a mismatch the dialog stays open and puts the cursor back in the first entry.
    EXPECT_TRUE(dlg.edtPassword->hasFocus());

    // Only the second entry is cleared and retyped; the first keeps its text from before.
    dlg.edtPassword2->clear();
    tvtest::typeText(dlg.edtPassword2, "Seán#2025");
    QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.password(), "Seán#2025");

    // A second dialog with nothing typed: OK rejects it and leaves the password empty, as for
    // TPasswordDlg.
    TSetPasswordDlg blank;
    blank.open();
    QTest::mouseClick(blank.OKBtn, Qt::LeftButton);
    EXPECT_EQ(blank.result(), QDialog::Rejected);
    EXPECT_EQ(blank.password(), "");
}

// The entry routine shows the dialog modally and returns what was typed.
TEST(TPasswordDlg, AskBackupPasswordReturnsTheEntry) {
    // The zero-delay timer fires from inside the modal event loop that AskBackupPassword enters,
    // which is why the dialog is found as the active modal widget and not held by the test.
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<TPasswordDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        tvtest::typeText(dlg->Password, "Bakery#2025");
        QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(AskBackupPassword(), "Bakery#2025");
}

// Members are built in the order they are declared: the temporary folder before the fake company
// placed in it, and the prompter before the scope that installs it, which stays in place for the
// fixture's lifetime.
struct FormFixture {
    tvtest::TempDir dir;
    FakeCompany company{dir.path()};
    ScriptedPrompter prompts;
    ScopedPrompter installed{prompts};
    FormFixture() {
        // The company folder gets an account row built from these three values.
        MakeCompanyFolder(company.company, AccountText("25.0000", "1234567T", "20250328 100000"));
    }
};

TEST(TfrmBackup, BackupModeMakesTheArchiveAndEndsWithOk) {
    FormFixture f;
    // The last argument false turns e-mailing off, which is why the e-mail panel is hidden while
    // the password panel shows.
    TfrmBackup form(f.company, BackupAction::Backup, "TVP001.zip", false);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Backup Company Data");
    EXPECT_EQ(form.lblBkUpLoc->text(), "Choose Backup Location");
    EXPECT_TRUE(form.btnBackup->isVisible());
    EXPECT_FALSE(form.btnRestore->isVisible());
    EXPECT_FALSE(form.pnlEmail->isVisible());
    EXPECT_TRUE(form.pnlPassword->isVisible());
    EXPECT_EQ(form.sLoc->text().toStdString(), (f.company.year / "Backups").string());

    // The clock is pinned to 2025-04-12 at 13*3600+45*60+1 = 49501 seconds, so the archive name
    // carries 250412_134501 and can be checked exactly.
    form.controller().clock = [] {
        return DateTime{Date::fromYmd(2025, 4, 12), 13 * 3600 + 45 * 60 + 1};
    };
    // Queues the Ok that the prompt shown during the backup takes.
    f.prompts.answer(PromptButton::Ok);
    QTest::mouseClick(form.btnBackup, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(fs::exists(f.company.year / "Backups" / "TVP001_25_250412_134501.zip"));
    EXPECT_TRUE(form.lblinfo->text().startsWith("Backup Successful! "));
}

TEST(TfrmBackup, RestoreModeOffersTheNewestBackup) {
    FormFixture f;
    fs::create_directories(f.company.year / "Backups");
    // A one-byte file named like a backup is enough to be offered as the newest, but it is no real
    // archive, which the restore attempt further down relies on.
    tvtest::WriteAll(f.company.year / "Backups" / "TVP001_25_250101_000000.zip", "x");
    TfrmBackup form(f.company, BackupAction::Restore, "TVP001.zip", false);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Restore");
    EXPECT_EQ(form.lblBkUpLoc->text(), "Choose File to Restore");
    EXPECT_TRUE(form.btnRestore->isVisible());
    EXPECT_FALSE(form.btnBackup->isVisible());
    EXPECT_FALSE(form.pnlPassword->isVisible());
    EXPECT_EQ(form.editRestFile->text().toStdString(),
              (f.company.year / "Backups" / "TVP001_25_250101_000000.zip").string());

    // The chooser starts in the backup folder with the company's filter.
    f.prompts.cancelChooser();
    // With the chooser set to cancel, the click only records the folder and filter it was opened
    // with.
    QTest::mouseClick(form.btnChooseFile, Qt::LeftButton);
    ASSERT_EQ(f.prompts.shown().size(), 1u);
    EXPECT_EQ(f.prompts.shown()[0].folder, f.company.year / "Backups");
    EXPECT_EQ(f.prompts.shown()[0].filter, RestoreChooserFilter("TVP001.zip"));

    // A missing file keeps the form open; a file that is not a backup
    // closes it after saying so.
    form.editRestFile->setText(QString::fromStdString((f.dir / "nothere.zip").string()));
    f.prompts.answer(PromptButton::Ok);
    // A path that does not exist keeps the form open, so the user can pick again.
    QTest::mouseClick(form.btnRestore, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    form.editRestFile->setText(QString::fromStdString(
        (f.company.year / "Backups" / "TVP001_25_250101_000000.zip").string()));
    f.prompts.answer(PromptButton::Ok);
    // The file exists but is not a backup, so the form shows an error and closes; no
    // deleteRosOptions call is recorded, so the company data is left as it was.
    QTest::mouseClick(form.btnRestore, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(f.prompts.shown().back().icon, PromptIcon::Error);
    EXPECT_EQ(f.company.count("deleteRosOptions"), 0);
}

TEST(TfrmBackup, SmtpPasswordIsMaskedUntilAskedFor) {
    FormFixture f;
    // emailOpt "S" shows the SMTP group below; "C", tried at the end, keeps the e-mail panel but
    // hides that group.
    f.company.account.emailOpt = "S";
    f.company.account.smtpServer = "smtp.murphy.ie";
    f.company.account.smtpPort = "465";
    f.company.account.smtpUserName = "payroll@murphy.ie";
    f.company.account.smtpPassword = "Sm7p-S3cret!";
    TfrmBackup form(f.company, BackupAction::Backup, "TVP001.zip", true);
    form.show();
    EXPECT_TRUE(form.pnlEmail->isVisible());
    EXPECT_TRUE(form.grpSmtp->isVisible());
    EXPECT_EQ(form.edtSubject->text(), "Backup of Murphy Bakery Ltd");
    EXPECT_EQ(form.edtTo->text().toStdString(), kSupportEmailAddress);
    EXPECT_TRUE(form.memMessage->toPlainText().startsWith("OS: "));
    // The stored SMTP password is shown read-only and masked; each click on the button flips both
    // the echo mode and the button's caption.
    EXPECT_TRUE(form.edtPassword->isReadOnly());
    EXPECT_EQ(form.edtPassword->echoMode(), QLineEdit::Password);
    QTest::mouseClick(form.btnShowPassword, Qt::LeftButton);
    EXPECT_EQ(form.edtPassword->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(form.btnShowPassword->text(), "Hide Password");
    QTest::mouseClick(form.btnShowPassword, Qt::LeftButton);
    EXPECT_EQ(form.edtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.btnShowPassword->text(), "Show Password");

    f.company.account.emailOpt = "C";
    TfrmBackup client(f.company, BackupAction::Backup, "TVP001.zip", true);
    client.show();
    EXPECT_TRUE(client.pnlEmail->isVisible());
    EXPECT_FALSE(client.grpSmtp->isVisible());
}

// The e-mailed backup's form copies its SMTP log to the clipboard.
TEST(TfrmBackup, TheSmtpLogGoesToTheClipboard) {
    FormFixture f;
    f.company.account.emailOpt = "S";
    f.company.account.smtpServer = "smtp.murphy.ie";
    f.company.account.smtpPort = "587";
    TfrmBackup form(f.company, BackupAction::Backup, "TVP001.zip", true);
    form.show();
    // The mailer is swapped for one that reports success at once, so no network is used and only
    // the log the form builds is tested.
    form.controller().mailer.send = [](const SmtpSettings&, const MailMessage&) {
        SmtpResult r;
        r.ok = true;
        return r;
    };
    QApplication::clipboard()->clear();
    QTest::mouseClick(form.btnBackup, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The clipboard was cleared before the click, so text found here can only have been put there
    // by the backup.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Server: smtp.murphy.ie\nPort: 587\n"))
        << QApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(form.memStatus->toPlainText().contains("TLS Authentication On"));
}

// A server that accepts and then says nothing: the backup is made, then
// e-mailed in implicit TLS, in STARTTLS, and the server checked, while the
// window keeps running.  The status window names the archive and the
// attempt and holds the input (a click on "Start Backup" and Esc reach
// nothing, so nothing is made or sent twice), and the failure is told once.
TEST(TfrmBackup, EmailingToASilentServerKeepsTheWindowRunning) {
    // The silent server accepts a connection and never answers, so each attempt ends only when its
    // timeout runs out.
    tvtest::TempDir dir;
    tvtest::SilentSmtpServer silent(dir / "silent");
    ASSERT_GT(silent.port(), 0);
    FormFixture f;
    f.company.account.emailOpt = "S";
    f.company.account.smtpServer = "127.0.0.1";
    f.company.account.smtpPort = std::to_string(silent.port());
    f.company.account.smtpUserName = "payroll@murphy.ie";
    f.company.account.smtpPassword = "Sm7p-S3cret!";
    TfrmBackup form(f.company, BackupAction::Backup, "TVP001.zip", true);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.controller().clock = [] {
        return DateTime{Date::fromYmd(2025, 4, 12), 13 * 3600 + 45 * 60 + 1};
    };
    // Each wait gives up after three seconds rather than thirty.
    form.controller().mailer.send = [](SmtpSettings settings, const MailMessage& message) {
        // The timeout is cut on a copy of the settings, so only these calls use the shorter wait.
        settings.connectTimeoutSeconds = 3;
        return SendSmtpMail(settings, message);
    };
    form.controller().mailer.verify = [](SmtpSettings settings, bool login) {
        settings.connectTimeoutSeconds = 3;
        return VerifySmtpConnection(settings, login);
    };

    // The watch runs its callback once the status window shows "Attempt 1": it saves a snapshot,
    // then sends a click at the Backup button and an Escape, neither of which may start a second
    // backup or close the form.
    tvtest::StatusWaitWatch watch("Attempt 1", [&] {
        EXPECT_TRUE(tvtest::SaveWaitingPng(
            form, fs::path(TV_COMPANY_UI_PNG_DIR) / "backup_email_waiting_for_server.png"));
        // The click goes through the window handle at the button's position in form coordinates,
        // so it takes the window system's route, where the status window's hold on input applies,
        // and not straight to the button.
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {},
                          form.btnBackup->mapTo(&form, form.btnBackup->rect().center()));
        QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
    });
    f.prompts.answer(PromptButton::Ok);
    QTest::mouseClick(form.btnBackup, Qt::LeftButton);
    // stop() returns what the watch saw: the status texts shown, the timer ticks, and whether the
    // window's thread ran anything while it was up.
    const tvtest::StatusWait seen = watch.stop();

    // Three waits of three seconds held the window's thread before.
    EXPECT_LT(seen.ticks.longestGapMs, 5000) << seen.ticks.count << " ticks";
    ASSERT_TRUE(seen.whileUpRan)
        << "the window's thread ran nothing while the server was waited for";
    const std::string step = "Emailing : TVP001_25_250412_134501.zip\n";
    EXPECT_EQ(seen.shown, (std::vector<std::string>{
                              step + "Attempt 1: Implicit TLS (SSL)", step + "Attempt 2: STARTTLS",
                              step + "Checking the connection to the mail server"}));
    // One connection for each of the three steps shows that the ignored click and Escape sent
    // nothing more.
    EXPECT_EQ(silent.connections(), 3);
    ASSERT_EQ(f.prompts.shown().size(), 1u);
    EXPECT_EQ(f.prompts.shown()[0].text.rfind("The backup was made but could not be e-mailed.", 0),
              0u)
        << f.prompts.shown()[0].text;
    // One audit row and one archive: the backup itself was done once, and only the e-mailing
    // failed.
    EXPECT_EQ(f.company.audits.size(), 1u);
    EXPECT_TRUE(fs::exists(f.company.year / "Backups" / "TVP001_25_250412_134501.zip"));
    // The status window is gone once the form is done.
    EXPECT_FALSE(StatusForm().isVisible());
}

// The "Hide" mode backs up with no prompt and writes one audit row of type "Backup"; once
// ACCOUNT.DBF is removed, the same call returns false.
TEST(RunBackupSilently, HiddenModeNeedsNoWindow) {
    FormFixture f;
    EXPECT_TRUE(RunBackupSilently(f.company, "Hide", "TVP001.zip", BackupAction::Backup));
    EXPECT_TRUE(f.prompts.shown().empty());
    ASSERT_EQ(f.company.audits.size(), 1u);
    EXPECT_EQ(f.company.audits[0].type, "Backup");
    fs::remove(f.company.company / "ACCOUNT.DBF");
    EXPECT_FALSE(RunBackupSilently(f.company, "Hide", "TVP001.zip", BackupAction::Backup));
}

// The Backup and Restore dialogs kept the height of every panel they
// might show; they are now sized to what they show, and stay on the screen.
// Every mode of the form at 1366x768: no text runs over another (the
// password note once overlapped the information line) and the window's
// title is whole; each is rendered to PNG.
TEST(TfrmBackup, EveryModeLaysOutWithoutOverlapsAtTheSmallScreen) {
    // One case for each form mode, the two e-mail cases differing only in emailOpt; png names the
    // image each case saves.
    const struct {
        const char* png;
        BackupAction action;
        bool email;
        const char* emailOpt;
    } cases[] = {
        {"backup_form_backup", BackupAction::Backup, false, ""},
        {"backup_form_email_smtp", BackupAction::Backup, true, "S"},
        {"backup_form_email_client", BackupAction::Backup, true, "C"},
        {"backup_form_restore", BackupAction::Restore, false, ""},
    };
    const fs::path dir = TV_COMPANY_UI_PNG_DIR;
    fs::create_directories(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.png);
        FormFixture f;
        f.company.account.emailOpt = c.emailOpt;
        f.company.account.smtpServer = "smtp.murphy.ie";
        f.company.account.smtpPort = "465";
        TfrmBackup form(f.company, c.action, "TVP001.zip", c.email);
        form.show();
        // Events are processed before and after showInfo so that the layout has settled around the
        // added progress line when faults are checked.
        QApplication::processEvents();
        // A progress line while the work runs.
        form.showInfo(c.action == BackupAction::Restore ? "Restoring... " : "Backing up... ");
        QApplication::processEvents();
        EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty());
        // Only modes that show the password panel are checked; each of its child widgets is mapped
        // into form coordinates and must not overlap the information line.
        if (form.pnlPassword->isVisible()) {
            const QRect info = form.lblinfo->geometry();
            for (QWidget* w : form.pnlPassword->findChildren<QWidget*>()) {
                const QRect r(w->mapTo(&form, QPoint(0, 0)), w->size());
                EXPECT_FALSE(r.intersects(info)) << w->metaObject()->className();
            }
        }
        ASSERT_TRUE(form.grab().save(
            QString::fromStdString((dir / (std::string(c.png) + ".png")).string())));
        // The form is hidden before the loop ends so the next case starts with only its own window
        // shown.
        form.hide();
    }
}

// A form may be at most two pixels taller than its size hint, and its frame, title bar included,
// must fit inside the screen's available area, for both Backup and Restore.
TEST(TfrmBackup, BackupAndRestoreFormsAreSizedToTheirContentAndStayOnScreen) {
    for (const BackupAction action : {BackupAction::Backup, BackupAction::Restore}) {
        FormFixture f;
        TfrmBackup form(f.company, action, "TVP001.zip", false);
        form.show();
        QApplication::processEvents();
        SCOPED_TRACE(form.windowTitle().toStdString());
        EXPECT_LE(form.height(), form.sizeHint().height() + 2);
        const QRect screen = form.screen()->availableGeometry();
        EXPECT_LE(form.frameGeometry().width(), screen.width());
        EXPECT_LE(form.frameGeometry().height(), screen.height());
        form.hide();
    }
}

}  // namespace
}  // namespace tv
