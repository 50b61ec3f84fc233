#include "ui/kit/confirmation_form.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "ui/kit/guarded_connect.h"

namespace tv {

namespace {

bool IsBlank(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

QString ToQt(std::string_view s) {
    QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return q;
}

}  // namespace

TConfirmationForm::TConfirmationForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("ConfirmationForm"));
    setWindowTitle(QStringLiteral("Confirmation"));
    setModal(true);

    QuestionImage = new QLabel(this);
    QuestionImage->setObjectName(QStringLiteral("QuestionImage"));
    QuestionImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    QuestionImage->setGeometry(16, kLabelTop, 32, 32);

    ConfirmLabel = new QLabel(this);
    ConfirmLabel->setObjectName(QStringLiteral("ConfirmLabel"));
    ConfirmLabel->setWordWrap(true);
    ConfirmLabel->setTextFormat(Qt::PlainText);
    ConfirmLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont bold = ConfirmLabel->font();
    bold.setBold(true);
    ConfirmLabel->setFont(bold);

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    auto* row = new QHBoxLayout(ButtonPanel);
    row->setContentsMargins(8, 6, 8, 8);
    YesButton = new QPushButton(QStringLiteral("&Yes"), ButtonPanel);
    YesButton->setObjectName(QStringLiteral("YesButton"));
    NoButton = new QPushButton(QStringLiteral("&No"), ButtonPanel);
    NoButton->setObjectName(QStringLiteral("NoButton"));
    row->addStretch();
    row->addWidget(YesButton);
    row->addWidget(NoButton);
    row->addStretch();
    GuardedConnect(YesButton, &QPushButton::clicked, this, &QDialog::accept);
    // No is also the Cancel button: Escape (QDialog::reject) answers No.
    GuardedConnect(NoButton, &QPushButton::clicked, this, &QDialog::reject);

    resize(kDesignWidth, kDesignHeight);
    layoutControls();
}

void TConfirmationForm::layoutControls() {
    ButtonPanel->setGeometry(0, height() - kButtonPanelHeight, width(), kButtonPanelHeight);
    const int labelWidth = std::max(0, width() - kLabelLeft);
    const int labelHeight = std::max(0, height() - kButtonPanelHeight - kLabelTop);
    ConfirmLabel->setGeometry(kLabelLeft, kLabelTop, labelWidth, labelHeight);
}

void TConfirmationForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutControls();
}

void TConfirmationForm::Prepare(std::string_view caption, std::string_view message,
                                bool defaultNo) {
    ConfirmLabel->setText(ToQt(message));
    if (!IsBlank(caption)) setWindowTitle(ToQt(caption));
    // Wide enough for its title (with room for the title bar's buttons),
    // within the screen.
    const int titleWidth = fontMetrics().horizontalAdvance(windowTitle()) + kTitleBarRoom;
    if (titleWidth > width()) {
        int wanted = titleWidth;
        if (QScreen* screen = QGuiApplication::primaryScreen())
            wanted = std::min(wanted, screen->availableGeometry().width() - 16);
        if (wanted > width()) resize(wanted, height());
    }

    QPushButton* def = defaultNo ? NoButton : YesButton;
    QPushButton* other = defaultNo ? YesButton : NoButton;
    other->setDefault(false);
    other->setAutoDefault(false);
    def->setAutoDefault(true);
    def->setDefault(true);
    def->setFocus(Qt::OtherFocusReason);

    // The label spans from its left edge to the form's right edge; a label
    // that wraps higher than one short paragraph makes the form taller.
    const int labelWidth = width() - kLabelLeft;
    const int wrapped = ConfirmLabel->heightForWidth(labelWidth);
    if (wrapped > kTallLabel) {
        int newHeight = height() + kGrowth;
        // Never hide part of the question under the buttons: a text that
        // still does not fit gets the room it needs, within the screen.
        const int needed = kLabelTop + wrapped + 4 + kButtonPanelHeight;
        if (needed > newHeight) {
            int limit = needed;
            if (QScreen* screen = QGuiApplication::primaryScreen())
                limit = std::max(newHeight, screen->availableGeometry().height() - 80);
            newHeight = std::min(needed, limit);
        }
        resize(width(), newHeight);
    }
    layoutControls();
}

bool TConfirmationForm::Confirm(std::string_view caption, std::string_view message,
                                bool defaultNo) {
    Prepare(caption, message, defaultNo);
    return exec() == QDialog::Accepted;
}

void TConfirmationForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    (YesButton->isDefault() ? YesButton : NoButton)->setFocus(Qt::OtherFocusReason);
}

bool AskConfirm(std::string_view message, bool defaultNo) {
    return CurrentPrompter().confirm(message, {}, defaultNo);
}

bool AskConfirmCaption(std::string_view caption, std::string_view message, bool defaultNo) {
    return CurrentPrompter().confirm(message, caption, defaultNo,
                                     TConfirmationForm::kCaptionedHeight);
}

bool ShowConfirmationForm(const Prompt& prompt) {
    TConfirmationForm form(QApplication::activeWindow());
    if (prompt.height > 0) form.resize(form.width(), prompt.height);
    return form.Confirm(prompt.caption, prompt.text, prompt.defaultButton == PromptButton::No);
}

}  // namespace tv
