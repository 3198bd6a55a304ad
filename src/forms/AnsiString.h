#pragma once
// The program's text: single-byte Windows-1251 strings, positions from 1.
#include <string>
#include <string_view>

#include "Cp1251.h"

class AnsiString {
 public:
  AnsiString() = default;
  // Raw Windows-1251 bytes. Russian text in the sources goes through ""_cp.
  AnsiString(const char* bytes) : bytes_(bytes ? bytes : "") {}  // NOLINT: implicit on purpose
  AnsiString(std::string bytes) : bytes_(std::move(bytes)) {}    // NOLINT
  AnsiString(std::string_view bytes) : bytes_(bytes) {}          // NOLINT
  explicit AnsiString(char byte) : bytes_(1, byte) {}

  int Length() const { return static_cast<int>(bytes_.size()); }
  bool IsEmpty() const { return bytes_.empty(); }

  // The character at position 1..Length(); any other position raises ERangeError.
  char operator[](int position) const;

  // Up to `count` characters from position `start` (1-based); clipped to the text.
  AnsiString SubString(int start, int count) const;

  const std::string& Bytes() const { return bytes_; }
  const char* c_str() const { return bytes_.c_str(); }

  AnsiString& operator+=(const AnsiString& tail) { bytes_ += tail.bytes_; return *this; }
  AnsiString& operator+=(char byte) { bytes_ += byte; return *this; }
  friend AnsiString operator+(AnsiString head, const AnsiString& tail) { return head += tail; }
  friend bool operator==(const AnsiString&, const AnsiString&) = default;
  friend auto operator<=>(const AnsiString&, const AnsiString&) = default;

 private:
  std::string bytes_;
};

// "Ошибки"_cp: UTF-8 source text as Windows-1251 bytes, converted at compile time.
template <cp1251::Utf8Literal Text>
AnsiString operator""_cp() {
  static constexpr cp1251::Encoded kEncoded = cp1251::EncodeUtf8(Text.bytes, sizeof(Text.bytes) - 1);
  return AnsiString(std::string_view(kEncoded.bytes.data(), kEncoded.length));
}
