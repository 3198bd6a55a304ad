#include "WindowSystem.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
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

// Made if need be: a window manager that starts later uses it.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const ReplyPtr<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name),
                            nullptr),
      &free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The window named by `window`'s _NET_SUPPORTING_WM_CHECK, or none (also
// when `window` is gone).
xcb_window_t SupportingWindow(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t check) {
  const ReplyPtr<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, check, XCB_ATOM_WINDOW, 0, 1),
                             nullptr),
      &free);
  if (!reply || reply->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(reply.get()) < 4) return XCB_NONE;
  return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// Adds `events` to those this client takes of `window`; false when the window is gone.
bool SelectEvents(xcb_connection_t* connection, xcb_window_t window, uint32_t events) {
  const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr), &free);
  if (!attributes) return false;
  if ((attributes->your_event_mask & events) == events) return true;
  const uint32_t mask = attributes->your_event_mask | events;
  // Checked, so that a window gone meanwhile is no error that Qt would print.
  const ReplyPtr<xcb_generic_error_t> error(
      xcb_request_check(connection, xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask)),
      &free);
  return !error;
}

// An X11 window manager names a window of its own on the root window, and that
// window names itself; a name left behind by one that has gone leads nowhere.
// The root window's property changes when one starts or is replaced, and the
// named window is destroyed when one ends: the answer is found again only
// then.
class WindowManagerWatch {
 public:
  explicit WindowManagerWatch(xcb_connection_t* connection) : connection_(connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    root_ = screen != nullptr ? screen->root : XCB_NONE;
    check_ = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    if (root_ == XCB_NONE || check_ == XCB_ATOM_NONE) return;
    SelectEvents(connection, root_, XCB_EVENT_MASK_PROPERTY_CHANGE);
    Detect();
  }

  bool Runs() const { return watched_ != XCB_NONE; }

  void Notice(const xcb_generic_event_t* event) {
    switch (event->response_type & 0x7F) {
      case XCB_PROPERTY_NOTIFY: {
        const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (changed->window == root_ && changed->atom == check_) Detect();
        break;
      }
      case XCB_DESTROY_NOTIFY:
        if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == watched_) Detect();
        break;
      default:
        break;
    }
  }

 private:
  void Detect() {
    watched_ = XCB_NONE;
    const xcb_window_t own = SupportingWindow(connection_, root_, check_);
    // Watched for its end before it is checked: one that ends in between fails the check.
    if (own == XCB_NONE || !SelectEvents(connection_, own, XCB_EVENT_MASK_STRUCTURE_NOTIFY)) return;
    if (SupportingWindow(connection_, own, check_) == own) watched_ = own;
  }

  xcb_connection_t* connection_;
  xcb_window_t root_ = XCB_NONE;
  xcb_atom_t check_ = XCB_ATOM_NONE;
  xcb_window_t watched_ = XCB_NONE;  // the running window manager's own window
};

// What the program follows of the X server's events, before Qt handles them.
class X11Events : public QAbstractNativeEventFilter {
 public:
  explicit X11Events(xcb_connection_t* connection)
      : windowManager(connection), activeWindow_(Atom(connection, "_NET_ACTIVE_WINDOW")) {}

  WindowManagerWatch windowManager;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE)
      return reinterpret_cast<const xcb_client_message_event_t*>(event)->type == activeWindow_;
    windowManager.Notice(event);
    return false;
  }

 private:
  xcb_atom_t activeWindow_;
};

X11Events* x11Events = nullptr;  // made by WatchTheWindowSystem on X11

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// The desktop entry's X11 hints on every window, set the moment Qt has made
// the window, before it is mapped, as Qt 6.8 sets them itself.
class DesktopEntryHints : public QObject {
 public:
  explicit DesktopEntryHints(xcb_connection_t* connection)
      : QObject(qApp),
        connection_(connection),
        hints_{Atom(connection, "_KDE_NET_WM_DESKTOP_FILE"), Atom(connection, "_GTK_APPLICATION_ID")},
        utf8_(Atom(connection, "UTF8_STRING")) {}

  QByteArray id;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::PlatformSurface || !object->isWindowType() ||
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() != QPlatformSurfaceEvent::SurfaceCreated)
      return false;
    const auto window = static_cast<xcb_window_t>(static_cast<QWindow*>(object)->winId());
    for (const xcb_atom_t hint : hints_)
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, hint, utf8_, 8,
                          static_cast<uint32_t>(id.size()), id.constData());
    return false;
  }

 private:
  xcb_connection_t* connection_;
  xcb_atom_t hints_[2];
  xcb_atom_t utf8_;
};
#endif

// The window whose hand-back after a box is still pending.
QPointer<QWidget>& PendingHandBack() {
  static QPointer<QWidget> pending;
  return pending;
}

void ActivateWhereNoWindowManager(QWidget* window) {
  if (WindowManagerRuns()) return;
  window->activateWindow();
  // The platform's answer to the request may come later or never; the
  // program goes on typing now.
  if (QApplication::activeWindow() != window) ForceActiveWindow(window);
}

}  // namespace

bool WindowManagerRuns() {
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return true;
  return x11Events != nullptr && x11Events->windowManager.Runs();
}

void WatchTheWindowSystem() {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr || x11Events != nullptr) return;
  x11Events = new X11Events(connection);  // lives with the process, as the connection does
  QCoreApplication::instance()->installNativeEventFilter(x11Events);
}

void NameDesktopEntry(const QString& id) {
  QGuiApplication::setDesktopFileName(id);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return;
  static DesktopEntryHints* hints = nullptr;  // lives with the application
  if (hints == nullptr) {
    hints = new DesktopEntryHints(connection);
    qApp->installEventFilter(hints);
  }
  hints->id = id.toUtf8();
#endif
}

void BelongToMainWindow(QWidget* window, QWidget* main) {
  QWindow* own = window->windowHandle();
  QWindow* parent = main->windowHandle();
  // A main window never shown has no window yet: the next show tries again.
  if (own == nullptr || parent == nullptr || own == parent || own->transientParent() == parent) return;
  own->setTransientParent(parent);
}

void ShowInFront(QWidget* window) {
  // A window manager may refuse to raise or activate a window that is shown
  // already (sway only marks it urgent), but puts one in front that is shown
  // anew. Without one, raising it does.
  if (window->isVisible() && !window->isActiveWindow()) {
    if (WindowManagerRuns()) window->hide();
    else window->raise();
  }
  PendingHandBack().clear();  // this window takes the activation now
  window->show();
  // Only asked for: a window not yet mapped that Qt counted as active at once
  // would give its focus before the window system, and a screen reader, know
  // the window.
  window->activateWindow();
}

QWidget* WindowBeforeBox() {
  QWidget* pending = PendingHandBack();
  PendingHandBack().clear();  // the new box hands back in its place
  return QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : pending;
}

void HandBackAfterBox(QWidget* window, QWidget* focus) {
  // Qt leaves no window active after a modal box where no window manager runs.
  if (window == nullptr || !window->isVisible()) return;
  if (focus != nullptr) focus->setFocus(Qt::OtherFocusReason);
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

void ReturnToMainWindow(QWidget* main) { ActivateWhereNoWindowManager(main); }

void ForceActiveWindow(QWidget* window) {
  // Deprecated since Qt 6.5 in favour of activateWindow(), which only asks the
  // platform; nothing else makes a window active where no one answers.
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  QApplication::setActiveWindow(window);
  QT_WARNING_POP
}

}  // namespace forms
