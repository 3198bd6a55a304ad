// The answer to a key, black-box and the same for every program: the trainer
// (one or more builds of it) and TIPP10, each under an Xvfb of its own with no
// window manager, all running at once and measured in interleaved rounds. A key
// goes through XTest; every drawing on the program's window comes back as a
// Damage report with its rectangle (XDamageReportRawRectangles), and that
// rectangle is grabbed at once through shared memory. Replaying the grabs over
// the picture from before the key tells, for each key:
//   - first change: the time from the press to the first Damage report after
//     which a named region of the window differs from before the key. For the
//     trainer the region is the typed line (its stored layout puts it at 8, 320
//     of the client area, 593 x 24, under the menu bar): the typed letter is
//     visible. For TIPP10 it is its typing strip, a fixed rectangle of its
//     750 x 520 training window (81, 71, 588 x 33);
//   - answer complete: the first Damage report after which the whole window
//     equals what it shows once settled (no report for a while): for the
//     trainer the typed letter, the new target, the next key lit and the counts;
//   - CPU time: the on-CPU time of all the program's threads (schedstat) from
//     just before the key until it has settled.
// The target is read from the screen: the trainer's lit key (level 1, F, J or
// the space bar); TIPP10's lit key of its first lesson (asdf jkl;, the space bar
// and Enter), found by its difference from TIPP10's keyboard before the lesson
// began. A wrong key is another key of the set, and follows a right key only:
// TIPP10 marks the first of wrong keys in a row and shows nothing for the
// others. The trainer's wrong key also sounds the error tone, into ALSA's null
// device; TIPP10's lesson has no sound. Each round starts with one key that is
// not counted (it restarts the trainer's pace timer, whose tick would otherwise
// come in between), and every tenth trial sends no key, to count the changes
// that the region shows on its own. It reports; it never fails on a figure.
//
// usage: answer_bench [--rounds N] [--keys N] [--tipp10 PATH] [--pictures DIR] LABEL=TRAINER...
// Each trainer is named by its label; CPU time is compared with the first.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TrainerScreen.h"
#include "XProbe.h"

namespace probe {
namespace {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// A window's pixels, 32 bits each, row after row.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;

  bool operator==(const Picture&) const = default;
  bool SameIn(const Picture& other, const Rect& r) const {
    for (int y = r.y; y < r.y + r.height; ++y) {
      const auto row = static_cast<std::ptrdiff_t>(y) * width + r.x;
      if (!std::equal(pixels.begin() + row, pixels.begin() + row + r.width, other.pixels.begin() + row)) return false;
    }
    return true;
  }
  PixelView View() const {
    return {reinterpret_cast<const unsigned char*>(pixels.data()), width, height, 4 * width};
  }
};

// The part of a picture that one grab brought.
struct Patch {
  Rect rect;
  std::vector<std::uint32_t> pixels;
  void ApplyTo(Picture& picture) const {
    for (int y = 0; y < rect.height; ++y)
      std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * rect.width, rect.width,
                  picture.pixels.begin() + static_cast<std::ptrdiff_t>(rect.y + y) * picture.width + rect.x);
  }
};

