// The start-up: four windows in order, only the main window shown, and every
// way out ending with exit code 0.
#include <QApplication>
#include <QTimer>
#include <QWindow>

#include "TrainerFixture.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "support/ModalWatcher.h"

namespace {

std::vector<QWidget*> VisibleWindows() {
  std::vector<QWidget*> shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) shown.push_back(w);
  return shown;
}

// Runs the whole program; `whileRunning` runs inside its message loop.
int RunProgram(std::function<void()> whileRunning) {
  QTimer::singleShot(0, [whileRunning] { whileRunning(); });
  const int code = RunProject();
  return code;
}

// The windows go after each test, also after one whose assertion failed.
class Startup : public ::testing::Test {
 protected:
  void TearDown() override { Application->DestroyForms(); }
};

}  // namespace

TEST_F(Startup, CreatesFourWindowsWithTheMainWindowFirst) {
  StartProject();
  EXPECT_EQ(Application->Title(), AnsiString("Quoravex"));
  ASSERT_NE(Form1, nullptr);
  ASSERT_NE(Form2, nullptr);
  ASSERT_NE(Form3, nullptr);
  ASSERT_NE(AboutBox, nullptr);
  EXPECT_EQ(Application->MainForm(), Form1);
  EXPECT_EQ(Form2->Caption(), "Автоопределение скорости"_cp);
  EXPECT_EQ(Form3->Caption(), "Регулятор скорости"_cp);
  EXPECT_EQ(AboutBox->Caption(), "О программе"_cp);
  EXPECT_EQ(Form2->BorderStyle(), TBorderStyle::ToolWindow);
  EXPECT_EQ(Form3->BorderStyle(), TBorderStyle::ToolWindow);
  EXPECT_EQ(AboutBox->BorderStyle(), TBorderStyle::Dialog);
  EXPECT_TRUE(VisibleWindows().empty()) << "nothing is shown before the message loop";
}

TEST_F(Startup, ShowsOnlyTheMainWindowActiveAndClosingItEndsWithZero) {
  std::vector<QWidget*> shown;
  bool active = false;
  const int code = RunProgram([&] {
    active = QTest::qWaitForWindowActive(Form1->Window());
    shown = VisibleWindows();
    active = active && QApplication::activeWindow() == Form1->Window();
    Form1->Window()->close();
  });
  EXPECT_EQ(code, 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], Form1->Window());
  EXPECT_TRUE(active);
}

TEST_F(Startup, ClosingTheMainWindowEndsTheProgramWhileOthersAreShown) {
  std::size_t shownBeforeClose = 0;
  const int code = RunProgram([&] {
    Form1->N10->Click();
    Form1->N9->Click();
    Form1->N6->Click();
    shownBeforeClose = VisibleWindows().size();
    Form1->Window()->close();
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(shownBeforeClose, 4u);
}

// Every window names the desktop entry that the build installs, and the
// regulator, the auto-detection window and About are the main window's:
// transient for it, not children of it.
TEST_F(Startup, TheWindowsNameTheDesktopEntryAndTheOthersBelongToTheMainWindow) {
  QString entry;
  std::vector<QWindow*> transientParents;
  std::vector<QWidget*> parents;
  const int code = RunProgram([&] {
    entry = QGuiApplication::desktopFileName();
    Form1->N10->Click();
    Form1->N9->Click();
    Form1->N6->Click();
    for (TForm* form : std::initializer_list<TForm*>{Form1, Form2, Form3, AboutBox}) {
      transientParents.push_back(form->Window()->windowHandle()->transientParent());
      parents.push_back(form->Window()->parentWidget());
    }
    Form1->Window()->close();
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(entry, QStringLiteral(QUORAVEX_APP_ID));
  QWindow* main = Form1->Window()->windowHandle();
  EXPECT_EQ(transientParents, (std::vector<QWindow*>{nullptr, main, main, main}));
  EXPECT_EQ(parents, (std::vector<QWidget*>{nullptr, nullptr, nullptr, nullptr}));
}

TEST_F(Startup, SecondaryWindowsHideOnCloseAndKeepRunning) {
  bool hiddenAfterClose = false;
  bool mainStillShown = false;
  const int code = RunProgram([&] {
    Form1->N10->Click();
    Form3->Window()->close();
    hiddenAfterClose = !Form3->Visible();
    mainStillShown = Form1->Visible();
    Form1->Window()->close();
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(hiddenAfterClose);
  EXPECT_TRUE(mainStillShown);
}
