#include "KeyboardGroups.h"

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <cstdint>

#include "WaylandKeymap.h"

namespace forms {
namespace {

xkb_context* KeymapContext() {
  static xkb_context* context = xkb_context_new(
      static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
  return context;
}

Keymap X11Keymap(xkb_context* context) {
  Keymap none(nullptr, &xkb_keymap_unref);
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return none;
  if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
    return none;
  const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
  if (device < 0) return none;
  return Keymap(xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS),
                &xkb_keymap_unref);
}

// Read anew at each question: the map changes with the user's layout settings,
// and the questions come only with access keys, a few a minute.
Keymap DisplayKeymap() {
  Keymap none(nullptr, &xkb_keymap_unref);
  xkb_context* context = KeymapContext();
  if (context == nullptr) return none;
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("xcb")) return X11Keymap(context);
  if (platform.startsWith(QLatin1String("wayland"))) return WaylandSeatKeymap(context);
  return none;
}

}  // namespace

QString CharactersInEveryGroup(xkb_keymap* keymap, std::uint32_t keycode) {
  QString found;
  const xkb_layout_index_t groups = xkb_keymap_num_layouts_for_key(keymap, keycode);
  for (xkb_layout_index_t group = 0; group < groups; ++group) {
    const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, keycode, group);
    for (xkb_level_index_t level = 0; level < levels; ++level) {
      const xkb_keysym_t* symbols = nullptr;
      const int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, group, level, &symbols);
      for (int i = 0; i < count; ++i) {
        const char32_t character = xkb_keysym_to_utf32(symbols[i]);
        if (character >= 0x20) found += QString::fromUcs4(&character, 1);
      }
    }
  }
  return found;
}

QString CharactersOfKey(const QKeyEvent& event) {
  QString found = event.text();
  if (event.nativeScanCode() == 0) return found;
  if (const Keymap keymap = DisplayKeymap()) found += CharactersInEveryGroup(keymap.get(), event.nativeScanCode());
  return found;
}

}  // namespace forms
