#pragma once
// An unsorted list of texts that allows duplicates and finds entries ignoring
// letter case (Latin and Cyrillic).
#include <deque>

#include "AnsiString.h"

class TStringList {
 public:
  void Clear() { items_.clear(); }
  int Add(const AnsiString& text);
  // Puts `text` at `index` (0..Count()), moving later entries up; EStringListError otherwise.
  void Insert(int index, const AnsiString& text);
  // The lowest index whose entry equals `text` ignoring case, or -1.
  int IndexOf(const AnsiString& text) const;
  int Count() const { return static_cast<int>(items_.size()); }
  // The entry at 0..Count()-1; EStringListError otherwise.
  const AnsiString& operator[](int index) const;

 private:
  // A deque: an insert near the front (the key list's inserts all are, however
  // long it grows) moves only the entries before it.
  std::deque<AnsiString> items_;
};
