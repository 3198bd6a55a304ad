#include "WindowSystem.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace forms {

namespace {

// The X connection of the xcb platform; null on any other.
xcb_connection_t* X11Connection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&free)>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const ReplyPtr<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(strlen(name)), name),
                            nullptr),
      &free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The window named by `window`'s _NET_SUPPORTING_WM_CHECK, or none.
xcb_window_t SupportingWindow(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t check) {
  const ReplyPtr<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, check, XCB_ATOM_WINDOW, 0, 1),
                             nullptr),
      &free);
  if (!reply || reply->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(reply.get()) < 4) return XCB_NONE;
  return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// An X11 window manager names a window of its own on the root window, and that
// window names itself; a name left behind by one that has gone leads nowhere.
bool X11WindowManagerRuns(xcb_connection_t* connection) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
  if (screen == nullptr || check == XCB_ATOM_NONE) return false;
  const xcb_window_t own = SupportingWindow(connection, screen->root, check);
  return own != XCB_NONE && SupportingWindow(connection, own, check) == own;
}

class ActivationMessages : public QAbstractNativeEventFilter {
 public:
  explicit ActivationMessages(xcb_atom_t activeWindow) : activeWindow_(activeWindow) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    return reinterpret_cast<const xcb_client_message_event_t*>(event)->type == activeWindow_;
  }

 private:
  xcb_atom_t activeWindow_;
};

}  // namespace

bool WindowManagerRuns() {
  const QString platform = QGuiApplication::platformName();
  if (platform.startsWith(QLatin1String("wayland"))) return true;
  xcb_connection_t* connection = X11Connection();
  return connection != nullptr && X11WindowManagerRuns(connection);
}

void FollowTheWindowSystemsFocus() {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return;
  static ActivationMessages filter(Atom(connection, "_NET_ACTIVE_WINDOW"));
  QCoreApplication::instance()->installNativeEventFilter(&filter);
}

void ForceActiveWindow(QWidget* window) {
  // Deprecated since Qt 6.5 in favour of activateWindow(), which only asks the
  // platform; nothing else makes a window active where no one answers.
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  QApplication::setActiveWindow(window);
  QT_WARNING_POP
}

void ActivateWhereNoWindowManager(QWidget* window) {
  if (WindowManagerRuns()) return;
  window->activateWindow();
  // The platform's answer to the request may come later or never; the
  // program goes on typing now.
  if (QApplication::activeWindow() != window) ForceActiveWindow(window);
}

namespace {
QPointer<QWidget>& PendingHandBack() {
  static QPointer<QWidget> pending;
  return pending;
}
}  // namespace

void HandBackActivation(QWidget* window) {
  PendingHandBack() = window;
  // Posted, not timed: it comes with the next turn of the event loop.
  QMetaObject::invokeMethod(
      window,
      [window] {
        if (PendingHandBack() != window) return;
        PendingHandBack().clear();
        ActivateWhereNoWindowManager(window);
      },
      Qt::QueuedConnection);
}

QWidget* TakePendingHandBack() {
  QWidget* window = PendingHandBack();
  PendingHandBack().clear();
  return window;
}

}  // namespace forms
