// A virtual keyboard for the Wayland tests with a keyboard map of several
// groups, as a user's us,ru keyboard has: the compositor sends that map to the
// program, and the group in force is the one each line names. (wtype brings a
// map of its own that holds only the keys it types.)
//
// Usage: wayland_keyboard LAYOUTS, e.g. "us,ru", on the display that
// WAYLAND_DISPLAY names. Prints "ready" once the map is sent; then reads lines
// "GROUP KEY", e.g. "0 alt+h" or "1 Cyrillic_er", presses and releases KEY
// with its modifiers on the key that carries it in GROUP, and prints "done"
// once the compositor has taken it all. A modifier alone ("0 Alt_L") is
// pressed as a keyboard presses it: the key, and its modifier on while it is
// down. "GROUP KEY down" presses KEY only, "GROUP KEY up" releases it.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The compositor's virtual keyboard protocol (zwp_virtual_keyboard_v1),
// described here: its two interfaces are all this program uses of it.
extern const wl_interface kVirtualKeyboardInterface;
const wl_interface* kCreateTypes[] = {&wl_seat_interface, &kVirtualKeyboardInterface};
const wl_message kManagerRequests[] = {{"create_virtual_keyboard", "on", kCreateTypes}};
const wl_interface kManagerInterface = {"zwp_virtual_keyboard_manager_v1", 1, 1, kManagerRequests, 0, nullptr};
const wl_interface* kNoTypes[] = {nullptr, nullptr, nullptr, nullptr};
const wl_message kKeyboardRequests[] = {
    {"keymap", "uhu", kNoTypes}, {"key", "uuu", kNoTypes}, {"modifiers", "uuuu", kNoTypes}, {"destroy", "", kNoTypes}};
const wl_interface kVirtualKeyboardInterface = {"zwp_virtual_keyboard_v1", 1, 4, kKeyboardRequests, 0, nullptr};
enum Request : std::uint32_t { kKeymap, kKey, kModifiers, kDestroy };

struct Globals {
  wl_seat* seat = nullptr;
  wl_proxy* manager = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  auto* globals = static_cast<Globals*>(data);
  if (globals->seat == nullptr && std::strcmp(interface, wl_seat_interface.name) == 0)
    globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  if (std::strcmp(interface, kManagerInterface.name) == 0)
    globals->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManagerInterface, 1));
}
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

std::uint32_t Milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// A key of the map: its XKB keycode and whether Shift reaches the keysym.
struct MapKey {
  xkb_keycode_t code;
  bool shifted;
};

std::optional<MapKey> FindKey(xkb_keymap* keymap, xkb_layout_index_t group, xkb_keysym_t wanted) {
  for (xkb_level_index_t level : {0u, 1u}) {
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap); ++code) {
      // A key of one group only (the modifiers, the space bar) is read in it.
      const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, code);
      if (layouts == 0) continue;
      const xkb_keysym_t* symbols = nullptr;
      const int count =
          xkb_keymap_key_get_syms_by_level(keymap, code, group < layouts ? group : 0, level, &symbols);
      if (count == 1 && symbols[0] == wanted) return MapKey{code, level == 1};
    }
  }
  return std::nullopt;
}

class VirtualKeyboard {
 public:
  VirtualKeyboard(wl_display* display, wl_proxy* keyboard, xkb_keymap* keymap)
      : display_(display), keyboard_(keyboard), keymap_(keymap) {}

  enum class Stroke { kPressAndRelease, kPress, kRelease };

