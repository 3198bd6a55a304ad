#pragma once
// Qt reads the X connection on a thread of its own, which then wakes the GUI
// thread: a key waits for two wake-ups, one after the other, before it is
// handled, and waking an idle processor is the slowest step of the way from
// the key to the screen. The GUI thread also watching the connection wakes
// with the reader, and is awake when the reader hands the key over.
#include <QObject>
#include <QSocketNotifier>

namespace forms {

// Wakes the GUI thread when `fd` becomes readable, and leaves the reading to
// whoever reads it: woken, it watches no more until the loop is about to wait
// with nothing left to read, lest it spin while the reader has not read yet.
class ReadableWake : public QObject {
 public:
  ReadableWake(int fd, QObject* parent);
  // How often the GUI thread was woken by the descriptor.
  int Wakes() const { return wakes_; }

 private:
  QSocketNotifier notifier_;
  int wakes_ = 0;
};

// On X11, the GUI thread watches the display's connection so.
void WakeWithTheDisplay();

}  // namespace forms
