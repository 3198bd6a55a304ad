#pragma once
// The window system the program runs on (its Qt platform is chosen before Qt
// starts, in DisplayChoice.h), and the one policy for which window is active.
//
// Where a window manager runs (a Wayland compositor always, on X11 one that
// announces itself on the root window), it decides the activation and the
// program only asks for it. Where none runs (a bare X server), the program
// decides it itself, at the moments a window manager would.
class QWidget;

namespace forms {

// Whether a window manager runs now. Known without asking the X server: the
// answer is found once and followed as window managers start and end.
bool WindowManagerRuns();

// Once, after the QApplication is made: follows the window managers of X11,
// and lets Qt count a window as active only when the window system has given
// it the focus. Qt's X11 platform takes a _NET_ACTIVE_WINDOW message that
// reaches one of its windows for the activation itself, also where the window
// manager refused the activation that Qt asked for (XWayland under sway does
// that); those messages are dropped.
void WatchTheWindowSystem();

// Shows `window` in front of the others, with the activation asked for.
void ShowInFront(QWidget* window);

// A modal box opens: the window it is to hand the activation back to when it
// closes. That is the active window, or, for a box right after a box, the one
// that the first box was handing back to.
QWidget* WindowBeforeBox();

// The box has closed: `focus` (may be null) takes the focus of `window` (may
// be null, or gone) again, and the activation goes back to `window` where no
// window manager gives it back. It waits for the event loop, as a window
// manager's would: the caller may move the focus first (Start gives it to the
// first target), and the window then comes back with that control focused,
// not the old one presented on the way.
void HandBackAfterBox(QWidget* window, QWidget* focus);

// The active secondary window has gone: the main window is active again,
// also where no window manager would pick one, so that typing goes on there.
void ReturnToMainWindow(QWidget* main);

// Makes Qt count `window` as active now, whatever the platform answers.
void ForceActiveWindow(QWidget* window);

}  // namespace forms
