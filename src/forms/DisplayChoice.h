#pragma once
// Which display the program is to reach and which Qt platform serves it,
// chosen from the environment before Qt starts: plain C++ and libxcb, no Qt,
// so that a display that does not answer can be named where Qt would abort.
#include <functional>
#include <string>
#include <string_view>

namespace forms {

// Whether the display server that a platform connects to answers: "xcb" for
// DISPLAY's X server, "wayland" for WAYLAND_DISPLAY's compositor.
using DisplayProbe = std::function<bool(std::string_view platform)>;

struct PlatformChoice {
  // To ask Qt for; null leaves the choice to Qt.
  const char* platform = nullptr;
  // When no display that Qt would use answers: those the environment names,
  // as "DISPLAY=:99, WAYLAND_DISPLAY=wayland-1". Empty when one answers, when
  // the platform needs none, or when none is named.
  std::string unreachable;
  // Neither DISPLAY nor WAYLAND_DISPLAY names a display, and Qt would need one.
  bool noDisplay = false;
};

// From QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY (null when unset). When
// QT_QPA_PLATFORM names platforms, Qt chooses among them and only their
// displays are probed. Otherwise X11 wherever an X display answers, also
// XWayland in a Wayland session, since only X11 lets a window ask for its
// place; native Wayland where the compositor answers and the X display does
// not; with neither, the choice is left to Qt.
PlatformChoice ChoosePlatform(const char* qpaPlatform, const char* display, const char* waylandDisplay,
                              const DisplayProbe& answers);

// The choice for this process's environment, made once: each display is
// probed at most once, by one connection.
const PlatformChoice& EnvironmentPlatform();

// Closes the probes' connections that were answered, once Qt has connected:
// an X server lets a client in some 50 ms late when another has just gone.
void ReleaseDisplayProbes();

}  // namespace forms
