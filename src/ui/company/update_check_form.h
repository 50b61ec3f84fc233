#pragma once
// The update check's windows: the check form TfrmChkForUpdates ("Check
// for update online", or "Check for a Beta Update") and the confirmation
// TfrmConfirmUpdate ("Payroll 2025 Update Available"); their entry
// routines; the start-up steps the main window runs (the automatic check
// and the offer of next year's program); and the Help menu's commands.
//
// The decisions are the controller's (platform/update_check.h): these
// forms show what it found and pass the user's choices on.  Nothing here
// downloads or installs: a confirmed update ends in a message naming the
// address to get the release from.
//
// The check form reads the control file on a thread of its own
// (platform/update_background_check.h): while it waits, within the read's
// time limit, the status line says so, the windows paint and answer, and
// "Close" ends the wait.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/update_background_check.h"
#include "platform/update_check.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace tv {

class LinkLabel;
class TMainForm25;

class TfrmChkForUpdates : public QDialog {
    Q_OBJECT
public:
    // `controller` outlives the form and tells what the checks found;
    // `reader` reads the control files; `beta` selects the beta channel.
    TfrmChkForUpdates(UpdateCheckController& controller, UpdateReader reader, bool beta,
                      bool companyOpen, QWidget* parent = nullptr);

    // The form's first check (started by the entry routine before it shows
    // the form): once read, the release offered and whether "Check for
    // updates" may run.
    void FormShow();
    // A read is under way: the status line says so and "Check for updates"
    // waits for it.
    bool checking() const { return checking_; }

    QGroupBox* grpVersion = nullptr;
    QLabel* lblThisVersion = nullptr;
    QLabel* lblThisVersionValue = nullptr;
    QLabel* lblUpdateAvailable = nullptr;
    QLabel* lblUpdateAvailableValue = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnCheck = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void btnCheckClick();
    // Starts a read of the channel's file; `then` takes what was found.
    void read(std::function<void(const UpdateCheckResult&)> then);

    UpdateCheckController& controller_;
    UpdateReader reader_;
    UpdateChannel channel_;
    bool companyOpen_;
    bool checking_ = false;
    // Declared last: destroyed first, ending its reads before the rest goes.
    BackgroundUpdateCheck background_;
};

class TfrmConfirmUpdate : public QDialog {
    Q_OBJECT
public:
    TfrmConfirmUpdate(const std::string& online, const std::string& local,
                      const std::string& whatsNewUrl, QWidget* parent = nullptr);

    QLabel* lblThisVersion = nullptr;
    QLabel* lblThisVersionValue = nullptr;
    QLabel* lblOnline = nullptr;
    QLabel* lblOnlineValue = nullptr;
    LinkLabel* lblWhatsNew = nullptr;
    QLabel* lblNote = nullptr;
    QPushButton* btnUpdateNow = nullptr;
    QPushButton* btnUpdateLater = nullptr;

private:
    void btnUpdateLaterClick();
};

// The confirmation: true unless the user declines ("Update Later", then No
// to the question that follows it).
bool AskToUpdate(const std::string& online, const std::string& local,
                 const std::string& whatsNewUrl, QWidget* parent = nullptr);

// Help > Check for updates... > Check for Update / Check for Beta Update.
void ShowUpdateCheck(const UpdateCheckSettings& settings, bool companyOpen,
                     QWidget* parent = nullptr);
void ShowBetaUpdateCheck(const UpdateCheckSettings& settings, bool companyOpen,
                         QWidget* parent = nullptr);

// The start-up steps of the main window, told once their control file has
// been read in the background (platform/update_background_check.h): the
// automatic check's result, and the offer of next year's program.
void ShowAutomaticCheckResult(const UpdateCheckSettings& settings, const UpdateCheckResult& found,
                              QWidget* parent = nullptr);
void ShowNextYearOffer(const UpdateCheckSettings& settings, const UpdateCheckResult& found,
                       QWidget* parent = nullptr);

// Wires the Help menu's update commands to `window`: the two checks and
// the switch of the automatic check, whose caption follows the setting.
void RegisterUpdateCheckCommands(TMainForm25& window, const UpdateCheckSettings& settings);

}  // namespace tv
