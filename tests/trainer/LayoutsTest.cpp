// The character map between the layouts, and switching the keyboard, the key
// list and the level menu between English and Russian.
#include "ExerciseFixture.h"

namespace {

TMenuItem& Level(int n) { return dynamic_cast<TMenuItem&>(*Form1->FindComponent("YR" + IntToStr(n))); }

std::vector<AnsiString> KeyCaptions() {
  std::vector<AnsiString> captions;
  for (int n = 1; n <= TForm1::KeyCount; ++n) captions.push_back(dynamic_cast<TButton&>(*Form1->FindComponent("Button" + IntToStr(n))).Caption());
  return captions;
}

std::vector<AnsiString> LevelCaptions() {
  std::vector<AnsiString> captions;
  for (int n = 1; n <= TForm1::LevelCount; ++n) captions.push_back(Level(n).Caption());
  return captions;
}

}  // namespace

TEST(SwapLayoutChar, MapsLetterKeysBetweenTheLayouts) {
  const struct {
    AnsiString from, to;
  } cases[] = {
      {"Q", "Й"_cp}, {"Й"_cp, "Q"}, {"F", "\xC0"}, {"А"_cp, "F"}, {",", "Б"_cp}, {"Б"_cp, ","},
      {"'", "Э"_cp}, {"Э"_cp, "'"}, {"]", "Ъ"_cp}, {".", "/"}, {"/", "."}, {"Ю"_cp, "."},
      {"Caps Lock", "С"_cp}, {"q", "q"}, {"1", "1"}, {"Ё"_cp, "Ё"_cp}, {" ", " "}, {"`", "`"}, {"\\", "\\"},
      {"я"_cp, "я"_cp},
  };
  for (const auto& c : cases) EXPECT_EQ(SwapLayoutChar(c.from), c.to) << c.from.Bytes();
  EXPECT_EQ(SwapLayoutChar(SwapLayoutChar(".")), AnsiString("."));
  EXPECT_EQ(SwapLayoutChar(SwapLayoutChar("Ю"_cp)), AnsiString("/"));
}

TEST(SwapLayoutChar, IsItsOwnInverseOnEveryByteButYu) {
  for (int b = 0; b < 256; ++b) {
    const AnsiString one(static_cast<char>(b));
    if (b == 0xDE) continue;
    EXPECT_EQ(SwapLayoutChar(SwapLayoutChar(one)), one) << b;
  }
}

TEST(SwapLayoutChar, EmptyCaptionRaisesTheRangeError) {
  EXPECT_THROW(SwapLayoutChar(""), ERangeError);
}

using Layouts = ExerciseTest;

TEST_F(Layouts, ChoosingTheCurrentLayoutChangesNothing) {
  const auto keys = KeyCaptions();
  Form1->N12->Click();
  EXPECT_EQ(KeyCaptions(), keys);
  EXPECT_EQ(KeyList->Count(), 142);
  EXPECT_EQ(Form1->Edit3->Text(), AnsiString("F J"));
  EXPECT_TRUE(Form1->N12->Checked());
  EXPECT_FALSE(Form1->N13->Checked());
}

TEST_F(Layouts, RussianRelabelsTheLetterKeysAndExtendsTheKeyList) {
  Form1->N13->Click();
  EXPECT_TRUE(Form1->N13->Checked());
  EXPECT_FALSE(Form1->N12->Checked());
  EXPECT_EQ(Key(64).Caption(), "Ю"_cp);
  EXPECT_EQ(Key(65).Caption(), AnsiString("."));
  EXPECT_EQ(Key(63).Caption(), "Б"_cp);
  EXPECT_EQ(Key(53).Caption(), "Э"_cp);
  EXPECT_EQ(Key(29).Caption(), "Й"_cp);
  EXPECT_EQ(Key(14).Caption(), AnsiString("`"));
  EXPECT_EQ(Key(41).Caption(), AnsiString("\\"));
  EXPECT_EQ(Key(42).Caption(), AnsiString("Caps Lock"));
  EXPECT_EQ(Key(64).Widget()->accessibleName(), QString::fromUtf8("Ю"));
  EXPECT_EQ(Level(1).Caption(), "А О"_cp);
  EXPECT_EQ(Level(23).Caption(), "Э ="_cp);
  EXPECT_EQ(Form1->Edit3->Text(), "А О"_cp);

  ASSERT_EQ(KeyList->Count(), 176);
  for (int i = 0; i <= 28; ++i) EXPECT_EQ((*KeyList)[i], i == 0 ? AnsiString() : Key(i).Caption()) << i;
  for (int i = 29; i <= 65; ++i)
    if (i != 41 && i != 42 && i != 54 && i != 55) {
      EXPECT_EQ((*KeyList)[i], Key(i).Caption()) << i;
    }
  const std::pair<int, AnsiString> pushedUp[] = {{41, "Q"}, {42, "W"}, {54, "E"}, {55, "R"}, {66, "T"}, {67, "Y"},
                                                 {68, "U"}, {69, "I"}, {70, " "}, {71, "O"}, {72, "P"}, {73, "["},
                                                 {74, "]"}};
  for (const auto& [index, entry] : pushedUp) EXPECT_EQ((*KeyList)[index], entry) << index;
  EXPECT_EQ(KeyList->IndexOf(","), 97);
  EXPECT_EQ(KeyList->IndexOf("."), 65);

  Form1->N13->Click();
  EXPECT_EQ(KeyList->Count(), 176) << "choosing Russian again changes nothing";
}

