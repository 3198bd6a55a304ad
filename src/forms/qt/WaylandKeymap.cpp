#include "WaylandKeymap.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstring>

namespace forms {
namespace {

// What one question gathers; the listeners below fill it in.
struct SeatQuestion {
  wl_seat* seat = nullptr;
  bool hasKeyboard = false;
  int keymapFd = -1;
  std::uint32_t keymapSize = 0;
};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  auto* question = static_cast<SeatQuestion*>(data);
  if (question->seat == nullptr && std::strcmp(interface, wl_seat_interface.name) == 0)
    question->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

void OnCapabilities(void* data, wl_seat*, std::uint32_t capabilities) {
  static_cast<SeatQuestion*>(data)->hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
}
void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener{OnCapabilities, OnSeatName};

void OnKeymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
  auto* question = static_cast<SeatQuestion*>(data);
  if (question->keymapFd >= 0) close(question->keymapFd);
  question->keymapFd = format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 ? fd : -1;
  question->keymapSize = size;
  if (question->keymapFd < 0) close(fd);
}
void OnEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void OnLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void OnKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void OnModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void OnRepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
const wl_keyboard_listener kKeyboardListener{OnKeymap, OnEnter, OnLeave, OnKey, OnModifiers, OnRepeatInfo};

Keymap CompileSentKeymap(xkb_context* context, int fd, std::uint32_t size) {
  Keymap keymap(nullptr, &xkb_keymap_unref);
  // The map is sent as a NUL-terminated string; the compositor may share one
  // read-only copy with every client, hence MAP_PRIVATE.
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (text == MAP_FAILED) return keymap;
  const std::size_t length = strnlen(static_cast<const char*>(text), size);
  keymap.reset(xkb_keymap_new_from_buffer(context, static_cast<const char*>(text), length,
                                          XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
  munmap(text, size);
  return keymap;
}

}  // namespace

Keymap WaylandSeatKeymap(xkb_context* context) {
  Keymap none(nullptr, &xkb_keymap_unref);
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return none;
  SeatQuestion question;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &question);
  wl_keyboard* keyboard = nullptr;
  // One round trip for the globals, one for the seat's capabilities, one for
  // the keyboard's map.
  if (wl_display_roundtrip(display) >= 0 && question.seat != nullptr) {
    wl_seat_add_listener(question.seat, &kSeatListener, &question);
    if (wl_display_roundtrip(display) >= 0 && question.hasKeyboard) {
      keyboard = wl_seat_get_keyboard(question.seat);
      wl_keyboard_add_listener(keyboard, &kKeyboardListener, &question);
      wl_display_roundtrip(display);
    }
  }
  Keymap keymap = question.keymapFd >= 0 ? CompileSentKeymap(context, question.keymapFd, question.keymapSize)
                                         : std::move(none);
  if (question.keymapFd >= 0) close(question.keymapFd);
  if (keyboard != nullptr) wl_keyboard_destroy(keyboard);
  if (question.seat != nullptr) wl_seat_destroy(question.seat);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return keymap;
}

}  // namespace forms
