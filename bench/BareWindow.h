#pragma once
// A window like the trainer's main window in plain Qt 6 Widgets, with no
// logic and no form library, laid out the same way: a menu bar, 6 labels, 3
// line edits (one hidden) and 71 push buttons, in similar fonts. Whatever the
// trainer costs beyond a program built on it is its own.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <vector>

// A key of the window's keyboard. Lit, it wears the face that marks the
// trainer's next key.
class BareKey : public QPushButton {
 public:
  using QPushButton::QPushButton;
  bool lit = false;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Built and shown.
struct BareWindow {
  BareWindow();
  QWidget window;
  std::vector<BareKey*> keys;    // in the order of the trainer's keyboard
  QLineEdit* typed = nullptr;    // the upper line
  QLineEdit* targets = nullptr;  // the lower line
  QLabel* errors = nullptr;      // the count of errors
};
