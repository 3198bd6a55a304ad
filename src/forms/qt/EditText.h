#pragma once
// What holds a TEdit's text and its selection. An editable field's widget
// holds the text, and the control mirrors it. A read-only line holds the
// whole text itself and gives its widget only the part that shows (LongLine.h),
// so that a line growing without end costs the same at every letter.
// Positions count from 0, in characters, within the text.
#include "../AnsiString.h"

namespace forms {

class EditText {
 public:
  virtual ~EditText() = default;
  virtual const AnsiString& Text() const = 0;
  virtual void SetText(const AnsiString& text) = 0;
  virtual int SelStart() const = 0;
  virtual int SelLength() const = 0;
  // Selects `length` characters from `start`; with none, only the caret moves there.
  virtual void Select(int start, int length) = 0;
  // Replaces the selection (or inserts at the caret) and leaves the caret after it.
  virtual void ReplaceSelection(const AnsiString& text) = 0;
};

}  // namespace forms
