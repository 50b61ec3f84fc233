// The modal runner: an installed runner is handed the dialog instead of
// a modal loop, and a scoped runner puts the one before it back.
#include "ui/kit/modal_runner.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <string>
#include <vector>

namespace tv {
namespace {

TEST(ModalRunner, ScopedRunnersNestAndRestoreTheirPredecessor) {
    QDialog dialog;
    std::vector<std::string> seen;
    {
        ScopedModalRunner outer([&seen](QDialog&) {
            seen.push_back("outer");
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(RunModal(dialog), QDialog::Accepted);
        {
            ScopedModalRunner inner([&seen](QDialog& d) {
                seen.push_back("inner");
                d.reject();
                return d.result();
            });
            EXPECT_EQ(RunModal(dialog), QDialog::Rejected);
        }
        EXPECT_EQ(RunModal(dialog), QDialog::Accepted);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"outer", "inner", "outer"}));
    // Back to no runner: RunModal would run the dialog's own loop.
    EXPECT_FALSE(static_cast<bool>(SetModalRunner({})));
}

}  // namespace
}  // namespace tv
