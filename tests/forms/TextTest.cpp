#include <gtest/gtest.h>

#include "forms/SysUtils.h"
#include "forms/qt/QtText.h"

TEST(Text, RussianLiteralBecomesWindows1251Bytes) {
  const AnsiString errors = "Ошибки"_cp;
  EXPECT_EQ(errors.Bytes(), "\xCE\xF8\xE8\xE1\xEA\xE8");
  EXPECT_EQ(errors.Length(), 6);
}
