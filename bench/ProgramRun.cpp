// A measured program on an X server of its own, started and ended the same
// way for every benchmark that watches one.
#include <fcntl.h>
#include <ftw.h>
#include <linux/perf_event.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "XProbe.h"

extern char** environ;

namespace probe {
namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void RemoveTree(const std::string& root) { nftw(root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

void QuietStreams() {
  const int devNull = open("/dev/null", O_RDWR);
  if (devNull < 0) return;
  dup2(devNull, STDIN_FILENO);
  dup2(devNull, STDOUT_FILENO);
  dup2(devNull, STDERR_FILENO);
  close(devNull);
}

// Starts Xvfb on a display it picks itself; the display number, or -1.
int StartServer(pid_t& server) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  server = fork();
  if (server == 0) {
    close(fds[0]);
    QuietStreams();
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-br", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[16];
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<std::size_t>(got));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) return -1;
  return std::atoi(number.c_str());
}

// The fresh HOME, XDG folders and working folder that a measured program gets.
void MakeProgramFolders(const std::string& root) {
  for (const char* sub : {"/home", "/home/.config", "/home/.cache", "/home/.local", "/home/.local/share",
                          "/home/.local/state", "/runtime", "/work"})
    mkdir((root + sub).c_str(), 0700);
}

// The environment of a program under test: this one's, less what ties it to a
// desktop session, with its own display, HOME and XDG folders.
std::vector<std::string> ProgramEnvironment(int display, const std::string& root) {
  static const char* const kDropped[] = {"DISPLAY=", "WAYLAND_DISPLAY=", "HOME=", "XDG_", "QT_", "DBUS_SESSION_BUS_ADDRESS=",
                                         "SESSION_MANAGER=", "XAUTHORITY=", "ALSA_", "LSAN_", "ASAN_"};
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (std::none_of(std::begin(kDropped), std::end(kDropped),
                     [&](const char* prefix) { return entry.rfind(prefix, 0) == 0; }))
      env.push_back(entry);
  }
  env.push_back("DISPLAY=:" + std::to_string(display));
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back("HOME=" + root + "/home");
  env.push_back("XDG_CONFIG_HOME=" + root + "/home/.config");
  env.push_back("XDG_CACHE_HOME=" + root + "/home/.cache");
  env.push_back("XDG_DATA_HOME=" + root + "/home/.local/share");
  env.push_back("XDG_STATE_HOME=" + root + "/home/.local/state");
  env.push_back("XDG_RUNTIME_DIR=" + root + "/runtime");
  return env;
}

// A counter of the user-space instructions of one thread, or -1 when the
// kernel allows none.
int CountInstructions(pid_t thread) {
  perf_event_attr attr{};
  attr.type = PERF_TYPE_HARDWARE;
  attr.size = sizeof attr;
  attr.config = PERF_COUNT_HW_INSTRUCTIONS;
  attr.disabled = 1;
  attr.enable_on_exec = 1;
  attr.exclude_kernel = 1;
  attr.exclude_hv = 1;
  return static_cast<int>(syscall(SYS_perf_event_open, &attr, thread, -1, -1, PERF_FLAG_FD_CLOEXEC));
}

// The child waits until the counter is on it, then becomes the program.
struct Started {
  pid_t pid = 0;
  int instructions = -1;  // counter of the main thread, from its exec on
  Clock::time_point at;
};

Started StartProgram(const std::string& program, const std::vector<std::string>& env, const std::string& cwd) {
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
  int go[2];
  if (pipe(go) != 0) return {};
  Started started;
  started.pid = fork();
  if (started.pid == 0) {
    close(go[1]);
    char byte = 0;
    if (read(go[0], &byte, 1) != 1) _exit(125);
    close(go[0]);
    QuietStreams();
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execve(program.c_str(), argv, envp.data());
    _exit(127);
  }
  close(go[0]);
  if (started.pid > 0) started.instructions = CountInstructions(started.pid);
  started.at = Clock::now();
  // Without the byte the child ends itself, and the run reports it.
  if (write(go[1], "x", 1) != 1) std::fprintf(stderr, "startup_bench: could not release the program\n");
  close(go[1]);
  return started;
}

long long ReadCounter(int fd) {
  long long value = 0;
  if (fd < 0 || read(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return -1;
  return value;
}

}  // namespace

ProgramRun::ProgramRun(const std::string& program, const char* name,
                       const std::function<void(const std::string& root)>& prepare) {
  std::string pattern = std::string("/tmp/quoravex-") + name + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    failure_ = "mkdtemp failed";
    return;
  }
  root_ = pattern;
  MakeProgramFolders(root_);
  if (prepare) prepare(root_);
  const int display = StartServer(server_);
  dpy_ = display < 0 ? nullptr : XOpenDisplay((":" + std::to_string(display)).c_str());
  if (dpy_ == nullptr) {
    failure_ = "no Xvfb";
    return;
  }
  watcher_ = std::make_unique<Watcher>(dpy_);  // before the start: the first map is seen
  const Started started = StartProgram(program, ProgramEnvironment(display, root_), root_ + "/work");
  pid_ = started.pid;
  instructions_ = started.instructions;
  startedAt_ = started.at;
}

ProgramRun::~ProgramRun() {
  watcher_.reset();
  if (dpy_ != nullptr) XCloseDisplay(dpy_);
  if (instructions_ >= 0) close(instructions_);
  Stop(pid_);
  Stop(server_);
  if (!root_.empty()) RemoveTree(root_);
}

long long ProgramRun::Instructions() const { return ReadCounter(instructions_); }

bool ProgramRun::Ended() {
  if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = 0;
  return pid_ == 0;
}

}  // namespace probe
