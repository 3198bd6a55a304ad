#include "Unit4.h"

TAboutBox* AboutBox = nullptr;

const TFormLayout& TAboutBox::StoredLayout() const {
  static const TFormLayout layout{
      .Form = {.Caption = "О программе", .ClientWidth = 377, .ClientHeight = 105, .Left = 0, .Top = 0,
               .Border = TBorderStyle::Dialog, .Position = TFormPosition::ScreenCenter, .Font = {.Pixels = 11}},
      .Components = {},
  };
  return layout;
}
