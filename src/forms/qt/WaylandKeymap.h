#pragma once
// The keyboard map of the Wayland seat with all its groups. Qt keeps the one
// it was sent to itself, so a connection of our own asks the compositor for
// it: a keyboard made on a seat is sent the seat's current map at once.
#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace forms {

using Keymap = std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)>;

// The map of the first seat that has a keyboard, on the display that
// WAYLAND_DISPLAY names (wayland-0 without it); empty where none answers.
Keymap WaylandSeatKeymap(xkb_context* context);

}  // namespace forms