// Grabs rectangles of one window through shared memory: the server copies
// them, nothing crosses the socket, and a grab holds the server up no longer
// than a copy of that rectangle.
class Grabber {
 public:
  Grabber(Display* dpy, Window window) : dpy_(dpy), window_(window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(dpy, window, &attributes) == 0 || !XShmQueryExtension(dpy)) return;
    visual_ = attributes.visual;
    depth_ = attributes.depth;
    width_ = attributes.width;
    height_ = attributes.height;
    shm_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4,
                        IPC_CREAT | 0600);
    if (shm_.shmid < 0) return;
    shm_.shmaddr = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    shmctl(shm_.shmid, IPC_RMID, nullptr);  // gone once both sides let go
    if (shm_.shmaddr == reinterpret_cast<char*>(-1)) return;
    shm_.readOnly = False;
    attached_ = XShmAttach(dpy, &shm_) != 0;
    XSync(dpy, False);
  }
  ~Grabber() {
    if (attached_) XShmDetach(dpy_, &shm_);
    if (shm_.shmaddr != nullptr && shm_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm_.shmaddr);
  }
  Grabber(const Grabber&) = delete;
  Grabber& operator=(const Grabber&) = delete;

  bool Ok() const { return attached_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The rectangle's pixels, or none where the server gave none.
  std::optional<Patch> Grab(const Rect& r) {
    XImage* image = XShmCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, shm_.shmaddr, &shm_,
                                    static_cast<unsigned>(r.width), static_cast<unsigned>(r.height));
    if (image == nullptr) return std::nullopt;
    std::optional<Patch> patch;
    if (image->bits_per_pixel == 32 && XShmGetImage(dpy_, window_, image, r.x, r.y, AllPlanes)) {
      patch.emplace();
      patch->rect = r;
      patch->pixels.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
      for (int y = 0; y < r.height; ++y)
        std::memcpy(patch->pixels.data() + static_cast<std::ptrdiff_t>(y) * r.width,
                    image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line,
                    static_cast<std::size_t>(r.width) * 4);
    }
    XDestroyImage(image);  // a shared-memory image frees only itself
    return patch;
  }

  std::optional<Picture> Whole() {
    std::optional<Patch> all = Grab({0, 0, width_, height_});
    if (!all) return std::nullopt;
    return Picture{width_, height_, std::move(all->pixels)};
  }

 private:
  Display* dpy_;
  Window window_;
  Visual* visual_ = nullptr;
  int depth_ = 0, width_ = 0, height_ = 0;
  XShmSegmentInfo shm_{};
  bool attached_ = false;
};

enum class Kind { Trainer, Tipp10 };

// Where set (--pictures DIR), each program's window before and after its
// first keys goes there: to see what the regions hold.
std::string pictures;

struct Press {
  bool right = false;
  double firstMs = -1;     // -1: the region did not change
  double completeMs = -1;  // -1: the window did not settle on a new picture
  double cpuMs = 0;
};

// TIPP10's keys of its first lesson, on its keyboard: the rectangle inside
// each key's face, in its 750 x 520 training window.
struct Tipp10Key {
  KeySym sym;
  Rect face;
};
constexpr Tipp10Key kTipp10Keys[] = {
    {XK_a, {154, 234, 31, 30}},         {XK_s, {194, 234, 31, 30}}, {XK_d, {234, 234, 31, 30}},
    {XK_f, {274, 234, 31, 30}},         {XK_j, {394, 234, 31, 30}}, {XK_k, {434, 234, 31, 30}},
    {XK_l, {474, 234, 31, 30}},         {XK_semicolon, {514, 234, 31, 30}},
    {XK_Return, {596, 234, 68, 30}},    {XK_space, {244, 314, 260, 30}},
};
constexpr int kTipp10Width = 750, kTipp10Height = 520;
constexpr Rect kTipp10Strip{81, 71, 588, 33};
constexpr int kTrainerClientHeight = 352;
// In the client area: the typed line, and the label that shows the key
// pressed (a space shows there only).
constexpr Rect kTrainerTyped[] = {{8, 320, 593, 24}, {424, 8, 45, 24}};

// TIPP10 starts in English, its introduction not shown, with lesson 1 chosen.
// Its strip moves its text on by whole jumps (ticker speed 0) rather than
// scrolling it a pixel at a time on a timer for a while after each key: the
// strip then changes only when a key is answered, and at a jump.
void PrepareTipp10(const std::string& root) {
  std::filesystem::create_directories(root + "/home/.config/TIPP10");
  std::ofstream(root + "/home/.config/TIPP10/TIPP10.conf")
      << "[main]\ncheck_illustration=false\nlanguage_gui=en\nlanguage_layout=us_qwerty_win\n"
         "language_lesson=en_us_qwerty\n[settings]\nticker_speed=0\n";
}

void QuietAlsa(const std::string& root) {
  std::ofstream(root + "/home/.asoundrc") << "pcm.!default { type null }\n";
}

// One measured program.
class Subject {
 public:
  Subject(std::string label, std::string path, Kind kind)
      : label_(std::move(label)), path_(std::move(path)), kind_(kind) {}

