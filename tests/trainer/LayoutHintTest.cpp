// The hint to switch the keyboard's layout, under the typed line.
#include "ExerciseFixture.h"
#include "forms/qt/Tip.h"

namespace {

const AnsiString kToRussian = "Включите русскую раскладку клавиатуры"_cp;
const AnsiString kToEnglish = "Включите английскую раскладку клавиатуры"_cp;

class LayoutHint : public ExerciseTest {
 protected:
  static AnsiString Hint() { return Form1->Edit2->ShownTip(); }
  static void TypeAll(const AnsiString& keys) {
    for (const char key : keys.View()) Type(key);
  }
  static forms::Tip& Tip() { return *forms::Tip::Find(Form1->Edit2->Widget()); }
};

TEST_F(LayoutHint, ThreeLettersInARowOfTheOtherAlphabetShowIt) {
  struct Case {
    const char* what;
    bool russian;
    AnsiString keys;
    AnsiString hint;
  } const cases[] = {
      {"Cyrillic in English", false, "ыва"_cp, kToEnglish},
      {"Latin in Russian", true, "qwe", kToRussian},
      {"capitals and Ё count", false, "ЫЁЖ"_cp, kToEnglish},
      {"two letters are not yet a run", false, "ыв"_cp, ""},
      {"a digit breaks the run", false, "ыв1а"_cp, ""},
      {"a space breaks the run", false, "ыв а"_cp, ""},
      {"punctuation breaks the run", false, "ыв;а"_cp, ""},
      {"the layout's own letter breaks the run", false, "ывqа"_cp, ""},
      {"the layout's alphabet, wrong keys", false, "qwertyuiop", ""},
      {"the layout's alphabet in Russian", true, "йцукенгшщз"_cp, ""},
      {"Russian: [ ; ' , . typed for Х Ж Э Б Ю", true, "[;',.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.russian) Form1->N13->Click();
    else Form1->N12->Click();
    Start();
    TypeAll(c.keys);
    EXPECT_EQ(Hint(), c.hint) << Hint().Bytes();
    Finish();
  }
}

TEST_F(LayoutHint, ItChangesNothingThatIsJudgedShownOrFocused) {
  Start();
  TypeAll("ыва"_cp);
  ASSERT_EQ(Hint(), kToEnglish);
  EXPECT_EQ(Errors(), AnsiString("3"));
  EXPECT_EQ(Typed(), "ЫВА"_cp);
  EXPECT_EQ(Form1->Label5->Caption(), "А"_cp);
  EXPECT_EQ(Targets().Length(), 4);
  EXPECT_EQ(Form1->Edit2->FontColor(), clRed);
  EXPECT_EQ(FocusedKey(), Form1->KeyOf(Target()));
  QApplication::processEvents();
  EXPECT_EQ(FocusedKey(), Form1->KeyOf(Target())) << "the focus stays with the target's key";
  EXPECT_EQ(QApplication::activeWindow(), Form1->Window());
  // The next key is judged as ever.
  TypeTarget();
  EXPECT_EQ(Errors(), AnsiString("3"));
  EXPECT_EQ(boxes.boxes().size(), 1u) << "no box of its own";
}

TEST_F(LayoutHint, ItGoesAtARightKeyALetterOfTheLayoutFinishOrItsTime) {
  struct Case {
    const char* what;
    std::function<void()> step;
  } const cases[] = {
      {"the next right key", [] { TypeTarget(); }},
      {"a letter of the layout's alphabet, wrong", [] { Type('q'); }},
      {"Finish", [this] { Finish(); }},
      {"its time", [] { Tip().TimeUp(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    TypeAll("ыва"_cp);
    ASSERT_EQ(Hint(), kToEnglish);
    Type('1');
    Type('\xFB');  // ы
    EXPECT_EQ(Hint(), kToEnglish) << "wrong keys of any kind leave it";
    c.step();
    EXPECT_TRUE(Hint().IsEmpty());
    if (!Form1->N2->Enabled()) Finish();
  }
}

TEST_F(LayoutHint, AfterItsTimeOnlyANewRunBringsItBack) {
  Start();
  TypeAll("ыва"_cp);
  Tip().TimeUp();
  TypeAll("ыва"_cp);
  EXPECT_TRUE(Hint().IsEmpty()) << "the same run goes on unhinted";
  TypeAll("1ыва"_cp);
  EXPECT_EQ(Hint(), kToEnglish);
  // Nor does a run carry over into the next exercise.
  Finish();
  Start();
  TypeAll("ыв"_cp);
  EXPECT_TRUE(Hint().IsEmpty());
}

}  // namespace
