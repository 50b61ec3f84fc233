#include "ui/kit/status_form.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace tv {

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 72;
constexpr int kPanelBorder = 4;

QPointer<TStatusForm> g_statusForm;

bool IsBlank(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

TStatusForm::TStatusForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("StatusForm"));
    setWindowTitle(QStringLiteral("StatusForm"));
    setCursor(Qt::WaitCursor);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    StatusPanel = new QLabel(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    StatusPanel->setLineWidth(2);
    StatusPanel->setMargin(kPanelBorder);
    StatusPanel->setAlignment(Qt::AlignCenter);
    StatusPanel->setWordWrap(true);
    StatusPanel->setTextFormat(Qt::PlainText);
    layout->addWidget(StatusPanel);
    resize(kWidth, kHeight);
}

void TStatusForm::ShowMessage(std::string_view text) {
    if (IsBlank(text)) {
        hide();
        return;
    }
    StatusPanel->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    const bool wasHidden = !isVisible();
    show();
    raise();
    // The caller usually keeps the GUI thread busy after this call, so the
    // text is painted now rather than when the event loop next runs.
    if (wasHidden) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
}

void TStatusForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

TStatusForm& StatusForm() {
    if (!g_statusForm) g_statusForm = new TStatusForm();
    return *g_statusForm;
}

bool StatusFormExists() {
    return !g_statusForm.isNull();
}

void DestroyStatusForm() {
    delete g_statusForm.data();
}

void ScreenStatusDisplay::showMessage(std::string_view text) {
    // A blank text only hides a window that exists.
    if (IsBlank(text) && !StatusFormExists()) return;
    StatusForm().ShowMessage(text);
}

void ScreenStatusDisplay::beginBusy() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void ScreenStatusDisplay::endBusy() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

}  // namespace tv
