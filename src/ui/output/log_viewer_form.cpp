/*
 * Implements the log viewer dialog and the two ShowLogViewer entry points. The constructor builds
 * a file row, a read-only memo without line wrapping in the system's fixed-width font, and Print,
 * E-mail and Close buttons. It then fills the memo from SepaCharacterLines when the kind has no
 * file prefix, and otherwise from the file LogViewerFile names for the given day. Printing and
 * mailing both work from the memo's current text, so they use whatever loadFile put there last.
 * ShowLogViewer resolves the kind letter through LogViewerKindOf and runs the form modally.
 */
#include "ui/output/log_viewer_form.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/data_root.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "rules/edition.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"

namespace tv {

namespace {}  // namespace

TfrmViewSMTPLog::TfrmViewSMTPLog(LogViewerKind kind, std::filesystem::path outputFolder, Date today,
                                 QWidget* parent)
    : QDialog(parent), kind_(std::move(kind)), outputFolder_(std::move(outputFolder)) {
    setObjectName("TfrmViewSMTPLog");
    setWindowTitle(Q(kind_.caption));
    auto* layout = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    lblLogFile = new QLabel("Log File");
    edtLogFile = new QLineEdit;
    edtLogFile->setObjectName("edtLogFile");
    edtLogFile->setReadOnly(true);
    btnLogFile = new QToolButton;
    btnLogFile->setObjectName("btnLogFile");
    btnLogFile->setText("...");
    fileRow->addWidget(lblLogFile);
    fileRow->addWidget(edtLogFile, 1);
    fileRow->addWidget(btnLogFile);
    layout->addLayout(fileRow);

    memLog = new QPlainTextEdit;
    memLog->setObjectName("memLog");
    memLog->setReadOnly(true);
    memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    memLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(memLog, 1);

    auto* buttons = new QHBoxLayout;
    btnPrint = NamedButton("&Print", "btnPrint", buttons, false);
    btnEmail = NamedButton("E-mail to Support", "btnEmail", buttons, false);
    buttons->addStretch();
    auto* close = NamedButton("&Close", "btnClose", buttons, false);
    layout->addLayout(buttons);

    GuardedConnect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    GuardedConnect(btnEmail, &QPushButton::clicked, this, [this] { btnEmailClick(); });
    GuardedConnect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The chooser opens in the output folder; when it returns no file, the memo and the file name
    // are left as they were.
    GuardedConnect(btnLogFile, &QToolButton::clicked, this, [this] {
        if (auto file =
                CurrentPrompter().openFileName("Select SMTP Log File", outputFolder_,
                                               "SMTP Log Files (SMTPLog_*.txt);;All files (*.*)"))
            loadFile(*file);
    });

    // The kind's filePrefix decides between the two sources of text.
    if (kind_.filePrefix.empty()) {
        // The SEPA table: no file to choose.
        lblLogFile->hide();
        edtLogFile->hide();
        btnLogFile->hide();
        QStringList lines;
        for (const std::string& line : SepaCharacterLines()) lines << Q(line);
        memLog->setPlainText(lines.join('\n'));
    } else {
        // When that file is not there, loadFile returns early, and the memo and file name stay
        // empty.
        loadFile(LogViewerFile(kind_, outputFolder_, today));
    }
    FitToScreen(*this, QSize(720, 520));
}

void TfrmViewSMTPLog::loadFile(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code overload reports a missing or unreadable path as false rather than throwing;
    // the memo and file name then keep their previous content.
    if (!std::filesystem::is_regular_file(file, ec)) return;
    edtLogFile->setText(Q(file.string()));
    QStringList lines;
    for (const std::string& line : ReadLogLines(file)) lines << Q(line);
    memLog->setPlainText(lines.join('\n'));
}

// Returns 0 when the memo is empty or the painter cannot start on the printer; otherwise returns
// the number of pages started.
int TfrmViewSMTPLog::printTo(QPrinter& printer) const {
    const QStringList lines = memLog->toPlainText().split('\n');
    if (memLog->toPlainText().isEmpty()) return 0;
    QPainter painter;
    if (!painter.begin(&printer)) return 0;
    painter.setFont(memLog->font());
    const QFontMetrics metrics(painter.font(), &printer);
    // Both sizes are the printable area in device pixels at the printer's own resolution, the same
    // units as the font metrics built for the printer.
    const int width = printer.pageLayout().paintRectPixels(printer.resolution()).width();
    const int height = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    const int step = metrics.height();
    int pages = 1;
    int y = 0;
    // The wrapper measures pieces through this lambda, so a line is split at the printer font's
    // real widths and not at a character count.
    auto measure = [&metrics](std::string_view piece) {
        return metrics.horizontalAdvance(Q(piece));
    };
    for (const QString& line : lines) {
        // Each line is followed by an empty one, as the log has always
        // printed; a long line is wrapped rather than cut at the margin.
        for (const std::string& piece : WrapLogLine(ToUtf8(line), width, measure)) {
            // A page break comes before any piece that would not fit. With step 50 and height
            // 6000, a piece at y = 5950 still fits (5950 + 50 is not above 6000). Since every
            // one-piece line also takes a blank step, 60 such lines fill a page.
            if (y + step > height) {
                printer.newPage();
                ++pages;
                y = 0;
            }
            // drawText takes a baseline, so adding the ascent puts the top of the text at y.
            painter.drawText(0, y + metrics.ascent(), Q(piece));
            y += step;
        }
        // This blank step can push y past the page height without a break; the next piece then
        // starts a new page.
        y += step;
    }
    painter.end();
    return pages;
}

void TfrmViewSMTPLog::btnPrintClick() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // Printing happens only when the print dialog is accepted; the page count printTo returns is
    // not used here.
    if (RunModal(dialog) != QDialog::Accepted) return;
    printTo(printer);
}