  const std::string& Label() const { return label_; }
  // The programs start in a folder of their own.
  const std::string& Path() const { return path_; }
  void SetPath(std::string path) { path_ = std::move(path); }
  Kind Type() const { return kind_; }
  const std::string& Failure() const { return failure_; }
  const std::vector<Press>& Presses() const { return presses_; }
  int IdleTrials() const { return idleTrials_; }
  int IdleChanges() const { return idleChanges_; }
  long Unread() const { return unread_; }
  long Unsettled() const { return unsettled_; }

  // Starts the program and brings it to its first key.
  void Start() {
    run_ = std::make_unique<ProgramRun>(path_, "answer", kind_ == Kind::Tipp10 ? PrepareTipp10 : QuietAlsa);
    failure_ = run_->Failure();
    if (!failure_.empty()) return;
    Watcher& watcher = run_->Windows();
    watcher.rawRectangles = true;
    if (!watcher.WaitForFirstPaint(std::chrono::seconds(20))) return Fail("no paint within 20 s");
    PumpFor(watcher, 0.5);
    window_ = watcher.first_;
    FocusMain(run_->X(), watcher);
    if (kind_ == Kind::Trainer) {
      Key(run_->X(), {XK_Control_L, XK_s});
      if (!AwaitWindows(watcher, 2)) return Fail("no start box");
      Key(run_->X(), {XK_Return});
      PumpFor(watcher, 0.3);
      FocusMain(run_->X(), watcher);
    } else {
      Key(run_->X(), {XK_Alt_L, XK_s});  // Start Training
      PumpFor(watcher, 1.0);
    }
    grabber_ = std::make_unique<Grabber>(run_->X(), window_);
    if (!grabber_->Ok()) return Fail("no shared-memory grab of the window");
    if (kind_ == Kind::Trainer) {
      const int bar = grabber_->Height() - kTrainerClientHeight;
      for (Rect r : kTrainerTyped) {
        r.y += bar;
        region_.push_back(r);
      }
    } else {
      if (grabber_->Width() != kTipp10Width || grabber_->Height() != kTipp10Height)
        return Fail("its window is " + std::to_string(grabber_->Width()) + " x " + std::to_string(grabber_->Height()) +
                    ", not the 750 x 520 whose strip is measured");
      region_ = {kTipp10Strip};
      // "Press space bar to start": the space bar is lit, no other key.
      std::optional<Picture> unlit = grabber_->Whole();
      if (!unlit) return Fail("no grab");
      keyboard_ = std::move(*unlit);
      Key(run_->X(), {XK_space});
      PumpFor(watcher, 0.5);
      // The lesson begins with a letter: the space bar is unlit now.
      std::optional<Picture> begun = grabber_->Whole();
      if (!begun) return Fail("no grab");
      Patch space{kTipp10Keys[std::size(kTipp10Keys) - 1].face, {}};
      for (int y = 0; y < space.rect.height; ++y)
        for (int x = 0; x < space.rect.width; ++x)
          space.pixels.push_back(begun->pixels[static_cast<std::size_t>(space.rect.y + y) * static_cast<std::size_t>(begun->width) +
                                               static_cast<std::size_t>(space.rect.x + x)]);
      space.ApplyTo(keyboard_);
      if (begun->SameIn(keyboard_, kTipp10Strip)) return Fail("its lesson did not begin");
    }
    watcher.damaged = [this](Window window, const XRectangle& area) {
      if (window != window_) return;
      damaged_.push_back(Clip({area.x, area.y, area.width, area.height}));
      lastDamage_ = Clock::now();
    };
    if (!Settle()) return Fail("no grab");
    if (!LitKey()) return Fail("no lit key on the screen at the start of the exercise");
  }

