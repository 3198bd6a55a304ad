#pragma once
// The runtime's exceptions and text operations.
#include <stdexcept>

#include "AnsiString.h"

// The library's exception class; everything the library raises derives from it.
class Exception : public std::exception {
 public:
  explicit Exception(AnsiString message) : message_(std::move(message)) {}
  const AnsiString& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  AnsiString message_;
};

// A text position outside the text.
class ERangeError : public Exception { using Exception::Exception; };
// A text that does not read as a number.
class EConvertError : public Exception { using Exception::Exception; };
// A string list index outside the list.
class EStringListError : public Exception { using Exception::Exception; };
// A component that a window's layout or code names but that is not there.
class EComponentError : public Exception { using Exception::Exception; };

// Latin a..z to A..Z; every other byte, Cyrillic included, unchanged.
char UpCase(char c);
// Every letter, Latin and Cyrillic, to its capital.
char AnsiUpCase(char c);
AnsiString AnsiUpperCase(const AnsiString& text);

AnsiString IntToStr(long long value);
// Decimal with an optional sign, no surrounding space; EConvertError otherwise.
int StrToInt(const AnsiString& text);
int StrToIntDef(const AnsiString& text, int fallback);

// `text` with every occurrence of `from` replaced by `to`, left to right.
AnsiString StringReplaceAll(const AnsiString& text, const AnsiString& from, const AnsiString& to);
