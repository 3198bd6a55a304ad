#pragma once
// What a pressed key carries in every group (layout) of the keyboard map, as
// opposed to the one character it typed in the group in force.
#include <QString>
#include <cstdint>

class QKeyEvent;
struct xkb_keymap;

namespace forms {

// The characters of the key at every level of every group of `keymap`, group
// by group; `keycode` is an XKB keycode.
QString CharactersInEveryGroup(xkb_keymap* keymap, std::uint32_t keycode);

// The characters of the pressed key in every group, the typed one first: read
// from the X server's keyboard map, or from the Wayland seat's; on a platform
// with neither (offscreen) only the typed character.
QString CharactersOfKey(const QKeyEvent& event);

}  // namespace forms
