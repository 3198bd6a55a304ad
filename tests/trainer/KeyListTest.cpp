// The key list that FormCreate fills from the key captions, and the lookup of
// a character's on-screen key.
#include "TrainerFixture.h"

using KeyListAfterStart = TrainerTest;

TEST_F(KeyListAfterStart, HoldsTheCaptionsAtTheirKeyNumbers) {
  ASSERT_EQ(KeyList->Count(), 142);
  EXPECT_EQ((*KeyList)[0], AnsiString(""));
  for (int n = 1; n <= TForm1::KeyCount; ++n) EXPECT_EQ((*KeyList)[n], Key(n).Caption()) << n;
  for (int n = 72; n < 142; ++n) EXPECT_TRUE((*KeyList)[n].IsEmpty()) << n;
  EXPECT_EQ((*KeyList)[46], AnsiString("F"));
  EXPECT_EQ((*KeyList)[49], AnsiString("J"));
  EXPECT_EQ((*KeyList)[70], AnsiString(" "));
}

TEST_F(KeyListAfterStart, LookupTakesTheLowestIndexIgnoringCase) {
  const struct {
    AnsiString text;
    int index;
  } cases[] = {
      {"F", 46}, {"f", 46}, {"J", 49}, {" ", 70}, {"Shift", 55}, {"ctrl", 67}, {"Alt", 69},
      {"", 0}, {"Й"_cp, -1}, {"Esc", 1}, {"\\", 41}, {"`", 14},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyList->IndexOf(c.text), c.index) << c.text.Bytes();
}

TEST_F(KeyListAfterStart, KeyOfFindsOnlyKeysNumberedOneToSeventyOne) {
  EXPECT_EQ(Form1->KeyOf("F"), &Key(46));
  EXPECT_EQ(Form1->KeyOf("f"), &Key(46));
  EXPECT_EQ(Form1->KeyOf(" "), &Key(70));
  EXPECT_EQ(Form1->KeyOf(""), nullptr) << "the empty entry at 0 names no key";
  EXPECT_EQ(Form1->KeyOf("А"_cp), nullptr);
  KeyList->Add("~");  // index 142: beyond the last key
  EXPECT_EQ(Form1->KeyOf("~"), nullptr);
}

TEST_F(KeyListAfterStart, InsertMovesLaterCaptionsUp) {
  KeyList->Insert(29, "Й"_cp);
  EXPECT_EQ(KeyList->Count(), 143);
  EXPECT_EQ(KeyList->IndexOf("Q"), 30);
  EXPECT_EQ(Form1->KeyOf("Й"_cp), &Key(29));
}

TEST(KeyListStart, FormCreateEmptiesTheListFirst) {
  KeyList->Clear();
  KeyList->Add("stale");
  KeyList->Add("F");
  StartProject();
  EXPECT_EQ(KeyList->Count(), 142);
  EXPECT_EQ(KeyList->IndexOf("stale"), -1);
  EXPECT_EQ(KeyList->IndexOf("F"), 46);
  Application->DestroyForms();
}
