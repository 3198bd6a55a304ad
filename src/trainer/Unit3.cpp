#include "Unit3.h"

TForm3* Form3 = nullptr;

namespace {

constexpr TComponentDecl kComponents[] = {
    {.Kind = TKind::TrackBar, .Name = "TrackBar1", .Left = 8, .Top = 32, .Width = 305, .Height = 25, .TabOrder = 0,
     .Min = 1, .Max = 100, .Position = 1, .Frequency = 1, .LabelledBy = "Label1", .DescribedBy = "Label2"},
    {.Kind = TKind::Label, .Name = "Label1", .Left = 16, .Top = 8,
     .Caption = "Время, за которое вы вводите одну букву: ", .AutoSize = true},
    {.Kind = TKind::Label, .Name = "Label2", .Left = 256, .Top = 8, .Caption = "1 секунд",
     .Font = TFontDecl{.Pixels = 11, .Bold = false, .Color = clBlack}, .AutoSize = true},
};

}  // namespace

const TFormLayout& TForm3::StoredLayout() const {
  static const TFormLayout layout{
      .Form = {.Caption = "Регулятор скорости", .ClientWidth = 321, .ClientHeight = 66, .Left = 289, .Top = 191,
               .Border = TBorderStyle::ToolWindow, .Font = {.Pixels = 11}},
      .Components = kComponents,
  };
  return layout;
}

void TForm3::Loaded() {
  TrackBar1 = &Get<TTrackBar>("TrackBar1");
  Label1 = &Get<TLabel>("Label1");
  Label2 = &Get<TLabel>("Label2");
  TrackBar1->OnChange = Bind(this, &TForm3::TrackBar1Change);
}

void TForm3::TrackBar1Change(TObject* /*Sender*/) {
  const int position = TrackBar1->Position();
  Label2->SetCaption(IntToStr(position) + " секунд"_cp);
  Label2->SetFontColor(position >= 50 ? clRed : clBlack);
}
