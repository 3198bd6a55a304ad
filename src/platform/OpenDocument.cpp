// The document opener, started by a double fork: the middle process starts a
// new session, forks the opener and exits at once, so the caller reaps it
// straight away and the opener, adopted by init, never becomes our zombie.
#include "platform/OpenDocument.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

constexpr const char* kOpener = "xdg-open";
// What the C library searches when PATH is not set at all.
constexpr const char* kDefaultPath = "/usr/bin:/bin";

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string FindOnPath(std::string_view program) {
  const char* variable = std::getenv("PATH");
  std::string_view rest = variable != nullptr ? variable : kDefaultPath;
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view entry = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    if (entry.empty() || entry.front() != '/') continue;
    std::string candidate(entry);
    candidate += '/';
    candidate += program;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

// The opener's side of the fork: only async-signal-safe calls from here on,
// the caller may have other threads holding locks.
[[noreturn]] void BecomeOpener(const char* program, char* const argv[], int devNull) {
  if (devNull >= 0) {
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
  }
  // Descriptors the application left inheritable are none of the opener's business.
  close_range(3, ~0U, 0);
  // Ignored signals and the signal mask survive exec; the opener gets neither.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  for (int number = 1; number < NSIG; ++number) sigaction(number, &byDefault, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execv(program, argv);
  _exit(127);
}

bool StartDetached(const std::string& program, const std::string& argument) {
  // Built before the fork: the children may not allocate.
  char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
  const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t middle = fork();
  if (middle == 0) {
    setsid();
    const pid_t opener = fork();
    if (opener == 0) BecomeOpener(program.c_str(), argv, devNull);
    _exit(opener < 0 ? 1 : 0);
  }
  if (devNull >= 0) close(devNull);
  if (middle < 0) return false;
  int status = 0;
  while (waitpid(middle, &status, 0) < 0) {
    // ECHILD: SIGCHLD is ignored or someone else reaped it; the fork itself went through.
    if (errno != EINTR) return errno == ECHILD;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string AbsolutePath(const std::string& name) {
  if (name.empty()) return {};
  if (name.front() == '/') return name;
  std::error_code error;
  const std::filesystem::path directory = std::filesystem::current_path(error);
  if (error) return {};
  return (directory / name).string();
}

bool OpenDocument(const std::string& name) {
  const std::string path = AbsolutePath(name);
  if (path.empty()) return false;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const std::string opener = FindOnPath(kOpener);
  if (opener.empty()) return false;
  return StartDetached(opener, path);
}