TEST_F(Layouts, RussianAndBackRestoresEveryCaption) {
  const auto keys = KeyCaptions();
  const auto levels = LevelCaptions();
  Form1->N13->Click();
  Form1->N12->Click();
  EXPECT_EQ(KeyCaptions(), keys);
  EXPECT_EQ(LevelCaptions(), levels);
  EXPECT_EQ(KeyList->Count(), 210);
  EXPECT_EQ(Form1->Edit3->Text(), AnsiString("F J"));
  const std::pair<AnsiString, int> reached[] = {{"F", 46}, {"'", 53}, {".", 64}, {"/", 65}, {" ", 70}};
  for (const auto& [target, key] : reached) EXPECT_EQ(Form1->KeyOf(target), &Key(key)) << target.Bytes();
}

TEST_F(Layouts, TargetsFindTheirKeysAfterRepeatedSwitches) {
  for (int round = 0; round < 3; ++round) {
    Form1->N13->Click();
    EXPECT_EQ(Form1->KeyOf("Ю"_cp), &Key(64));
    EXPECT_EQ(Form1->KeyOf("Э"_cp), &Key(53));
    EXPECT_EQ(Form1->KeyOf("Б"_cp), &Key(63));
    EXPECT_EQ(Form1->KeyOf("Ё"_cp), nullptr);
    EXPECT_EQ(Form1->KeyOf(","), nullptr);
    for (int n = 1; n <= TForm1::LevelCount; ++n) {
      const AnsiString pair = Level(n).Caption();
      for (const AnsiString& c : {pair.SubString(1, 1), pair.SubString(3, 1)}) {
        if (c == "Ё"_cp || c == ",") continue;
        TButton* key = Form1->KeyOf(c);
        ASSERT_NE(key, nullptr) << c.Bytes();
        EXPECT_EQ(key->Caption(), c);
      }
    }
    Form1->N12->Click();
    for (const char* english : kEnglishLevelPairs)
      for (const char c : {english[0], english[2]}) EXPECT_EQ(Form1->KeyOf(AnsiString(c))->Caption(), AnsiString(c));
    EXPECT_EQ(KeyList->Count(), 142 + 34 * 2 * (round + 1));
  }
}

TEST_F(Layouts, SwitchKeepsTheLevelCheckMarkAndSetsLevelOne) {
  Level(5).Click();
  Form1->N13->Click();
  EXPECT_TRUE(Level(5).Checked());
  EXPECT_EQ(Level(5).Caption(), "П Р"_cp);
  EXPECT_EQ(Form1->Edit3->Text(), "А О"_cp);
  Level(2).Click();
  EXPECT_EQ(Form1->Edit3->Text(), "В ЛА О"_cp);
}

TEST_F(Layouts, RussianExerciseIsJudgedOnTheRussianKeys) {
  Form1->N13->Click();
  Level(3).Click();
  Start();
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(FocusedKey(), Form1->KeyOf(Target())) << i;
    TypeTarget();  // small Cyrillic letters, as a Russian user types
  }
  EXPECT_EQ(Errors(), AnsiString("0"));
  EXPECT_EQ(Form1->Edit2->FontColor(), clGreen);
}

TEST_F(Layouts, SwitchDuringAnExerciseDrawsFromTheNewSet) {
  Start();
  Form1->N13->Click();
  for (int i = 0; i < 20; ++i) {
    Tick();
    EXPECT_TRUE(Target() == "А"_cp || Target() == "О"_cp || Target() == " ") << Target().Bytes();
    EXPECT_EQ(FocusedKey(), Form1->KeyOf(Target()));
  }
}
