#include "AtSpiSignal.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariant>
#include <QWidget>

namespace forms {

// The signal is sent as Qt's AT-SPI bridge sends its own, which rests on three
// of the bridge's internals, checked with Qt 6.4.2 (Debian 12) and 6.8.2
// (Debian 13):
// - the bridge's connection to the accessibility bus is registered with
//   QDBusConnection under the name "a11y";
// - it exports an object at "/org/a11y/atspi/accessible/" followed by
//   QAccessible::uniqueId() of its interface, and the application's root at
//   "/org/a11y/atspi/accessible/root";
// - an event is org.a11y.atspi.Event.Object with the arguments (detail,
//   detail1, detail2, value, (bus name, root path)), the AT-SPI form "siiv(so)".
// Should a Qt release change one of them, the signal goes nowhere (no
// connection by that name) or names no object, and the screen reader hears
// nothing of the change: nothing else breaks.
void SendDescriptionChange(QWidget* control, const QString& text) {
  QDBusConnection bus(QStringLiteral("a11y"));
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
  if (!bus.isConnected() || accessible == nullptr) return;
  const QString path = QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(accessible));
  QDBusMessage signal =
      QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("PropertyChange"));
  QDBusArgument application;
  application.beginStructure();
  application << bus.baseService() << QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"));
  application.endStructure();
  signal << QStringLiteral("accessible-description") << 0 << 0 << QVariant::fromValue(QDBusVariant(text))
         << QVariant::fromValue(application);
  bus.send(signal);
}

}  // namespace forms
