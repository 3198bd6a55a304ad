// The command line, answered before the GUI starts: the parser and the
// display check on their own, then the real program run as a user runs it.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "support/Slowdown.h"

namespace {

using TAction = TCommandLine::TAction;

TEST(CommandLine, SessionManagerAndLauncherOptionsAreAcceptedAndIgnored) {
  const std::vector<std::vector<std::string>> accepted = {
      {},
      {"-session", "1f2e3d"},
      {"--session", "1f2e3d"},
      {"-session=1f2e3d"},
      {"-name", "quoravex", "-style", "Fusion"},
      {"--style=Fusion", "--name=x"},
      {"-session", "--help"},  // the value of -session, whatever it looks like
  };
  for (const auto& arguments : accepted) {
    EXPECT_EQ(ParseCommandLine(arguments).Action, TAction::Run) << ::testing::PrintToString(arguments);
  }
}

TEST(CommandLine, AnswersOrNamesTheFaultyArgument) {
  const struct {
    std::vector<std::string> arguments;
    TAction action;
    std::string message;
  } cases[] = {
      {{"--help"}, TAction::Help, ""},
      {{"--version"}, TAction::Version, ""},
      {{"-style", "Fusion", "--version"}, TAction::Version, ""},
      {{"-h"}, TAction::Wrong, "quoravex: неизвестный аргумент «-h»"},
      {{"Help.txt"}, TAction::Wrong, "quoravex: неизвестный аргумент «Help.txt»"},
      {{"--"}, TAction::Wrong, "quoravex: неизвестный аргумент «--»"},
      {{"-sessions", "x"}, TAction::Wrong, "quoravex: неизвестный аргумент «-sessions»"},
      {{"-session"}, TAction::Wrong, "quoravex: у аргумента «-session» нет значения"},
      {{"--bogus", "--help"}, TAction::Wrong, "quoravex: неизвестный аргумент «--bogus»"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const TCommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.Action, c.action);
    EXPECT_EQ(line.Message, c.message);
  }
}

// The built program, run with `arguments` and no display but those `named`
// (variables and their values). Forked and executed directly, not through
// QProcess, whose start Debian 12's qemu-user cannot emulate; a cross
// build's program runs under the emulator that ctest runs the tests with.
struct Outcome {
  bool exited = false;
  int code = -1;
  QString out;
  QString err;
};

Outcome RunWithoutDisplay(const QStringList& arguments, const std::map<QString, QString>& named = {}) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"}) environment.remove(name);
  for (const auto& [name, value] : named) environment.insert(name, value);
  QStringList command = QString::fromLocal8Bit(qgetenv("QUORAVEX_TEST_EMULATOR")).split(' ', Qt::SkipEmptyParts);
  command << QStringLiteral(QUORAVEX_PROGRAM) << arguments;

