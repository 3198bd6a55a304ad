#pragma once
// The program's text: single-byte Windows-1251 strings, positions from 1.
//
// Copies share their bytes, and appending to a text that ends where its bytes
// end grows them in place. So a View() of one copy is valid only until this
// text or any copy of it changes: an append to another copy may move the
// bytes. In a build with AddressSanitizer every such append moves them, so
// that a view kept across one reads freed memory and the sanitizer reports it.
#include <memory>
#include <string>
#include <string_view>

#include "Cp1251.h"

class AnsiString {
 public:
  AnsiString() = default;
  // Raw Windows-1251 bytes. Russian text in the sources goes through ""_cp.
  AnsiString(const char* bytes) : AnsiString(std::string_view(bytes ? bytes : "")) {}  // NOLINT: implicit on purpose
  AnsiString(std::string bytes);                                                         // NOLINT
  AnsiString(std::string_view bytes) : AnsiString(std::string(bytes)) {}                // NOLINT
  explicit AnsiString(char byte) : AnsiString(std::string(1, byte)) {}

  int Length() const { return static_cast<int>(length_); }
  bool IsEmpty() const { return length_ == 0; }

  // The character at position 1..Length(); any other position raises ERangeError.
  char operator[](int position) const;

  // Up to `count` characters from position `start` (1-based); clipped to the text.
  AnsiString SubString(int start, int count) const;

  // The bytes as a string of their own. View() looks at them without one,
  // valid only until this text or any copy of it changes (see above).
  const std::string& Bytes() const;
  std::string_view View() const { return {bytes_ ? bytes_->bytes.data() : "", length_}; }
  const char* c_str() const { return Bytes().c_str(); }

  AnsiString& operator+=(const AnsiString& tail) { return Append(tail.View()); }
  AnsiString& operator+=(char byte) { return Append(std::string_view(&byte, 1)); }
  friend AnsiString operator+(AnsiString head, const AnsiString& tail) { return head += tail; }
  friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.View() == b.View(); }
  friend auto operator<=>(const AnsiString& a, const AnsiString& b) { return a.View() <=> b.View(); }

  // Whether `text` begins with this text because it was made from a copy of
  // it by appending: told without comparing the bytes, false when unknown.
  bool IsStartOf(const AnsiString& text) const {
    return bytes_ != nullptr && bytes_ == text.bytes_ && length_ <= text.length_;
  }

 private:
  // The bytes of a text, shared by its copies and by the texts made from them
  // by appending: each sees the first length_ bytes. A text that ends where
  // the buffer ends appends in place, so that a long text and a letter cost
  // what the letter costs; the others still see only their own bytes. Once
  // handed out whole (Bytes), a buffer no longer grows.
  struct Buffer {
    std::string bytes;
    bool handedOut = false;
  };
  AnsiString& Append(std::string_view tail);

  mutable std::shared_ptr<Buffer> bytes_;
  std::size_t length_ = 0;
};

// "Ошибки"_cp: UTF-8 source text as Windows-1251 bytes, converted at compile time.
template <cp1251::Utf8Literal Text>
AnsiString operator""_cp() {
  static constexpr cp1251::Encoded kEncoded = cp1251::EncodeUtf8(Text.bytes, sizeof(Text.bytes) - 1);
  return AnsiString(std::string_view(kEncoded.bytes.data(), kEncoded.length));
}
