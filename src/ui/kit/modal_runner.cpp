/*
 * Sends every modal dialog through one runner kept in a function-local static. When the runner is
 * empty, QDialog::exec is used, and SetModalRunner returns the runner it replaces.
 */
#include "ui/kit/modal_runner.h"

namespace tv {

namespace {

ModalRunner& CurrentModalRunner() {
    static ModalRunner runner;
    return runner;
}

}  // namespace

int RunModal(QDialog& dialog) {
    if (const ModalRunner& runner = CurrentModalRunner()) return runner(dialog);
    return dialog.exec();
}

ModalRunner SetModalRunner(ModalRunner runner) {
    ModalRunner previous = std::move(CurrentModalRunner());
    CurrentModalRunner() = std::move(runner);
    return previous;
}

}  // namespace tv
