// Start-up with a window that cannot be built (see BrokenAboutBox.cpp).
#include <gtest/gtest.h>

#include "Project1.h"
#include "Unit1.h"
#include "support/ModalWatcher.h"

TEST(ConstructionFailure, OneMessageTitledWithTheApplicationAndExitCodeZero) {
  ModalWatcher watcher;
  const int code = RunProject();
  EXPECT_EQ(code, 0);
  ASSERT_EQ(watcher.boxes().size(), 1u);
  EXPECT_EQ(watcher.boxes()[0].caption, "Quoravex");
  EXPECT_EQ(watcher.boxes()[0].icon, QMessageBox::Critical);
  EXPECT_FALSE(watcher.boxes()[0].text.isEmpty());
  ASSERT_NE(Form1, nullptr);
  EXPECT_FALSE(Form1->Window()->testAttribute(Qt::WA_WState_ExplicitShowHide)) << "the main window was never shown";
}
