#pragma once
// Colours and fonts as a window's layout gives them.
#include <cstdint>

// 0x00BBGGRR; values with the top bit set name a system colour.
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clWindowText = 0x80000008;
inline constexpr TColor clBtnFace = 0x8000000F;

struct TFontDecl {
  int Pixels = 11;  // character height in pixels at 96 dots per inch
  bool Bold = false;
  TColor Color = clWindowText;
};
