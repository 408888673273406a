// The help window by itself: its form, and Close, which only hides it.
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "PropertyDialogs/PropertyDialogs.h"

TEST(HelpDialog, OneEmptyShortcutsPageAndCloseHides)
{
    // The parent lives on the stack and owns the dialog, so Qt deletes the dialog when the parent
    // goes out of scope at the end of the test.
    QWidget parent;
    // A QPointer turns null if its object is deleted, so the last check can tell a dialog that was
    // only hidden from one that was destroyed.
    QPointer<HelpDialog> help = new HelpDialog(&parent);
    EXPECT_EQ(help->windowTitle(), "Help");
    EXPECT_EQ(help->objectName(), "HelpDialogClass");
    EXPECT_EQ(help->size(), QSize(629, 224));
    EXPECT_EQ(help->verticalLayout->spacing(), 6);
    EXPECT_EQ(help->verticalLayout->contentsMargins(), QMargins(11, 11, 11, 11));
    ASSERT_EQ(help->tabWidget->count(), 1);
    EXPECT_EQ(help->tabWidget->tabText(0), "Shortcuts");
    EXPECT_EQ(help->tabWidget->widget(0), help->tab_shortcuts);
    EXPECT_TRUE(help->tab_shortcuts->children().isEmpty());
    EXPECT_FALSE(help->tabWidget->documentMode());
    EXPECT_EQ(help->buttonBox->standardButtons(), QDialogButtonBox::Close);
    EXPECT_EQ(help->logIndex, -1);

    // The dialog must be visible first, or the later check that it is not visible would pass
    // without Close doing anything.
    help->show();
    ASSERT_TRUE(help->isVisible());
    help->buttonBox->button(QDialogButtonBox::Close)->click();
    EXPECT_FALSE(help->isVisible());
    EXPECT_EQ(help->result(), QDialog::Accepted);
    EXPECT_TRUE(help);  // hidden, not deleted: the parent deletes it
}
