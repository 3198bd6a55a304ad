// An About window whose stored layout names one component twice, so building
// it fails: the start-up must show one message and end with 0.
#include "Unit4.h"

TAboutBox* AboutBox = nullptr;

const TFormLayout& TAboutBox::StoredLayout() const {
  static constexpr TComponentDecl kTwice[] = {
      {.Kind = TKind::Label, .Name = "ProductName"},
      {.Kind = TKind::Label, .Name = "ProductName"},
  };
  static const TFormLayout layout{.Form = {.Caption = "About"}, .Components = kTwice};
  return layout;
}

void TAboutBox::Loaded() {}
void TAboutBox::OKButtonClick(TObject* /*Sender*/) {}
