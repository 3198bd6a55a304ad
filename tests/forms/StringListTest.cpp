/*
 * Checks how TStringList numbers its entries as they are added, inserted, cleared and looked up.
 * Add returns the new entry's index, Insert shifts the later ones, and IndexOf compares whole
 * entries without regard to case. Every test fills a list of its own, so none depends on another.
 */
#include <gtest/gtest.h>

#include "forms/StringList.h"
#include "forms/SysUtils.h"

TEST(StringList, AddAppendsAndKeepsDuplicatesUnsorted) {
  TStringList list;
  EXPECT_EQ(list.Add("b"), 0);
  EXPECT_EQ(list.Add("a"), 1);
  EXPECT_EQ(list.Add("b"), 2);
  EXPECT_EQ(list.Add(""), 3);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list[0], AnsiString("b"));
  EXPECT_EQ(list[1], AnsiString("a"));
  EXPECT_EQ(list[2], AnsiString("b"));
  EXPECT_EQ(list[3], AnsiString(""));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.IndexOf("b"), -1);
}

TEST(StringList, IndexOfFindsTheLowestIndexIgnoringLatinAndCyrillicCase) {
  TStringList list;
  for (const AnsiString& entry : {AnsiString(""), AnsiString("F"), "Й"_cp, AnsiString("f"), "ё"_cp,
                                  AnsiString("["), AnsiString("Ab"), "Ё"_cp})
    list.Add(entry);
  // "f" must give 1 and not 3, the lower of two equal entries. "{" must miss "[" although their
  // codes differ by 0x20, just as those of "f" and "F" do.
  struct Case {
    AnsiString text;
    int index;
  } const cases[] = {
      {"f", 1},        {"F", 1},   {"й"_cp, 2},  {"Й"_cp, 2}, {"Ё"_cp, 4}, {"ё"_cp, 4}, {"", 0},
      {"aB", 6},       {"A", -1},  {"Abc", -1},  {"{", -1},   {"x", -1},
      {"И"_cp, -1},  // the same letter without its breve
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.Bytes());
    EXPECT_EQ(list.IndexOf(c.text), c.index);
  }
}

TEST(StringList, InsertTakesZeroToCountAndRaisesOutside) {
  TStringList list;
  list.Insert(0, "b");
  list.Insert(0, "a");
  list.Insert(list.Count(), "c");
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0], AnsiString("a"));
  EXPECT_EQ(list[1], AnsiString("b"));
  EXPECT_EQ(list[2], AnsiString("c"));

  EXPECT_THROW(list.Insert(-1, "x"), EStringListError);
  // Count() is 3 here and inserting at 3 would append, so 4 is the first index refused.
  EXPECT_THROW(list.Insert(list.Count() + 1, "x"), EStringListError);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_THROW((void)list[-1], EStringListError);
  // Reading ends one short of inserting: 3 is a place to insert but holds no entry.
  EXPECT_THROW((void)list[3], EStringListError);
  EXPECT_THROW((void)TStringList()[0], EStringListError);
}

TEST(StringList, InsertInTheMiddlePushesLaterEntriesUp) {
  // As the key list grows: one empty entry per key, then a caption put in at its key's number.
  TStringList list;
  for (int i = 0; i < 40; ++i) list.Add(IntToStr(i));
  // The old entry 29 moves to 30 and the last from 39 to 40.
  list.Insert(29, "Q");
  ASSERT_EQ(list.Count(), 41);
  EXPECT_EQ(list[28], AnsiString("28"));
  EXPECT_EQ(list[29], AnsiString("Q"));
  EXPECT_EQ(list[30], AnsiString("29"));
  EXPECT_EQ(list[40], AnsiString("39"));
  EXPECT_EQ(list.IndexOf("q"), 29);
  EXPECT_EQ(list.IndexOf("39"), 40);
}
