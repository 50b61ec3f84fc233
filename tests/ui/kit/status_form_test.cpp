// The shared status window.
#include "ui/kit/status_form.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace tv {
namespace {

TEST(TStatusForm, BlankTextHidesAndTextShowsAgain) {
    TStatusForm& form = StatusForm();
    EXPECT_TRUE(StatusFormExists());
    EXPECT_EQ(&StatusForm(), &form);  // one instance for the process
    EXPECT_EQ(form.windowTitle(), "StatusForm");
    EXPECT_EQ(form.cursor().shape(), Qt::WaitCursor);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));

    form.ShowMessage("Copying company...");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.StatusPanel->text(), "Copying company...");

    form.ShowMessage("   ");
    EXPECT_FALSE(form.isVisible());
    form.ShowMessage("Reindexing PAYMENT");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.StatusPanel->text(), "Reindexing PAYMENT");
    form.ShowMessage("");
    EXPECT_FALSE(form.isVisible());

    DestroyStatusForm();
    EXPECT_FALSE(StatusFormExists());
    // Commands that run before it exists simply get a new one.
    StatusForm().ShowMessage("Backing up 002");
    EXPECT_TRUE(StatusForm().isVisible());
    DestroyStatusForm();
}

}  // namespace
}  // namespace tv
