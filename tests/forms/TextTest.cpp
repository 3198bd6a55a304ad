#include <gtest/gtest.h>
#include <iconv.h>

#include <QString>
#include <climits>
#include <string>

#include "forms/SysUtils.h"
#include "forms/qt/QtText.h"

namespace {

AnsiString AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return AnsiString(std::move(bytes));
}

// The system's own Windows-1251 decoder, as UTF-16; empty for a byte it rejects.
std::u16string SystemDecode(char byte) {
  iconv_t cd = iconv_open("UTF-16LE", "CP1251");
  if (cd == reinterpret_cast<iconv_t>(-1)) return u"<no iconv>";
  char in[1] = {byte};
  char out[8] = {};
  char* inPtr = in;
  char* outPtr = out;
  std::size_t inLeft = 1;
  std::size_t outLeft = sizeof out;
  const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || outLeft != sizeof out - 2) return {};
  return std::u16string(1, static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                                 static_cast<unsigned char>(out[1]) << 8));
}

}  // namespace

TEST(Text, EveryByteSurvivesTheTripThroughUnicode) {
  const AnsiString all = AllBytes();
  const QString unicode = forms::ToQt(all);
  ASSERT_EQ(unicode.size(), 256);
  EXPECT_EQ(forms::FromQt(unicode), all);
}

TEST(Text, BytesMeanWhatTheSystemCodePageSays) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char byte = static_cast<char>(b);
    const std::u16string expected = SystemDecode(byte);
    const QString actual = forms::ToQt(AnsiString(byte));
    if (expected.empty()) {
      // The one hole of the code page keeps its C1 code point.
      EXPECT_EQ(b, 0x98);
      EXPECT_EQ(actual, QString(QChar(0x0098)));
    } else {
      EXPECT_EQ(actual.toStdU16String(), expected);
    }
  }
}

TEST(Text, CharactersWithoutAWindows1251FormBecomeOneQuestionMark) {
  struct Case {
    QString text;
    const char* expected;
  } const cases[] = {
      {QString::fromUtf8("中"), "?"},
      {QString::fromUtf8("😀"), "?"},  // a surrogate pair is one character
      {QString::fromUtf8("a中b😀c"), "a?b?c"},
      {QString(QChar(0x0081)), "?"},   // C1 control; 0x81 is a letter in the code page
      {QString(QChar(0xD83D)), "?"},   // a lone high surrogate
      {QString::fromUtf8("Ёж №1"), "\xA8\xE6 \xB9\x31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(forms::FromQt(c.text), AnsiString(c.expected));
  }
  EXPECT_EQ(forms::ByteOf(QChar(0x4E2D)), '?');
  EXPECT_EQ(forms::ByteOf(QChar(0x0451)), '\xB8');
}

TEST(Text, LiteralBecomesWindows1251Bytes) {
  const AnsiString errors = "Ошибки"_cp;
  EXPECT_EQ(errors.Bytes(), "\xCE\xF8\xE8\xE1\xEA\xE8");
  EXPECT_EQ(errors.Length(), 6);
  EXPECT_EQ("Ёё№€—«»"_cp.Bytes(), "\xA8\xB8\xB9\x88\x97\xAB\xBB");
  EXPECT_EQ("F J; 1"_cp, AnsiString("F J; 1"));
  EXPECT_TRUE(""_cp.IsEmpty());
}

// Copies share their bytes and a text appended to a copy may grow the shared
// buffer in place: every other copy must keep its own value.
TEST(Text, CopiesKeepTheirValueWhenAnotherCopyAppends) {
  const AnsiString line = AnsiString("FJ") + "F";  // owns a buffer that can grow
  AnsiString longer = line;
  longer += "J J";
  AnsiString other = line;
  other += 'X';  // the buffer has grown past `line`: this one takes its own
  EXPECT_EQ(line, AnsiString("FJF"));
  EXPECT_EQ(longer, AnsiString("FJFJ J"));
  EXPECT_EQ(other, AnsiString("FJFX"));
  EXPECT_TRUE(line.IsStartOf(longer));
  EXPECT_FALSE(line.IsStartOf(other));
  EXPECT_FALSE(longer.IsStartOf(line));
  EXPECT_FALSE(AnsiString("FJF").IsStartOf(longer));  // equal bytes, not made from it
  EXPECT_EQ(line.Bytes(), "FJF");
  EXPECT_EQ(std::string(line.c_str()), "FJF");

  // Handed out whole, a buffer grows no more under a reference to it.
  AnsiString held = longer;
  const std::string& bytes = held.Bytes();
  AnsiString grown = held + "!";
  EXPECT_EQ(bytes, "FJFJ J");
  EXPECT_EQ(grown, AnsiString("FJFJ J!"));

  AnsiString self = "ab";
  self += self;
  self += self;
  EXPECT_EQ(self, AnsiString("abababab"));
}

#if defined(__SANITIZE_ADDRESS__)
// A view of one copy read after another copy appended: the sanitizer build
// reports it at once, not only when the bytes happened to be reallocated.
TEST(TextDeathTest, AViewKeptAcrossAnAppendToACopyFailsLoudly) {
  const AnsiString line = AnsiString("FJ") + "F";
  const std::string_view view = line.View();
  AnsiString longer = line;
  longer += 'J';  // one letter: the buffer's capacity holds it in place
  EXPECT_DEATH(static_cast<void>(std::string(view)), "heap-use-after-free");
}
#endif

TEST(Text, IndexingCountsFromOneAndRaisesOutside) {
  const AnsiString text = "абв"_cp;
  EXPECT_EQ(text[1], '\xE0');
  EXPECT_EQ(text[3], '\xE2');
  EXPECT_THROW((void)text[0], ERangeError);
  EXPECT_THROW((void)text[4], ERangeError);
  EXPECT_THROW((void)text[-1], ERangeError);
  EXPECT_THROW((void)AnsiString()[1], ERangeError);
  EXPECT_THROW((void)AnsiString("")[0], ERangeError);
}

TEST(Text, SubStringIsClippedToTheText) {
  const AnsiString hello = "Hello";
  struct Case {
    int start, count;
    const char* expected;
  } const cases[] = {
      {1, 5, "Hello"}, {2, 3, "ell"},    {4, 100, "lo"}, {5, 1, "o"},         {6, 1, ""},
      {100, 2, ""},    {2, 0, ""},       {2, -3, ""},    {1, INT_MAX, "Hello"}, {3, INT_MAX, "llo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "," << c.count);
    EXPECT_EQ(hello.SubString(c.start, c.count), AnsiString(c.expected));
  }
  EXPECT_EQ(AnsiString().SubString(1, 3), AnsiString());
}

TEST(Text, UpCaseChangesOnlyLatinLetters) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char c = static_cast<char>(b);
    const char expected = (b >= 'a' && b <= 'z') ? static_cast<char>(b - 32) : c;
    EXPECT_EQ(UpCase(c), expected);
  }
}

