// The command line, answered before the GUI starts: the parser and the
// display check on their own, then the real program run as a user runs it.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "CommandLine.h"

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
// (variables and their values).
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
  QProcess program;
  program.setProcessEnvironment(environment);
  // A cross build's program runs under the emulator that ctest runs the tests with.
  const QString emulator = QString::fromLocal8Bit(qgetenv("QUORAVEX_TEST_EMULATOR"));
  if (emulator.isEmpty()) {
    program.start(QStringLiteral(QUORAVEX_PROGRAM), arguments);
  } else {
    QStringList command = emulator.split(' ', Qt::SkipEmptyParts);
    command << QStringLiteral(QUORAVEX_PROGRAM) << arguments;
    program.start(command.takeFirst(), command);
  }
  Outcome outcome;
  if (!program.waitForFinished(30000)) {
    program.kill();
    program.waitForFinished();
    return outcome;
  }
  outcome.exited = program.exitStatus() == QProcess::NormalExit;
  outcome.code = program.exitCode();
  outcome.out = QString::fromUtf8(program.readAllStandardOutput());
  outcome.err = QString::fromUtf8(program.readAllStandardError());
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
