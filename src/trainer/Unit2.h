#pragma once
// The speed auto-detection window.
#include "forms/Forms.h"

class TForm2 : public TForm {
 public:
  TForm2() : TForm("Form2") {}

 protected:
  const TFormLayout& StoredLayout() const override;
};

extern TForm2* Form2;
