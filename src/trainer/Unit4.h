#pragma once
// The About window.
#include "forms/Forms.h"

class TAboutBox : public TForm {
 public:
  TAboutBox() : TForm("AboutBox") {}

 protected:
  const TFormLayout& StoredLayout() const override;
};

extern TAboutBox* AboutBox;
