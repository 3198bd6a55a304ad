// The program's command line is not read: every start begins from the same state.
#include "Project1.h"

int main() { return RunProject(); }
