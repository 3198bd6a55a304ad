// The stored layout of the main window: the status row, the two lines, the
// on-screen keyboard of 71 keys, the hidden level field, the menu and the timer.
#include <array>
#include <iterator>

#include "Unit1.h"

namespace {

constexpr TFontDecl kStatusFont{.Pixels = 19, .Bold = true, .Color = clGreen};
constexpr TFontDecl kStatusRedFont{.Pixels = 19, .Bold = true, .Color = clRed};
constexpr TFontDecl kLineFont{.Pixels = 13, .Bold = true, .Color = clGreen};
constexpr TFontDecl kKeyFont{.Pixels = 11, .Bold = true, .Color = clGreen};

// One on-screen key: name, left, top, caption, width (33 unless wider).
constexpr TComponentDecl Key(const char* name, int left, int top, const char* caption, int width = 33,
                             const char* spoken = nullptr) {
  return {.Kind = TKind::Button, .Name = name, .Left = left, .Top = top, .Width = width, .Height = 33,
          .Caption = caption, .Font = kKeyFont, .TabOrder = 0, .AccessibleName = spoken};
}

// A status label sized to its text, or (width given) fixed and right-aligned.
constexpr TComponentDecl Status(const char* name, int left, int width, const char* caption, TFontDecl font,
                                bool fixed) {
  return {.Kind = TKind::Label, .Name = name, .Left = left, .Top = 8, .Width = width, .Height = 24,
          .Caption = caption, .Font = font, .AutoSize = !fixed,
          .Alignment = fixed ? TAlignment::Right : TAlignment::Left};
}

constexpr TComponentDecl Line(const char* name, int top, const char* spoken) {
  return {.Kind = TKind::Edit, .Name = name, .Left = 8, .Top = top, .Width = 593, .Height = 24,
          .Font = kLineFont, .TabOrder = 0, .ReadOnly = true, .MaxLength = 0, .Color = clBtnFace,
          .AccessibleName = spoken};
}

// In creation order. Every focusable component takes the next place on the Tab
// path, so the creation order is also the tab order.
constexpr TComponentDecl kComponents[] = {
    {.Kind = TKind::Image, .Name = "Image1", .Left = 480, .Top = 0, .Width = 121, .Height = 49,
     .AccessibleName = "Значок программы", .ProgramIcon = true},
    Status("Label1", 8, 78, "Ошибки", kStatusRedFont, false),
    Status("Label2", 104, 45, "0", kStatusRedFont, true),
    Status("Label3", 168, 76, "Символ", kStatusFont, false),
    Status("Label4", 264, 45, "^", kStatusFont, true),
    Status("Label5", 424, 45, "^", kStatusFont, true),
    Status("Label6", 328, 75, "Нажато", kStatusFont, false),
    // Row 1, the function keys.
    Key("Button1", 8, 80, "Esc"),
    Key("Button2", 72, 80, "F1"), Key("Button3", 112, 80, "F2"),
    Key("Button4", 152, 80, "F3"), Key("Button5", 192, 80, "F4"),
    Key("Button6", 256, 80, "F5"), Key("Button7", 296, 80, "F6"),
    Key("Button8", 336, 80, "F7"), Key("Button9", 376, 80, "F8"),
    Key("Button10", 448, 80, "F9"), Key("Button11", 488, 80, "F10"),
    Key("Button12", 528, 80, "F11"), Key("Button13", 568, 80, "F12"),
    // Row 2, the digit row.
    Key("Button14", 8, 120, "`"),
    Key("Button15", 48, 120, "1"), Key("Button16", 88, 120, "2"), Key("Button17", 128, 120, "3"),
    Key("Button18", 168, 120, "4"), Key("Button19", 208, 120, "5"), Key("Button20", 248, 120, "6"),
    Key("Button21", 288, 120, "7"), Key("Button22", 328, 120, "8"), Key("Button23", 368, 120, "9"),
    Key("Button24", 408, 120, "0"), Key("Button25", 448, 120, "-"), Key("Button26", 488, 120, "="),
    Key("Button27", 528, 120, "Backspace", 73),
    // Row 3.
    Key("Button28", 8, 160, "Tab", 49),
    Key("Button29", 64, 160, "Q"), Key("Button30", 104, 160, "W"), Key("Button31", 144, 160, "E"),
    Key("Button32", 184, 160, "R"), Key("Button33", 224, 160, "T"), Key("Button34", 264, 160, "Y"),
    Key("Button35", 304, 160, "U"), Key("Button36", 344, 160, "I"), Key("Button37", 384, 160, "O"),
    Key("Button38", 424, 160, "P"), Key("Button39", 464, 160, "["), Key("Button40", 504, 160, "]"),
    Key("Button41", 544, 160, "\\", 57),
    // Row 4, the home row.
    Key("Button42", 8, 200, "Caps Lock", 65),
    Key("Button43", 80, 200, "A"), Key("Button44", 120, 200, "S"), Key("Button45", 160, 200, "D"),
    Key("Button46", 200, 200, "F"), Key("Button47", 240, 200, "G"), Key("Button48", 280, 200, "H"),
    Key("Button49", 320, 200, "J"), Key("Button50", 360, 200, "K"), Key("Button51", 400, 200, "L"),
    Key("Button52", 440, 200, ";"), Key("Button53", 480, 200, "'"),
    Key("Button54", 520, 200, "Enter", 81),
    // Row 5.
    Key("Button55", 8, 240, "Shift", 89),
    Key("Button56", 104, 240, "Z"), Key("Button57", 144, 240, "X"), Key("Button58", 184, 240, "C"),
    Key("Button59", 224, 240, "V"), Key("Button60", 264, 240, "B"), Key("Button61", 304, 240, "N"),
    Key("Button62", 344, 240, "M"), Key("Button63", 384, 240, ","), Key("Button64", 424, 240, "."),
    Key("Button65", 464, 240, "/"),
    Key("Button66", 504, 240, "Shift", 97),
    // Row 6; the numbers do not follow the positions.
    Key("Button69", 80, 280, "Alt", 57),
    Key("Button67", 8, 280, "Ctrl", 65),
    Key("Button68", 536, 280, "Ctrl", 65),
    Key("Button71", 472, 280, "Alt", 57),
    Line("Edit1", 48, "Заданный текст"),
    Line("Edit2", 320, "Набранный текст"),
    Key("Button70", 144, 280, " ", 321, "Пробел"),
    {.Kind = TKind::Edit, .Name = "Edit3", .Left = 120, .Top = 48, .Width = 129, .Height = 21, .Caption = "F J",
     .TabOrder = 0, .Visible = false},
    {.Kind = TKind::Timer, .Name = "Timer1", .Enabled = false},
};

constexpr TMenuDecl kMenuBeforeLevels[] = {
    {.Name = "wteew1", .Parent = nullptr, .Caption = "Т&ренажер"},
    {.Name = "N2", .Parent = "wteew1", .Caption = "&Начать", .ShortCut = "Ctrl+S"},
    {.Name = "N3", .Parent = "wteew1", .Caption = "&Закончить", .ShortCut = "Ctrl+Z", .Enabled = false},
    {.Name = "N11", .Parent = "wteew1", .Caption = "&Раскладка"},
    {.Name = "N12", .Parent = "N11", .Caption = "Английская", .Checked = true},
    {.Name = "N13", .Parent = "N11", .Caption = "Русская"},
    {.Name = "N8", .Parent = "wteew1", .Caption = "&Скорость"},
    {.Name = "N9", .Parent = "N8", .Caption = "Автоопределние", .ShortCut = "Ctrl+A"},
    {.Name = "N10", .Parent = "N8", .Caption = "Уровень", .ShortCut = "Ctrl+U"},
    {.Name = "N1", .Parent = "wteew1", .Caption = "У&ровень"},
};

// The names and hints of the level rows: "YR1".."YR23", "1".."23".
struct LevelRowText {
  char name[5];
  char hint[3];
};
constexpr auto kLevelRowTexts = [] {
  std::array<LevelRowText, kLevelCount> rows{};
  for (int n = 1; n <= kLevelCount; ++n) {
    LevelRowText& row = rows[static_cast<std::size_t>(n - 1)];
    int digits = 0;
    if (n >= 10) row.hint[digits++] = static_cast<char>('0' + n / 10);
    row.hint[digits++] = static_cast<char>('0' + n % 10);
    row.name[0] = 'Y';
    row.name[1] = 'R';
    for (int i = 0; i < digits; ++i) row.name[2 + i] = row.hint[i];
  }
  return rows;
}();

constexpr TMenuDecl kMenuAfterLevels[] = {
    {.Name = "N4", .Parent = nullptr, .Caption = "&?"},
    {.Name = "N5", .Parent = "N4", .Caption = "Помощь"},
    {.Name = "N6", .Parent = "N4", .Caption = "О программе"},
    {.Name = "N7", .Parent = nullptr, .Caption = "В&ыход"},
};

// The menu: the rows before Уровень's, one row for each level pair (the
// first checked), and the rows after.
constexpr auto kMenu = [] {
  std::array<TMenuDecl, std::size(kMenuBeforeLevels) + kLevelCount + std::size(kMenuAfterLevels)> menu{};
  std::size_t at = 0;
  for (const TMenuDecl& row : kMenuBeforeLevels) menu[at++] = row;
  for (std::size_t i = 0; i < kLevelCount; ++i)
    menu[at++] = {.Name = kLevelRowTexts[i].name, .Parent = "N1", .Caption = kEnglishLevelPairs[i],
                  .Checked = i == 0, .Hint = kLevelRowTexts[i].hint};
  for (const TMenuDecl& row : kMenuAfterLevels) menu[at++] = row;
  return menu;
}();

}  // namespace

const TFormLayout& TForm1::StoredLayout() const {
  static const TFormLayout layout{
      .Form = {.Caption = "Quoravex", .ClientWidth = 609, .ClientHeight = 352, .Left = 218, .Top = 127,
               .Border = TBorderStyle::Single, .Font = {.Pixels = 11}, .MenuName = "MainMenu2"},
      .Components = kComponents,
      .Menu = kMenu,
  };
  return layout;
}
