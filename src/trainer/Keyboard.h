#pragma once
// The on-screen keyboard's 71 keys as plain data: the trainer's main window
// builds its keys from it, and the benchmarks' bare Qt window lays out the
// same keyboard. Text is UTF-8.
#include <cstddef>

struct KeyPlace {
  const char* name;  // the component's name, "Button1".."Button71"
  int left, top, width;  // in the client area; every key is 33 high
  const char* caption;
  const char* spoken;  // the name a screen reader speaks, where the caption says nothing
};

inline constexpr int kKeyHeight = 33;
inline constexpr std::size_t kKeyCount = 71;

// In the main window's creation order, which is also its tab order.
inline constexpr KeyPlace kKeyboard[kKeyCount] = {
    // Row 1, the function keys.
    {"Button1", 8, 80, 33, "Esc", nullptr}, {"Button2", 72, 80, 33, "F1", nullptr},
    {"Button3", 112, 80, 33, "F2", nullptr}, {"Button4", 152, 80, 33, "F3", nullptr},
    {"Button5", 192, 80, 33, "F4", nullptr}, {"Button6", 256, 80, 33, "F5", nullptr},
    {"Button7", 296, 80, 33, "F6", nullptr}, {"Button8", 336, 80, 33, "F7", nullptr},
    {"Button9", 376, 80, 33, "F8", nullptr}, {"Button10", 448, 80, 33, "F9", nullptr},
    {"Button11", 488, 80, 33, "F10", nullptr}, {"Button12", 528, 80, 33, "F11", nullptr},
    {"Button13", 568, 80, 33, "F12", nullptr},
    // Row 2, the digits.
    {"Button14", 8, 120, 33, "`", nullptr}, {"Button15", 48, 120, 33, "1", nullptr},
    {"Button16", 88, 120, 33, "2", nullptr}, {"Button17", 128, 120, 33, "3", nullptr},
    {"Button18", 168, 120, 33, "4", nullptr}, {"Button19", 208, 120, 33, "5", nullptr},
    {"Button20", 248, 120, 33, "6", nullptr}, {"Button21", 288, 120, 33, "7", nullptr},
    {"Button22", 328, 120, 33, "8", nullptr}, {"Button23", 368, 120, 33, "9", nullptr},
    {"Button24", 408, 120, 33, "0", nullptr}, {"Button25", 448, 120, 33, "-", nullptr},
    {"Button26", 488, 120, 33, "=", nullptr}, {"Button27", 528, 120, 73, "Backspace", nullptr},
    // Row 3.
    {"Button28", 8, 160, 49, "Tab", nullptr}, {"Button29", 64, 160, 33, "Q", nullptr},
    {"Button30", 104, 160, 33, "W", nullptr}, {"Button31", 144, 160, 33, "E", nullptr},
    {"Button32", 184, 160, 33, "R", nullptr}, {"Button33", 224, 160, 33, "T", nullptr},
    {"Button34", 264, 160, 33, "Y", nullptr}, {"Button35", 304, 160, 33, "U", nullptr},
    {"Button36", 344, 160, 33, "I", nullptr}, {"Button37", 384, 160, 33, "O", nullptr},
    {"Button38", 424, 160, 33, "P", nullptr}, {"Button39", 464, 160, 33, "[", nullptr},
    {"Button40", 504, 160, 33, "]", nullptr}, {"Button41", 544, 160, 57, "\\", nullptr},
    // Row 4, the home row.
    {"Button42", 8, 200, 65, "Caps Lock", nullptr}, {"Button43", 80, 200, 33, "A", nullptr},
    {"Button44", 120, 200, 33, "S", nullptr}, {"Button45", 160, 200, 33, "D", nullptr},
    {"Button46", 200, 200, 33, "F", nullptr}, {"Button47", 240, 200, 33, "G", nullptr},
    {"Button48", 280, 200, 33, "H", nullptr}, {"Button49", 320, 200, 33, "J", nullptr},
    {"Button50", 360, 200, 33, "K", nullptr}, {"Button51", 400, 200, 33, "L", nullptr},
    {"Button52", 440, 200, 33, ";", nullptr}, {"Button53", 480, 200, 33, "'", nullptr},
    {"Button54", 520, 200, 81, "Enter", nullptr},
    // Row 5.
    {"Button55", 8, 240, 89, "Shift", nullptr}, {"Button56", 104, 240, 33, "Z", nullptr},
    {"Button57", 144, 240, 33, "X", nullptr}, {"Button58", 184, 240, 33, "C", nullptr},
    {"Button59", 224, 240, 33, "V", nullptr}, {"Button60", 264, 240, 33, "B", nullptr},
    {"Button61", 304, 240, 33, "N", nullptr}, {"Button62", 344, 240, 33, "M", nullptr},
    {"Button63", 384, 240, 33, ",", nullptr}, {"Button64", 424, 240, 33, ".", nullptr},
    {"Button65", 464, 240, 33, "/", nullptr}, {"Button66", 504, 240, 97, "Shift", nullptr},
    // Row 6; the numbers do not follow the positions.
    {"Button69", 80, 280, 57, "Alt", nullptr}, {"Button67", 8, 280, 65, "Ctrl", nullptr},
    {"Button68", 536, 280, 65, "Ctrl", nullptr}, {"Button71", 472, 280, 57, "Alt", nullptr},
    {"Button70", 144, 280, 321, " ", "Пробел"},
};
