// Start-up and idle cost of the trainer against a bare Qt 6 program, side by
// side: each program is started several times, the two in turn, each run under
// an X server of its own (Xvfb -displayfd) with a fresh HOME and XDG folders.
// Everything is watched from outside, the same way for both programs:
//   - first window mapped: the MapNotify of the first top-level window, seen
//     through SubstructureNotify on the root window;
//   - first paint: the first moment that window's pixels are not all of one
//     colour (the root is black, and a window without background shows it until
//     the program draws); the window is grabbed on every Damage report on it,
//     and every 2 ms as long as none has come;
//   - CPU time to first paint: the on-CPU time of all the program's threads
//     (schedstat) when the paint is seen, steadier than the wall clock on a
//     busy machine;
//   - instructions to first paint: user-space instructions of the main thread
//     from its exec on (perf_event_open), the steadiest figure of the work
//     done; left out where the kernel allows no counter;
//   - peak resident memory: VmHWM of /proc/PID/status;
//   - idle: CPU time (utime + stime of /proc/PID/stat, and the on-CPU time of
//     every thread from schedstat, which counts below a clock tick), context
//     switches of all threads, and Damage reports (repaints), over a stretch
//     in which nobody touches the program.
// With --all-windows the trainer's other three windows are then opened through
// XTest keystrokes (Ctrl+U, Ctrl+A, the "?" menu) and the idle stretch is
// measured again. It reports; it never fails on a figure.
//
// With --typing LETTERS it measures the trainer alone in one long exercise
// instead: Start by Ctrl+S and Enter, then LETTERS right keys typed through
// XTest, each sent once the window has shown the one before (its Damage
// report). The targets are known beforehand: the trainer draws them with the
// C library's rand, never seeded, from the level's "F J", as this program's
// own rand does. Reported: the trainer's CPU time per key (schedstat, all
// threads) over the first and the last thousand letters, and its peak
// resident memory after 100 letters and at the end.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "XProbe.h"

extern char** environ;

namespace {

using namespace probe;

struct Options {
  int runs = 7;
  double idleSeconds = 10;
  double settleSeconds = 2;
  bool allWindows = false;
  bool verbose = false;
  std::string trainer;
  std::string reference;
};

// One idle stretch.
struct Idle {
  double cpuPercent = 0;      // utime + stime, in clock ticks
  double onCpuUsPerS = 0;     // schedstat of all threads
  double switchesPerS = 0;    // voluntary + nonvoluntary, all threads
  double repaints = 0;        // Damage reports on the program's windows
};

struct Run {
  bool ok = false;
  std::string failure;
  double mappedMs = 0;
  double paintedMs = 0;
  double cpuToPaintMs = 0;  // on-CPU time of all threads when the paint was seen
  double instructionsToPaint = -1;  // millions, user space, main thread; -1: no counter
  double peakKiB = 0;
  Idle idle;
  // All four windows shown: About active, then the auto-detection window
  // active with the caret in its field.
  std::optional<Idle> aboutActive;
  std::optional<Idle> detectionActive;
};

}  // namespace

namespace probe {

// ---------------------------------------------------------------------------
// /proc

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

long long StatusField(const std::string& status, const char* name) {
  const std::string key = std::string(name) + ":";
  const std::size_t at = status.find(key);
  if (at == std::string::npos) return -1;
  return std::atoll(status.c_str() + at + key.size());
}

Sample TakeSample(pid_t pid) {
  Sample s;
  s.when = Clock::now();
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  if (close != std::string::npos) {
    // Fields after the command: 3 state ... 14 utime, 15 stime.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int n = 3; n <= 15 && fields >> field; ++n)
      if (n == 14 || n == 15) s.ticks += std::atoll(field.c_str());
  }
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
  if (DIR* dir = opendir(tasks.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      const long tid = std::atol(entry->d_name);
      const std::string status = ReadFile(tasks + entry->d_name + "/status");
      const long long v = StatusField(status, "voluntary_ctxt_switches");
      const long long nv = StatusField(status, "nonvoluntary_ctxt_switches");
      if (v >= 0 && nv >= 0) s.switches[tid] = v + nv;
      const std::string sched = ReadFile(tasks + entry->d_name + "/schedstat");
      if (!sched.empty()) s.onCpuNs[tid] = std::atoll(sched.c_str());
    }
    closedir(dir);
  }
  return s;
}

// Growth of per-thread counters; a thread born in between counts from zero.
long long Growth(const std::map<long, long long>& before, const std::map<long, long long>& after) {
  long long sum = 0;
  for (const auto& [tid, value] : after) {
    const auto found = before.find(tid);
    sum += value - (found == before.end() ? 0 : found->second);
  }
  return sum;
}

}  // namespace probe

