#pragma once
// The answer to a typed key, shown in the order the typist looks for it. A
// key's handler changes several controls, and the event loop would paint them
// all together once it returns, after the key's release and whatever else is
// queued. Instead, the first read-only line that grows during the handler (the
// typed line) is painted and sent to the screen at once: where the window's
// backing store can be painted into directly, the line alone, as nothing
// else is; elsewhere with whatever else has changed until then. As the
// handler returns, the rest of what it changed follows, before anything else.
#include <QPointer>
#include <functional>

class QPainter;
class QRect;
class QWidget;

namespace forms {

class KeyAnswer {
 public:
  // A typed key's handler runs for as long as this lives, on `surface`.
  explicit KeyAnswer(QWidget* surface);
  ~KeyAnswer();
  KeyAnswer(const KeyAnswer&) = delete;
  KeyAnswer& operator=(const KeyAnswer&) = delete;

  // A read-only line has grown, in its `changed` rectangle, which is to be
  // repainted: the first one in a key's handler is shown now.
  static void LineGrew(QWidget* line, const QRect& changed);
  // The same for a line that `paint`s its `changed` rectangle opaquely, by
  // itself, with a painter in its own coordinates, and is not marked for
  // repainting there: whether it was shown alone; if not, the caller marks it.
  static bool ShowAlone(QWidget* line, const QRect& changed, const std::function<void(QPainter&)>& paint);

 private:
  KeyAnswer* outer_;
  QPointer<QWidget> window_;
  QPointer<QWidget> line_;  // the line shown, once one has grown
  bool shown_ = false;
};

}  // namespace forms
