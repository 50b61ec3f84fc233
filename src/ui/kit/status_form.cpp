#include "ui/kit/status_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>
#include <atomic>
#include <exception>
#include <thread>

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

void TStatusForm::closeEvent(QCloseEvent* event) {
    // Closed by the clerk while it holds the input, it would let the
    // windows behind it start another action in the middle of this one.
    if (event->spontaneous())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void TStatusForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

namespace {

// The status window as the one window taking input while the scope lives,
// with its line shown (or `waiting` when none was); then as it was.
class StatusHoldsInput {
public:
    explicit StatusHoldsInput(std::string_view waiting)
        : form_(&StatusForm()),
          wasShown_(form_->isVisible()),
          wasModality_(form_->windowModality()),
          wasText_(form_->StatusPanel->text()) {
        if (wasModality_ != Qt::ApplicationModal) {
            // A window's modality takes effect as it is shown.
            form_->hide();
            form_->setWindowModality(Qt::ApplicationModal);
        }
        if (wasShown_)
            form_->ShowMessage(wasText_.toStdString());
        else
            form_->ShowMessage(IsBlank(waiting) ? std::string_view("Please wait...") : waiting);
    }
    ~StatusHoldsInput() {
        if (!form_) return;
        if (wasModality_ != Qt::ApplicationModal) {
            form_->hide();
            form_->setWindowModality(wasModality_);
        }
        form_->ShowMessage(wasShown_ ? wasText_.toStdString() : std::string());
    }
    StatusHoldsInput(const StatusHoldsInput&) = delete;
    StatusHoldsInput& operator=(const StatusHoldsInput&) = delete;

private:
    QPointer<TStatusForm> form_;
    bool wasShown_;
    Qt::WindowModality wasModality_;
    QString wasText_;
};

}  // namespace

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

void ScreenStatusDisplay::runAside(const std::function<void()>& work, std::string_view waiting) {
    const QCoreApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    beginBusy();
    const struct Unbusy {
        ScreenStatusDisplay* display;
        ~Unbusy() { display->endBusy(); }
    } unbusy{this};
    const StatusHoldsInput hold(waiting);
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    // The worker's quit ends the loop; so does the program's exit, after
    // which the work is waited for here.
    if (!done) loop.exec();
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace tv
