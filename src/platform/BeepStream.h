#pragma once
// The error tone's ALSA stream. No call waits without a bound: no drain,
// whose play-out wait has no timeout in ioplug plugins such as PipeWire's;
// the tone is written, the stream started, and its delay polled until played
// or too late, then dropped.
#include <chrono>
#include <functional>
#include <optional>

typedef struct _snd_pcm snd_pcm_t;

namespace beep {

using Clock = std::chrono::steady_clock;

// How long past a tone's end the stream waits for the device before it drops
// the tone: a device that late has stalled.
inline constexpr std::chrono::milliseconds kPlaySlack{200};

struct Request {
  unsigned frequency = 0;
  unsigned duration = 0;
  Clock::time_point startBy;  // too late to begin after it
};

// ALSA's error messages go nowhere: a missing device is no news to the typist.
void SilenceAlsa();

// One PCM, used by one worker thread only.
class Stream {
 public:
  bool IsOpen() const { return pcm_ != nullptr; }
  bool Open();
  void Close();

  // Plays `first`, and each tone that `next` hands over while the stream
  // still runs right after it.
  void Play(const Request& first, const std::function<std::optional<Request>()>& next);

 private:
  bool Ready();
  bool Write(const Request& request, Clock::time_point giveUp);
  bool PlayOut(Clock::time_point giveUp, std::optional<Request>& request,
               const std::function<std::optional<Request>()>& next);
  bool Stop();
  bool Fail();

  snd_pcm_t* pcm_ = nullptr;
};

}  // namespace beep
