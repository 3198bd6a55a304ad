// Cost of one judged key press: from the key event reaching the focused
// on-screen key to the next target's key holding the focus with the window
// repainted. Prints the median and the 99th percentile over many presses: in
// exercises of realistic length, on one long line, and for wrong keys, which
// also sound the error tone. Then one exercise that never ends: right keys,
// wrong keys and ticks at the first and the last thousand of 100,000 letters
// (the first argument sets another length).
#include <QKeyEvent>
#include <cstdlib>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "forms/qt/QtText.h"

namespace {

int KeyCode(const QString& text) { return text == " " ? int{Qt::Key_Space} : int{text.toUpper()[0].unicode()}; }

// Types `text` on whatever holds the focus and lets the loop repaint.
double TimeOneKey(const QString& text) {
  QWidget* focused = QApplication::focusWidget();
  if (focused == nullptr) {
    std::fprintf(stderr, "no widget holds the keyboard focus to type on\n");
    std::exit(1);
  }
  const int key = KeyCode(text);
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  const double us = bench::TimeWithRepaint([&] { QApplication::sendEvent(focused, &press); });
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(focused, &release);
  return us;
}

QString PendingTarget() { return forms::ToQt(Form1->Label4->Caption()).toLower(); }

// A key that is not the pending target.
QString WrongKey() { return PendingTarget() == "q" ? "w" : "q"; }

// Peak resident memory so far, in KiB, from /proc/self/status.
long PeakKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

void PrintStretch(const char* what, int from, int to, const std::vector<double>& micros) {
  std::printf("  %-34s letters %6d to %6d: median %7.1f us, 99th percentile %7.1f us, max %8.1f us\n", what, from, to,
              bench::Percentile(micros, 0.5), bench::Percentile(micros, 0.99), bench::Percentile(micros, 1.0));
}

double Ratio(const std::vector<double>& late, const std::vector<double>& early) {
  return bench::Percentile(late, 0.5) / bench::Percentile(early, 0.5);
}

// The loop's turn after a box: the window that had the keys gets them back
// (posted), as before the user's next key.
void StartExercise() {
  Form1->N2->Click();
  Form1->Timer1->SetInterval(100000);  // no tick interferes with the measurement
  QApplication::processEvents();
}

void Restart() {
  Form1->N3->Click();
  StartExercise();
}

}  // namespace

void EndlessExercise(int letters);

int main(int argc, char** argv) {
  const int endless = argc > 1 ? std::max(2000, std::atoi(argv[1])) : 100000;
  bench::StartTrainer();
  StartExercise();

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
  EndlessExercise(endless);
  return 0;
}

// One exercise, never finished, as a learner who practises for hours has it.
// A stretch is the first or the last thousand letters of the line.
void EndlessExercise(int letters) {
  constexpr int kStretch = 1000;
  const int lateFrom = letters - kStretch + 1;
  std::printf("one exercise of %d letters, never finished:\n", letters);

  // Right keys only: the typed line stays green, the lines are compared at every press.
  Restart();
  std::vector<double> rightEarly, rightLate;
  long peakAt100 = 0;
  for (int i = 1; i <= letters; ++i) {
    const double us = TimeOneKey(PendingTarget());
    if (i <= kStretch) rightEarly.push_back(us);
    if (i >= lateFrom) rightLate.push_back(us);
    if (i == 100) peakAt100 = PeakKiB();
  }
  if (Form1->Label2->Caption() != AnsiString("0") || Form1->Edit2->FontColor() != clGreen)
    std::fprintf(stderr, "a right key was judged wrong on the long line\n");
  // Ticks at the end of that line, and at the start of a fresh one.
  std::vector<double> tickLate, tickEarly;
  for (int i = 0; i < kStretch; ++i) tickLate.push_back(bench::TimeWithRepaint([] { Form1->Timer1->Tick(); }));
  const long peakAtEnd = PeakKiB();
  Restart();
  for (int i = 0; i < kStretch; ++i) tickEarly.push_back(bench::TimeWithRepaint([] { Form1->Timer1->Tick(); }));

  // Wrong keys, with the error tone: the first and the last thousand, right
  // keys in between.
  Restart();
  std::vector<double> wrongEarly, wrongLate;
  for (int i = 1; i <= letters; ++i) {
    const bool measured = i <= kStretch || i >= lateFrom;
    const double us = TimeOneKey(measured ? WrongKey() : PendingTarget());
    if (i <= kStretch) wrongEarly.push_back(us);
    if (i >= lateFrom) wrongLate.push_back(us);
  }

  PrintStretch("judged right key press", 1, kStretch, rightEarly);
  PrintStretch("", lateFrom, letters, rightLate);
  PrintStretch("judged wrong key press, with tone", 1, kStretch, wrongEarly);
  PrintStretch("", lateFrom, letters, wrongLate);
  PrintStretch("timer tick, target line at", 1, kStretch, tickEarly);
  PrintStretch("", letters + 1, letters + kStretch, tickLate);
  std::printf("  late / early median: right %.2f, wrong %.2f, tick %.2f\n", Ratio(rightLate, rightEarly),
              Ratio(wrongLate, wrongEarly), Ratio(tickLate, tickEarly));
  std::printf("  peak resident memory: %.1f MiB after 100 letters, %.1f MiB after %d (+%.2f MiB)\n",
              static_cast<double>(peakAt100) / 1024, static_cast<double>(peakAtEnd) / 1024, letters,
              static_cast<double>(peakAtEnd - peakAt100) / 1024);
}
