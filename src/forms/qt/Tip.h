#pragma once
// A short text shown for a while under a control, as a tool tip is: it takes
// no focus, no clicks and no closing, and a screen reader says it once.
#include <QLabel>

#include "../Timer.h"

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
  // Its time: a tick takes the tip away. Tests drive it.
  TTimer& Timer() { return timer_; }

 private:
  explicit Tip(QWidget* control);
  void Place();

  QWidget* control_;
  TTimer timer_;
};

}  // namespace forms
