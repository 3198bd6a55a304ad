// The error tone. A worker thread owns the PCM: ALSA may block inside open,
// hw_params or a write (a plugin that connects to a server, a file plugin on a
// pipe), and such a block must hold the worker, never the caller. The caller
// only leaves a request for the worker. On the worker's own path no call
// waits without a bound: no drain, whose play-out wait has no timeout in
// ioplug plugins such as PipeWire's; the tone is written, the stream started,
// and its delay polled until played or too late, then dropped.
#include "platform/Beep.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <numbers>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr unsigned kRate = 48000;
// Short enough that a tone starts promptly, long enough for a desktop server.
constexpr unsigned kLatencyUs = 40000;
constexpr double kAmplitude = 0.3 * 32767.0;
// Raised-cosine edges: a sine cut off mid-wave clicks.
constexpr unsigned kEdgeFrames = kRate * 3 / 1000;
// How long past a tone's own length it may still begin: a tone that late is
// no longer the answer to its key.
constexpr milliseconds kStartSlack{20};
// How long past a tone's end the worker waits for the device before it drops
// the tone: a device that late has stalled.
constexpr milliseconds kPlaySlack{200};
// How long opening the device may take before the worker counts as stuck.
constexpr milliseconds kOpenLimit{300};
// A worker this late out of ALSA is stuck there: it is left behind.
constexpr milliseconds kStuckMargin{50};
// Workers stuck in ALSA for good hold a thread and a device each: only so
// many are left behind before tones are dropped instead.
constexpr int kMaxLeftBehind = 3;

void Silent(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/, const char* /*fmt*/,
            ...) {}

// The samples of one tone.
std::vector<std::int16_t> Synthesize(unsigned frequency, unsigned duration) {
  const double step = 2.0 * std::numbers::pi * frequency / kRate;
  const std::uint64_t frames = std::uint64_t{kRate} * duration / 1000;
  const std::uint64_t edge = std::min<std::uint64_t>(kEdgeFrames, frames / 2);
  std::vector<std::int16_t> samples(frames);
  for (std::uint64_t frame = 0; frame < frames; ++frame) {
    const std::uint64_t fromEdge = std::min(frame, frames - 1 - frame);
    const double envelope =
        fromEdge >= edge ? 1.0
                         : 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(fromEdge) / static_cast<double>(edge));
    samples[frame] = static_cast<std::int16_t>(std::lround(std::sin(step * static_cast<double>(frame)) * kAmplitude * envelope));
  }
  return samples;
}

using Samples = std::shared_ptr<const std::vector<std::int16_t>>;

// The last tone's samples are kept: the same tone sounds at every wrong key,
// and its sines would cost the worker more than writing them. Never freed, as
// a worker left behind in ALSA may still ask at exit.
Samples SamplesOf(unsigned frequency, unsigned duration) {
  struct Kept {
    std::mutex guard;
    unsigned frequency = 0;
    unsigned duration = 0;
    Samples samples;
  };
  static auto* const kept = new Kept;
  const std::lock_guard lock(kept->guard);
  if (!kept->samples || kept->frequency != frequency || kept->duration != duration) {
    kept->samples = std::make_shared<const std::vector<std::int16_t>>(Synthesize(frequency, duration));
    kept->frequency = frequency;
    kept->duration = duration;
  }
  return kept->samples;
}

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1000));
}

struct Request {
  unsigned frequency = 0;
  unsigned duration = 0;
  Clock::time_point startBy;  // too late to begin after it
};

// One PCM, used by one worker thread only.
class Stream {
 public:
  bool IsOpen() const { return pcm_ != nullptr; }

