#include "FocusRequest.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include "Accessibility.h"

namespace forms {
namespace {

// A menu is open, or the menu bar has the keyboard, with its focus (see MenuKeys.h).
bool MenuActive() {
  if (qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr) return true;
  return qobject_cast<QMenuBar*>(QApplication::focusWidget()) != nullptr;
}

QString SpokenName(QWidget* control) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
  return accessible ? accessible->text(QAccessible::Name) : control->accessibleName();
}

// The focus move that waits for the menu, and the watch for its closing.
class Deferred : public QObject {
 public:
  static Deferred& Instance() {
    static auto* instance = new Deferred;  // lives with the application
    return *instance;
  }

  void Wait(QWidget* control) {
    if (target_.isNull()) qApp->installEventFilter(this);
    target_ = control;
  }

  void Drop() {
    if (target_.isNull()) return;
    target_.clear();
    qApp->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool barLeft = event->type() == QEvent::FocusOut && qobject_cast<QMenuBar*>(watched);
    const bool menuClosed = event->type() == QEvent::Hide && qobject_cast<QMenu*>(watched);
    // Checked once the menu has finished closing and the bar has handed the
    // focus back.
    if (barLeft || menuClosed) QTimer::singleShot(0, this, [this] { TryNow(); });
    return false;
  }

 private:
  void TryNow() {
    if (target_.isNull() || MenuActive()) return;
    QPointer<QWidget> control = target_;
    Drop();
    if (!control->hasFocus()) control->setFocus(Qt::OtherFocusReason);
  }

  QPointer<QWidget> target_;
};

}  // namespace

void RequestFocus(QWidget* control) {
  if (MenuActive()) {
    Deferred::Instance().Wait(control);
    return;
  }
  Deferred::Instance().Drop();
  if (control->hasFocus()) Announce(control, SpokenName(control));
  else control->setFocus(Qt::OtherFocusReason);
}

}  // namespace forms
