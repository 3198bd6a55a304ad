// The program icon: 32 x 32 pixels in 16 colours (XPM rows), a keyboard whose
// next key wears the focus colours of the on-screen keyboard.
#include "ProgramIcon.h"

// clang-format off
const char* const kProgramIcon[] = {
    "32 32 8 1",
    ". c None",
    "k c #202020",
    "g c #A0A0A0",
    "w c #F0F0F0",
    "d c #606060",
    "y c #FFC800",
    "b c #0B3D91",
    "G c #008000",
    "................................",
    "................G...............",
    "...............GG...............",
    "..........G...GG................",
    "..........GG.GG.................",
    "...........GGG..................",
    "............G...................",
    ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.",
    ".kggggggggggggggggggggggggggggk.",
    ".kgwwdgwwdgwwdgwwdgwwdgwwdgwwdk.",
    ".kgwwdgwwdgwwdgwwdgwwdgwwdgwwdk.",
    ".kgdddgdddgdddgdddgdddgdddgdddk.",
    ".kgggggggggggggyyyyyggggggggggk.",
    ".kggwwdgwwdgwwdybbbywwdgwwdgggk.",
    ".kggwwdgwwdgwwdybbbywwdgwwdgggk.",
    ".kggdddgdddgdddybbbydddgdddgggk.",
    ".kgggggggggggggyyyyyggggggggggk.",
    ".kgggwwdgwwdgwwdgwwdgwwdgwwdggk.",
    ".kgggwwdgwwdgwwdgwwdgwwdgwwdggk.",
    ".kgggdddgdddgdddgdddgdddgdddggk.",
    ".kggggggggggggggggggggggggggggk.",
    ".kggggggwwwwwwwwwwwwwwdgggggggk.",
    ".kggggggwwwwwwwwwwwwwwdgggggggk.",
    ".kggggggdddddddddddddddgggggggk.",
    ".kggggggggggggggggggggggggggggk.",
    ".kggggggggggggggggggggggggggggk.",
    ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................"
};
// clang-format on