  // One round: a key that is not counted, then `keys` keys, and a trial with
  // no key after every tenth.
  void Round(int keys) {
    if (!failure_.empty()) return;
    if (!Settle()) return Fail("no grab");
    Measure(true);
    for (int i = 0; i < keys && failure_.empty(); ++i) {
      random_ = random_ * 1103515245u + 12345u;
      const bool right = lastWrong_ || (random_ >> 16) % 2 == 0;
      presses_.push_back(Measure(right));
      lastWrong_ = !right;
      if (i % 10 == 9) {
        const Press idle = Measure(std::nullopt);
        ++idleTrials_;
        if (idle.firstMs >= 0) ++idleChanges_;
      }
    }
  }

 private:
  void Fail(const std::string& why) { failure_ = why; }

  Rect Clip(Rect r) const {
    const int right = std::min(r.x + r.width, before_.width), bottom = std::min(r.y + r.height, before_.height);
    r.x = std::max(r.x, 0), r.y = std::max(r.y, 0);
    r.width = std::max(0, right - r.x), r.height = std::max(0, bottom - r.y);
    return r;
  }

  // Waits until the window has been quiet a while, and takes its picture.
  bool Settle() {
    Watcher& watcher = run_->Windows();
    const auto start = Clock::now();
    lastDamage_ = start;
    while (Clock::now() - lastDamage_ < std::chrono::milliseconds(30) && Clock::now() - start < std::chrono::seconds(2))
      watcher.Pump(std::chrono::milliseconds(1));
    damaged_.clear();
    std::optional<Picture> now = grabber_->Whole();
    if (!now) return false;
    before_ = std::move(*now);
    return true;
  }

  std::optional<KeySym> LitKey() const {
    if (kind_ == Kind::Trainer) return TrainerLitKey(before_.View());
    // The key that differs most from the keyboard with none lit.
    std::optional<KeySym> lit;
    long most = 50;  // fewer differing pixels are no lit face
    for (const Tipp10Key& key : kTipp10Keys) {
      long differing = 0;
      for (int y = key.face.y; y < key.face.y + key.face.height; ++y)
        for (int x = key.face.x; x < key.face.x + key.face.width; ++x) {
          const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(before_.width) + static_cast<std::size_t>(x);
          differing += before_.pixels[at] != keyboard_.pixels[at] ? 1 : 0;
        }
      if (differing > most) most = differing, lit = key.sym;
    }
    return lit;
  }

  KeySym WrongFor(KeySym target) const {
    static const KeySym kTrainerSet[] = {XK_f, XK_space, XK_j};
    static const KeySym kTipp10Set[] = {XK_a, XK_s, XK_d, XK_f, XK_j, XK_k, XK_l, XK_semicolon};
    const KeySym* begin = kind_ == Kind::Trainer ? std::begin(kTrainerSet) : std::begin(kTipp10Set);
    const KeySym* end = kind_ == Kind::Trainer ? std::end(kTrainerSet) : std::end(kTipp10Set);
    for (const KeySym* other = begin; other != end; ++other)
      if (*other != target) return *other;
    return *begin;
  }

