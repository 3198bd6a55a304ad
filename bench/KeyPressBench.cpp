// Cost of one judged right key press: from the key event reaching the focused
// on-screen key to the next target's key holding the focus with the window
// repainted. Prints the median and the 99th percentile over many presses.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Project1.h"
#include "Unit1.h"
#include "forms/qt/QtText.h"

namespace {

// Answers the Start box, which the exercise opens modally.
void AnswerModalBoxes() {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->button(QMessageBox::Ok)->click();
  });
  poll->start(0);
}

double Percentile(std::vector<double> samples, double p) {
  std::sort(samples.begin(), samples.end());
  return samples[static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1))];
}

// Types the pending target on the focused key and lets the loop repaint.
double TimeOneRightKey() {
  const QString target = forms::ToQt(Form1->Label4->Caption()).toLower();
  QWidget* focused = QApplication::focusWidget();
  const int key = target == " " ? int{Qt::Key_Space} : int{target.toUpper()[0].unicode()};
  const auto begin = std::chrono::steady_clock::now();
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, target);
  QApplication::sendEvent(focused, &press);
  QApplication::processEvents();  // the repaint of what changed, as the loop does it
  const auto end = std::chrono::steady_clock::now();
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, target);
  QApplication::sendEvent(focused, &release);
  return std::chrono::duration<double, std::micro>(end - begin).count();
}

}  // namespace

int main() {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  StartProject();
  Form1->Show();
  QApplication::processEvents();
  AnswerModalBoxes();
  Form1->N2->Click();

  // Exercises of 300 letters, about five minutes at the usual pace; the lines
  // grow with every press and each press redraws them.
  constexpr int kExercises = 20;
  constexpr int kLetters = 300;
  std::vector<double> micros;
  std::vector<double> lastOfExercise;
  for (int exercise = 0; exercise < kExercises; ++exercise) {
    if (exercise > 0) {
      Form1->N3->Click();
      Form1->N2->Click();
    }
    Form1->Timer1->SetInterval(100000);  // no tick interferes with the measurement
    for (int i = 0; i < kLetters; ++i) {
      const double us = TimeOneRightKey();
      if (exercise > 0) micros.push_back(us);  // the first one warms the caches
      if (i == kLetters - 1) lastOfExercise.push_back(us);
    }
  }
  if (Form1->Label2->Caption() != AnsiString("0")) {
    std::fprintf(stderr, "a right key was judged wrong: %s errors\n", Form1->Label2->Caption().c_str());
    return 1;
  }
  std::printf("judged right key press, event to next key focused and repainted (%zu presses):\n", micros.size());
  std::printf("  median %.1f us, 99th percentile %.1f us, max %.1f us\n", Percentile(micros, 0.5),
              Percentile(micros, 0.99), Percentile(micros, 1.0));
  std::printf("  at the %dth letter of an exercise: median %.1f us\n", kLetters, Percentile(lastOfExercise, 0.5));
  return 0;
}