namespace {

Idle Between(const Sample& a, const Sample& b, int repaints) {
  const double seconds = std::chrono::duration<double>(b.when - a.when).count();
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  Idle idle;
  idle.cpuPercent = static_cast<double>(b.ticks - a.ticks) / tick / seconds * 100.0;
  idle.onCpuUsPerS = static_cast<double>(Growth(a.onCpuNs, b.onCpuNs)) / 1000.0 / seconds;
  idle.switchesPerS = static_cast<double>(Growth(a.switches, b.switches)) / seconds;
  idle.repaints = repaints;
  return idle;
}

}  // namespace

namespace probe {

// ---------------------------------------------------------------------------
// Processes and folders

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void RemoveTree(const std::string& root) { nftw(root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

void QuietStreams() {
  const int devNull = open("/dev/null", O_RDWR);
  if (devNull < 0) return;
  dup2(devNull, STDIN_FILENO);
  dup2(devNull, STDOUT_FILENO);
  dup2(devNull, STDERR_FILENO);
  close(devNull);
}

// Starts Xvfb on a display it picks itself; the display number, or -1.
int StartServer(pid_t& server) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  server = fork();
  if (server == 0) {
    close(fds[0]);
    QuietStreams();
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-br", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[16];
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<std::size_t>(got));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) return -1;
  return std::atoi(number.c_str());
}

// The environment of a program under test: this one's, less what ties it to a
// desktop session, with its own display, HOME and XDG folders.
// The fresh HOME, XDG folders and working folder that a measured program gets.
void MakeProgramFolders(const std::string& root) {
  for (const char* sub : {"/home", "/home/.config", "/home/.cache", "/home/.local", "/home/.local/share",
                          "/home/.local/state", "/runtime", "/work"})
    mkdir((root + sub).c_str(), 0700);
}

std::vector<std::string> ProgramEnvironment(int display, const std::string& root) {
  static const char* const kDropped[] = {"DISPLAY=", "WAYLAND_DISPLAY=", "HOME=", "XDG_", "QT_", "DBUS_SESSION_BUS_ADDRESS=",
                                         "SESSION_MANAGER=", "XAUTHORITY=", "ALSA_", "LSAN_", "ASAN_"};
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (std::none_of(std::begin(kDropped), std::end(kDropped),
                     [&](const char* prefix) { return entry.rfind(prefix, 0) == 0; }))
      env.push_back(entry);
  }
  env.push_back("DISPLAY=:" + std::to_string(display));
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back("HOME=" + root + "/home");
  env.push_back("XDG_CONFIG_HOME=" + root + "/home/.config");
  env.push_back("XDG_CACHE_HOME=" + root + "/home/.cache");
  env.push_back("XDG_DATA_HOME=" + root + "/home/.local/share");
  env.push_back("XDG_STATE_HOME=" + root + "/home/.local/state");
  env.push_back("XDG_RUNTIME_DIR=" + root + "/runtime");
  return env;
}

// A counter of the user-space instructions of one thread, or -1 when the
// kernel allows none.
int CountInstructions(pid_t thread) {
  perf_event_attr attr{};
  attr.type = PERF_TYPE_HARDWARE;
  attr.size = sizeof attr;
  attr.config = PERF_COUNT_HW_INSTRUCTIONS;
  attr.disabled = 1;
  attr.enable_on_exec = 1;
  attr.exclude_kernel = 1;
  attr.exclude_hv = 1;
  return static_cast<int>(syscall(SYS_perf_event_open, &attr, thread, -1, -1, PERF_FLAG_FD_CLOEXEC));
}

