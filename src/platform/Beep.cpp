// The error tone. A worker thread owns the PCM: ALSA may block inside open,
// hw_params or a write (a plugin that connects to a server, a file plugin on a
// pipe), and such a block must hold the worker, never the caller. The caller
// only leaves a request for the worker. The samples are in BeepSamples, the
// stream, whose calls never wait without a bound, in BeepStream.
#include "platform/Beep.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "BeepSamples.h"
#include "BeepStream.h"

namespace {

using beep::Clock;
using beep::kPlaySlack;
using beep::Request;
using beep::SilenceAlsa;
using beep::Stream;
using std::chrono::milliseconds;

// How long past a tone's own length it may still begin: a tone that late is
// no longer the answer to its key.
constexpr milliseconds kStartSlack{20};
// How long opening the device may take before the worker counts as stuck.
constexpr milliseconds kOpenLimit{300};
// A worker this late out of ALSA is stuck there: it is left behind.
constexpr milliseconds kStuckMargin{50};
// Workers stuck in ALSA for good hold a thread and a device each: only so
// many are left behind before tones are dropped instead.
constexpr int kMaxLeftBehind = 3;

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
      SilenceAlsa();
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
  if (frequency == 0 || frequency >= beep::kRate / 2 || duration == 0) return;
  Player::Instance().Play(frequency, duration);
}

void PrepareBeep() { Player::Instance().Hold(true); }

void ReleaseBeep() { Player::Instance().Hold(false); }
