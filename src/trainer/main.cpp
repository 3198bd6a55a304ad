// The command line is answered first; the GUI sees none of it, so every start
// of the trainer begins from the same state.
#include "CommandLine.h"
#include "Project1.h"

int main(int argc, char** argv) {
  const int answered = AnswerCommandLine(argc, argv);
  if (answered >= 0) return answered;
  return RunProject();
}
