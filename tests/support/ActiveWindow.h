#pragma once
// Waiting for a window of the program to be the active one.
#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Until `window` itself has the window system's focus and is the active
// window as the program counts it, the one whose widgets take the keys.
// QTest::qWaitForWindowActive asks whether the window's QWindow is active,
// which Qt counts it also while only its transient parent has the focus: for
// a secondary window, while the main window still has the keys.
[[nodiscard]] inline bool WaitUntilActive(QWidget* window, int timeout = 5000) {
  return QTest::qWaitFor(
      [window] {
        return QGuiApplication::focusWindow() == window->windowHandle() && QApplication::activeWindow() == window;
      },
      timeout);
}
