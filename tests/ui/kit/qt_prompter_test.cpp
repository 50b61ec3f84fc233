// The prompt service on screen: message boxes and file choosers.
#include "ui/kit/qt_prompter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>

#include "common/test_support.h"

namespace tv {
namespace {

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

// A message box was as wide as its text, so a long title was cut off.
TEST(QtPrompter, MessageBoxesAreWideEnoughForTheirTitles) {
    QtPrompter prompter;
    int width = 0, titleWidth = 0, screenWidth = 0;
    WithModalHandler(
        [&](QWidget* w) {
            width = w->width();
            titleWidth = w->fontMetrics().horizontalAdvance(w->windowTitle());
            screenWidth = w->screen()->availableGeometry().width();
            return true;
        },
        [&] {
            prompter.warning("Stop.",
                             "Data Structure Update - Backup Failed - Please Read This Title");
        });
    EXPECT_GE(width, titleWidth);
    EXPECT_LE(width, screenWidth);

    // Short texts under the titles the program gives them: the box leaves
    // room for the title in the title bar's bold font, the window's icon
    // and its buttons ("New Em...Added" was seen at 1366x768).
    const struct {
        const char* text;
        const char* caption;
    } shortTexts[] = {
        {"Add another Employee", "New Employee Added"},
        {"All RPNs cleared", "Clear All RPNs"},
        {"All null values initialized", "Support Utility - Initialize Nulls"},
    };
    for (const auto& c : shortTexts) {
        int boldTitle = 0;
        WithModalHandler(
            [&](QWidget* w) {
                width = w->width();
                QFont bold = w->font();
                bold.setBold(true);
                boldTitle = QFontMetrics(bold).horizontalAdvance(w->windowTitle());
                return true;
            },
            [&] { prompter.yesNo(c.text, c.caption); });
        EXPECT_GE(width, boldTitle + 140) << c.caption;
    }
}

}  // namespace
}  // namespace tv
