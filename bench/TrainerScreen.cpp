#include "TrainerScreen.h"

#include <X11/keysym.h>

#include <algorithm>

#include "LitFace.h"

namespace probe {

// The lit key wears the dark face that marks the next key. The keys lie below
// the program icon, which holds the same blue (the icon ends at y 49 of the
// client area, under the menu bar; the first key row begins at 80). F is left
// of J's column (F at x 200, J at x 320 in the main window's layout).
std::optional<KeySym> TrainerLitKey(const PixelView& window) {
  constexpr int kKeysFromY = 80;
  if (window.data == nullptr) return std::nullopt;
  int left = window.width, right = -1, top = window.height, bottom = -1;
  for (int y = kKeysFromY; y < window.height; ++y)
    for (int x = 0; x < window.width; ++x)
      if (window.At(x, y) == kLitFaceRgb) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return std::nullopt;
  if (right - left > 2 * (bottom - top)) return XK_space;
  return (left + right) / 2 < 280 ? XK_f : XK_j;
}

}  // namespace probe
