#include "Tip.h"

#include <QApplication>
#include <QPointer>
#include <QToolTip>

#include "Accessibility.h"
#include "OwnChild.h"

namespace forms {

Tip::Tip(QWidget* control)
    : QLabel(control, Qt::ToolTip | Qt::FramelessWindowHint), control_(control) {
  setObjectName(QStringLiteral("Tip"));
  // Never the active window, never the focus, never in the way of a click.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setPalette(QToolTip::palette());
  setFont(QToolTip::font());
  setForegroundRole(QPalette::ToolTipText);
  setBackgroundRole(QPalette::ToolTipBase);
  setAutoFillBackground(true);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setMargin(4);
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(kShownMs);
  QObject::connect(&timer_, &QTimer::timeout, this, &Tip::TimeUp);
}

Tip& Tip::Of(QWidget* control) {
  if (Tip* tip = Find(control)) return *tip;
  return *new Tip(control);
}

Tip* Tip::Find(const QWidget* control) { return OwnChild<Tip>(control); }

void Tip::Show(const QString& text) {
  if (isVisible() && this->text() == text) return;
  setText(text);
  adjustSize();
  Place();
  show();
  timer_.start();  // a full time again for a new text
  // Spoken after the rest of the key's handling, which may give another
  // control the focus: the reader speaks what the focused control says.
  QPointer<Tip> self(this);
  QTimer::singleShot(0, this, [self, text] {
    if (self && self->isVisible() && self->text() == text) Announce(QApplication::focusWidget(), text);
  });
}

void Tip::Hide() {
  timer_.stop();
  hide();
}

// Just under the control, at its left edge, as a tool tip hangs under what it explains.
void Tip::Place() { move(control_->mapToGlobal(QPoint(0, control_->height() + 2))); }

}  // namespace forms
