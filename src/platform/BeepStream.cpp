#include "BeepStream.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>
#include <thread>

#include "BeepSamples.h"

namespace beep {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Short enough that a tone starts promptly, long enough for a desktop server.
constexpr unsigned kLatencyUs = 40000;

void Silent(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/, const char* /*fmt*/,
            ...) {}

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1000));
}

}  // namespace

void SilenceAlsa() { snd_lib_error_set_handler(Silent); }

bool Stream::Open() {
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

void Stream::Close() {
  if (pcm_ != nullptr) snd_pcm_close(pcm_);
  pcm_ = nullptr;
}

void Stream::Play(const Request& first, const std::function<std::optional<Request>()>& next) {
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

// Prepared to take a tone: a stream left running or failed is reset.
bool Stream::Ready() {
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
bool Stream::Write(const Request& request, Clock::time_point giveUp) {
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
bool Stream::PlayOut(Clock::time_point giveUp, std::optional<Request>& request,
                     const std::function<std::optional<Request>()>& next) {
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
bool Stream::Stop() {
  snd_pcm_drop(pcm_);
  return false;
}

bool Stream::Fail() {
  Close();
  return false;
}

}  // namespace beep
