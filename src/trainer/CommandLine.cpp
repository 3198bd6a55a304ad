#include "CommandLine.h"

#include <cstdio>
#include <string_view>

#include "forms/DisplayChoice.h"

namespace {

constexpr const char* kUsage =
    "Использование: quoravex [--help | --version]\n"
    "Клавиатурный тренажёр: обучение слепой печати на русской и английской раскладках.\n"
    "Без аргументов открывает окно тренажёра.\n"
    "\n"
    "  --help     показать эту справку и выйти\n"
    "  --version  показать версию программы и выйти\n";

// The options a session manager or a launcher adds, each with a value.
bool IsIgnoredOption(std::string_view name) { return name == "session" || name == "name" || name == "style"; }

// 0 once the answer is out; 1, as for any failure, when it could not be written.
int Flushed() { return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1; }

std::string Quoted(const std::string& argument) { return "«" + argument + "»"; }

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  using TAction = TCommandLine::TAction;
  TCommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help") return {TAction::Help, ""};
    if (argument == "--version") return {TAction::Version, ""};
    std::string_view option = argument;
    if (option.starts_with("--")) option.remove_prefix(2);
    else if (option.starts_with("-")) option.remove_prefix(1);
    else return {TAction::Wrong, "quoravex: неизвестный аргумент " + Quoted(argument)};
    const std::size_t equals = option.find('=');
    if (IsIgnoredOption(option.substr(0, equals))) {
      if (equals != std::string_view::npos) continue;
      if (i + 1 == arguments.size())
        return {TAction::Wrong, "quoravex: у аргумента " + Quoted(argument) + " нет значения"};
      ++i;  // its value
      continue;
    }
    return {TAction::Wrong, "quoravex: неизвестный аргумент " + Quoted(argument)};
  }
  return line;
}

int AnswerCommandLine(int argc, const char* const* argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const TCommandLine line = ParseCommandLine(arguments);
  switch (line.Action) {
    case TCommandLine::TAction::Help:
      std::fputs(kUsage, stdout);
      return Flushed();
    case TCommandLine::TAction::Version:
      std::puts("Quoravex " QUORAVEX_VERSION);
      return Flushed();
    case TCommandLine::TAction::Wrong:
      std::fprintf(stderr, "%s\n%s", line.Message.c_str(), kUsage);
      return 2;
    case TCommandLine::TAction::Run:
      break;
  }
  const forms::PlatformChoice& choice = forms::EnvironmentPlatform();
  if (choice.noDisplay) {
    std::fputs(
        "quoravex: нет графического дисплея: не заданы ни DISPLAY, ни WAYLAND_DISPLAY; "
        "запустите тренажёр в графическом сеансе\n",
        stderr);
    return 1;
  }
  // Qt aborts where the display it is to use does not answer (a DISPLAY left
  // behind by a server that has gone, in tmux or over ssh).
  if (!choice.unreachable.empty()) {
    std::fprintf(stderr,
                 "quoravex: не удаётся подключиться к графическому дисплею: %s; "
                 "запустите тренажёр в графическом сеансе\n",
                 choice.unreachable.c_str());
    return 1;
  }
  return -1;
}
