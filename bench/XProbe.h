#pragma once
// What the X benchmarks of startup_bench share: the programs' processes and
// their private X servers, /proc samples, and the watch on their windows.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace probe {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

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

void RemoveTree(const std::string& root);
void Stop(pid_t pid);
// Starts Xvfb on a display it picks itself; the display number, or -1.
int StartServer(pid_t& server);
// The fresh HOME, XDG folders and working folder that a measured program gets.
void MakeProgramFolders(const std::string& root);
// The environment of a program under test: this one's, less what ties it to a
// desktop session, with its own display, HOME and XDG folders.
std::vector<std::string> ProgramEnvironment(int display, const std::string& root);

struct Started {
  pid_t pid = 0;
  int instructions = -1;  // counter of the main thread, from its exec on
  Clock::time_point at;
};

// The child waits until the counter is on it, then becomes the program.
Started StartProgram(const std::string& program, const std::vector<std::string>& env, const std::string& cwd);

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

 private:
  void Handle(const XEvent& event) {
    if (event.type == CreateNotify && event.xcreatewindow.parent == root_) {
      damages_[event.xcreatewindow.window] = XDamageCreate(dpy_, event.xcreatewindow.window, XDamageReportNonEmpty);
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
    }
  }

  Display* dpy_;
  Window root_;
  int damageEvent_ = 0;
  std::map<Window, Damage> damages_;
  Clock::time_point lastGrab_;
};


void Key(Display* dpy, const std::vector<KeySym>& chord);
void PumpFor(Watcher& watcher, double seconds);
// Waits until `count` top-level windows are mapped, or two seconds have passed,
// then gives the program time to take its own activation request of the new
// window to the server, which it sends when it sees the map.
bool AwaitWindows(Watcher& watcher, std::size_t count);
// The main window takes the keyboard, as a window manager would hand it over.
void FocusMain(Display* dpy, Watcher& watcher);

// The latency of a key press to its visible repaint, typed into the trainer.
int ReportLatency(const std::string& program, int keys);

}  // namespace probe
