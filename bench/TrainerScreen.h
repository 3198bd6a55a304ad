#pragma once
// What the X benchmarks read off the trainer's main window: the key it lights
// up, the next one to press.
#include <X11/X.h>

#include <cstdint>
#include <cstring>
#include <optional>

namespace probe {

// 32-bit pixels, as an X server of depth 24 hands them out, row after row.
struct PixelView {
  const unsigned char* data = nullptr;
  int width = 0, height = 0;
  int stride = 0;  // bytes from one row to the next
  std::uint32_t At(int x, int y) const {
    std::uint32_t value;
    std::memcpy(&value, data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x, sizeof value);
    return value & 0xFFFFFF;
  }
};

// The lit key of level 1, whose set is "F J": the wide space bar, F or J.
std::optional<KeySym> TrainerLitKey(const PixelView& window);

}  // namespace probe