  // Everything the child needs is made before the fork: it only executes.
  std::vector<std::string> words, variables;
  for (const QString& word : command) words.push_back(word.toStdString());
  for (const QString& variable : environment.toStringList()) variables.push_back(variable.toStdString());
  std::vector<char*> argv, envp;
  for (std::string& word : words) argv.push_back(word.data());
  for (std::string& variable : variables) envp.push_back(variable.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  Outcome outcome;
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return outcome;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  if (pid < 0) {
    close(out[0]);
    close(err[0]);
    return outcome;
  }
  // Both outputs until they close, or 30 seconds (times the emulator's slowdown).
  QByteArray bytes[2];
  pollfd open[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30) * TestSlowdown();
  while ((open[0].fd >= 0 || open[1].fd >= 0) && std::chrono::steady_clock::now() < giveUp) {
    if (poll(open, 2, 100) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (open[i].fd < 0 || open[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(open[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        bytes[i].append(buffer, static_cast<qsizetype>(n));
      } else if (n == 0 || errno != EINTR) {
        close(open[i].fd);
        open[i].fd = -1;
      }
    }
  }
  const bool hanging = open[0].fd >= 0 || open[1].fd >= 0;
  for (const pollfd& end : open)
    if (end.fd >= 0) close(end.fd);
  if (hanging) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.exited = !hanging && WIFEXITED(status);
  outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = QString::fromUtf8(bytes[0]);
  outcome.err = QString::fromUtf8(bytes[1]);
  return outcome;
}

QString FirstLine(const QString& text) { return text.section('\n', 0, 0); }

TEST(CommandLine, TheProgramAnswersWithoutADisplayAndNeverAborts) {
  const QString usage = QString::fromUtf8("Использование: quoravex [--help | --version]");
  const QString noDisplay = QString::fromUtf8(
      "quoravex: нет графического дисплея: не заданы ни DISPLAY, ни WAYLAND_DISPLAY; "
      "запустите тренажёр в графическом сеансе");
  const struct {
    QStringList arguments;
    int code;
    QString out;  // first line of standard output
    QString err;  // first line of standard error
  } cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"--version"}, 0, "Quoravex " QUORAVEX_VERSION, ""},
      {{"--bogus"}, 2, "", QString::fromUtf8("quoravex: неизвестный аргумент «--bogus»")},
      {{}, 1, "", noDisplay},
      // Accepted, so the program goes on to find that there is no display.
      {{"-session", "1f2e3d", "-name", "quoravex", "-style=Fusion"}, 1, "", noDisplay},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const Outcome outcome = RunWithoutDisplay(c.arguments);
    ASSERT_TRUE(outcome.exited) << "killed by a signal or hanging";
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(FirstLine(outcome.out), c.out);
    EXPECT_EQ(FirstLine(outcome.err), c.err);
  }
  // A wrong argument is followed by the usage.
  EXPECT_TRUE(RunWithoutDisplay({"--bogus"}).err.contains(usage));
  EXPECT_EQ(RunWithoutDisplay({"--version"}).out, "Quoravex " QUORAVEX_VERSION "\n");
}

// An X display number that no server holds: no socket, no lock, no listener.
QString FreeX11Display() {
  QFile sockets(QStringLiteral("/proc/net/unix"));
  const QString listening = sockets.open(QIODevice::ReadOnly) ? QString::fromLatin1(sockets.readAll()) : QString();
  for (int number = 917; number < 1000; ++number) {
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
    if (!QFile::exists(socket) && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) &&
        !listening.contains(socket + '\n'))
      return QStringLiteral(":%1").arg(number);
  }
  return {};
}

// A socket file whose compositor has gone: bound, then closed.
bool LeaveStaleSocket(const QString& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray bytes = QFile::encodeName(path);
  if (bytes.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
  std::copy(bytes.begin(), bytes.end(), address.sun_path);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const bool bound = socket >= 0 && ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (socket >= 0) ::close(socket);
  return bound;
}

// A display left behind (tmux, ssh, a dead server) is named on one line, and
// the program ends as it does without one, where Qt would abort.
TEST(CommandLine, ADisplayThatDoesNotAnswerIsNamedOnOneLine) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  ASSERT_TRUE(LeaveStaleSocket(runtime.filePath(QStringLiteral("wayland-7"))));
  const QString display = FreeX11Display();
  ASSERT_FALSE(display.isEmpty());
  const QString said = QString::fromUtf8("quoravex: не удаётся подключиться к графическому дисплею: %1; "
                                         "запустите тренажёр в графическом сеансе\n");
  const struct {
    std::map<QString, QString> named;
    QString err;
  } cases[] = {
      {{{"DISPLAY", display}}, said.arg("DISPLAY=" + display)},
      {{{"WAYLAND_DISPLAY", "wayland-7"}, {"XDG_RUNTIME_DIR", runtime.path()}}, said.arg("WAYLAND_DISPLAY=wayland-7")},
      {{{"DISPLAY", display}, {"WAYLAND_DISPLAY", runtime.filePath("wayland-7")}},
       said.arg("DISPLAY=" + display + ", WAYLAND_DISPLAY=" + runtime.filePath("wayland-7"))},
      // Qt told to use X11 leaves a Wayland display aside.
      {{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display}, {"WAYLAND_DISPLAY", "wayland-7"}},
       said.arg("DISPLAY=" + display)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err.toStdString());
    const Outcome outcome = RunWithoutDisplay({}, c.named);
    ASSERT_TRUE(outcome.exited) << "killed by a signal or hanging";
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.out, "");
  }
}

}  // namespace
