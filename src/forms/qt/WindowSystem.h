#pragma once
// Which window decides what is active, on the Qt platform the program runs
// on (chosen before Qt starts, in DisplayChoice.h).
class QWidget;

namespace forms {

// Whether a window manager decides which window is active: a Wayland
// compositor always, on X11 one that announces itself on the root window.
bool WindowManagerRuns();

// Lets Qt count a window as active only when the window system has given it
// the focus. Qt's X11 platform takes a _NET_ACTIVE_WINDOW message that reaches
// one of its windows for the activation itself, also where the window manager
// refused the activation that Qt asked for (XWayland under sway does that);
// those messages are dropped. Once, after the QApplication is made.
void FollowTheWindowSystemsFocus();

// The activation the form library sets itself (after a modal box, when a
// secondary window goes), which a window manager makes where one runs; where
// none runs it is so at once.
void ActivateWhereNoWindowManager(QWidget* window);

// Makes Qt count `window` as active now, whatever the platform answers.
void ForceActiveWindow(QWidget* window);

// The activation handed back to `window` after a modal box, where no window
// manager does it: once the event loop runs, as a window manager's would, so
// that a focus move the caller makes first is the one presented.
void HandBackActivation(QWidget* window);

// The window whose hand-back is still pending, or null; that hand-back is
// called off (a newer box or a window shown now takes the activation).
QWidget* TakePendingHandBack();

}  // namespace forms
