#pragma once
// The speed regulator window: seconds per letter, 1 to 100, on a track bar,
// shown beside the title in black below 50 and in red from 50.
#include "forms/Forms.h"

class TForm3 : public TForm {
 public:
  TForm3() : TForm("Form3") {}

  TTrackBar* TrackBar1 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;

  // Keeps Label2 in step with the position, whoever moved it.
  void TrackBar1Change(TObject* Sender);  // the regulator moved

 protected:
  const TFormLayout& StoredLayout() const override;
  void Loaded() override;
};

extern TForm3* Form3;
