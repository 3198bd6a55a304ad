#include "DisplayChoice.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

namespace forms {

namespace {

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

// The probes' connections that were answered, held until Qt has its own.
xcb_connection_t* heldX11 = nullptr;
int heldWayland = -1;

bool X11Answers(const char* display) {
  xcb_connection_t* connection = xcb_connect(display, nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    return false;
  }
  heldX11 = connection;
  return true;
}

// Where the Wayland client library looks: the socket handed over in
// WAYLAND_SOCKET, an absolute WAYLAND_DISPLAY, or that name (wayland-0 by
// default) in XDG_RUNTIME_DIR.
bool WaylandAnswers(const char* waylandDisplay) {
  if (Set(std::getenv("WAYLAND_SOCKET"))) return true;
  const std::string name = Set(waylandDisplay) ? waylandDisplay : "wayland-0";
  std::string path = name;
  if (name.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!Set(runtime)) return false;
    path = std::string(runtime) + "/" + name;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  path.copy(address.sun_path, path.size());
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return false;
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket);
    return false;
  }
  heldWayland = socket;
  return true;
}

// The names of displays that did not answer, each once.
class Unreachable {
 public:
  void Add(const char* variable, const char* value) {
    const std::string named = std::string(variable) + "=" + value;
    if (text_.find(named) != std::string::npos) return;
    text_ += (text_.empty() ? "" : ", ") + named;
  }
  std::string Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace

PlatformChoice ChoosePlatform(const char* qpaPlatform, const char* display, const char* waylandDisplay,
                              const DisplayProbe& answers) {
  Unreachable unreachable;
  // Whether the platform's display answers; one that is named and does not is noted.
  auto reached = [&](std::string_view platform, const char* variable, const char* value) {
    if (platform == "xcb" && !Set(value)) return false;  // Qt's X11 platform needs DISPLAY
    if (answers(platform)) return true;
    if (Set(value)) unreachable.Add(variable, value);
    return false;
  };
  // No platform to use: Qt will look for a display of its own choice and abort.
  auto none = [&] {
    return PlatformChoice{nullptr, unreachable.Text(), !Set(display) && !Set(waylandDisplay)};
  };
  if (Set(qpaPlatform)) {
    // Qt tries the platforms of the list in turn (with options after ':');
    // one that is not a desktop's needs no display.
    for (std::string_view list = qpaPlatform; !list.empty();) {
      const std::string_view entry = list.substr(0, list.find(';'));
      list.remove_prefix(entry.size() < list.size() ? entry.size() + 1 : list.size());
      const std::string_view name = entry.substr(0, entry.find(':'));
      if (name == "xcb") {
        if (reached("xcb", "DISPLAY", display)) return {};
      } else if (name.starts_with("wayland")) {
        if (reached("wayland", "WAYLAND_DISPLAY", waylandDisplay)) return {};
      } else if (!name.empty()) {
        return {};
      }
    }
    return none();
  }
  if (Set(display) && reached("xcb", "DISPLAY", display)) return {"xcb", ""};
  if (Set(waylandDisplay) && reached("wayland", "WAYLAND_DISPLAY", waylandDisplay)) return {"wayland", ""};
  return none();
}

const PlatformChoice& EnvironmentPlatform() {
  static const PlatformChoice choice = [] {
    const char* display = std::getenv("DISPLAY");
    const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    std::optional<bool> x11;
    std::optional<bool> wayland;
    return ChoosePlatform(std::getenv("QT_QPA_PLATFORM"), display, waylandDisplay, [&](std::string_view platform) {
      std::optional<bool>& known = platform == "xcb" ? x11 : wayland;
      if (!known) known = platform == "xcb" ? X11Answers(display) : WaylandAnswers(waylandDisplay);
      return *known;
    });
  }();
  return choice;
}

void ReleaseDisplayProbes() {
  if (heldX11 != nullptr) xcb_disconnect(heldX11);
  if (heldWayland >= 0) ::close(heldWayland);
  heldX11 = nullptr;
  heldWayland = -1;
}

}  // namespace forms
