/*
 * Derives the install prefix by stripping the configured bindir off the executable's directory,
 * then appends the datadir, so an install with relative directories can be moved as a whole.
 */
#include "platform/InstalledFile.h"

#include <filesystem>
#include <vector>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The prefix above `folder` when `folder` ends in the relative path `tail`.
bool StripTail(fs::path folder, const fs::path& tail, fs::path& prefix) {
  std::vector<fs::path> parts(tail.begin(), tail.end());
  // Matched from the last component upwards: with tail "bin", /opt/q/bin leaves the prefix /opt/q.
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    // A trailing slash in the tail yields an empty last component, which would match no folder
    // name.
    if (*part == "." || part->empty()) continue;
    if (folder.filename() != *part) return false;
    folder = folder.parent_path();
  }
  prefix = folder;
  return true;
}

}  // namespace

std::string InstalledDataFile(const std::string& executable, const std::string& name) {
  const fs::path data(QUORAVEX_DATADIR);
  if (data.is_absolute()) return (data / "quoravex" / name).string();
  const fs::path program(executable);
  const fs::path bin(QUORAVEX_BINDIR);
  fs::path prefix;
  if (!program.is_absolute() || bin.is_absolute() || !StripTail(program.parent_path(), bin, prefix)) return {};
  return (prefix / data / "quoravex" / name).string();
}

std::string InstalledDataFile(const std::string& name) {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return InstalledDataFile(executable.string(), name);
}
