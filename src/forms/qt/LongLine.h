#pragma once
// A read-only line edit whose whole text may grow without end, one letter at
// a time. Qt lays out and paints everything a QLineEdit holds, on every change,
// so the widget holds only a part of the text: the stretch around the caret
// that fills the field with a margin on either side. The whole text stays with
// the control that owns it; the caret and the selection are counted in it.
#include <QObject>
#include <array>
#include <string_view>

#include "../AnsiString.h"

class QLineEdit;

namespace forms {

class LongLine : public QObject {
 public:
  // `whole` is the control's text and outlives the editor.
  LongLine(QLineEdit* edit, const AnsiString* whole);
  static LongLine* Of(const QObject* edit);

  // After characters were appended to the whole text, which held `oldSize`:
  // the caret goes to its end and the selection is dropped, as when a
  // QLineEdit's text is set.
  void Appended(int oldSize);
  // After any other change of the whole text: the caret goes to `caret`.
  void Replaced(int caret) { Rebuild(caret, caret); }
  // Selects from `anchor` to `caret` (equal: no selection) and shows the part
  // around them. Positions are in the whole text, within its bounds.
  void Show(int anchor, int caret);

  int Caret() const;
  int Anchor() const;
  int Offset() const { return offset_; }  // whole-text position of the widget's first character
  QLineEdit* Edit() const { return edit_; }
  std::string_view Whole() const { return whole_->View(); }
  // Horizontal distance in pixels between two whole-text positions, by the
  // advances of single characters.
  int Distance(int from, int to) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int Advance(unsigned char byte) const;
  int Margin() const;
  // Takes the part afresh from the whole text, around anchor and caret.
  void Rebuild(int anchor, int caret);
  void Place(int anchor, int caret);  // selection within the current part
  void FollowUser();

  QLineEdit* edit_;
  const AnsiString* whole_;
  int offset_ = 0;    // whole-text position of the part's first character
  int length_ = 0;    // characters in the part
  int partPx_ = 0;    // its width by the advances
  bool updating_ = false;
  mutable std::array<int, 256> advances_{};  // 0: not measured yet
};

}  // namespace forms