long long ReadCounter(int fd) {
  long long value = 0;
  if (fd < 0 || read(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return -1;
  return value;
}

// The child waits until the counter is on it, then becomes the program.
Started StartProgram(const std::string& program, const std::vector<std::string>& env, const std::string& cwd) {
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
  int go[2];
  if (pipe(go) != 0) return {};
  Started started;
  started.pid = fork();
  if (started.pid == 0) {
    close(go[1]);
    char byte = 0;
    if (read(go[0], &byte, 1) != 1) _exit(125);
    close(go[0]);
    QuietStreams();
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execve(program.c_str(), argv, envp.data());
    _exit(127);
  }
  close(go[0]);
  if (started.pid > 0) started.instructions = CountInstructions(started.pid);
  started.at = Clock::now();
  // Without the byte the child ends itself, and the run reports it.
  if (write(go[1], "x", 1) != 1) std::fprintf(stderr, "startup_bench: could not release the program\n");
  close(go[1]);
  return started;
}

// ---------------------------------------------------------------------------
// The X side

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

namespace {

// Regulator (Ctrl+U), auto-detection (Ctrl+A), then About from the "?" menu
// (Alt+?, Down, Enter); each from the main window.
bool ShowOtherWindows(Display* dpy, Watcher& watcher) {
  FocusMain(dpy, watcher);
  Key(dpy, {XK_Control_L, XK_u});
  if (!AwaitWindows(watcher, 2)) return false;
  FocusMain(dpy, watcher);
  Key(dpy, {XK_Control_L, XK_a});
  if (!AwaitWindows(watcher, 3)) return false;
  FocusMain(dpy, watcher);
  Key(dpy, {XK_Alt_L, XK_Shift_L, XK_slash});
  PumpFor(watcher, 0.3);
  Key(dpy, {XK_Down});
  PumpFor(watcher, 0.1);
  Key(dpy, {XK_Return});
  return AwaitWindows(watcher, 4);  // the menu's popup is override-redirect and not counted
}

// Lets the program settle, then watches it through an idle stretch.
Idle MeasureIdle(Watcher& watcher, pid_t pid, const Options& options) {
  PumpFor(watcher, options.settleSeconds);
  watcher.repaints_ = 0;
  const Sample before = TakeSample(pid);
  PumpFor(watcher, options.idleSeconds);
  return Between(before, TakeSample(pid), watcher.repaints_);
}

Run MeasureOnce(const std::string& program, const Options& options, bool allWindows) {
  Run run;
  char pattern[] = "/tmp/quoravex-startup-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    run.failure = "mkdtemp failed";
    return run;
  }
  const std::string root = pattern;
  MakeProgramFolders(root);

  pid_t server = 0;
  const int display = StartServer(server);
  Display* dpy = display < 0 ? nullptr : XOpenDisplay((":" + std::to_string(display)).c_str());
  pid_t pid = 0;
  if (dpy == nullptr) {
    run.failure = "no Xvfb";
  } else {
    Watcher watcher(dpy);
    const std::vector<std::string> env = ProgramEnvironment(display, root);
    const Started started = StartProgram(program, env, root + "/work");
    const auto start = started.at;
    pid = started.pid;
    const auto deadline = start + std::chrono::seconds(20);
    while (!watcher.painted_ && Clock::now() < deadline) {
      watcher.Pump(std::chrono::milliseconds(watcher.first_ != 0 ? 2 : 20));
      if (watcher.GrabDue()) watcher.CheckPaint();
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        pid = 0;
        break;
      }
    }
    if (pid == 0) {
      run.failure = "the program ended before its first paint";
    } else if (!watcher.painted_) {
      run.failure = "no paint within 20 s";
    } else {
      const Sample painted = TakeSample(pid);
      run.instructionsToPaint = static_cast<double>(ReadCounter(started.instructions)) / 1e6;
      run.cpuToPaintMs = static_cast<double>(Growth({}, painted.onCpuNs)) / 1e6;
      run.mappedMs = Millis(watcher.mappedAt_ - start).count();
      run.paintedMs = Millis(watcher.paintedAt_ - start).count();
      run.idle = MeasureIdle(watcher, pid, options);
      run.peakKiB = static_cast<double>(StatusField(ReadFile("/proc/" + std::to_string(pid) + "/status"), "VmHWM"));
      run.ok = true;
      if (allWindows) {
        if (ShowOtherWindows(dpy, watcher)) {
          run.aboutActive = MeasureIdle(watcher, pid, options);
          // The windows in the order they were mapped: main, regulator, auto-detection, About.
          XSetInputFocus(dpy, watcher.mapped_[2], RevertToParent, CurrentTime);
          run.detectionActive = MeasureIdle(watcher, pid, options);
        }
      }
    }
    XCloseDisplay(dpy);
    if (started.instructions >= 0) close(started.instructions);
  }
  Stop(pid);
  Stop(server);
  RemoveTree(root);
  return run;
}

// ---------------------------------------------------------------------------
// A long exercise typed from outside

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
  char pattern[] = "/tmp/quoravex-typing-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return {.failure = "mkdtemp failed"};
  const std::string root = pattern;
  MakeProgramFolders(root);
  pid_t server = 0;
  const int display = StartServer(server);
  Display* dpy = display < 0 ? nullptr : XOpenDisplay((":" + std::to_string(display)).c_str());
  pid_t pid = 0;
  if (dpy == nullptr) {
    typing.failure = "no Xvfb";
  } else {
    Watcher watcher(dpy);
    const Started started = StartProgram(program, ProgramEnvironment(display, root), root + "/work");
    pid = started.pid;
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
    XCloseDisplay(dpy);
    if (started.instructions >= 0) close(started.instructions);
  }
  Stop(pid);
  Stop(server);
  RemoveTree(root);
  return typing;
}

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

