#pragma once
// The log viewer (TfrmViewSMTPLog): a text log of the output folder in a
// read-only memo, printed with long lines wrapped at the margin, and handed
// to the user's mail program for the maker's support.  One form serves
// every kind of log (see output/payslips/payslip_mail_log.h): today's SMTP
// log ("S"), today's IBAN generation log ("I"), and the table of the
// alternative SEPA characters ("C").  A log holding employees' bank
// details is mailed only after the user has been warned and agreed.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "output/payslips/payslip_mail_log.h"
#include "platform/mail.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QToolButton;

namespace tv {

class TfrmViewSMTPLog : public QDialog {
public:
    TfrmViewSMTPLog(LogViewerKind kind, std::filesystem::path outputFolder, Date today,
                    QWidget* parent = nullptr);

    // Loads a log file into the memo (nothing when it does not exist).
    void loadFile(const std::filesystem::path& file);
    // Draws the memo's lines on the printer's pages; returns the pages.
    int printTo(QPrinter& printer) const;
    void btnPrintClick();
    void btnEmailClick();
    // Starts the mail program; tests record the call.
    void setMailStarter(std::function<bool(const MailProgramCall&, std::string*)> start) {
        startMail_ = std::move(start);
    }

    QLabel* lblLogFile = nullptr;
    QLineEdit* edtLogFile = nullptr;
    QToolButton* btnLogFile = nullptr;
    QPlainTextEdit* memLog = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnEmail = nullptr;

private:
    LogViewerKind kind_;
    std::filesystem::path outputFolder_;
    std::function<bool(const MailProgramCall&, std::string*)> startMail_;
};

// Shows the viewer of a kind ("S", "I" or "C") for today's log of the year
// folder's output folder; an unknown kind is refused with a message.
void ShowLogViewer(std::string_view kind, QWidget* parent = nullptr);
// The same over a chosen output folder and day.
void ShowLogViewer(std::string_view kind, const std::filesystem::path& outputFolder, Date today,
                   QWidget* parent = nullptr);

}  // namespace tv
