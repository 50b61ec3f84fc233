#pragma once
// Showing a dialog modally through one replaceable runner.
//
// Forms that show their dialogs through RunModal can be driven by a test:
// the test installs its own runner (ScopedModalRunner), which is handed
// each dialog instead of QDialog::exec, so nothing blocks on a modal loop.
// With no runner installed RunModal is QDialog::exec.

#include <QDialog>
#include <functional>

namespace tv {

// Shows the dialog modally and returns its result (QDialog::Accepted for
// Yes/OK).
using ModalRunner = std::function<int(QDialog&)>;
int RunModal(QDialog& dialog);
// Installs a runner (empty: QDialog::exec) and returns the previous one.
ModalRunner SetModalRunner(ModalRunner runner);

// Installs a runner for its lifetime and puts the previous one back.
class ScopedModalRunner {
public:
    explicit ScopedModalRunner(ModalRunner runner) : previous_(SetModalRunner(std::move(runner))) {}
    ~ScopedModalRunner() { SetModalRunner(std::move(previous_)); }
    ScopedModalRunner(const ScopedModalRunner&) = delete;
    ScopedModalRunner& operator=(const ScopedModalRunner&) = delete;

private:
    ModalRunner previous_;
};

}  // namespace tv
