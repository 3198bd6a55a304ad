#include "StringList.h"

#include <algorithm>

#include "SysUtils.h"

namespace {

[[noreturn]] void ThrowListIndex(int index) {
  throw EStringListError("Индекс списка вне границ ("_cp + IntToStr(index) + ")");
}

bool EqualIgnoringCase(const AnsiString& a, const AnsiString& b) {
  return std::ranges::equal(a.Bytes(), b.Bytes(), [](char x, char y) { return AnsiUpCase(x) == AnsiUpCase(y); });
}

}  // namespace

int TStringList::Add(const AnsiString& text) {
  items_.push_back(text);
  return Count() - 1;
}

void TStringList::Insert(int index, const AnsiString& text) {
  if (index < 0 || index > Count()) ThrowListIndex(index);
  items_.insert(items_.begin() + index, text);
}

int TStringList::IndexOf(const AnsiString& text) const {
  for (int i = 0; i < Count(); ++i)
    if (EqualIgnoringCase(items_[static_cast<std::size_t>(i)], text)) return i;
  return -1;
}

const AnsiString& TStringList::operator[](int index) const {
  if (index < 0 || index >= Count()) ThrowListIndex(index);
  return items_[static_cast<std::size_t>(index)];
}
