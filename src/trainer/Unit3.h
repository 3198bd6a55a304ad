#pragma once
// The speed regulator window.
#include "forms/Forms.h"

class TForm3 : public TForm {
 public:
  TForm3() : TForm("Form3") {}

 protected:
  const TFormLayout& StoredLayout() const override;
};

extern TForm3* Form3;
