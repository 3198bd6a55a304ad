#include "Unit2.h"

#include <algorithm>

#include "Unit3.h"

TForm2* Form2 = nullptr;
int Ticks = 0;

namespace {

constexpr int kWordLetters = 15;

constexpr TComponentDecl kComponents[] = {
    {.Kind = TKind::Timer, .Name = "Timer1", .Enabled = false},
    {.Kind = TKind::Edit, .Name = "Edit1", .Left = 8, .Top = 64, .Width = 121, .Height = 21, .TabOrder = 0,
     .AccessibleName = "Слово для ввода", .DescribedBy = "RichEdit1"},
    {.Kind = TKind::Button, .Name = "Button1", .Left = 136, .Top = 64, .Width = 73, .Height = 25,
     .Caption = "Начать", .TabOrder = 1},
    {.Kind = TKind::RichEdit, .Name = "RichEdit1", .Left = 8, .Top = 8, .Width = 217, .Height = 49,
     .Caption = "Введите в тектовое поле слово \n\"автоопределение\". \nПеред началом нажмите кнопку.",
     .TabOrder = 2, .ReadOnly = true, .Color = clBtnFace, .Border = false},
};

bool IsTheWord(const AnsiString& text) {
  return text == "автоопределение"_cp || text == "Автоопределение"_cp || text == "АВТООПРЕДЕЛЕНИЕ"_cp;
}

}  // namespace

const TFormLayout& TForm2::StoredLayout() const {
  static const TFormLayout layout{
      .Form = {.Caption = "Автоопределение скорости", .ClientWidth = 241, .ClientHeight = 97, .Left = 289,
               .Top = 356, .Border = TBorderStyle::ToolWindow, .Font = {.Pixels = 11}},
      .Components = kComponents,
  };
  return layout;
}

void TForm2::Loaded() {
  Timer1 = &Get<TTimer>("Timer1");
  Edit1 = &Get<TEdit>("Edit1");
  Button1 = &Get<TButton>("Button1");
  RichEdit1 = &Get<TRichEdit>("RichEdit1");
  Timer1->OnTimer = Bind(this, &TForm2::Timer1Timer);
  Edit1->OnChange = Bind(this, &TForm2::Edit1Change);
  Button1->OnClick = Bind(this, &TForm2::Button1Click);
}

void TForm2::Button1Click(TObject* /*Sender*/) {
  Edit1->SetText("");
  Edit1->SetFocus();
  Ticks = 0;
  Timer1->SetEnabled(true);
}

void TForm2::Timer1Timer(TObject* /*Sender*/) { ++Ticks; }

void TForm2::Edit1Change(TObject* /*Sender*/) {
  // Only a running measurement has a time to report.
  if (!IsTheWord(Edit1->Text()) || !Timer1->Enabled()) return;
  Timer1->SetEnabled(false);
  // A word typed in under 15 seconds still sets the slowest pace the
  // regulator has, 1 second per letter, but the message tells the real time.
  const int secondsPerLetter = std::max(Ticks / kWordLetters, 1);
  Form3->TrackBar1->SetPosition(secondsPerLetter);
  Application->MessageBox("Вы ввели текст за "_cp + IntToStr(Ticks) + " секунд. Ваша скорость - "_cp +
                              IntToStr(secondsPerLetter) + " секунд на букву."_cp,
                          "Ваша скорость"_cp, MB_ICONINFORMATION);
  Ticks = 0;
}
