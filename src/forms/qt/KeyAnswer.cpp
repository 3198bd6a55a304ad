#include "KeyAnswer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace forms {
namespace {

KeyAnswer* current = nullptr;  // the key being answered, on the GUI thread

}  // namespace

KeyAnswer::KeyAnswer(QWidget* surface) : outer_(current), window_(surface->window()) { current = this; }

KeyAnswer::~KeyAnswer() {
  current = outer_;
  // What the loop's own update request would paint, painted now; that request
  // then finds nothing left to do.
  if (window_.isNull() || !window_->isVisible()) return;
  QEvent paintNow(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(window_, &paintNow);
}

void KeyAnswer::LineGrew(QWidget* line, const QRect& changed) {
  if (current == nullptr || current->shown_) return;
  current->shown_ = true;
  // Paints everything that is due in the window, not the line alone, and
  // flushes it to the screen before the handler goes on.
  line->repaint(changed);
}

}  // namespace forms
