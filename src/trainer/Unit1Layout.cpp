// The stored layout of the main window: the status row, the two lines, the
// on-screen keyboard of 71 keys, the hidden level field, the menu and the timer.
#include <array>
#include <iterator>

#include "Keyboard.h"
#include "Unit1.h"

namespace {

constexpr TFontDecl kStatusFont{.Pixels = 19, .Bold = true, .Color = clGreen};
constexpr TFontDecl kStatusRedFont{.Pixels = 19, .Bold = true, .Color = clRed};
constexpr TFontDecl kLineFont{.Pixels = 13, .Bold = true, .Color = clGreen};
constexpr TFontDecl kKeyFont{.Pixels = 11, .Bold = true, .Color = clGreen};

constexpr TComponentDecl Key(const KeyPlace& key) {
  return {.Kind = TKind::Button, .Name = key.name, .Left = key.left, .Top = key.top, .Width = key.width,
          .Height = kKeyHeight, .Caption = key.caption, .Font = kKeyFont, .TabOrder = 0,
          .AccessibleName = key.spoken};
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

constexpr TComponentDecl kStatusRow[] = {
    {.Kind = TKind::Image, .Name = "Image1", .Left = 480, .Top = 0, .Width = 121, .Height = 49,
     .AccessibleName = "Значок программы", .ProgramIcon = true},
    Status("Label1", 8, 78, "Ошибки", kStatusRedFont, false),
    Status("Label2", 104, 45, "0", kStatusRedFont, true),
    Status("Label3", 168, 76, "Символ", kStatusFont, false),
    Status("Label4", 264, 45, "^", kStatusFont, true),
    Status("Label5", 424, 45, "^", kStatusFont, true),
    Status("Label6", 328, 75, "Нажато", kStatusFont, false),
};

constexpr TComponentDecl kLines[] = {
    Line("Edit1", 48, "Заданный текст"),
    Line("Edit2", 320, "Набранный текст"),
};

constexpr TComponentDecl kAfterKeyboard[] = {
    {.Kind = TKind::Edit, .Name = "Edit3", .Left = 120, .Top = 48, .Width = 129, .Height = 21, .Caption = "F J",
     .TabOrder = 0, .Visible = false},
    {.Kind = TKind::Timer, .Name = "Timer1", .Enabled = false},
};

// In creation order. Every focusable component takes the next place on the Tab
// path, so the creation order is also the tab order: the status row, the keys
// (Keyboard.h) with the two lines before the last of them, the space bar, then
// the hidden level field and the timer.
constexpr auto kComponents = [] {
  std::array<TComponentDecl, std::size(kStatusRow) + kKeyCount + std::size(kLines) + std::size(kAfterKeyboard)>
      all{};
  std::size_t at = 0;
  for (const TComponentDecl& decl : kStatusRow) all[at++] = decl;
  for (std::size_t key = 0; key + 1 < kKeyCount; ++key) all[at++] = Key(kKeyboard[key]);
  for (const TComponentDecl& decl : kLines) all[at++] = decl;
  all[at++] = Key(kKeyboard[kKeyCount - 1]);
  for (const TComponentDecl& decl : kAfterKeyboard) all[at++] = decl;
  return all;
}();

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
