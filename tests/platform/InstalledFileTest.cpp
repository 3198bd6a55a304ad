// Where the installed program finds the files it ships, for the default
// install layout (bin and share under one prefix).
#include <gtest/gtest.h>

#include <string>

#include "platform/InstalledFile.h"

namespace {

TEST(InstalledDataFile, FoundUnderThePrefixAboveTheExecutablesBinFolder) {
  if (std::string(QUORAVEX_BINDIR) != "bin" || std::string(QUORAVEX_DATADIR) != "share")
    GTEST_SKIP() << "configured with another install layout";
  const struct {
    const char* executable;
    const char* expected;
  } cases[] = {
      {"/usr/bin/quoravex", "/usr/share/quoravex/Help.txt"},
      {"/usr/local/bin/quoravex", "/usr/local/share/quoravex/Help.txt"},
      {"/home/ученик/мой путь/bin/quoravex", "/home/ученик/мой путь/share/quoravex/Help.txt"},
      {"/bin/quoravex", "/share/quoravex/Help.txt"},
      // Not an installed layout: a build tree, a folder merely ending in "bin".
      {"/work/build/default/src/trainer/quoravex", ""},
      {"/opt/sbin/quoravex", ""},
      {"/opt/bin/x/quoravex", ""},
      {"bin/quoravex", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InstalledDataFile(c.executable, "Help.txt"), c.expected) << c.executable;
  }
}

TEST(InstalledDataFile, OfTheRunningProgramFollowsItsExecutable) {
  // This test's executable lives in the build tree, not in a bin folder.
  EXPECT_EQ(InstalledDataFile("Help.txt"), "");
}

}  // namespace