  bool Open() {
    if (pcm_ != nullptr) return true;
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1, kLatencyUs) < 0 ||
        snd_pcm_prepare(pcm) < 0) {
      snd_pcm_close(pcm);
      return false;
    }
    pcm_ = pcm;
    return true;
  }

  void Close() {
    if (pcm_ != nullptr) snd_pcm_close(pcm_);
    pcm_ = nullptr;
  }

  // Plays `first`, and each tone that `next` hands over while the stream
  // still runs right after it.
  template <typename Next>
  void Play(const Request& first, Next&& next) {
    if (!Open()) return;
    // Opening took the tone's time.
    if (Clock::now() >= first.startBy) return;
    if (!Ready()) return Close();
    std::optional<Request> request = first;
    while (request) {
      const auto giveUp = Clock::now() + milliseconds(request->duration) + kPlaySlack;
      if (!Write(*request, giveUp) || !PlayOut(giveUp, request, next)) return;
    }
  }

 private:
  // Prepared to take a tone: a stream left running or failed is reset.
  bool Ready() {
    switch (snd_pcm_state(pcm_)) {
      case SND_PCM_STATE_PREPARED:
        return true;
      case SND_PCM_STATE_RUNNING:
      case SND_PCM_STATE_DRAINING:
      case SND_PCM_STATE_PAUSED:
        snd_pcm_drop(pcm_);
        break;
      default:
        break;
    }
    return snd_pcm_prepare(pcm_) == 0;
  }

  // Writes the whole tone and starts the stream. False when the device has
  // been given up: closed after a failure, or dropped past the deadline.
  bool Write(const Request& request, Clock::time_point giveUp) {
    const Samples samples = SamplesOf(request.frequency, request.duration);
    std::span<const std::int16_t> rest(*samples);
    bool recovered = false;
    while (!rest.empty()) {
      if (Clock::now() >= giveUp) return Stop();
      const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, rest.data(), rest.size());
      if (written >= 0) {
        rest = rest.subspan(static_cast<std::size_t>(written));
      } else if (written == -EAGAIN) {
        // The buffer is full: it plays only once started.
        if (snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED && snd_pcm_start(pcm_) < 0) return Fail();
        snd_pcm_wait(pcm_, std::max(1, std::min(5, MillisecondsUntil(giveUp))));
      } else if (recovered || snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) {
        // A device that fails again right after a recovery will keep failing
        // (a server that is gone): retrying would only spin.
        return Fail();
      } else {
        recovered = true;
      }
    }
    if (snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED && snd_pcm_start(pcm_) < 0) return Fail();
    return true;
  }

  // Waits until the stream has played what it holds, or takes on the next
  // tone into `request` as soon as there is one. False when the device has
  // been given up.
  template <typename Next>
  bool PlayOut(Clock::time_point giveUp, std::optional<Request>& request, Next&& next) {
    for (;;) {
      request = next();
      if (request) return true;
      snd_pcm_sframes_t delay = 0;
      if (snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING || snd_pcm_delay(pcm_, &delay) < 0 || delay <= 0) {
        Stop();
        return true;
      }
      if (Clock::now() >= giveUp) return Stop();
      // Check back soon enough for a newer tone, or once this one is over.
      const auto left = microseconds(std::int64_t{delay} * 1000000 / kRate);
      std::this_thread::sleep_for(std::clamp<microseconds>(left, microseconds(500), milliseconds(2)));
    }
  }

  // Stops the stream at once, whatever it still holds.
  bool Stop() {
    snd_pcm_drop(pcm_);
    return false;
  }

  bool Fail() {
    Close();
    return false;
  }

  snd_pcm_t* pcm_ = nullptr;
};

// What the player and one worker thread share, under the player's mutex.
struct Worker {
  std::condition_variable wake;
  bool leftBehind = false;
  bool inAlsa = false;             // inside ALSA: opening, playing or closing
  Clock::time_point outOfAlsaBy;  // when it should be out again
};

// A worker's stretch inside ALSA, where it may block: marked, with the
// player's mutex `lock` released for the stretch, until it should be out by
// `by`; the mark is cleared under the mutex again when the stretch ends.
class InAlsa {
 public:
  InAlsa(Worker& self, std::unique_lock<std::mutex>& lock, Clock::time_point by) : self_(self), lock_(lock) {
    self_.inAlsa = true;
    self_.outOfAlsaBy = by;
    lock_.unlock();
  }
  ~InAlsa() {
    lock_.lock();
    self_.inAlsa = false;
  }
  InAlsa(const InAlsa&) = delete;
  InAlsa& operator=(const InAlsa&) = delete;

