// The latency of a key press to its visible repaint, black-box: one exercise
// of the trainer under a private Xvfb with no window manager, keys sent
// through XTest, and for each key the time from the press to the first Damage
// report on the main window after which its pixels differ from what they were
// before the key. The target is read from the screen, from the key the trainer
// lights up (its dark face, the program's own mark of the next key to press),
// so that a right key is right whatever the program drew; a wrong key is
// another key of the level's set and sounds the error tone, which goes to
// ALSA's null device of the program's own HOME. Keys are paced: each is sent
// once the one before has been shown, the window has been quiet a moment and
// the tone of a wrong key has had time to play, so that each key's CPU time
// (all threads, schedstat) is its own. Right and wrong keys are reported
// apart: median, 90th and 99th percentile and maximum, the medians of the
// first and the last 200 keys, and CPU time per key.
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>

#include "TrainerScreen.h"
#include "XProbe.h"

namespace probe {
namespace {

struct ImageGone {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

struct Image {
  std::unique_ptr<XImage, ImageGone> image;
  bool SameAs(const Image& other) const {
    if (!image || !other.image || image->height != other.image->height ||
        image->bytes_per_line != other.image->bytes_per_line)
      return false;
    return std::memcmp(image->data, other.image->data,
                       static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(image->height)) == 0;
  }
};

Image Grab(Display* dpy, Window window) {
  XWindowAttributes attributes;
  Image grabbed;
  if (XGetWindowAttributes(dpy, window, &attributes) == 0) return grabbed;
  grabbed.image.reset(XGetImage(dpy, window, 0, 0, static_cast<unsigned>(attributes.width),
                                static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap));
  return grabbed;
}

// The lit key, read where the server hands out 32-bit pixels (Xvfb at depth 24).
std::optional<KeySym> LitKey(const Image& shot) {
  const XImage* image = shot.image.get();
  if (image == nullptr || image->bits_per_pixel != 32 || image->byte_order != LSBFirst) return std::nullopt;
  return TrainerLitKey({reinterpret_cast<const unsigned char*>(image->data), image->width, image->height,
                        image->bytes_per_line});
}

struct Press {
  bool right = false;
  double latencyMs = -1;  // -1: no visible change within kGiveUp
  double cpuMs = 0;
  double switches = 0;  // context switches of all threads
};

void Report(const char* kind, const std::vector<Press>& keys, bool right) {
  std::vector<double> latency, cpu;
  double switches = 0;
  int unseen = 0;
  for (const Press& k : keys) {
    if (k.right != right) continue;
    cpu.push_back(k.cpuMs);
    switches += k.switches;
    if (k.latencyMs < 0) ++unseen;
    else latency.push_back(k.latencyMs);
  }
  if (latency.empty()) {
    std::printf("  %s keys: none measured\n", kind);
    return;
  }
  const std::size_t span = std::min<std::size_t>(200, latency.size());
  const double first = Percentile({latency.begin(), latency.begin() + static_cast<long>(span)}, 0.5);
  const double last = Percentile({latency.end() - static_cast<long>(span), latency.end()}, 0.5);
  double cpuSum = 0;
  for (const double c : cpu) cpuSum += c;
  std::printf("  %-5s %5zu keys: median %.2f ms, p90 %.2f, p99 %.2f, max %.2f; first 200 %.2f, last 200 %.2f "
              "(last / first %.2f); CPU per key %.3f ms (median %.3f), %.1f context switches%s\n",
              kind, cpu.size(), Percentile(latency, 0.5), Percentile(latency, 0.9), Percentile(latency, 0.99),
              Percentile(latency, 1.0), first, last, last / first, cpuSum / static_cast<double>(cpu.size()),
              Percentile(cpu, 0.5), switches / static_cast<double>(cpu.size()), unseen > 0 ? (", " + std::to_string(unseen) + " without a visible change").c_str() : "");
}

}  // namespace

int ReportLatency(const std::string& program, int keys) {
  std::vector<Press> measured;
  long unlit = 0;
  std::string failure;
  {
    ProgramRun run(program, "latency", [](const std::string& root) {
      std::ofstream(root + "/home/.asoundrc") << "pcm.!default { type null }\n";
    });
    failure = run.Failure();
    Display* dpy = run.X();
    const pid_t pid = run.Pid();
    Watcher* windows = failure.empty() ? &run.Windows() : nullptr;
    if (windows != nullptr && !windows->WaitForFirstPaint(std::chrono::seconds(20))) failure = "no paint within 20 s";
    if (failure.empty()) {
      Watcher& watcher = *windows;
      PumpFor(watcher, 0.5);
      FocusMain(dpy, watcher);
      probe::Key(dpy, {XK_Control_L, XK_s});
      if (!AwaitWindows(watcher, 2)) failure = "no start box";
    }
    if (failure.empty()) {
      Watcher& watcher = *windows;
      probe::Key(dpy, {XK_Return});
      PumpFor(watcher, 0.3);
      FocusMain(dpy, watcher);
      const Window main = watcher.first_;
      unsigned random = 12345;
      Image before = Grab(dpy, main);
      Sample cpuBefore = TakeSample(pid);
      for (int i = 0; i < keys; ++i) {
        const std::optional<KeySym> lit = LitKey(before);
        if (!lit) ++unlit;
        random = random * 1103515245u + 12345u;
        Press key;
        key.right = lit && (random >> 16) % 2 == 0;
        static const KeySym kSet[] = {XK_f, XK_space, XK_j};
        KeySym sym = lit.value_or(XK_f);
        if (!key.right)
          for (const KeySym other : kSet)
            if (other != sym) {
              sym = other;
              break;
            }
        const KeyCode code = XKeysymToKeycode(dpy, sym);
        const int damagesBefore = watcher.firstRepaints_;
        const auto pressed = Clock::now();
        XTestFakeKeyEvent(dpy, code, True, 0);
        XTestFakeKeyEvent(dpy, code, False, 0);
        XFlush(dpy);
        int checked = damagesBefore;
        while (key.latencyMs < 0 && Clock::now() - pressed < kGiveUp) {
          watcher.Pump(std::chrono::milliseconds(1));
          if (watcher.firstRepaints_ == checked) continue;
          checked = watcher.firstRepaints_;
          const auto damaged = watcher.damagedAt_;
          if (!Grab(dpy, main).SameAs(before)) key.latencyMs = Millis(damaged - pressed).count();
        }
        // Settled: quiet for a moment, and the pace kept.
        while (Clock::now() - pressed < kPace || Clock::now() - watcher.damagedAt_ < kQuiet)
          watcher.Pump(std::chrono::milliseconds(1));
        before = Grab(dpy, main);
        const Sample cpuAfter = TakeSample(pid);
        key.cpuMs = static_cast<double>(Growth(cpuBefore.onCpuNs, cpuAfter.onCpuNs)) / 1e6;
        key.switches = static_cast<double>(Growth(cpuBefore.switches, cpuAfter.switches));
        cpuBefore = cpuAfter;
        measured.push_back(key);
      }
    }
  }
  if (!failure.empty()) return std::printf("key latency: failed: %s\n", failure.c_str()), 0;
  std::printf("key press to visible repaint, %d keys through XTest, at most one each %lld ms, Xvfb without a window "
              "manager; the tone to ALSA's null device:\n",
              keys, static_cast<long long>(kPace.count()));
  Report("right", measured, true);
  Report("wrong", measured, false);
  if (unlit > 0) std::printf("  keys sent with no lit key on the screen (sent as wrong keys): %ld\n", unlit);
  return 0;
}

}  // namespace probe
