// The program icon. Its picture lives in data/quoravex.xpm, which the desktop's
// icon theme is also made from; an XPM file is C, and it defines kProgramIcon.
#include "ProgramIcon.h"

#include "quoravex.xpm"