  // Presses `name` ("alt+h") in `group`; false for a key the map lacks.
  bool Type(xkb_layout_index_t group, const std::string& name, Stroke stroke = Stroke::kPressAndRelease) {
    std::vector<std::string> parts;
    std::stringstream split(name);
    for (std::string part; std::getline(split, part, '+');) parts.push_back(part);
    const xkb_keysym_t symbol = xkb_keysym_from_name(parts.back().c_str(), XKB_KEYSYM_NO_FLAGS);
    const std::optional<MapKey> key = FindKey(keymap_, group, symbol);
    if (symbol == XKB_KEY_NoSymbol || !key) return false;
    parts.pop_back();
    if (stroke != Stroke::kPressAndRelease) {
      if (!parts.empty() || key->shifted) return false;  // one plain key held
      SetModifiers(0, group);
      Key(key->code, stroke == Stroke::kPress);
      return wl_display_roundtrip(display_) >= 0;
    }
    if (parts.empty()) {
      if (const char* modifier = ModifierOf(symbol)) {
        const std::uint32_t mask = 1u << xkb_keymap_mod_get_index(keymap_, modifier);
        SetModifiers(0, group);
        Key(key->code, true);
        SetModifiers(mask, group);
        Key(key->code, false);
        SetModifiers(0, group);
        return wl_display_roundtrip(display_) >= 0;
      }
    }
    if (key->shifted) parts.push_back("shift");

    std::vector<std::pair<MapKey, std::uint32_t>> held;  // each modifier's key and mask
    std::uint32_t depressed = 0;
    SetModifiers(depressed, group);
    for (const std::string& modifier : parts) {
      const auto [keysym, mod] = ModifierNamed(modifier);
      const std::optional<MapKey> modifierKey = FindKey(keymap_, 0, keysym);
      if (!modifierKey) return false;
      Key(modifierKey->code, true);
      held.emplace_back(*modifierKey, 1u << xkb_keymap_mod_get_index(keymap_, mod));
      depressed |= held.back().second;
      SetModifiers(depressed, group);
    }
    Key(key->code, true);
    Key(key->code, false);
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
      Key(it->first.code, false);
      depressed &= ~it->second;
      SetModifiers(depressed, group);
    }
    return wl_display_roundtrip(display_) >= 0;
  }

 private:
  static const char* ModifierOf(xkb_keysym_t symbol) {
    switch (symbol) {
      case XKB_KEY_Alt_L:
      case XKB_KEY_Alt_R: return XKB_MOD_NAME_ALT;
      case XKB_KEY_Control_L:
      case XKB_KEY_Control_R: return XKB_MOD_NAME_CTRL;
      case XKB_KEY_Shift_L:
      case XKB_KEY_Shift_R: return XKB_MOD_NAME_SHIFT;
      default: return nullptr;
    }
  }

  static std::pair<xkb_keysym_t, const char*> ModifierNamed(const std::string& name) {
    if (name == "alt") return {XKB_KEY_Alt_L, XKB_MOD_NAME_ALT};
    if (name == "ctrl") return {XKB_KEY_Control_L, XKB_MOD_NAME_CTRL};
    return {XKB_KEY_Shift_L, XKB_MOD_NAME_SHIFT};
  }

  // The protocol's key numbers are evdev's: the XKB keycode less 8.
  void Key(xkb_keycode_t code, bool pressed) {
    wl_proxy_marshal_flags(keyboard_, kKey, nullptr, 1, 0, Milliseconds(), code - 8,
                           pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  }
  void SetModifiers(std::uint32_t depressed, xkb_layout_index_t group) {
    wl_proxy_marshal_flags(keyboard_, kModifiers, nullptr, 1, 0, depressed, 0u, 0u, group);
  }

  wl_display* display_;
  wl_proxy* keyboard_;
  xkb_keymap* keymap_;
};

int Fail(const char* what) {
  std::fprintf(stderr, "wayland_keyboard: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return Fail("usage: wayland_keyboard LAYOUTS");
  std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                     &xkb_context_unref);
  const xkb_rule_names names{.rules = "evdev", .model = "pc105", .layout = argv[1], .variant = "", .options = ""};
  std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
      context ? xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr,
      &xkb_keymap_unref);
  if (!keymap) return Fail("no keyboard map for these layouts (xkb-data)");

  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return Fail("no Wayland display");
  Globals globals;
  wl_registry_add_listener(wl_display_get_registry(display), &kRegistryListener, &globals);
  wl_display_roundtrip(display);
  if (globals.seat == nullptr || globals.manager == nullptr) return Fail("no seat or no virtual keyboards");
  auto* keyboard = wl_proxy_marshal_flags(globals.manager, 0, &kVirtualKeyboardInterface, 1, 0, globals.seat,
                                          nullptr);

  // The map goes as a NUL-terminated text in a file the compositor maps.
  std::unique_ptr<char, decltype(&free)> text(xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1),
                                              &free);
  const std::size_t size = std::strlen(text.get()) + 1;
  const int fd = memfd_create("keymap", MFD_CLOEXEC);
  if (fd < 0 || write(fd, text.get(), size) != static_cast<ssize_t>(size)) return Fail("cannot write the map");
  wl_proxy_marshal_flags(keyboard, kKeymap, nullptr, 1, 0, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                         static_cast<std::uint32_t>(size));
  if (wl_display_roundtrip(display) < 0) return Fail("the compositor refused the map");
  close(fd);
  std::cout << "ready" << std::endl;

  VirtualKeyboard typing(display, keyboard, keymap.get());
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream words(line);
    xkb_layout_index_t group = 0;
    std::string key;
    std::string way;
    if (!(words >> group >> key)) return Fail(("cannot read: " + line).c_str());
    words >> way;
    using Stroke = VirtualKeyboard::Stroke;
    const Stroke stroke = way == "down" ? Stroke::kPress : way == "up" ? Stroke::kRelease : Stroke::kPressAndRelease;
    if ((!way.empty() && way != "down" && way != "up") || !typing.Type(group, key, stroke))
      return Fail(("cannot type: " + line).c_str());
    std::cout << "done" << std::endl;
  }
  wl_proxy_marshal_flags(keyboard, kDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
