/*
 * Checks, as a table of environments, which Qt platform forms::PreferredPlatform picks from three
 * strings passed as arguments, so no case reads or changes the real environment.
 */
#include <gtest/gtest.h>

#include <string>

#include "forms/qt/WindowSystem.h"

namespace {

// In the three inputs null stands for a variable that is not set and "" for one set to nothing;
// the rows expect the same answer for both.
struct PlatformCase {
  const char* name;
  const char* qpaPlatform;
  const char* display;
  const char* waylandDisplay;
  const char* expected;  // null: Qt's own choice
};

class PreferredPlatform : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(PreferredPlatform, FollowsTheEnvironment) {
  const PlatformCase& c = GetParam();
  const char* chosen = forms::PreferredPlatform(c.qpaPlatform, c.display, c.waylandDisplay);
  // Null becomes a marker text on both sides, since a std::string must not be built from null;
  // comparing strings also compares the text, not the pointers.
  EXPECT_EQ(chosen ? std::string(chosen) : "(Qt's choice)", c.expected ? std::string(c.expected) : "(Qt's choice)");
}

// Each row's name becomes part of its test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Environments, PreferredPlatform,
    ::testing::Values(PlatformCase{"XWaylandRatherThanWayland", nullptr, ":1", "wayland-1", "xcb"},
                      PlatformCase{"X11Alone", nullptr, ":0", nullptr, "xcb"},
                      PlatformCase{"WaylandWithoutXWayland", nullptr, nullptr, "wayland-0", "wayland"},
                      PlatformCase{"AnEmptyDisplayIsNone", nullptr, "", "wayland-0", "wayland"},
                      PlatformCase{"AnExplicitWaylandWins", "wayland", ":1", "wayland-1", nullptr},
                      PlatformCase{"AnExplicitOffscreenWins", "offscreen", ":0", nullptr, nullptr},
                      PlatformCase{"AnEmptyChoiceIsNone", "", ":1", "wayland-1", "xcb"},
                      PlatformCase{"NoDisplayAtAll", nullptr, nullptr, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<PlatformCase>& row) { return std::string(row.param.name); });

}  // namespace
