#pragma once
// Palettes shared by content. Every widget that is given colours of its own
// holds a palette with a cache key of its own, even where the colours are
// those of its neighbours; the style's picture caches (Fusion keeps each
// button panel it draws, by the palette's key among others) then draw the
// same picture anew for every one of them.
#include <QPalette>

namespace forms {

// A palette equal to `palette`, its current colour group kept, whose cache key
// every caller with the same colours gets.
QPalette SharedPalette(const QPalette& palette);

}  // namespace forms
