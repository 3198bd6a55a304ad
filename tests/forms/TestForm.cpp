#include "TestForm.h"

#include "forms/qt/WindowSystem.h"
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

const TFormLayout* TestForm::next_ = nullptr;

TestForm::TestForm() : TForm("TestForm"), layout_(next_) {}


namespace {

constexpr TFontDecl kGreen{.Pixels = 13, .Bold = true, .Color = clGreen};

constexpr TComponentDecl kComponents[] = {
    {.Kind = TKind::Label, .Name = "Title", .Left = 8, .Top = 4, .Width = 10, .Height = 20, .Caption = "Ошибки",
     .AutoSize = true},
    {.Kind = TKind::Label, .Name = "Count", .Left = 100, .Top = 4, .Width = 45, .Height = 20, .Caption = "0",
     .Font = kGreen, .Alignment = TAlignment::Right},
    {.Kind = TKind::Button, .Name = "KeyC", .Left = 88, .Top = 30, .Width = 33, .Height = 33, .Caption = "C",
     .TabOrder = 3},
    {.Kind = TKind::Button, .Name = "KeyA", .Left = 8, .Top = 30, .Width = 33, .Height = 33, .Caption = "A",
     .Font = kGreen, .TabOrder = 1},
    {.Kind = TKind::Button, .Name = "KeyB", .Left = 48, .Top = 30, .Width = 33, .Height = 33, .Caption = "B",
     .TabOrder = 2},
    {.Kind = TKind::Button, .Name = "Push", .Left = 128, .Top = 30, .Width = 60, .Height = 25, .Caption = "Нажать",
     .TabOrder = 4},
    {.Kind = TKind::Button, .Name = "Accept", .Left = 196, .Top = 30, .Width = 60, .Height = 25, .Caption = "OK",
     .TabOrder = 5, .Default = true},
    {.Kind = TKind::Edit, .Name = "Line", .Left = 8, .Top = 70, .Width = 200, .Height = 22, .Caption = "F J",
     .Font = kGreen, .TabOrder = 6, .ReadOnly = true, .Color = clBtnFace},
    {.Kind = TKind::Edit, .Name = "Input", .Left = 8, .Top = 100, .Width = 200, .Height = 22, .TabOrder = 7},
    {.Kind = TKind::RichEdit, .Name = "Notes", .Left = 220, .Top = 70, .Width = 170, .Height = 52,
     .Caption = "строка 1\nстрока 2", .TabOrder = 8, .ReadOnly = true},
    {.Kind = TKind::TrackBar, .Name = "Pace", .Left = 8, .Top = 130, .Width = 200, .Height = 25, .Min = 1, .Max = 9,
     .Position = 5},
    {.Kind = TKind::Panel, .Name = "Box", .Left = 220, .Top = 130, .Width = 170, .Height = 60},
    {.Kind = TKind::Label, .Name = "Inner", .Left = 4, .Top = 4, .Width = 100, .Height = 20, .Caption = "в панели",
     .Parent = "Box"},
    {.Kind = TKind::Timer, .Name = "Clock"},
};

constexpr TMenuDecl kMenu[] = {
    {.Name = "Session", .Parent = nullptr, .Caption = "Т&ренажер"},
    {.Name = "Start", .Parent = "Session", .Caption = "&Начать", .ShortCut = "Ctrl+S", .Hint = "старт"},
    {.Name = "Stop", .Parent = "Session", .Caption = "&Закончить", .ShortCut = "Ctrl+Z", .Enabled = false},
    {.Name = "Speed", .Parent = "Session", .Caption = "&Скорость"},
    {.Name = "Detect", .Parent = "Speed", .Caption = "Автоопределение", .ShortCut = "Ctrl+A"},
    {.Name = "English", .Parent = "Session", .Caption = "Английская", .Checked = true, .Hint = "1"},
    {.Name = "Russian", .Parent = "Session", .Caption = "Русская", .Hint = "2"},
    {.Name = "Quit", .Parent = nullptr, .Caption = "В&ыход"},
};

}  // namespace

const TFormLayout& StandardLayout() {
  static const TFormLayout layout{
      .Form = {.Caption = "Тестовое окно", .ClientWidth = 400, .ClientHeight = 200, .Left = 40, .Top = 30,
               .MenuName = "Menu"},
      .Components = kComponents,
      .Menu = kMenu,
  };
  return layout;
}

bool FormsTest::Activate(TForm& form) {
  form.Show();
  forms::ForceActiveWindow(form.Window());
  return WaitUntilActive(form.Window());
}

QWindow* FormsTest::WindowOf(const TForm& form) { return form.Window()->windowHandle(); }

void StandardFormTest::SetUp() {
  FormsTest::SetUp();
  form = TestForm::Create(StandardLayout());
  ASSERT_TRUE(Activate(*form));
}

void StandardFormTest::Press(Qt::Key key, Qt::KeyboardModifiers modifiers) const {
  QTest::keyClick(WindowOf(*form), key, modifiers);
}

void StandardFormTest::Type(Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers) const {
  QTest::sendKeyEvent(QTest::Click, WindowOf(*form), key, text, modifiers);
}
