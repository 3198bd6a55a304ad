#include "Unit4.h"

TAboutBox* AboutBox = nullptr;

namespace {

constexpr TComponentDecl kComponents[] = {
    {.Kind = TKind::Panel, .Name = "Panel1", .Left = 8, .Top = 8, .Width = 361, .Height = 89},
    {.Kind = TKind::Image, .Name = "ProgramIcon", .Left = 8, .Top = 8, .Width = 32, .Height = 32, .Parent = "Panel1",
     .AccessibleName = "Значок программы", .ProgramIcon = true},
    {.Kind = TKind::Label, .Name = "ProductName", .Left = 48, .Top = 8, .Caption = "Quoravex ", .Parent = "Panel1",
     .AutoSize = true},
    {.Kind = TKind::Label, .Name = "Version", .Left = 120, .Top = 8, .Caption = "Version " QUORAVEX_VERSION,
     .Parent = "Panel1", .AutoSize = true},
    {.Kind = TKind::Label, .Name = "Copyright", .Left = 48, .Top = 24,
     .Caption = "© 2026 Разработчики Quoravex", .Parent = "Panel1", .AutoSize = true},
    {.Kind = TKind::Label, .Name = "Comments", .Left = 48, .Top = 40, .Width = 201, .Height = 41,
     .Caption = "Полезная программа для разработки пальцев на клавиатуре", .Parent = "Panel1", .WordWrap = true},
    {.Kind = TKind::Button, .Name = "OKButton", .Left = 279, .Top = 20, .Width = 75, .Height = 25, .Caption = "OK",
     .TabOrder = 0, .Default = true},
};

}  // namespace

const TFormLayout& TAboutBox::StoredLayout() const {
  static const TFormLayout layout{
      .Form = {.Caption = "О программе", .ClientWidth = 377, .ClientHeight = 105, .Border = TBorderStyle::Dialog,
               .Position = TFormPosition::ScreenCenter, .Font = {.Pixels = 11}},
      .Components = kComponents,
  };
  return layout;
}

void TAboutBox::Loaded() {
  Panel1 = &Get<TPanel>("Panel1");
  ProgramIcon = &Get<TImage>("ProgramIcon");
  ProductName = &Get<TLabel>("ProductName");
  Version = &Get<TLabel>("Version");
  Copyright = &Get<TLabel>("Copyright");
  Comments = &Get<TLabel>("Comments");
  OKButton = &Get<TButton>("OKButton");
  OKButton->OnClick = Bind(this, &TAboutBox::OKButtonClick);
}

void TAboutBox::OKButtonClick(TObject* /*Sender*/) { Hide(); }