 private:
  Worker& self_;
  std::unique_lock<std::mutex>& lock_;
};

class Player {
 public:
  // Never destroyed: a worker may be stuck in ALSA when the process exits.
  static Player& Instance() {
    static Player* const player = new Player;
    return *player;
  }

  void Play(unsigned frequency, unsigned duration) {
    const auto now = Clock::now();
    const std::scoped_lock lock(mutex_);
    pending_ = Request{frequency, duration, now + milliseconds(duration) + kStartSlack};
    Wake(now);
  }

  void Hold(bool open) {
    const std::scoped_lock lock(mutex_);
    holdOpen_ = open;
    Wake(Clock::now());
  }

 private:
  // Hands the work to the current worker; a stuck one is left behind and a
  // fresh one started. Under the mutex.
  void Wake(Clock::time_point now) {
    if (worker_ != nullptr && worker_->inAlsa && now > worker_->outOfAlsaBy + kStuckMargin) {
      worker_->leftBehind = true;
      worker_->wake.notify_one();
      worker_.reset();
      ++leftBehind_;
    }
    if (worker_ == nullptr && leftBehind_ < kMaxLeftBehind) StartWorker();
    if (worker_ != nullptr) worker_->wake.notify_one();
  }

  void StartWorker() {
    if (!silenced_) {
      snd_lib_error_set_handler(Silent);
      silenced_ = true;
    }
    // The worker takes no signals: they belong to the application's threads.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    if (pthread_sigmask(SIG_SETMASK, &all, &previous) != 0) return;
    try {
      auto worker = std::make_shared<Worker>();
      std::thread([this, worker] { Run(*worker); }).detach();
      worker_ = std::move(worker);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }

  // A worker's thread. It owns `self` through the lambda's copy, so a worker
  // left behind keeps what it needs after the player has let go of it.
  void Run(Worker& self) {
    Stream stream;
    std::unique_lock lock(mutex_);
    for (;;) {
      self.wake.wait(lock, [&] { return self.leftBehind || pending_ || holdOpen_ != stream.IsOpen(); });
      if (self.leftBehind) break;
      if (pending_) {
        const Request request = *pending_;
        pending_.reset();
        const InAlsa inside(self, lock,
                            Clock::now() + (stream.IsOpen() ? milliseconds(0) : kOpenLimit) +
                                milliseconds(request.duration) + kPlaySlack);
        stream.Play(request, [&] { return Next(self); });
      } else {
        const bool open = holdOpen_;
        bool opened = true;
        {
          const InAlsa inside(self, lock, Clock::now() + kOpenLimit);
          if (open) opened = stream.Open();
          else stream.Close();
        }
        // A device that cannot open now is tried again by the next tone.
        if (!opened) self.wake.wait(lock, [&] { return self.leftBehind || pending_ || !holdOpen_; });
      }
    }
    --leftBehind_;
    lock.unlock();
    stream.Close();
  }

  // A tone that came while the worker was playing, if it may still begin.
  std::optional<Request> Next(Worker& self) {
    const std::scoped_lock lock(mutex_);
    // A worker left behind plays nothing more: the pending tone is the new worker's.
    if (self.leftBehind || !pending_) return std::nullopt;
    std::optional<Request> next;
    if (Clock::now() < pending_->startBy) {
      next = pending_;
      self.outOfAlsaBy = Clock::now() + milliseconds(next->duration) + kPlaySlack;
    }
    pending_.reset();
    return next;
  }

  std::mutex mutex_;
  std::shared_ptr<Worker> worker_;  // the one that plays; null before the first and after a stuck one
  int leftBehind_ = 0;
  bool silenced_ = false;
  bool holdOpen_ = false;
  std::optional<Request> pending_;
};

}  // namespace

void Beep(unsigned frequency, unsigned duration) {
  if (frequency == 0 || frequency >= kRate / 2 || duration == 0) return;
  Player::Instance().Play(frequency, duration);
}

void PrepareBeep() { Player::Instance().Hold(true); }

void ReleaseBeep() { Player::Instance().Hold(false); }
