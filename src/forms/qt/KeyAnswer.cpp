#include "KeyAnswer.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace forms {
namespace {

KeyAnswer* current = nullptr;  // the key being answered, on the GUI thread

// Qt's X11 backing store shares its image with the X server, and before it
// paints over a part that it has sent since its last round trip to the server
// it makes one, lest the server be still reading that part. The typed line is
// sent at every key, so the next key's first paint would begin with a round
// trip. It is made instead as soon as the loop comes back from the key, by a
// paint of nothing over the line, begun and ended: it changes no pixel and
// sends none, and leaves the next key's paint nothing to wait for.
void WaitForServerWhenIdle(QWidget* line) {
  static const bool sharesImage = QGuiApplication::platformName() == QLatin1String("xcb");
  static bool pending = false;
  if (!sharesImage || pending) return;
  pending = true;
  QTimer::singleShot(0, qApp, [line = QPointer<QWidget>(line)] {
    pending = false;
    if (line.isNull()) return;
    QWidget* window = line->window();
    QBackingStore* store = window->backingStore();
    // A window with an alpha channel has each painted part cleared first.
    if (store == nullptr || !line->isVisible() || store->window()->format().hasAlpha()) return;
    store->beginPaint(QRect(line->mapTo(window, QPoint()), line->size()));
    store->endPaint();
  });
}

}  // namespace

KeyAnswer::KeyAnswer(QWidget* surface) : outer_(current), window_(surface->window()) { current = this; }

KeyAnswer::~KeyAnswer() {
  current = outer_;
  // What the loop's own update request would paint, painted now; that request
  // then finds nothing left to do.
  if (window_.isNull() || !window_->isVisible()) return;
  QEvent paintNow(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(window_, &paintNow);
  if (!line_.isNull()) WaitForServerWhenIdle(line_);
}

bool KeyAnswer::ShowAlone(QWidget* line, const QRect& changed, const std::function<void(QPainter&)>& paint) {
  // Platforms whose backing store is an image in this process, sent by flush.
  static const bool ownsImage = QGuiApplication::platformName() == QLatin1String("xcb") ||
                                QGuiApplication::platformName() == QLatin1String("offscreen");
  if (current == nullptr || current->shown_ || !ownsImage || !line->isVisible()) return false;
  QWidget* window = line->window();
  QBackingStore* store = window->backingStore();
  if (store == nullptr || window->windowHandle() == nullptr || !window->windowHandle()->isExposed()) return false;
  current->shown_ = true;
  current->line_ = line;
  const QPoint origin = line->mapTo(window, QPoint());
  const QRect at = changed.translated(origin);
  store->beginPaint(at);
  {
    QPainter painter(store->paintDevice());
    painter.translate(origin);
    painter.setClipRect(changed);
    paint(painter);
  }
  store->endPaint();
  store->flush(at);
  return true;
}

void KeyAnswer::LineGrew(QWidget* line, const QRect& changed) {
  if (current == nullptr || current->shown_) return;
  current->shown_ = true;
  current->line_ = line;
  // Paints everything that is due in the window, not the line alone, and
  // flushes it to the screen before the handler goes on.
  line->repaint(changed);
}

}  // namespace forms
