// Choosing a level builds the cumulative character set from the level captions.
#include "TrainerFixture.h"

namespace {

TMenuItem& Level(int n) { return dynamic_cast<TMenuItem&>(*Form1->FindComponent("YR" + IntToStr(n))); }

}  // namespace

using Levels = TrainerTest;

TEST_F(Levels, EachLevelPutsItsPairInFrontOfTheLowerOnes) {
  const struct {
    int level;
    AnsiString set;
  } cases[] = {{1, "F J"}, {2, "D KF J"}, {3, "S LD KF J"}};
  for (const auto& c : cases) {
    Level(c.level).Click();
    EXPECT_EQ(Form1->Edit3->Text(), c.set) << c.level;
  }
  Level(23).Click();
  const AnsiString all = Form1->Edit3->Text();
  EXPECT_EQ(all.Length(), 69);
  EXPECT_EQ(all.SubString(1, 3), AnsiString("' ="));
  EXPECT_EQ(all.SubString(67, 3), AnsiString("F J"));
}

TEST_F(Levels, OnlyTheChosenLevelCarriesTheCheckMark) {
  for (const int chosen : {5, 5, 1, 23}) {
    Level(chosen).Click();
    for (int n = 1; n <= TForm1::LevelCount; ++n) EXPECT_EQ(Level(n).Checked(), n == chosen) << chosen << "/" << n;
  }
}

TEST_F(Levels, AnAccessKeyMarkerBecomesOneMoreSpace) {
  Level(1).SetCaption("&F J");
  Level(1).Click();
  EXPECT_EQ(Form1->Edit3->Text(), AnsiString(" F J"));
  Level(2).Click();
  EXPECT_EQ(Form1->Edit3->Text(), AnsiString("D K F J"));
}
