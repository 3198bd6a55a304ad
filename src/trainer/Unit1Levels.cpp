// The levels: level n practises the pairs of levels n down to 1 together.
#include "Unit1.h"

namespace {

TMenuItem* LevelItem(const TForm1& form, int level) {
  return dynamic_cast<TMenuItem*>(form.FindComponent("YR" + IntToStr(level)));
}

}  // namespace

void TForm1::YR1Click(TObject* Sender) {
  auto& clicked = dynamic_cast<TMenuItem&>(*Sender);
  Edit3->SetText("");
  for (int n = StrToInt(clicked.Hint()); n > 0; --n) {
    // A caption may carry an access-key marker; it counts as one more space.
    if (TMenuItem* level = LevelItem(*this, n))
      Edit3->SetText(StringReplaceAll(Edit3->Text() + level->Caption(), "&", " "));
  }
  for (int n = 1; n <= LevelCount; ++n)
    if (TMenuItem* level = LevelItem(*this, n)) level->SetChecked(false);
  clicked.SetChecked(true);
}
