#include "Unit3.h"

TForm3* Form3 = nullptr;

const TFormLayout& TForm3::StoredLayout() const {
  static const TFormLayout layout{
      .Form = {.Caption = "Регулятор скорости", .ClientWidth = 321, .ClientHeight = 66, .Left = 289, .Top = 191,
               .Border = TBorderStyle::ToolWindow, .Position = TFormPosition::Designed, .Font = {.Pixels = 11}},
      .Components = {},
  };
  return layout;
}
