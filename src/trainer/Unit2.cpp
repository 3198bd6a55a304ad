#include "Unit2.h"

TForm2* Form2 = nullptr;

const TFormLayout& TForm2::StoredLayout() const {
  static const TFormLayout layout{
      .Form = {.Caption = "Автоопределение скорости", .ClientWidth = 241, .ClientHeight = 97, .Left = 289, .Top = 356,
               .Border = TBorderStyle::ToolWindow, .Position = TFormPosition::Designed, .Font = {.Pixels = 11}},
      .Components = {},
  };
  return layout;
}