void TfrmViewSMTPLog::btnEmailClick() {
    // For a kind marked personalData, the mail program is reached only after the user answers yes
    // to the warning.
    if (kind_.personalData &&
        !CurrentPrompter().yesNo(PersonalDataMailWarning(kind_), Q(kind_.caption).toStdString(),
                                 true, PromptIcon::Warning))
        return;
    MailMessage m;
    // The one recipient is the support address, with an empty display name.
    m.to = {{std::string(kSupportEmailAddress), ""}};
    m.subject = kind_.mailSubject;
    m.body = ToUtf8(memLog->toPlainText());
    std::string error;
    // An exception from building the command or from starting the mail program becomes an error
    // message instead of leaving the dialog.
    try {
        const MailProgramCall call = MailProgramCommand(m);
        // The starter set through setMailStarter takes the place of HandToMailProgram; whichever
        // runs fills `error` when it returns false.
        const bool started =
            startMail_ ? startMail_(call, &error) : HandToMailProgram(call, &error);
        if (!started) CurrentPrompter().error(error, kind_.caption);
    } catch (const std::exception& e) {
        CurrentPrompter().error(e.what(), kind_.caption);
    }
}

void ShowLogViewer(std::string_view kind, QWidget* parent) {
    // The output folder defaults to the year folder's "Output" subfolder, and the day to the
    // clock's current date.
    ShowLogViewer(kind, YearFolder() / "Output", ClockNow().date, parent);
}

void ShowLogViewer(std::string_view kind, const std::filesystem::path& outputFolder, Date today,
                   QWidget* parent) {
    const std::optional<LogViewerKind> k = LogViewerKindOf(kind);
    // An unknown kind gets an error message, and no form is built.
    if (!k) {
        CurrentPrompter().error("There is no log of the kind \"" + std::string(kind) + "\".",
                                "Log viewer");
        return;
    }
    TfrmViewSMTPLog form(*k, outputFolder, today, parent);
    RunModal(form);
}

}  // namespace tv