  // Sends one key (none: a trial in which nothing is sent) and follows the
  // window until it settles.
  Press Measure(std::optional<bool> right) {
    Press press;
    Display* dpy = run_->X();
    Watcher& watcher = run_->Windows();
    std::optional<KeySym> sym;
    if (right) {
      const std::optional<KeySym> lit = LitKey();
      if (!lit) {
        ++unread_;
        if (++unreadInARow_ >= 5) Fail("its lit key could not be read five times in a row");
      } else {
        unreadInARow_ = 0;
      }
      press.right = *right && lit;
      sym = press.right ? *lit : WrongFor(lit.value_or(0));
    }
    struct Step {
      Clock::time_point at;
      std::vector<Patch> patches;
    };
    std::vector<Step> steps;
    damaged_.clear();
    const Sample cpuBefore = TakeSample(run_->Pid());
    const auto pressed = Clock::now();
    if (sym) {
      const KeyCode code = XKeysymToKeycode(dpy, *sym);
      XTestFakeKeyEvent(dpy, code, True, 0);
      XTestFakeKeyEvent(dpy, code, False, 0);
      XFlush(dpy);
    }
    lastDamage_ = pressed;
    for (;;) {
      const auto now = Clock::now();
      if (now - pressed >= kGiveUp || (now - pressed >= kPace && now - lastDamage_ >= kQuiet)) break;
      watcher.Pump(std::chrono::milliseconds(1));
      if (damaged_.empty()) continue;
      Step step{lastDamage_, {}};
      for (const Rect& r : damaged_)
        if (r.width > 0 && r.height > 0)
          if (std::optional<Patch> patch = grabber_->Grab(r)) step.patches.push_back(std::move(*patch));
      damaged_.clear();
      steps.push_back(std::move(step));
    }
    const Picture from = before_;
    if (!Settle()) {
      Fail("no grab");
      return press;
    }
    press.cpuMs = static_cast<double>(Growth(cpuBefore.onCpuNs, TakeSample(run_->Pid()).onCpuNs)) / 1e6;
    // The pictures the window went through, one after each Damage report read.
    Picture shown = from;
    for (const Step& step : steps) {
      for (const Patch& patch : step.patches) patch.ApplyTo(shown);
      const double ms = Millis(step.at - pressed).count();
      if (press.firstMs < 0 && std::any_of(region_.begin(), region_.end(), [&](const Rect& r) { return !shown.SameIn(from, r); }))
        press.firstMs = ms;
      if (press.completeMs < 0 && shown == before_ && before_ != from) press.completeMs = ms;
    }
    if (shown != before_) ++unsettled_;
    if (!pictures.empty() && pictured_ < 12) {
      const std::string stem = pictures + "/" + label_ + "-" + std::to_string(pictured_++);
      Write(from, stem + "-before.ppm");
      Write(before_, stem + "-after.ppm");
    }
    return press;
  }

  // Writes a picture as a PPM file.
  static void Write(const Picture& p, const std::string& path) {
    std::ofstream out(path);
    out << "P6\n" << p.width << " " << p.height << "\n255\n";
    for (std::uint32_t px : p.pixels) out.put(char(px >> 16)).put(char(px >> 8)).put(char(px));
  }
  int pictured_ = 0;
  std::string label_, path_;
  Kind kind_;
  std::string failure_;
  std::unique_ptr<ProgramRun> run_;
  std::unique_ptr<Grabber> grabber_;
  Window window_ = 0;
  std::vector<Rect> region_;  // the rectangles whose first change is timed
  Picture before_;
  Picture keyboard_;  // TIPP10's, before its lesson began
  std::vector<Rect> damaged_;
  Clock::time_point lastDamage_;
  std::vector<Press> presses_;
  unsigned random_ = 12345;
  bool lastWrong_ = false;
  int idleTrials_ = 0, idleChanges_ = 0;
  long unread_ = 0, unsettled_ = 0;
  int unreadInARow_ = 0;
};

struct Figures {
  std::size_t keys = 0;
  double firstMedian = 0, firstP90 = 0, firstP99 = 0;
  double completeMedian = 0, completeP90 = 0, completeP99 = 0;
  double cpuMean = 0;
  long unseen = 0;  // keys whose region did not change
};

Figures Of(const Subject& subject, bool right) {
  std::vector<double> first, complete;
  double cpu = 0;
  Figures f;
  for (const Press& p : subject.Presses()) {
    if (p.right != right) continue;
    ++f.keys;
    cpu += p.cpuMs;
    if (p.firstMs >= 0) first.push_back(p.firstMs);
    else ++f.unseen;
    if (p.completeMs >= 0) complete.push_back(p.completeMs);
  }
  if (f.keys == 0) return f;
  f.cpuMean = cpu / static_cast<double>(f.keys);
  f.firstMedian = Percentile(first, 0.5), f.firstP90 = Percentile(first, 0.9), f.firstP99 = Percentile(first, 0.99);
  f.completeMedian = Percentile(complete, 0.5), f.completeP90 = Percentile(complete, 0.9);
  f.completeP99 = Percentile(complete, 0.99);
  return f;
}

void Usage() {
  std::fprintf(stderr, "usage: answer_bench [--rounds N] [--keys N] [--tipp10 PATH] [--pictures DIR] LABEL=TRAINER...\n");
}

}  // namespace
}  // namespace probe

