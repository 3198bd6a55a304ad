/*
 * Keeps texts in the order given and searches them from the front. Both sides of a comparison are
 * folded through one table of capitals, the sought text once and the entries byte by byte as they
 * are compared. An index outside the list ends in ThrowListIndex.
 */
#include "StringList.h"

#include <algorithm>
#include <array>
#include <string>

#include "SysUtils.h"

namespace {

[[noreturn]] void ThrowListIndex(int index) {
  throw EStringListError("Индекс списка вне границ ("_cp + IntToStr(index) + ")");
}

// AnsiUpCase of every byte, worked out once: IndexOf scans lists of tens of
// thousands of entries.
constexpr std::array<char, 256> kUpper = [] {
  std::array<char, 256> upper{};
  for (std::size_t b = 0; b < upper.size(); ++b) upper[b] = static_cast<char>(cp1251::ToUpper(static_cast<unsigned char>(b)));
  return upper;
}();

// The cast matters where char is signed: bytes from 0x80 up would otherwise give a negative index.
char Upper(char c) { return kUpper[static_cast<unsigned char>(c)]; }

// `upper` is already in capitals.
bool EqualIgnoringCase(const std::string& entry, const std::string& upper) {
  return std::ranges::equal(entry, upper, [](char x, char y) { return Upper(x) == y; });
}

}  // namespace

int TStringList::Add(const AnsiString& text) {
  items_.push_back(text);
  return Count() - 1;
}

void TStringList::Insert(int index, const AnsiString& text) {
  // An index equal to Count() is allowed and appends; operator[] rejects it.
  if (index < 0 || index > Count()) ThrowListIndex(index);
  items_.insert(items_.begin() + index, text);
}

int TStringList::IndexOf(const AnsiString& text) const {
  // Capitalised up front so the scan copies no entry. In a list of "Abc", "ABC", a search for
  // "abc" returns 0.
  std::string upper = text.Bytes();
  for (char& c : upper) c = Upper(c);
  int index = 0;
  for (const AnsiString& item : items_) {
    if (EqualIgnoringCase(item.Bytes(), upper)) return index;
    ++index;
  }
  return -1;
}

const AnsiString& TStringList::operator[](int index) const {
  if (index < 0 || index >= Count()) ThrowListIndex(index);
  return items_[static_cast<std::size_t>(index)];
}
