#pragma once
// A short text shown for a while under a control, as a tool tip is: it takes
// no focus, no clicks and no closing, and a screen reader says it once.
#include <QLabel>
#include <QTimer>

namespace forms {

class Tip : public QLabel {
 public:
  // How long a tip shows unless it is taken away earlier.
  static constexpr int kShownMs = 5000;

  // The control's tip, made on first use; it lives as long as the control.
  static Tip& Of(QWidget* control);
  // The control's tip, or nullptr before the first use.
  static Tip* Find(const QWidget* control);

  // Shows `text` under the control and has it spoken on the control that
  // holds the focus once the key being handled has moved it. A tip that
  // shows the same text already stays as it is, unspoken, its time running.
  void Show(const QString& text);
  // Takes it away before its time.
  void Hide();
  // Its time, running while it shows.
  const QTimer& Timer() const { return timer_; }
  // What the timer calls when the time is up; tests call it in its place.
  void TimeUp() { Hide(); }

 private:
  explicit Tip(QWidget* control);
  void Place();

  QWidget* control_;
  QTimer timer_;
};

}  // namespace forms
