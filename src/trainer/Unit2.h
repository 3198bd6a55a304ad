#pragma once
// The speed auto-detection window: times one fixed word typed by the user and
// sets the regulator to the seconds per letter it took.
#include "forms/Forms.h"

class TForm2 : public TForm {
 public:
  TForm2() : TForm("Form2") {}

  TTimer* Timer1 = nullptr;
  TEdit* Edit1 = nullptr;
  TButton* Button1 = nullptr;
  TRichEdit* RichEdit1 = nullptr;

  void Button1Click(TObject* Sender);  // "Начать"
  void Timer1Timer(TObject* Sender);   // a second of the measurement passed
  void Edit1Change(TObject* Sender);   // the word in the field changed

 protected:
  const TFormLayout& StoredLayout() const override;
  void Loaded() override;
};

extern TForm2* Form2;
// Ticks of Timer1, one a second, since the measurement started.
extern int Ticks;
