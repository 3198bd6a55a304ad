#pragma once
// The window system the program runs on (its Qt platform is chosen before Qt
// starts, in DisplayChoice.h), and the one policy for which window is active.
//
// Where a window manager runs (a Wayland compositor always, on X11 one that
// announces itself on the root window), it decides the activation and the
// program only asks for it. Where none runs (a bare X server), the program
// decides it itself, at the moments a window manager would.
class QString;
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

// The program's desktop entry, by its name without ".desktop", which every
// window names to the desktop: natively on Wayland as its app id, on X11 in
// _KDE_NET_WM_DESKTOP_FILE and _GTK_APPLICATION_ID (Plasma's and GNOME's
// ways to find an X11 window's entry). Qt takes both from its desktop file
// name; Qt 6.8 (Debian 13's) sets the X11 ones itself, Qt 6.4 (Debian 12's)
// does not, and there they are set here on every window Qt makes, as Qt 6.8
// does. WM_CLASS stays what Qt makes it from the program's name and title,
// which desktops that match by class find through StartupWMClass. Before the
// first window is made.
void NameDesktopEntry(const QString& id);

// A secondary window of the program, made and about to be shown, belongs
// to `main`, the main window: it is transient for it (X11's WM_TRANSIENT_FOR
// and the Wayland toplevel's parent, both taken at the show), not for the
// hidden window that leads Qt's window group. Only the window system learns
// of it: neither widget owns, hides or activates the other.
void BelongToMainWindow(QWidget* window, QWidget* main);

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
