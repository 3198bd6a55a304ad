#pragma once
// The program's command line and the check for a display, both answered before
// the GUI starts: Qt itself never sees the arguments.
#include <string>
#include <vector>

struct TCommandLine {
  enum class TAction { Run, Help, Version, Wrong };
  TAction Action = TAction::Run;
  std::string Message;  // for Wrong: the line that names the faulty argument
};

// Reads the arguments after the program's name. --help and --version answer;
// what a session manager or a launcher passes when it starts the program
// (-session ID, -name NAME, -style STYLE, with one or two dashes, the value
// apart or after "=") is accepted and ignored; anything else is wrong.
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Answers the command line and checks the display, printing what is to be
// said. Returns the exit code when the program is to end here (0 after --help
// and --version, 2 for a wrong argument, 1 without a display or when none of
// those named answers), -1 to go on.
int AnswerCommandLine(int argc, const char* const* argv);
