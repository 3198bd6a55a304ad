#pragma once
// The About window: the program's name, version and a word about it.
#include "forms/Forms.h"

class TAboutBox : public TForm {
 public:
  TAboutBox() : TForm("AboutBox") {}

  TPanel* Panel1 = nullptr;
  TImage* ProgramIcon = nullptr;
  TLabel* ProductName = nullptr;
  TLabel* Version = nullptr;
  TLabel* Copyright = nullptr;
  TLabel* Comments = nullptr;
  TButton* OKButton = nullptr;

  void OKButtonClick(TObject* Sender);  // "OK"

 protected:
  const TFormLayout& StoredLayout() const override;
  void Loaded() override;
};

extern TAboutBox* AboutBox;
