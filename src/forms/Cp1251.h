#pragma once
// The Windows-1251 code page: byte <-> Unicode, letter case, and a literal
// operator that turns UTF-8 source text into Windows-1251 bytes at compile time.
#include <array>
#include <cstddef>
#include <cstdint>

namespace cp1251 {

// Unicode of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
// 0x98 has no character in the code page and keeps its C1 code point, so every
// byte survives a round trip through Unicode.
inline constexpr std::array<char16_t, 64> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

constexpr char32_t ToUnicode(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte < 0xC0) return kHighHalf[byte - 0x80u];
  return char32_t{0x0410} + (byte - 0xC0u);
}

// The byte of a code point, or -1 when the code page has no such character.
constexpr int FromUnicode(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<int>(0xC0 + (cp - 0x0410));
  for (std::size_t i = 0; i < kHighHalf.size(); ++i)
    if (kHighHalf[i] == cp) return static_cast<int>(0x80 + i);
  return -1;
}

// Capital of a letter (Latin and Cyrillic); any other byte comes back as it is.
constexpr unsigned char ToUpper(unsigned char byte) {
  const char32_t u = ToUnicode(byte);
  char32_t up = u;
  if ((u >= U'a' && u <= U'z') || (u >= 0x0430 && u <= 0x044F)) up = u - 32;
  else if (u >= 0x0450 && u <= 0x045F) up = u - 80;
  else if (u == 0x0491) up = 0x0490;
  const int b = FromUnicode(up);
  return b < 0 ? byte : static_cast<unsigned char>(b);
}

// UTF-8 text fixed at compile time; Windows-1251 bytes of it, or a compile
// error for malformed UTF-8 or a character the code page lacks.
template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  consteval Utf8Literal(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
  }
};

struct Encoded {
  std::array<char, 512> bytes{};
  std::size_t length = 0;
};

consteval Encoded EncodeUtf8(const char* text, std::size_t size) {
  Encoded out;
  std::size_t i = 0;
  while (i < size) {
    const auto lead = static_cast<unsigned char>(text[i]);
    char32_t cp = 0;
    std::size_t extra = 0;
    if (lead < 0x80) { cp = lead; }
    else if ((lead & 0xE0) == 0xC0) { cp = lead & 0x1Fu; extra = 1; }
    else if ((lead & 0xF0) == 0xE0) { cp = lead & 0x0Fu; extra = 2; }
    else throw "malformed or unsupported UTF-8 in a Windows-1251 literal";
    if (i + extra >= size + 1) throw "truncated UTF-8 in a Windows-1251 literal";
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + k]);
      if ((cont & 0xC0) != 0x80) throw "malformed UTF-8 in a Windows-1251 literal";
      cp = (cp << 6) | (cont & 0x3Fu);
    }
    const int byte = FromUnicode(cp);
    if (byte < 0) throw "character without a Windows-1251 form";
    if (out.length == out.bytes.size()) throw "Windows-1251 literal too long";
    out.bytes[out.length++] = static_cast<char>(byte);
    i += extra + 1;
  }
  return out;
}

}  // namespace cp1251
