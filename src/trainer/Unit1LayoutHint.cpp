// The hint that the keyboard is set to the other layout: a Russian exercise
// typed in Latin letters, or an English one in Cyrillic letters, makes every
// key an error. It is decided from the characters alone, so it holds for any
// desktop, and it changes nothing of what the exercise judges or shows.
#include "Unit1.h"
#include "forms/Cp1251.h"

namespace {

// Letters of the other alphabet in a row that show the hint.
constexpr int kHintRun = 3;

enum class Alphabet { None, Latin, Cyrillic };

Alphabet AlphabetOf(char key) {
  const char32_t u = cp1251::ToUnicode(static_cast<unsigned char>(key));
  if ((u >= U'A' && u <= U'Z') || (u >= U'a' && u <= U'z')) return Alphabet::Latin;
  // The Cyrillic block: the Russian letters and those of the code page's other languages.
  if (u >= 0x0400 && u <= 0x04FF) return Alphabet::Cyrillic;
  return Alphabet::None;
}

}  // namespace

void TForm1::WatchLayout(char Key, bool Right) {
  const Alphabet expected = N13->Checked() ? Alphabet::Cyrillic : Alphabet::Latin;
  const Alphabet typed = AlphabetOf(Key);
  const bool other = typed != Alphabet::None && typed != expected;
  OtherAlphabetRun = other ? OtherAlphabetRun + 1 : 0;
  if (Right || typed == expected) Edit2->HideTip();
  else if (OtherAlphabetRun == kHintRun)
    Edit2->ShowTip(expected == Alphabet::Cyrillic ? "Включите русскую раскладку клавиатуры"_cp
                                                  : "Включите английскую раскладку клавиатуры"_cp);
}

void TForm1::EndLayoutHint() {
  OtherAlphabetRun = 0;
  Edit2->HideTip();
}
