// The command line, answered before the GUI starts: the parser and the
// display check on their own, then the real program run as a user runs it.
#include <gtest/gtest.h>

#include <QProcess>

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

TEST(CommandLine, ADisplayIsNeededUnlessQtIsToldToUseAPlatformWithoutOne) {
  const struct {
    std::map<std::string, std::string> environment;
    bool display;
  } cases[] = {
      {{}, false},
      {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},
      {{{"DISPLAY", ":0"}}, true},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
      {{{"QT_QPA_PLATFORM", "xcb"}}, false},
      {{{"QT_QPA_PLATFORM", "wayland;xcb"}}, false},
      {{{"QT_QPA_PLATFORM", "wayland-egl"}}, false},
      {{{"QT_QPA_PLATFORM", "offscreen"}}, true},
      {{{"QT_QPA_PLATFORM", "vnc:size=800x600"}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.environment));
    EXPECT_EQ(HasDisplay([&](const char* name) {
                const auto found = c.environment.find(name);
                return found == c.environment.end() ? std::string() : found->second;
              }),
              c.display);
  }
}

// The built program, run with `arguments` and no display at all.
struct Outcome {
  bool exited = false;
  int code = -1;
  QString out;
  QString err;
};

Outcome RunWithoutDisplay(const QStringList& arguments) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(QUORAVEX_PROGRAM), arguments);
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

}  // namespace
