// Input to a measured program through XTest, and waiting on its windows.
#include <X11/extensions/XTest.h>

#include "XProbe.h"

namespace probe {

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

void Key(Display* dpy, const std::vector<KeySym>& chord) {
  for (const KeySym sym : chord) XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, sym), True, 0);
  for (auto sym = chord.rbegin(); sym != chord.rend(); ++sym)
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, *sym), False, 0);
  XFlush(dpy);
}

void PumpFor(Watcher& watcher, double seconds) {
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (Clock::now() < end) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    watcher.Pump(std::max(std::chrono::milliseconds(1), left));
  }
}

// Waits until `count` top-level windows are mapped, or two seconds have passed,
// then gives the program time to take its own activation request of the new
// window to the server, which it sends when it sees the map.
bool AwaitWindows(Watcher& watcher, std::size_t count) {
  const auto end = Clock::now() + std::chrono::seconds(2);
  while (watcher.mapped_.size() < count && Clock::now() < end) watcher.Pump(std::chrono::milliseconds(10));
  PumpFor(watcher, 0.3);
  return watcher.mapped_.size() >= count;
}

// The main window takes the keyboard, as a window manager would hand it over.
void FocusMain(Display* dpy, Watcher& watcher) {
  XSetInputFocus(dpy, watcher.first_, RevertToParent, CurrentTime);
  XSync(dpy, False);
  PumpFor(watcher, 0.2);
}

}  // namespace probe
