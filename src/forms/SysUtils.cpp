/*
 * Converts and edits texts byte by byte, relying on a single-byte encoding, so changing case keeps
 * the length. Failures surface as EConvertError, which StrToIntDef turns into its fallback.
 */
#include "SysUtils.h"

#include <charconv>
#include <limits>

char UpCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

char AnsiUpCase(char c) { return static_cast<char>(cp1251::ToUpper(static_cast<unsigned char>(c))); }

AnsiString AnsiUpperCase(const AnsiString& text) {
  std::string bytes = text.Bytes();
  for (char& c : bytes) c = AnsiUpCase(c);
  return AnsiString(std::move(bytes));
}

AnsiString IntToStr(long long value) { return AnsiString(std::to_string(value)); }

int StrToInt(const AnsiString& text) {
  const std::string& s = text.Bytes();
  const char* first = s.data();
  const char* last = s.data() + s.size();
  // from_chars reads a '-' but not a '+'; after a '+' no second sign may follow.
  const bool plus = first != last && *first == '+';
  if (plus) ++first;
  // Wider than int, so 2147483648 still parses and is then refused by the range check. A number
  // too long even for this type is reported through `error`.
  long long value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // Refuses an empty text, a lone sign, "+-5" and trailing characters as in "12x".
  if (first == last || (plus && *first == '-') || error != std::errc() || end != last ||
      value < std::numeric_limits<int>::min() ||
      value > std::numeric_limits<int>::max())
    throw EConvertError("\""_cp + text + "\" не является целым числом"_cp);
  return static_cast<int>(value);
}

int StrToIntDef(const AnsiString& text, int fallback) {
  try {
    return StrToInt(text);
  } catch (const EConvertError&) {
    return fallback;
  }
}

AnsiString StringReplaceAll(const AnsiString& text, const AnsiString& from, const AnsiString& to) {
  // An empty `from` would match at every position without moving `at` on, and the loop would never
  // end.
  if (from.IsEmpty()) return text;
  const std::string& s = text.Bytes();
  std::string out;
  std::size_t at = 0;
  // Copies the gap before each hit, then the replacement, and resumes after the hit, so inserted
  // text is not searched again. Replacing "aa" by "b" in "aaa" gives "ba": one hit at 0, then the
  // tail from 2.
  for (std::size_t hit; (hit = s.find(from.Bytes(), at)) != std::string::npos; at = hit + from.Bytes().size())
    out.append(s, at, hit - at).append(to.Bytes());
  out.append(s, at);
  return AnsiString(std::move(out));
}