int main(int argc, char** argv) {
  using namespace probe;
  int rounds = 8, keys = 50;
  std::vector<std::unique_ptr<Subject>> subjects;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--keys" && i + 1 < argc) keys = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--pictures" && i + 1 < argc) pictures = argv[++i];
    else if (arg == "--tipp10" && i + 1 < argc) subjects.push_back(std::make_unique<Subject>("TIPP10", argv[++i], Kind::Tipp10));
    else if (const auto equals = arg.find('='); equals != std::string::npos && arg[0] != '-')
      subjects.push_back(std::make_unique<Subject>(arg.substr(0, equals), arg.substr(equals + 1), Kind::Trainer));
    else return Usage(), 2;
  }
  if (subjects.empty()) return Usage(), 2;
  for (auto& subject : subjects) {
    char* absolute = realpath(subject->Path().c_str(), nullptr);
    if (absolute == nullptr) return std::fprintf(stderr, "answer_bench: no such program: %s\n", subject->Path().c_str()), 2;
    subject->SetPath(absolute);
    std::free(absolute);
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);
  XSetErrorHandler(IgnoreXError);
  signal(SIGPIPE, SIG_IGN);

  for (auto& subject : subjects) subject->Start();
  // The order turns each round, so that no program always comes first.
  for (int round = 0; round < rounds; ++round)
    for (std::size_t k = 0; k < subjects.size(); ++k)
      subjects[(k + static_cast<std::size_t>(round)) % subjects.size()]->Round(keys);

  std::printf("the answer to a key: %d interleaved rounds of %d keys, each program under its own Xvfb with no window "
              "manager, keys through XTest at most one each %lld ms; ms from the press to the first Damage report after "
              "which the region shows it (trainer: the typed line; TIPP10: its typing strip), and to the window as it "
              "settles\n",
              rounds, keys, static_cast<long long>(kPace.count()));
  std::printf("| program | keys | n | first change: median | p90 | p99 | answer complete: median | p90 | p99 | CPU per key |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  const Subject* tipp10 = nullptr;
  for (const auto& subject : subjects) {
    if (!subject->Failure().empty()) {
      std::printf("| %s | failed: %s |\n", subject->Label().c_str(), subject->Failure().c_str());
      continue;
    }
    if (subject->Type() == Kind::Tipp10) tipp10 = subject.get();
    for (const bool right : {true, false}) {
      const Figures f = Of(*subject, right);
      std::printf("| %s | %s | %zu | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.3f ms |\n", subject->Label().c_str(),
                  right ? "right" : "wrong", f.keys, f.firstMedian, f.firstP90, f.firstP99, f.completeMedian,
                  f.completeP90, f.completeP99, f.cpuMean);
    }
  }
  for (const auto& subject : subjects) {
    if (!subject->Failure().empty()) continue;
    long unseen = Of(*subject, true).unseen + Of(*subject, false).unseen;
    std::printf("%s: %d trials without a key, %d of them with a change in the region; %ld keys without one; %ld keys "
                "whose lit key could not be read; %ld keys whose grabs did not add up to the settled window\n",
                subject->Label().c_str(), subject->IdleTrials(), subject->IdleChanges(), unseen, subject->Unread(),
                subject->Unsettled());
  }
  if (tipp10 == nullptr) return 0;
  std::printf("against TIPP10's first change (median, p99), and CPU per key against the first trainer:\n");
  const Subject* first = nullptr;
  for (const auto& subject : subjects) {
    if (subject->Type() != Kind::Trainer || !subject->Failure().empty()) continue;
    if (first == nullptr) first = subject.get();
    for (const bool right : {true, false}) {
      const Figures t = Of(*subject, right), r = Of(*tipp10, right), b = Of(*first, right);
      std::printf("  %s, %s keys: first change %.2f / %.2f, answer complete %.2f / %.2f; CPU per key %.2f\n",
                  subject->Label().c_str(), right ? "right" : "wrong", t.firstMedian / r.firstMedian,
                  t.firstP99 / r.firstP99, t.completeMedian / r.firstMedian, t.completeP99 / r.firstP99,
                  t.cpuMean / b.cpuMean);
    }
  }
  return 0;
}
