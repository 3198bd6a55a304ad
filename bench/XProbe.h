#pragma once
// What the X benchmarks (startup_bench, answer_bench) share: the programs' processes and
// their private X servers, /proc samples, and the watch on their windows.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace probe {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

// The key benchmarks' pace: keys follow one another no faster than kPace (a
// typist's brisk pace, and time for a wrong key's 20 ms tone to play out); a
// window counts as settled after kQuiet without a Damage report; a key with
// no answer within kGiveUp is given up.
constexpr std::chrono::milliseconds kPace{60};
constexpr std::chrono::milliseconds kQuiet{6};
constexpr std::chrono::milliseconds kGiveUp{500};

std::string ReadFile(const std::string& path);
long long StatusField(const std::string& status, const char* name);

struct Sample {
  Clock::time_point when;
  long long ticks = 0;                          // utime + stime of the process
  std::map<long, long long> switches;           // per thread
  std::map<long, long long> onCpuNs;            // per thread
};

Sample TakeSample(pid_t pid);
// Growth of per-thread counters; a thread born in between counts from zero.
long long Growth(const std::map<long, long long>& before, const std::map<long, long long>& after);

int IgnoreXError(Display*, XErrorEvent*);

class Watcher {
 public:
  explicit Watcher(Display* display) : dpy_(display), root_(XDefaultRootWindow(display)) {
    int error = 0;
    XDamageQueryExtension(dpy_, &damageEvent_, &error);
    XSelectInput(dpy_, root_, SubstructureNotifyMask);
    XSync(dpy_, False);
  }

  // Handles what the server has sent, waiting up to `wait` for the first of it.
  void Pump(std::chrono::milliseconds wait) {
    if (XPending(dpy_) == 0) {
      pollfd p{XConnectionNumber(dpy_), POLLIN, 0};
      poll(&p, 1, static_cast<int>(wait.count()));
    }
    while (XPending(dpy_) > 0) {
      XEvent event;
      XNextEvent(dpy_, &event);
      Handle(event);
    }
  }

  void CheckPaint() {
    if (first_ == 0 || painted_) return;
    lastGrab_ = Clock::now();
    XWindowAttributes attributes;
    if (XGetWindowAttributes(dpy_, first_, &attributes) == 0 || attributes.map_state != IsViewable) return;
    XImage* image = XGetImage(dpy_, first_, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return;
    const unsigned long corner = XGetPixel(image, 0, 0);
    bool uniform = true;
    for (int y = 0; y < image->height && uniform; ++y)
      for (int x = 0; x < image->width && uniform; ++x) uniform = XGetPixel(image, x, y) == corner;
    XDestroyImage(image);
    if (!uniform) {
      painted_ = true;
      paintedAt_ = Clock::now();
    }
  }

  bool GrabDue() const { return first_ != 0 && !painted_ && Clock::now() - lastGrab_ >= std::chrono::milliseconds(2); }

  // Reads the server until the first window has painted or `limit` has
  // passed; whether it painted.
  bool WaitForFirstPaint(std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!painted_ && Clock::now() < deadline) {
      Pump(std::chrono::milliseconds(first_ != 0 ? 2 : 20));
      if (GrabDue()) CheckPaint();
    }
    return painted_;
  }

  Window first_ = 0;
  Clock::time_point mappedAt_;
  bool painted_ = false;
  Clock::time_point paintedAt_;
  int repaints_ = 0;            // Damage reports since the last reset
  int firstRepaints_ = 0;       // of them on the first window, never reset
  Clock::time_point damagedAt_; // when the last Damage report was read
  std::vector<Window> mapped_;  // top-level windows in the order they were mapped
  // Set before the program makes its windows: each drawing on a window is
  // reported with its rectangle (XDamageReportRawRectangles) and handed here.
  bool rawRectangles = false;
  std::function<void(Window, const XRectangle&)> damaged;

 private:
  void Handle(const XEvent& event) {
    if (event.type == CreateNotify && event.xcreatewindow.parent == root_) {
      damages_[event.xcreatewindow.window] = XDamageCreate(
          dpy_, event.xcreatewindow.window, rawRectangles ? XDamageReportRawRectangles : XDamageReportNonEmpty);
    } else if (event.type == MapNotify && event.xmap.event == root_) {
      const Window w = event.xmap.window;
      if (std::find(mapped_.begin(), mapped_.end(), w) == mapped_.end() && !event.xmap.override_redirect)
        mapped_.push_back(w);
      if (first_ == 0 && !event.xmap.override_redirect) {
        first_ = w;
        mappedAt_ = Clock::now();
        CheckPaint();
      }
    } else if (event.type == damageEvent_ + XDamageNotify) {
      const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
      XDamageSubtract(dpy_, notify.damage, None, None);
      ++repaints_;
      damagedAt_ = Clock::now();
      if (notify.drawable == first_) ++firstRepaints_;
      if (notify.drawable == first_) CheckPaint();
      if (damaged) damaged(notify.drawable, notify.area);
    }
  }

  Display* dpy_;
  Window root_;
  int damageEvent_ = 0;
  std::map<Window, Damage> damages_;
  Clock::time_point lastGrab_;
};


// The value below which the share `p` (0..1) of the values lies, the nearest one.
inline double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

void Key(Display* dpy, const std::vector<KeySym>& chord);
void PumpFor(Watcher& watcher, double seconds);
// Waits until `count` top-level windows are mapped, or two seconds have passed,
// then gives the program time to take its own activation request of the new
// window to the server, which it sends when it sees the map.
bool AwaitWindows(Watcher& watcher, std::size_t count);
// The main window takes the keyboard, as a window manager would hand it over.
void FocusMain(Display* dpy, Watcher& watcher);

// One measured program on an X server of its own (ProgramRun.cpp): a private
// Xvfb, fresh HOME, XDG and working folders, and the program started there,
// its windows watched from before its start and the user-space instructions
// of its main thread counted from its exec on, where the kernel allows. When
// the run goes, the program and the server are stopped and the folders
// removed.
class ProgramRun {
 public:
  // `name` names the folder; `prepare` may write into the fresh folders before
  // the program starts.
  ProgramRun(const std::string& program, const char* name,
             const std::function<void(const std::string& root)>& prepare = {});
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  const std::string& Failure() const { return failure_; }  // empty: the program runs
  Display* X() const { return dpy_; }
  Watcher& Windows() { return *watcher_; }
  pid_t Pid() const { return pid_; }
  Clock::time_point StartedAt() const { return startedAt_; }
  long long Instructions() const;  // so far; -1 without a counter
  // Whether the program has ended by itself.
  bool Ended();

 private:
  std::string failure_;
  std::string root_;
  pid_t server_ = 0;
  Display* dpy_ = nullptr;
  std::unique_ptr<Watcher> watcher_;
  pid_t pid_ = 0;
  int instructions_ = -1;
  Clock::time_point startedAt_;
};

// The latency of a key press to its visible repaint, typed into the trainer.
int ReportLatency(const std::string& program, int keys);
// One long exercise of right keys typed into the trainer.
int ReportTyping(const std::string& program, int letters);

}  // namespace probe
