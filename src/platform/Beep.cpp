// The error tone. A worker thread owns the PCM: ALSA may block inside open,
// hw_params or a write (a plugin that connects to a server, a file plugin on a
// pipe), and such a block must hold the worker, never the caller. The caller
// hands over one tone and waits for it with a deadline.
#include "platform/Beep.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <span>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr unsigned kRate = 48000;
// Short enough that a tone starts promptly, long enough for a desktop server.
constexpr unsigned kLatencyUs = 40000;
constexpr double kAmplitude = 0.3 * 32767.0;
// Raised-cosine edges: a sine cut off mid-wave clicks.
constexpr unsigned kEdgeFrames = kRate * 3 / 1000;
// How long past a tone's end the caller waits for it. A desktop sound server
// may finish playing a little later; the worker sees to that on its own.
constexpr milliseconds kCallerSlack{20};
// How long past a tone's end the worker waits for the device before it drops
// the tone and closes the device: a device that late has stalled.
constexpr milliseconds kWorkerSlack{200};

void Silent(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/, const char* /*fmt*/,
            ...) {}

// The samples of one tone, produced a chunk at a time.
class Tone {
 public:
  Tone(unsigned frequency, unsigned duration)
      : step_(2.0 * std::numbers::pi * frequency / kRate),
        frames_(std::uint64_t{kRate} * duration / 1000),
        edge_(std::min<std::uint64_t>(kEdgeFrames, frames_ / 2)) {}

  bool Done() const { return next_ >= frames_; }

  // Fills the front of `out`; returns the number of frames written.
  std::size_t Fill(std::span<std::int16_t> out) {
    std::size_t n = 0;
    for (; n < out.size() && next_ < frames_; ++n, ++next_) {
      const double sample = std::sin(step_ * static_cast<double>(next_)) * kAmplitude * Envelope(next_);
      out[n] = static_cast<std::int16_t>(std::lround(sample));
    }
    return n;
  }

 private:
  double Envelope(std::uint64_t frame) const {
    const std::uint64_t fromEdge = std::min(frame, frames_ - 1 - frame);
    if (fromEdge >= edge_) return 1.0;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(fromEdge) / static_cast<double>(edge_));
  }

  double step_;
  std::uint64_t frames_;
  std::uint64_t edge_;
  std::uint64_t next_ = 0;
};

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1000));
}

struct Request {
  unsigned frequency = 0;
  unsigned duration = 0;
  Clock::time_point startBy;  // when the caller stops waiting: too late to begin after it
  Clock::time_point giveUp;   // when the device has stalled
};

class Player {
 public:
  // Never destroyed: the worker may be stuck in ALSA when the process exits.
  static Player& Instance() {
    static Player* const player = new Player;
    return *player;
  }

  void Play(unsigned frequency, unsigned duration) {
    const auto end = Clock::now() + milliseconds(duration);
    std::unique_lock lock(mutex_);
    if (issued_ != completed_) return;  // the device is still busy with an earlier tone
    if (!started_ && !Start()) return;
    request_ = {frequency, duration, end + kCallerSlack, end + kWorkerSlack};
    const std::uint64_t ticket = ++issued_;
    wake_.notify_one();
    finished_.wait_until(lock, end + kCallerSlack, [&] { return completed_ >= ticket; });
  }

 private:
  bool Start() {
    // The worker takes no signals: they belong to the application's threads.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    if (pthread_sigmask(SIG_SETMASK, &all, &previous) != 0) return false;
    try {
      std::thread([this] { Run(); }).detach();
      started_ = true;
    } catch (const std::system_error&) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return started_;
  }

  void Run() {
    snd_lib_error_set_handler(Silent);
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return issued_ != completed_; });
      const Request request = request_;
      const std::uint64_t ticket = issued_;
      lock.unlock();
      Sound(request);
      lock.lock();
      completed_ = ticket;
      finished_.notify_all();
    }
  }

  // Worker only, from here on.

  void Sound(const Request& request) {
    if (pcm_ == nullptr && !Open()) return;
    // Opening took the tone's time: a tone after its moment is worse than none.
    if (Clock::now() >= request.startBy) return;
    if (!Prepare()) {
      Close();
      if (!Open() || !Prepare()) return Close();
    }
    Tone tone(request.frequency, request.duration);
    std::array<std::int16_t, 1024> chunk{};
    std::size_t have = 0;
    std::size_t at = 0;
    while (at < have || !tone.Done()) {
      if (at == have) {
        have = tone.Fill(chunk);
        at = 0;
      }
      if (Clock::now() >= request.giveUp) return Abandon();
      const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, chunk.data() + at, have - at);
      if (written >= 0) {
        at += static_cast<std::size_t>(written);
      } else if (written == -EAGAIN) {
        snd_pcm_wait(pcm_, std::max(1, MillisecondsUntil(request.giveUp)));
      } else if (snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) {
        return Close();
      }
    }
    // Non-blocking, drain only starts the play-out; the state tells when it is over.
    const int drained = snd_pcm_drain(pcm_);
    if (drained < 0 && drained != -EAGAIN) return Abandon();
    while (snd_pcm_state(pcm_) == SND_PCM_STATE_DRAINING) {
      if (Clock::now() >= request.giveUp) return Abandon();
      std::this_thread::sleep_for(milliseconds(1));
      snd_pcm_avail_update(pcm_);  // plugins advance their state here
    }
  }

  bool Open() {
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1, kLatencyUs) < 0) {
      snd_pcm_close(pcm);
      return false;
    }
    pcm_ = pcm;
    return true;
  }

  bool Prepare() {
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

  // A device that did not keep up: stop it and start afresh next time.
  void Abandon() {
    snd_pcm_drop(pcm_);
    Close();
  }

  void Close() {
    if (pcm_ != nullptr) snd_pcm_close(pcm_);
    pcm_ = nullptr;
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  bool started_ = false;
  Request request_;
  std::uint64_t issued_ = 0;
  std::uint64_t completed_ = 0;
  snd_pcm_t* pcm_ = nullptr;
};

}  // namespace

void Beep(unsigned frequency, unsigned duration) {
  if (frequency == 0 || frequency >= kRate / 2 || duration == 0) return;
  Player::Instance().Play(frequency, duration);
}
