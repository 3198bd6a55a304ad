#pragma once
// The end of a read-only line, drawn as QLineEdit draws its field holding the
// whole text with the caret at the end and nothing selected: the panel as the
// style draws it, then as much of the text's end as fits, left-aligned while
// all of it fits. Only those few dozen characters are laid out and drawn,
// where the widget lays out its whole text at every change and measures it
// again at every paint. Where glyphs stand at fractions of a pixel, each keeps
// its place within the whole text's run, so that the letters keep their
// shapes as the text scrolls.
#include <QRect>
#include <QtGlobal>
#include <array>
#include <string_view>

namespace forms {

class LineEdit;

class LineTail {
 public:
  explicit LineTail(LineEdit* edit) : edit_(edit) {}

  // Whether the field can show the end of `text` so: left-aligned, left to
  // right, in plain echo, no tab among the characters it would show (a tab's
  // width depends on where the line starts).
  bool CanShow(std::string_view text) const;
  // Where the text goes: what a change of the text repaints.
  QRect Area() const;
  // Paints the field showing the end of `text`, in the widget's paint event.
  void Paint(std::string_view text) const;

  // The width of one character, in the field's font, rounded as the widget
  // lays it out.
  int Advance(unsigned char byte) const;
  // The text changed otherwise than at its end.
  void Restart() const { known_ = {}; }
  // The font changed: what was measured is measured again.
  void Forget() {
    advances_.fill(0);
    exactAdvances_.fill(0);
    inks_.fill({});
    Restart();
  }

 private:
  // Where the characters from which the field is filled start: far enough
  // left for the first shown glyph's ink, however it overhangs.
  std::size_t FirstShown(std::string_view text, int width) const;
  // How tall the ink of the characters is, from the highest to the lowest.
  int InkHeight(std::string_view text) const;
  // The width of the text's first `count` characters, one by one.
  qreal Before(std::string_view text, std::size_t count) const;

  LineEdit* edit_;
  mutable std::array<int, 256> advances_{};         // 0: not measured yet
  mutable std::array<qreal, 256> exactAdvances_{};  // the same, unrounded
  struct Ink {
    bool known = false;
    qreal top = 0, bottom = 0;  // from the baseline, downwards
  };
  mutable std::array<Ink, 256> inks_{};
  // How wide the characters before some position are: the text only grows
  // while the line paints it, and so does the position where it is painted from.
  struct Known {
    std::size_t count = 0;
    qreal width = 0;
  };
  mutable Known known_;
};

}  // namespace forms
