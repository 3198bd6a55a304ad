#pragma once
// Which Qt platform the program runs on, and which window decides what is
// active: the form library's one place for both.
class QWidget;

namespace forms {

// The platform to ask Qt for, from the environment's QT_QPA_PLATFORM, DISPLAY
// and WAYLAND_DISPLAY (null when unset): none when QT_QPA_PLATFORM names one;
// X11 wherever there is an X display, also XWayland in a Wayland session, since
// only X11 lets a window ask for its place; native Wayland without one; null
// leaves the choice to Qt.
const char* PreferredPlatform(const char* qpaPlatform, const char* display, const char* waylandDisplay);

// Whether a window manager decides which window is active: a Wayland
// compositor always, on X11 one that announces itself on the root window.
bool WindowManagerRuns();

// Makes `window` the active one, with its focus, where no window manager runs.
// Where one does, asking would let Qt count a window as active that the window
// manager refused to activate, so the program follows the window manager's
// focus instead.
void ActivateWhereNoWindowManager(QWidget* window);

}  // namespace forms
