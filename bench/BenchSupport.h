#pragma once
// What the in-process benchmarks share: the trainer started on Qt's offscreen
// platform with every modal box answered, a clock, and the summary lines.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Project1.h"
#include "Unit1.h"

namespace bench {

// Starts the trainer with its main window shown, as the message loop leaves it.
inline void StartTrainer() {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  StartProject();
  Form1->Show();
  QApplication::processEvents();
  // Answers the boxes that Start and Finish open modally.
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->button(QMessageBox::Ok)->click();
  });
  poll->start(0);
}

// Microseconds that `work` takes, with the repaint of what it changed, as the
// message loop would do it next.
template <class Work>
double TimeWithRepaint(Work&& work) {
  const auto begin = std::chrono::steady_clock::now();
  work();
  QApplication::processEvents();
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(end - begin).count();
}

inline double Percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  return samples[static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1))];
}

inline void PrintSummary(const char* what, const std::vector<double>& micros) {
  std::printf("%s (%zu samples):\n  median %.1f us, 99th percentile %.1f us, max %.1f us\n", what, micros.size(),
              Percentile(micros, 0.5), Percentile(micros, 0.99), Percentile(micros, 1.0));
}

}  // namespace bench
