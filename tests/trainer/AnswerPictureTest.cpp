// A key's answer on the screen: when the key's handler returns, the window
// shows what a full repaint of it shows, however the answer was painted (the
// typed line first, the rest after it, frames copied in parts).
#include <QImage>
#include <QScreen>
#include <QWindow>

#include "ExerciseFixture.h"
#include "support/FirstDifference.h"

namespace {

// What the window shows now: on the offscreen platform, its backing store.
QImage Shown() {
  QWidget* window = Form1->Window();
  return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The window painted afresh from scratch.
QImage Repainted() { return Form1->Window()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace

// Right and wrong keys from an empty line until both lines have long
// overflowed their fields (their parts cut afresh several times), the typed
// line green and then red.
TEST_F(ExerciseTest, EachAnswerShowsWhatAFullRepaintShows) {
  Start();
  QCoreApplication::processEvents();
  ASSERT_TRUE(FirstDifference(Shown(), Repainted()).isEmpty()) << "before the first key";
  for (int i = 0; i < 180; ++i) {
    const bool wrong = i % 7 == 3 || (i > 120 && i % 3 == 0);
    if (wrong) Type(Target() == "F" ? 'j' : 'f');
    else TypeTarget();
    const QString difference = FirstDifference(Shown(), Repainted());
    ASSERT_TRUE(difference.isEmpty()) << "key " << i << (wrong ? " (wrong)" : " (right)") << ", "
                                      << difference.toStdString();
  }
  EXPECT_NE(Errors(), AnsiString("0"));
  EXPECT_EQ(Form1->Edit2->FontColor(), clRed);
  EXPECT_GT(Typed().Length(), 150);
}