// ---------------------------------------------------------------------------
// The table

struct Spread {
  double median = 0, min = 0, max = 0;
};

Spread Of(std::vector<double> values) {
  Spread s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  s.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  s.min = values.front();
  s.max = values.back();
  return s;
}

template <class Get>
Spread Collect(const std::vector<Run>& runs, Get get) {
  std::vector<double> values;
  for (const Run& r : runs)
    if (r.ok) values.push_back(get(r));
  return Of(values);
}

std::string Format(const Spread& s, const char* unit, int decimals) {
  char text[96];
  std::snprintf(text, sizeof text, "%.*f%s (%.*f–%.*f)", decimals, s.median, unit, decimals, s.min, decimals, s.max);
  return text;
}

std::string Ratio(const Spread& a, const Spread& b) {
  if (a.median == 0 && b.median == 0) return "both 0";
  if (b.median == 0) return "ref. 0";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f (%+.1f %%)", a.median / b.median, (a.median / b.median - 1) * 100);
  return text;
}

void Row(const char* what, const Spread& t, const Spread& r, const char* unit, int decimals) {
  std::printf("%-34s %-30s %-30s %s\n", what, Format(t, unit, decimals).c_str(), Format(r, unit, decimals).c_str(),
              Ratio(t, r).c_str());
}

