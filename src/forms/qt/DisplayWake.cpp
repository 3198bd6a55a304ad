#include "DisplayWake.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QGuiApplication>

namespace forms {
namespace {

bool Readable(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return poll(&watched, 1, 0) > 0;
}

}  // namespace

ReadableWake::ReadableWake(int fd, QObject* parent) : QObject(parent), notifier_(fd, QSocketNotifier::Read) {
  connect(&notifier_, &QSocketNotifier::activated, this, [this] {
    ++wakes_;
    notifier_.setEnabled(false);
  });
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
    if (!notifier_.isEnabled() && !Readable(static_cast<int>(notifier_.socket()))) notifier_.setEnabled(true);
  });
}

void WakeWithTheDisplay() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return;
  new ReadableWake(xcb_get_file_descriptor(x11->connection()), qGuiApp);
}

}  // namespace forms
