// Cost of one judged key press: from the key event reaching the focused
// on-screen key to the next target's key holding the focus with the window
// repainted. Prints the median and the 99th percentile over many presses: in
// exercises of realistic length, on one long line, and for wrong keys, which
// also sound the error tone.
#include <QKeyEvent>

#include "BenchSupport.h"
#include "forms/qt/QtText.h"

namespace {

int KeyCode(const QString& text) { return text == " " ? int{Qt::Key_Space} : int{text.toUpper()[0].unicode()}; }

// Types `text` on whatever holds the focus and lets the loop repaint.
double TimeOneKey(const QString& text) {
  QWidget* focused = QApplication::focusWidget();
  const int key = KeyCode(text);
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  const double us = bench::TimeWithRepaint([&] { QApplication::sendEvent(focused, &press); });
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(focused, &release);
  return us;
}

QString PendingTarget() { return forms::ToQt(Form1->Label4->Caption()).toLower(); }

void Restart() {
  Form1->N3->Click();
  Form1->N2->Click();
  Form1->Timer1->SetInterval(100000);  // no tick interferes with the measurement
}

}  // namespace

int main() {
  bench::StartTrainer();
  Form1->N2->Click();
  Form1->Timer1->SetInterval(100000);

  // Exercises of 300 letters, about five minutes at the usual pace; the lines
  // grow with every press and each press redraws them.
  constexpr int kExercises = 20;
  constexpr int kLetters = 300;
  std::vector<double> micros;
  std::vector<double> lastOfExercise;
  for (int exercise = 0; exercise < kExercises; ++exercise) {
    if (exercise > 0) Restart();
    for (int i = 0; i < kLetters; ++i) {
      const double us = TimeOneKey(PendingTarget());
      if (exercise > 0) micros.push_back(us);  // the first one warms the caches
      if (i == kLetters - 1) lastOfExercise.push_back(us);
    }
  }
  if (Form1->Label2->Caption() != AnsiString("0")) {
    std::fprintf(stderr, "a right key was judged wrong: %s errors\n", Form1->Label2->Caption().c_str());
    return 1;
  }
  bench::PrintSummary("judged right key press, event to next key focused and repainted, exercises of 300 letters",
                      micros);
  std::printf("  at the %dth letter of an exercise: median %.1f us\n", kLetters, bench::Percentile(lastOfExercise, 0.5));

  // One long line: 3,000 letters, some fifty minutes at a letter a second.
  constexpr int kLongLetters = 3000;
  Restart();
  std::vector<double> longLine;
  std::vector<double> longTail;
  for (int i = 0; i < kLongLetters; ++i) {
    const double us = TimeOneKey(PendingTarget());
    longLine.push_back(us);
    if (i >= kLongLetters - 100) longTail.push_back(us);
  }
  bench::PrintSummary("judged right key press on one line of 3000 letters", longLine);
  std::printf("  letters 2901 to 3000: median %.1f us, 99th percentile %.1f us\n", bench::Percentile(longTail, 0.5),
              bench::Percentile(longTail, 0.99));

  // Wrong keys: the error count goes up and the error tone sounds before the
  // next target is presented. The tone holds the caller while it plays (20 ms)
  // when a sound device is there; without one it returns at once.
  Restart();
  std::vector<double> wrong;
  double firstWrong = 0;
  for (int i = 0; i < 50; ++i) {
    const QString target = PendingTarget();
    const QString other = target == "q" ? "w" : "q";
    const double us = TimeOneKey(other);
    if (i == 0) firstWrong = us;
    else wrong.push_back(us);
  }
  std::printf("judged wrong key press, with the error tone (50 presses):\n  first %.1f us (the device is opened), "
              "then median %.1f us, max %.1f us\n",
              firstWrong, bench::Percentile(wrong, 0.5), bench::Percentile(wrong, 1.0));
  return 0;
}