void Usage() {
  std::fprintf(stderr,
               "usage: startup_bench [--runs N] [--idle SECONDS] [--settle SECONDS] [--all-windows] [--verbose]\n"
               "                     TRAINER REFERENCE\n"
               "       startup_bench --typing LETTERS TRAINER\n"
               "       startup_bench --latency KEYS TRAINER\n");
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  int typingLetters = 0;
  int latencyKeys = 0;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) options.runs = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--idle" && i + 1 < argc) options.idleSeconds = std::atof(argv[++i]);
    else if (arg == "--settle" && i + 1 < argc) options.settleSeconds = std::atof(argv[++i]);
    else if (arg == "--all-windows") options.allWindows = true;
    else if (arg == "--verbose") options.verbose = true;
    else if (arg == "--typing" && i + 1 < argc) typingLetters = std::max(1000, std::atoi(argv[++i]));
    else if (arg == "--latency" && i + 1 < argc) latencyKeys = std::max(1, std::atoi(argv[++i]));
    else if (!arg.empty() && arg[0] == '-') return Usage(), 2;
    else positional.push_back(arg);
  }
  if ((typingLetters > 0 || latencyKeys > 0) && positional.size() == 1) {
    char* absolute = realpath(positional[0].c_str(), nullptr);
    if (absolute == nullptr) return std::fprintf(stderr, "startup_bench: no such program: %s\n", positional[0].c_str()), 2;
    const std::string trainer = absolute;
    std::free(absolute);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    XSetErrorHandler(IgnoreXError);
    signal(SIGPIPE, SIG_IGN);
    return latencyKeys > 0 ? ReportLatency(trainer, latencyKeys) : ReportTyping(trainer, typingLetters);
  }
  if (positional.size() != 2) return Usage(), 2;
  // The programs start in a folder of their own.
  for (std::string* path : {&options.trainer, &options.reference}) {
    *path = positional[path == &options.trainer ? 0 : 1];
    char* absolute = realpath(path->c_str(), nullptr);
    if (absolute == nullptr) return std::fprintf(stderr, "startup_bench: no such program: %s\n", path->c_str()), 2;
    *path = absolute;
    std::free(absolute);
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);  // the table and the per-run lines in the order they were written
  XSetErrorHandler(IgnoreXError);  // a window may go away between an event and a grab
  signal(SIGPIPE, SIG_IGN);

  std::vector<Run> trainer;
  std::vector<Run> reference;
  for (int i = 0; i < options.runs; ++i) {
    // The order alternates, so that neither program always runs on a warmer machine.
    for (int k = 0; k < 2; ++k) {
      const bool isTrainer = (i + k) % 2 == 0;
      Run run = MeasureOnce(isTrainer ? options.trainer : options.reference, options, isTrainer && options.allWindows);
      if (options.verbose || !run.ok) {
        std::fprintf(stderr, "%s run %d: ", isTrainer ? "trainer" : "reference", i + 1);
        if (!run.ok) std::fprintf(stderr, "failed: %s\n", run.failure.c_str());
        else
          std::fprintf(stderr, "mapped %.1f ms, painted %.1f ms, CPU %.1f ms, VmHWM %.0f KiB, idle %.2f %% %.1f us/s %.1f cs/s %.0f repaints%s\n",
                       run.mappedMs, run.paintedMs, run.cpuToPaintMs, run.peakKiB, run.idle.cpuPercent, run.idle.onCpuUsPerS,
                       run.idle.switchesPerS, run.idle.repaints, run.aboutActive ? " (+ all windows)" : "");
      }
      (isTrainer ? trainer : reference).push_back(std::move(run));
    }
  }

  const auto okCount = [](const std::vector<Run>& runs) {
    return std::count_if(runs.begin(), runs.end(), [](const Run& r) { return r.ok; });
  };
  std::printf("start-up and idle, %ld + %ld runs, in turn, each under its own Xvfb with a fresh HOME; "
              "median (min–max)\n",
              static_cast<long>(okCount(trainer)), static_cast<long>(okCount(reference)));
  std::printf("%-34s %-30s %-30s %s\n", "", "trainer", "bare Qt reference", "trainer / reference");
  Row("start to first window mapped", Collect(trainer, [](const Run& r) { return r.mappedMs; }),
      Collect(reference, [](const Run& r) { return r.mappedMs; }), " ms", 1);
  Row("start to first paint", Collect(trainer, [](const Run& r) { return r.paintedMs; }),
      Collect(reference, [](const Run& r) { return r.paintedMs; }), " ms", 1);
  Row("CPU time to first paint", Collect(trainer, [](const Run& r) { return r.cpuToPaintMs; }),
      Collect(reference, [](const Run& r) { return r.cpuToPaintMs; }), " ms", 1);
  if (okCount(trainer) > 0 && Collect(trainer, [](const Run& r) { return r.instructionsToPaint; }).min >= 0)
    Row("instructions to first paint", Collect(trainer, [](const Run& r) { return r.instructionsToPaint; }),
        Collect(reference, [](const Run& r) { return r.instructionsToPaint; }), " M", 1);
  Row("peak resident memory (VmHWM)", Collect(trainer, [](const Run& r) { return r.peakKiB / 1024; }),
      Collect(reference, [](const Run& r) { return r.peakKiB / 1024; }), " MiB", 2);
  char label[64];
  std::snprintf(label, sizeof label, "idle CPU, %g s (utime+stime)", options.idleSeconds);
  Row(label, Collect(trainer, [](const Run& r) { return r.idle.cpuPercent; }),
      Collect(reference, [](const Run& r) { return r.idle.cpuPercent; }), " %", 2);
  Row("idle on-CPU time, all threads", Collect(trainer, [](const Run& r) { return r.idle.onCpuUsPerS; }),
      Collect(reference, [](const Run& r) { return r.idle.onCpuUsPerS; }), " us/s", 1);
  Row("idle context switches, all threads", Collect(trainer, [](const Run& r) { return r.idle.switchesPerS; }),
      Collect(reference, [](const Run& r) { return r.idle.switchesPerS; }), " /s", 2);
  Row("idle repaints (Damage reports)", Collect(trainer, [](const Run& r) { return r.idle.repaints; }),
      Collect(reference, [](const Run& r) { return r.idle.repaints; }), "", 0);

  if (options.allWindows) {
    const auto state = [&](const char* title, std::optional<Idle> Run::*which) {
      std::vector<Run> shown;
      for (const Run& r : trainer) {
        if (!r.ok || !(r.*which)) continue;
        Run copy = r;
        copy.idle = *(r.*which);
        shown.push_back(copy);
      }
      std::printf("  %-40s CPU %s, on-CPU %s, context switches %s, repaints %s (%zu runs)\n", title,
                  Format(Collect(shown, [](const Run& r) { return r.idle.cpuPercent; }), " %", 2).c_str(),
                  Format(Collect(shown, [](const Run& r) { return r.idle.onCpuUsPerS; }), " us/s", 1).c_str(),
                  Format(Collect(shown, [](const Run& r) { return r.idle.switchesPerS; }), " /s", 2).c_str(),
                  Format(Collect(shown, [](const Run& r) { return r.idle.repaints; }), "", 0).c_str(), shown.size());
    };
    std::printf("\ntrainer with all four windows shown, idle %g s:\n", options.idleSeconds);
    state("About active:", &Run::aboutActive);
    state("auto-detection active, caret in field:", &Run::detectionActive);
  }
  return 0;
}
