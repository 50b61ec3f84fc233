#include "ui/kit/guarded_connect.h"

#include <QCoreApplication>
#include <QWidget>
#include <exception>

#include "platform/prompts.h"

namespace tv {

namespace {

std::function<void()>& Recovery() {
    static std::function<void()> recovery;
    return recovery;
}

void Show(std::string_view caption, std::string_view reason) {
    try {
        CurrentPrompter().error(
            std::string(caption) + " could not be completed.\r\n\r\n" + std::string(reason),
            caption);
    } catch (...) {
        // Nothing more can be said; the handler has already stopped.
    }
}

void Recover() {
    try {
        if (Recovery()) Recovery()();
    } catch (...) {
        // The recovery is best effort; the message still goes out.
    }
}

}  // namespace

void SetHandlerRecovery(std::function<void()> recovery) {
    Recovery() = std::move(recovery);
}

void RunGuardedHandler(std::string_view caption, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Recover();
        Show(caption, e.what());
    } catch (...) {
        Recover();
        Show(caption, "An unexpected error occurred.");
    }
}

std::string HandlerCaption(const QObject* receiver) {
    // A receiver that is not a widget (a model, a binding) speaks for the
    // window it belongs to.
    for (const QObject* o = receiver; o; o = o->parent()) {
        if (const auto* w = qobject_cast<const QWidget*>(o)) {
            const QString title = w->window()->windowTitle().trimmed();
            if (!title.isEmpty()) return title.toStdString();
            break;
        }
    }
    const QString name = QCoreApplication::applicationName().trimmed();
    return name.isEmpty() ? std::string("Tallyvane Payroll") : name.toStdString();
}

}  // namespace tv
