// The program's icon reaches the windows after the first frame a window
// shows, so that drawing and sending it does not hold that frame up; at once
// where a window is on screen already, and at the latest after a while where
// none shows a frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "forms/qt/AppIcon.h"

namespace {

QIcon Plain(Qt::GlobalColor colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(colour);
  return QIcon(pixmap);
}

// A window that notes which icon the windows had when it painted first.
class Window : public QWidget {
 public:
  bool painted = false;
  qint64 iconAtFirstPaint = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (painted) return;
    painted = true;
    iconAtFirstPaint = QApplication::windowIcon().cacheKey();
  }
};

class AppIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
    QApplication::setWindowIcon(QIcon());
  }
  static qint64 WindowsIcon() { return QApplication::windowIcon().cacheKey(); }
  static bool WindowsHaveAnIcon() { return !QApplication::windowIcon().isNull(); }
  static void Settle() {
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
  }
};

TEST_F(AppIcon, TheWindowsGetItOnceAWindowHasShownItsFirstFrame) {
  const QIcon replaced = Plain(Qt::yellow), icon = Plain(Qt::red);
  forms::SetProgramIcon(replaced);
  forms::SetProgramIcon(icon);  // before any frame: only the later one is given
  EXPECT_FALSE(WindowsHaveAnIcon());
  EXPECT_EQ(forms::ProgramIcon().cacheKey(), icon.cacheKey());

  Window window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Settle();
  ASSERT_TRUE(window.painted);
  EXPECT_EQ(window.iconAtFirstPaint, QIcon().cacheKey()) << "the icon was given before the first frame";
  EXPECT_EQ(WindowsIcon(), icon.cacheKey());
  EXPECT_EQ(window.windowIcon().cacheKey(), icon.cacheKey());
}

TEST_F(AppIcon, AWindowOnScreenGetsANewIconAtOnce) {
  Window window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QIcon icon = Plain(Qt::green);
  forms::SetProgramIcon(icon);
  EXPECT_EQ(WindowsIcon(), icon.cacheKey());
}

TEST_F(AppIcon, WithoutAFrameTheWindowsGetItAtTheLatestAfterAWhile) {
  const QIcon icon = Plain(Qt::blue);
  forms::SetProgramIcon(icon);
  auto* latest = qApp->findChild<QTimer*>(QStringLiteral("forms.icon-hand-over.latest"));
  ASSERT_NE(latest, nullptr);
  EXPECT_TRUE(latest->isActive());
  EXPECT_EQ(latest->interval(), forms::kIconHandOverLatestMs);
  Settle();
  EXPECT_FALSE(WindowsHaveAnIcon());
  latest->start(0);  // its time has come
  Settle();
  EXPECT_EQ(WindowsIcon(), icon.cacheKey());
}

}  // namespace
