// English and Russian layouts: the character map between the key labels of the
// two layouts, and the switch of the keys, the key list and the level menu.
#include <array>

#include "LevelPairs.h"
#include "Unit1.h"

namespace {

// English label, Russian label of each letter key; the map goes both ways.
constexpr std::pair<unsigned char, unsigned char> kBothWays[] = {
    {'Q', 0xC9}, {'W', 0xD6}, {'E', 0xD3}, {'R', 0xCA}, {'T', 0xC5}, {'Y', 0xCD}, {'U', 0xC3}, {'I', 0xD8},
    {'O', 0xD9}, {'P', 0xC7}, {'[', 0xD5}, {']', 0xDA}, {'A', 0xD4}, {'S', 0xDB}, {'D', 0xC2}, {'F', 0xC0},
    {'G', 0xCF}, {'H', 0xD0}, {'J', 0xCE}, {'K', 0xCB}, {'L', 0xC4}, {';', 0xC6}, {'\'', 0xDD}, {'Z', 0xDF},
    {'X', 0xD7}, {'C', 0xD1}, {'V', 0xCC}, {'B', 0xC8}, {'N', 0xD2}, {'M', 0xDC}, {',', 0xC1},
};

constexpr std::array<unsigned char, 256> kLayoutMap = [] {
  std::array<unsigned char, 256> map{};
  for (std::size_t b = 0; b < map.size(); ++b) map[b] = static_cast<unsigned char>(b);
  for (const auto& [english, russian] : kBothWays) {
    map[english] = russian;
    map[russian] = english;
  }
  // "." and "/" trade places; "Ю" (0xDE) goes to "." but "." does not come back to it.
  map['.'] = '/';
  map['/'] = '.';
  map[0xDE] = '.';
  return map;
}();

// The keys from 29 to 65 that carry letters; the others keep their captions.
bool IsLayoutKey(int number) { return number != 41 && number != 42 && number != 54 && number != 55; }

}  // namespace

AnsiString SwapLayoutChar(AnsiString Caption) {
  const auto byte = static_cast<unsigned char>(Caption[1]);
  return AnsiString(static_cast<char>(kLayoutMap[byte]));
}

void TForm1::SwitchLayout(bool toRussian) {
  for (int i = 29; i <= 65; ++i) {
    if (!IsLayoutKey(i)) continue;
    auto* key = dynamic_cast<TButton*>(FindComponent("Button" + IntToStr(i)));
    if (key == nullptr) continue;
    // The map would give "/" for the "." key; in Russian it is the "Ю" key.
    key->SetCaption(toRussian && i == 64 ? "Ю"_cp : SwapLayoutChar(key->Caption()));
    KeyList->Insert(i, key->Caption());
  }
  for (int n = 1; n <= kLevelCount; ++n)
    if (auto* level = dynamic_cast<TMenuItem*>(FindComponent("YR" + IntToStr(n))))
      level->SetCaption(toRussian ? RussianLevelPair(n) : AnsiString(kEnglishLevelPairs[n - 1]));
  Edit3->SetText(toRussian ? RussianLevelPair(1) : AnsiString(kEnglishLevelPairs[0]));
  KeyList->Insert(70, " ");
}

void TForm1::N13Click(TObject* /*Sender*/) {
  if (!N13->Checked()) SwitchLayout(true);
  N12->SetChecked(false);
  N13->SetChecked(true);
}

void TForm1::N12Click(TObject* /*Sender*/) {
  if (!N12->Checked()) SwitchLayout(false);
  N13->SetChecked(false);
  N12->SetChecked(true);
}
