/*
 * Shows the program's Prompt requests with Qt: messages and confirmations in a QMessageBox over
 * the active window, and file and folder choices in QFileDialog. Text arrives as UTF-8 with CR LF
 * or CR line ends and is turned into plain text with LF. A confirmation goes to the confirm dialog
 * given to the constructor, when one was given. Switch tables map the button and icon enums each
 * way, with None standing for no button or icon.
 */
#include "ui/kit/qt_prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QString>
#include <QWidget>
#include <algorithm>

namespace tv {
// ---------------------------------------------------------------------------
// QtPrompter

namespace {

QString TextToQt(std::string_view s) {
    QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    // CR LF is replaced before a lone CR, so "a\r\nb" gives one line break and not two.
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    q.replace(QChar('\r'), QChar('\n'));
    return q;
}

QString DefaultCaption(PromptIcon icon) {
    switch (icon) {
        case PromptIcon::Information:
            return QStringLiteral("Information");
        case PromptIcon::Warning:
            return QStringLiteral("Warning");
        case PromptIcon::Error:
            return QStringLiteral("Error");
        case PromptIcon::Question:
            return QStringLiteral("Confirm");
        case PromptIcon::None:
            break;
    }
    // With no icon, a blank caption falls back to the application's display name.
    return QApplication::applicationDisplayName();
}

bool IsBlank(std::string_view s) {
    // Blank means empty or spaces only; a tab or a newline counts as text.
    return s.find_first_not_of(' ') == std::string_view::npos;
}

QMessageBox::StandardButton ToQt(PromptButton b) {
    switch (b) {
        case PromptButton::Ok:
            return QMessageBox::Ok;
        case PromptButton::Cancel:
            return QMessageBox::Cancel;
        case PromptButton::Yes:
            return QMessageBox::Yes;
        case PromptButton::No:
            return QMessageBox::No;
        case PromptButton::Retry:
            return QMessageBox::Retry;
        case PromptButton::Abort:
            return QMessageBox::Abort;
        case PromptButton::Ignore:
            return QMessageBox::Ignore;
        case PromptButton::None:
            break;
    }
    return QMessageBox::NoButton;
}

// Any value this table does not map gives None, including NoButton, which comes back when no
// button was clicked.
PromptButton FromQt(int b) {
    switch (b) {
        case QMessageBox::Ok:
            return PromptButton::Ok;
        case QMessageBox::Cancel:
            return PromptButton::Cancel;
        case QMessageBox::Yes:
            return PromptButton::Yes;
        case QMessageBox::No:
            return PromptButton::No;
        case QMessageBox::Retry:
            return PromptButton::Retry;
        case QMessageBox::Abort:
            return PromptButton::Abort;
        case QMessageBox::Ignore:
            return PromptButton::Ignore;
        default:
            break;
    }
    return PromptButton::None;
}

QMessageBox::Icon ToQt(PromptIcon i) {
    switch (i) {
        case PromptIcon::Information:
            return QMessageBox::Information;
        case PromptIcon::Warning:
            return QMessageBox::Warning;
        case PromptIcon::Error:
            // The program's Error icon is Qt's Critical icon.
            return QMessageBox::Critical;
        case PromptIcon::Question:
            return QMessageBox::Question;
        case PromptIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// A window manager draws the title in a bold font beside the window's
// icon and buttons, and cuts it short ("New Em...Added") when the box is
// only as wide as its text: the box is widened to hold the whole title.
void KeepTitleWhole(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    // A box whose layout is not a grid is left as Qt built it.
    if (!grid) return;
    QFont bold = box.font();
    bold.setBold(true);
    const int decorations = 160;  // the window's icon and its three buttons
    // Without a screen, 1000 pixels is the cap; otherwise it is the screen's available width less
    // 40.
    const int available = box.screen() ? box.screen()->availableGeometry().width() - 40 : 1000;
    // A title 300 pixels wide in bold asks for 300*11/10+160 = 490 pixels, unless the cap is
    // smaller.
    const int wanted = std::min(
        QFontMetrics(bold).horizontalAdvance(box.windowTitle()) * 11 / 10 + decorations, available);
    // A spacer of zero height in a new row that spans every column sets the box's minimum width
    // and adds no height.
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

QString PathToQt(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

}  // namespace

QtPrompter::QtPrompter(ConfirmDialog confirmDialog) : confirmDialog_(std::move(confirmDialog)) {}

PromptButton QtPrompter::showMessage(const Prompt& prompt) {
    // With a confirm dialog set, its true or false becomes Yes or No, no message box is built, and
    // the prompt's buttons go unused.
    if (prompt.kind == PromptKind::Confirmation && confirmDialog_)
        return confirmDialog_(prompt) ? PromptButton::Yes : PromptButton::No;

    // The parent is the active window, which is null when no window of the program is active.
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(ToQt(prompt.icon));
    box.setWindowTitle(IsBlank(prompt.caption) ? DefaultCaption(prompt.icon)
                                               : TextToQt(prompt.caption));
    box.setText(TextToQt(prompt.text));
    // Plain text, so any markup in a message is shown just as it was written.
    box.setTextFormat(Qt::PlainText);
    std::vector<PromptButton> buttons = prompt.buttons;
    // A prompt with no buttons still gets OK, so the box can be closed.
    if (buttons.empty()) buttons.push_back(PromptButton::Ok);
    for (PromptButton b : buttons) box.addButton(ToQt(b));
    if (prompt.defaultButton != PromptButton::None)
        box.setDefaultButton(ToQt(prompt.defaultButton));
    const PromptButton esc = prompt.escapeButton();
    // Esc presses this button; with None, no escape button is set here.
    if (esc != PromptButton::None) box.setEscapeButton(ToQt(esc));
    KeepTitleWhole(box);
    box.exec();
    const PromptButton chosen = FromQt(box.standardButton(box.clickedButton()));
    // When no standard button was clicked, the answer falls back to the escape button, which may
    // itself be None.
    return chosen != PromptButton::None ? chosen : esc;
}

std::optional<std::filesystem::path> QtPrompter::showChooser(const Prompt& prompt) {
    QWidget* parent = QApplication::activeWindow();
    const QString title = TextToQt(prompt.text);
    QString chosen;
    switch (prompt.kind) {
        case PromptKind::OpenFile:
            chosen = QFileDialog::getOpenFileName(parent, title, PathToQt(prompt.folder),
                                                  TextToQt(prompt.filter));
            break;
        case PromptKind::SaveFile: {
            // With no file name the dialog opens in the folder; otherwise it opens at
            // folder/fileName, so the name is already filled in.
            const std::filesystem::path start =
                prompt.fileName.empty() ? prompt.folder : prompt.folder / prompt.fileName;
            chosen = QFileDialog::getSaveFileName(parent, title, PathToQt(start),
                                                  TextToQt(prompt.filter));
            break;
        }
        case PromptKind::Folder:
            chosen = QFileDialog::getExistingDirectory(parent, title, PathToQt(prompt.folder));
            break;
        case PromptKind::Message:
        case PromptKind::Confirmation:
            // Only the three chooser kinds are answered here; a message or confirmation throws
            // UnexpectedPrompt.
            throw UnexpectedPrompt("a message cannot be answered by a chooser: " +
                                   DescribePrompt(prompt));
    }
    // QFileDialog gives an empty string on Cancel, and that becomes no path.
    if (chosen.isEmpty()) return std::nullopt;
    return std::filesystem::path(chosen.toStdString());
}

}  // namespace tv
