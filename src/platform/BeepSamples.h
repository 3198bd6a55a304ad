#pragma once
// The error tone's samples: a sine with raised-cosine edges, 16-bit mono.
#include <cstdint>
#include <memory>
#include <vector>

namespace beep {

inline constexpr unsigned kRate = 48000;

using Samples = std::shared_ptr<const std::vector<std::int16_t>>;

// The samples of a tone of `frequency` Hz lasting `duration` ms. The last
// tone's are kept: the same tone sounds at every wrong key, and its sines
// would cost the worker more than writing them.
Samples SamplesOf(unsigned frequency, unsigned duration);

}  // namespace beep
