// What a key carries in every group of a us,ru keyboard map, as the X server
// would hold it.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <QKeyEvent>
#include <cstdint>
#include <memory>

#include "forms/qt/KeyboardGroups.h"

namespace {

TEST(KeyboardGroups, EveryGroupOfTheKeyIsRead) {
  std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                     &xkb_context_unref);
  ASSERT_NE(context, nullptr);
  const xkb_rule_names names{.rules = "evdev", .model = "pc105", .layout = "us,ru", .variant = "", .options = ""};
  std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
      xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS), &xkb_keymap_unref);
  ASSERT_NE(keymap, nullptr) << "the XKB data (xkb-data) is missing";

  // XKB keycodes: the evdev code + 8.
  const struct {
    std::uint32_t keycode;
    const char* characters;
  } cases[] = {
      {43, "hHрР"},  // Т&ренажер's access key is on H
      {29, "yYнН"},
      {10, "1!1!"},
      {65, " "},   // the space bar: one group for all
      {76, ""},    // F10 carries no character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keycode);
    EXPECT_EQ(forms::CharactersInEveryGroup(keymap.get(), c.keycode), QString::fromUtf8(c.characters));
  }
}

// With no display to ask (offscreen) the typed character is all there is.
TEST(KeyboardGroups, WithoutAnX11MapOnlyTheTypedCharacter) {
  const QKeyEvent event(QEvent::KeyPress, Qt::Key_H, Qt::AltModifier, 43, 0x68, 0x8, QStringLiteral("h"));
  EXPECT_EQ(forms::CharactersOfKey(event), QStringLiteral("h"));
}

}  // namespace
