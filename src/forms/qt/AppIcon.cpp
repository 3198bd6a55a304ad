#include "AppIcon.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace forms {
namespace {

// Never freed: an icon holds pictures, which may not outlive the application.
QIcon& Kept() {
  static auto* const icon = new QIcon;
  return *icon;
}

bool AWindowIsOnScreen() {
  const QList<QWidget*> windows = QApplication::topLevelWidgets();
  for (const QWidget* window : windows) {
    const QWindow* handle = window->windowHandle();
    if (window->isVisible() && handle != nullptr && handle->isExposed()) return true;
  }
  return false;
}

// Waits for the first paint of a window, then gives the icon one turn of the
// event loop later, when that frame has gone out whole.
class IconHandOver : public QObject {
 public:
  explicit IconHandOver(QIcon icon) : QObject(qApp), icon_(std::move(icon)) {
    setObjectName(QStringLiteral("forms.icon-hand-over"));
    latest_->setSingleShot(true);
    latest_->setObjectName(QStringLiteral("forms.icon-hand-over.latest"));
    connect(latest_, &QTimer::timeout, this, &IconHandOver::Give);
    latest_->start(kIconHandOverLatestMs);
    qApp->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
      qApp->removeEventFilter(this);
      latest_->stop();
      QMetaObject::invokeMethod(this, &IconHandOver::Give, Qt::QueuedConnection);
    }
    return false;
  }

  void Give() {
    qApp->removeEventFilter(this);
    QApplication::setWindowIcon(icon_);
    deleteLater();
  }

 private:
  QIcon icon_;
  QTimer* latest_ = new QTimer(this);
};

QPointer<IconHandOver>& Pending() {
  static QPointer<IconHandOver> pending;
  return pending;
}

}  // namespace

void SetProgramIcon(const QIcon& icon) {
  Kept() = icon;
  if (IconHandOver* old = Pending()) {
    qApp->removeEventFilter(old);
    old->deleteLater();
  }
  if (AWindowIsOnScreen()) {
    QApplication::setWindowIcon(icon);
    return;
  }
  Pending() = new IconHandOver(icon);
}

QIcon ProgramIcon() { return Kept(); }

}  // namespace forms