TEST(Text, AnsiUpCaseAgreesWithUnicodeCapitals) {
  // Qt's Unicode tables as the reference: a letter whose capital has no
  // Windows-1251 form stays as it is.
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char c = static_cast<char>(b);
    const QString upper = forms::ToQt(AnsiString(c)).toUpper();
    char expected = c;
    if (upper.size() == 1 && forms::ByteOf(upper[0]) != '?') expected = forms::ByteOf(upper[0]);
    EXPECT_EQ(AnsiUpCase(c), expected);
  }
  EXPECT_EQ(AnsiUpCase('\xB8'), '\xA8');  // ё -> Ё
  EXPECT_EQ(AnsiUpperCase("abc йцу ё 1;"_cp), "ABC ЙЦУ Ё 1;"_cp);
}

TEST(Text, IntToStr) {
  EXPECT_EQ(IntToStr(0), AnsiString("0"));
  EXPECT_EQ(IntToStr(-5), AnsiString("-5"));
  EXPECT_EQ(IntToStr(2147483647), AnsiString("2147483647"));
  EXPECT_EQ(IntToStr(LLONG_MIN), AnsiString("-9223372036854775808"));
}

TEST(Text, StrToIntReadsADecimalWithAnOptionalSign) {
  struct Case {
    const char* text;
    int value;
  } const good[] = {
      {"0", 0}, {"-5", -5}, {"+7", 7}, {"007", 7}, {"-0", 0}, {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
  };
  for (const Case& c : good) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToInt(c.text), c.value);
    EXPECT_EQ(StrToIntDef(c.text, 99), c.value);
  }
  const char* const bad[] = {"",    " 5", "5 ",  "5x",  "x5",         "+",           "-",
                             "+-5", "-+5", "--5", "++5", "1.5",        "0x10",        "2147483648",
                             "-2147483649", "99999999999999999999", "\xE0"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(StrToInt(text), EConvertError);
    EXPECT_EQ(StrToIntDef(text, 99), 99);
  }
}

TEST(Text, StringReplaceAllReplacesEveryOccurrenceLeftToRight) {
  struct Case {
    AnsiString text, from, to, expected;
  } const cases[] = {
      {"&F J", "&", " ", " F J"},
      {"&&a&", "&", "", "a"},
      {"aaa", "aa", "b", "ba"},
      {"aa", "a", "aa", "aaaa"},  // the replacement is not searched again
      {"abc", "", "x", "abc"},
      {"abc", "x", "y", "abc"},
      {"", "a", "b", ""},
      {"Т&ренажер"_cp, "&", "", "Тренажер"_cp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.Bytes() + " / " + c.from.Bytes());
    EXPECT_EQ(StringReplaceAll(c.text, c.from, c.to), c.expected);
  }
}
