#include <gtest/gtest.h>

#include <string>

#include "forms/DisplayChoice.h"

namespace {

struct PlatformCase {
  const char* name;
  const char* qpaPlatform;
  const char* display;
  const char* waylandDisplay;
  const char* answering;  // the platforms whose display answers, as "xcb wayland"
  const char* expected;   // null: Qt's own choice
  const char* unreachable = "";
  const char* probed = nullptr;  // the probes made, in order; null: not checked
  bool noDisplay = false;        // Qt would look for a display that none names
};

class ChoosePlatform : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(ChoosePlatform, FollowsTheEnvironmentAndTheDisplaysThatAnswer) {
  const PlatformCase& c = GetParam();
  std::string probed;
  const forms::PlatformChoice choice =
      forms::ChoosePlatform(c.qpaPlatform, c.display, c.waylandDisplay, [&](std::string_view platform) {
        probed += (probed.empty() ? "" : " ") + std::string(platform);
        return std::string_view(c.answering).find(platform) != std::string_view::npos;
      });
  EXPECT_EQ(choice.platform ? std::string(choice.platform) : "(Qt's choice)",
            c.expected ? std::string(c.expected) : "(Qt's choice)");
  EXPECT_EQ(choice.unreachable, c.unreachable);
  EXPECT_EQ(choice.noDisplay, c.noDisplay);
  if (c.probed != nullptr) {
    EXPECT_EQ(probed, c.probed);
  }
}

constexpr const char* kBoth = "xcb wayland";

INSTANTIATE_TEST_SUITE_P(
    Environments, ChoosePlatform,
    ::testing::Values(
        // One connection at start-up where the X display answers, also in a Wayland session.
        PlatformCase{"XWaylandRatherThanWayland", nullptr, ":1", "wayland-1", kBoth, "xcb", "", "xcb"},
        PlatformCase{"X11Alone", nullptr, ":0", nullptr, kBoth, "xcb"},
        PlatformCase{"WaylandWithoutXWayland", nullptr, nullptr, "wayland-0", kBoth, "wayland", "", "wayland"},
        PlatformCase{"AnEmptyDisplayIsNone", nullptr, "", "wayland-0", kBoth, "wayland"},
        PlatformCase{"AnExplicitWaylandWins", "wayland", ":1", "wayland-1", kBoth, nullptr, "", "wayland"},
        PlatformCase{"AnExplicitOffscreenWins", "offscreen", ":0", nullptr, kBoth, nullptr, "", ""},
        PlatformCase{"AnEmptyChoiceIsNone", "", ":1", "wayland-1", kBoth, "xcb"},
        PlatformCase{"NoDisplayAtAll", nullptr, nullptr, nullptr, kBoth, nullptr, "", "", true},
        PlatformCase{"EmptyDisplaysAreNone", nullptr, "", "", kBoth, nullptr, "", "", true},
        // Displays left behind by a server that has gone.
        PlatformCase{"AStaleX11DisplayGivesWayToWayland", nullptr, ":99", "wayland-1", "wayland", "wayland", "",
                     "xcb wayland"},
        PlatformCase{"AStaleWaylandDisplayBesideX11", nullptr, ":1", "wayland-9", "xcb", "xcb", "", "xcb"},
        PlatformCase{"AStaleX11Display", nullptr, ":99", nullptr, "", nullptr, "DISPLAY=:99"},
        PlatformCase{"AStaleWaylandDisplay", nullptr, nullptr, "wayland-9", "", nullptr, "WAYLAND_DISPLAY=wayland-9"},
        PlatformCase{"BothStale", nullptr, ":99", "/run/gone/wayland-9", "", nullptr,
                     "DISPLAY=:99, WAYLAND_DISPLAY=/run/gone/wayland-9"},
        // Where Qt is told the platforms, only their displays count.
        PlatformCase{"AnExplicitX11WithAStaleDisplay", "xcb", ":99", "wayland-1", "wayland", nullptr, "DISPLAY=:99",
                     "xcb"},
        PlatformCase{"AnExplicitListFallsBack", "wayland;xcb", ":1", "wayland-9", "xcb", nullptr, "",
                     "wayland xcb"},
        PlatformCase{"AnExplicitListOfStaleDisplays", "wayland-egl;wayland;xcb:nograb", ":99", "wayland-9", "",
                     nullptr, "WAYLAND_DISPLAY=wayland-9, DISPLAY=:99"},
        PlatformCase{"AnExplicitListEndingOffscreen", "xcb;offscreen", ":99", nullptr, "", nullptr, "", "xcb"},
        // Told a desktop platform with no display named, Qt would abort; other
        // platforms need none.
        PlatformCase{"AnExplicitX11WithoutADisplay", "xcb", nullptr, nullptr, kBoth, nullptr, "", "", true},
        PlatformCase{"AnExplicitListWithoutADisplay", "wayland;xcb", nullptr, nullptr, "", nullptr, "", "wayland", true},
        PlatformCase{"AnExplicitVncNeedsNone", "vnc:size=800x600", nullptr, nullptr, "", nullptr, "", "", false}),
    [](const ::testing::TestParamInfo<PlatformCase>& row) { return std::string(row.param.name); });

}  // namespace
