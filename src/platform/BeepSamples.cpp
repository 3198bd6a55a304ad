#include "BeepSamples.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace beep {
namespace {

constexpr double kAmplitude = 0.3 * 32767.0;
// Raised-cosine edges: a sine cut off mid-wave clicks.
constexpr unsigned kEdgeFrames = kRate * 3 / 1000;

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

}  // namespace

// Never freed, as a worker left behind in ALSA may still ask at exit.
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

}  // namespace beep
