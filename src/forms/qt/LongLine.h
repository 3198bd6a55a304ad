#pragma once
// A read-only line edit whose whole text may grow without end, one letter at
// a time. Qt lays out and paints everything a QLineEdit holds, on every change,
// so the widget holds only a part of the text: the stretch around the caret
// that fills the field with a margin on either side. The whole text stays with
// the control that owns it; the caret and the selection are counted in it, as
// are the positions that assistive technology is told and the context menu's
// Select All.
//
// While the caret rests at the end of the text with nothing selected and the
// field has not the focus, as all through an exercise, the widget's text is
// left as it was, and the line paints the field itself (LineTail.h), as the
// widget would show it then. Whatever reaches into the widget (the focus, the
// mouse, a selection, a change of the text other than at its end) gives it its
// part first.
#include <QAccessible>
#include <QObject>
#include <string_view>

#include "../AnsiString.h"
#include "LineTail.h"

class QLineEdit;
class QPoint;
class QRect;

namespace forms {

class LineEdit;

class LongLine : public QObject {
 public:
  // A child of `edit`. `whole` is the control's text; the control deletes the
  // line when it goes, should the widget live on.
  LongLine(LineEdit* edit, const AnsiString* whole);
  // The line of a widget, or null.
  static LongLine* Of(const QObject* edit);

  // After characters were appended to the whole text, which held `oldSize`:
  // the caret goes to its end and the selection is dropped, as when a
  // QLineEdit's text is set.
  void Appended(int oldSize);
  // After any other change of the whole text, where `removed` gave way to the
  // `inserted` characters now at `at`: the caret goes to `caret`.
  void Replaced(int at, std::string_view removed, int inserted, int caret);
  // Selects from `anchor` to `caret` (equal: no selection) and shows the part
  // around them. Positions are in the whole text, within its bounds.
  void Show(int anchor, int caret);

  int Caret() const;
  int Anchor() const;
  // Whole-text position of the widget's first character, while it holds its part.
  int Offset() const { return offset_; }
  QLineEdit* Edit() const;
  std::string_view Whole() const { return whole_->View(); }
  // Horizontal distance in pixels between two whole-text positions, by the
  // advances of single characters.
  int Distance(int from, int to) const;

  // Assistive technology hears of the whole text, never of the part
  // (LongLineAccessible.cpp). The widget's own reports are taken away: of a
  // change, because the line tells it itself; of a caret move or a selection,
  // because it stands for the line's caret and selection, told in whole-text
  // positions where they differ from what was told last. Whether a report of
  // that type is taken.
  bool TakeWidgetReport(QAccessible::Event type);

  // Whether the line paints the field, the widget's text left as it was.
  bool Resting() const { return resting_; }
  // In the widget's paint event for its `exposed` rectangle: whether the
  // line painted the field itself.
  bool Paint(const QRect& exposed);
  // The widget is given its part again, where the line painted the field;
  // with `painted`, the widget paints it now, so that what it knows of where
  // its text stands on the screen is true before it maps a point to a
  // character.
  void Wake(bool painted = false);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int Advance(unsigned char byte) const { return tail_.Advance(byte); }
  int Margin() const;
  // Takes the part afresh from the whole text, around anchor and caret.
  void Rebuild(int anchor, int caret);
  void Place(int anchor, int caret);  // selection within the current part
  void FollowUser();
  void ShowContextMenu(const QPoint& at);
  // What assistive technology is to hear: a change of the text, where
  // `inserted` characters at `at` replaced `removed`, then the caret.
  void TellChange(int at, std::string_view removed, int inserted);
  void TellCaret();

  LineEdit* edit_;
  const AnsiString* whole_;
  LineTail tail_;
  bool resting_ = false;   // the widget's text is left as it was; the line paints the field
  int offset_ = 0;    // whole-text position of the part's first character
  int length_ = 0;    // characters in the part
  int partPx_ = 0;    // its width by the advances
  bool updating_ = false;  // the line sets the widget's text or selection
  bool telling_ = false;   // the line's own report to assistive technology is on its way
  int toldAnchor_ = 0;     // the selection assistive technology knows of
  int toldCaret_ = 0;
};

}  // namespace forms
