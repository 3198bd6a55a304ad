// One long exercise typed into the trainer from outside: CPU time per key and
// memory over thousands of right keys.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>

#include "XProbe.h"

namespace probe {
namespace {

struct Typing {
  std::string failure;  // empty: the run went through
  double firstUsPerKey = 0, lastUsPerKey = 0;
  double peakAt100KiB = 0, peakAtEndKiB = 0;
  double seconds = 0;
  long slowKeys = 0;        // keys whose repaint did not come within 250 ms
  bool lineGreen = false;   // the typed line shows green and nothing red
};

long long OnCpuNs(pid_t pid) { return Growth({}, TakeSample(pid).onCpuNs); }

double PeakKiB(pid_t pid) {
  return static_cast<double>(StatusField(ReadFile("/proc/" + std::to_string(pid) + "/status"), "VmHWM"));
}

// Waits for the next Damage report of the program's windows; false after `limit`.
bool AwaitRepaint(Watcher& watcher, std::chrono::milliseconds limit) {
  const int before = watcher.repaints_;
  const auto end = Clock::now() + limit;
  while (watcher.repaints_ == before && Clock::now() < end) watcher.Pump(std::chrono::milliseconds(1));
  watcher.Pump(std::chrono::milliseconds(0));
  return watcher.repaints_ != before;
}

// The bottom 32 rows of the main window hold only the typed line: its text is
// drawn in green (0, 128, 0) until a key is judged wrong, then in red.
bool TypedLineGreen(Display* dpy, Window main) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(dpy, main, &attributes) == 0 || attributes.height < 32) return false;
  XImage* image = XGetImage(dpy, main, 0, attributes.height - 32, static_cast<unsigned>(attributes.width), 32,
                            AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  long green = 0, red = 0;
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
      green += pixel == 0x008000 ? 1 : 0;
      red += pixel == 0xFF0000 ? 1 : 0;
    }
  XDestroyImage(image);
  return green > 0 && red == 0;
}

Typing MeasureTyping(const std::string& program, int letters) {
  Typing typing;
  ProgramRun run(program, "typing");
  typing.failure = run.Failure();
  if (typing.failure.empty()) {
    Display* dpy = run.X();
    Watcher& watcher = run.Windows();
    const pid_t pid = run.Pid();
    if (!watcher.WaitForFirstPaint(std::chrono::seconds(20))) typing.failure = "no paint within 20 s";
    if (typing.failure.empty()) {
      // Start: Ctrl+S opens the start box, Enter closes it, and the first target is drawn.
      PumpFor(watcher, 0.5);
      FocusMain(dpy, watcher);
      Key(dpy, {XK_Control_L, XK_s});
      if (!AwaitWindows(watcher, 2)) typing.failure = "no start box";
    }
    if (typing.failure.empty()) {
      Key(dpy, {XK_Return});
      PumpFor(watcher, 0.2);
      FocusMain(dpy, watcher);
      static const KeySym kKeys[] = {XK_f, XK_space, XK_j};  // the level's "F J"
      int target = std::rand() % 3;  // the target Start presented
      const auto began = Clock::now();
      long long cpuAt = OnCpuNs(pid);
      for (int i = 1; i <= letters; ++i) {
        if (i == letters - 999) cpuAt = OnCpuNs(pid);
        Key(dpy, {kKeys[target]});
        target = std::rand() % 3;  // the one the key press presents next
        if (!AwaitRepaint(watcher, std::chrono::milliseconds(250))) ++typing.slowKeys;
        if (i == 100) typing.peakAt100KiB = PeakKiB(pid);
        if (i == 1000) typing.firstUsPerKey = static_cast<double>(OnCpuNs(pid) - cpuAt) / 1000.0 / 1000.0;
      }
      PumpFor(watcher, 0.3);
      typing.lastUsPerKey = static_cast<double>(OnCpuNs(pid) - cpuAt) / 1000.0 / 1000.0;
      typing.seconds = std::chrono::duration<double>(Clock::now() - began).count();
      typing.peakAtEndKiB = PeakKiB(pid);
      typing.lineGreen = TypedLineGreen(dpy, watcher.first_);
    }
  }
  return typing;
}

}  // namespace

int ReportTyping(const std::string& program, int letters) {
  const Typing t = MeasureTyping(program, letters);
  if (!t.failure.empty()) {
    std::printf("long exercise: failed: %s\n", t.failure.c_str());
    return 0;
  }
  std::printf("one exercise of %d right keys typed through XTest, each after the repaint of the one before (%.0f s):\n",
              letters, t.seconds);
  std::printf("  trainer CPU time per key, all threads: letters 1-1000 %.2f ms, letters %d-%d %.2f ms, "
              "last / first %.2f\n",
              t.firstUsPerKey / 1000, letters - 999, letters, t.lastUsPerKey / 1000, t.lastUsPerKey / t.firstUsPerKey);
  std::printf("  peak resident memory (VmHWM): %.2f MiB after 100 letters, %.2f MiB at the end (+%.2f MiB)\n",
              t.peakAt100KiB / 1024, t.peakAtEndKiB / 1024, (t.peakAtEndKiB - t.peakAt100KiB) / 1024);
  std::printf("  typed line at the end: %s; keys without a repaint within 250 ms: %ld\n",
              t.lineGreen ? "green, every key judged right" : "NOT green (a key was judged wrong or the line is not shown)",
              t.slowKeys);
  return 0;
}

}  // namespace probe
