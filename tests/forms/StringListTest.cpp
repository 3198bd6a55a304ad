#include <gtest/gtest.h>

#include "forms/StringList.h"
#include "forms/SysUtils.h"

TEST(StringList, IndexOfIgnoresLatinAndCyrillicCase) {
  TStringList list;
  list.Add("");
  list.Add("F");
  list.Add("Й"_cp);
  EXPECT_EQ(list.IndexOf("f"), 1);
  EXPECT_EQ(list.IndexOf("й"_cp), 2);
  EXPECT_EQ(list.IndexOf(""), 0);
  EXPECT_EQ(list.IndexOf("x"), -1);
}
