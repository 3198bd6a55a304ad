#pragma once
// Answers the modal message boxes that code under test opens, and records
// what each one showed. While it lives, every box is closed with OK as soon as
// its modal loop runs.
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <vector>

struct ShownBox {
  QString caption;
  QString text;
  QMessageBox::Icon icon;
};

class ModalWatcher {
 public:
  ModalWatcher();
  ~ModalWatcher();
  const std::vector<ShownBox>& boxes() const { return boxes_; }
  // Runs before the box is closed, while it is the active modal window.
  std::function<void(const ShownBox&)> onShown;

 private:
  QTimer poll_;
  std::vector<ShownBox> boxes_;
};
