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
#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "XProbe.h"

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
  ProgramRun measured(program, "startup");
  run.failure = measured.Failure();
  if (!run.failure.empty()) return run;
  Display* dpy = measured.X();
  Watcher& watcher = measured.Windows();
  const auto start = measured.StartedAt();
  const auto deadline = start + std::chrono::seconds(20);
  bool ended = false;
  while (!watcher.painted_ && Clock::now() < deadline && !ended) {
    watcher.Pump(std::chrono::milliseconds(watcher.first_ != 0 ? 2 : 20));
    if (watcher.GrabDue()) watcher.CheckPaint();
    ended = measured.Ended();
  }
  if (ended) {
    run.failure = "the program ended before its first paint";
    return run;
  }
  if (!watcher.painted_) {
    run.failure = "no paint within 20 s";
    return run;
  }
  const pid_t pid = measured.Pid();
  const Sample painted = TakeSample(pid);
  run.instructionsToPaint = static_cast<double>(measured.Instructions()) / 1e6;
  run.cpuToPaintMs = static_cast<double>(Growth({}, painted.onCpuNs)) / 1e6;
  run.mappedMs = Millis(watcher.mappedAt_ - start).count();
  run.paintedMs = Millis(watcher.paintedAt_ - start).count();
  run.idle = MeasureIdle(watcher, pid, options);
  run.peakKiB = static_cast<double>(StatusField(ReadFile("/proc/" + std::to_string(pid) + "/status"), "VmHWM"));
  run.ok = true;
  if (allWindows && ShowOtherWindows(dpy, watcher)) {
    run.aboutActive = MeasureIdle(watcher, pid, options);
    // The windows in the order they were mapped: main, regulator, auto-detection, About.
    XSetInputFocus(dpy, watcher.mapped_[2], RevertToParent, CurrentTime);
    run.detectionActive = MeasureIdle(watcher, pid, options);
  }
  return run;
}

// The table.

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
