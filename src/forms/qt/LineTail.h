#pragma once
// The end of a read-only line, drawn as QLineEdit draws its field holding the
// whole text with the caret at the end and nothing selected: the panel as the
// style draws it, then as much of the text's end as fits, left-aligned while
// all of it fits. Only those few dozen characters are laid out and drawn,
// where the widget lays out its whole text at every change and measures it
// again at every paint. Where glyphs stand at fractions of a pixel, each keeps
// its place within the whole text's run, so that the letters keep their
// shapes as the text scrolls.
//
// The text area is kept as a picture. Painted after the text grew at its end,
// it is that picture moved left by whole pixels, with the new letters drawn
// at its end (and those before them whose ink reaches that far); any other
// paint draws it afresh.
#include <QFont>
#include <QImage>
#include <QRect>
#include <QtGlobal>
#include <array>
#include <string_view>
#include <vector>

class QPainter;
class QStyle;
class QStyleOptionFrame;

namespace forms {

class LineEdit;
class LineRun;  // characters laid out on a line

class LineTail {
 public:
  explicit LineTail(LineEdit* edit) : edit_(edit) {}

  // Whether the field can show the end of `text` so: left-aligned, left to
  // right, in plain echo, no tab among the characters it would show (a tab's
  // width depends on where the line starts).
  bool CanShow(std::string_view text) const;
  // Where the text goes: what a change of the text repaints.
  QRect Area() const;
  // Paints the field's `exposed` rectangle showing the end of `text`, with a
  // painter in the widget's coordinates.
  void Paint(QPainter& painter, std::string_view text, const QRect& exposed) const;
  // The text grew at its end since it was last painted.
  void Grew() const { grew_ = true; }

  // The width of one character, in the field's font, rounded as the widget
  // lays it out.
  int Advance(unsigned char byte) const;
  // The text changed otherwise than at its end.
  void Restart() const;
  // The font changed: what was measured is measured again.
  void Forget();

 private:
  // What a character's glyph covers, from its origin on the baseline.
  struct Ink {
    bool known = false;
    qreal left = 0, right = 0, top = 0, bottom = 0;
    int ascent = 0;  // of a line of it alone
    // Its box as the widget measures its text to centre it: from the glyph's
    // pixels, which may reach beyond its outline's box.
    int boxTop = 0, boxBottom = 0;
  };
  // What the ink of some characters covers together, and the line they make.
  struct InkSpan {
    qreal top = 0, bottom = 0;  // the highest and lowest, taking in the baseline
    qreal right = 0;            // the farthest any glyph reaches right of its origin
    int ascent = 0;             // of a line of them
  };
  // The field font's own measures, which a line's box never falls short of.
  struct FieldFont {
    int height = 0;  // 0: not measured yet
    int ascent = 0;
  };
  // What decides the picture beyond the text itself and the font (whose
  // change makes the line forget all it measured).
  struct Look {
    QRect area;
    qreal ratio = 1;
    qint64 palette = 0;
    int colourGroup = 0;
    const QStyle* style = nullptr;
    unsigned state = 0;
    bool operator==(const Look&) const = default;
  };
  // The text area's picture and where its letters stand, in pixels from the
  // text's start; on the screen at `origin` plus that.
  struct Picture {
    Look look;
    QImage image;       // panel and text, opaque
    QImage panel;       // the panel alone
    std::size_t from = 0, size = 0;  // the characters laid out
    std::vector<qreal> starts;       // of each of them
    int origin = 0;
    int top = 0;        // of the line's box
    int height = 0;     // the box's height
    int ascent = 0;     // the line's
    int baseline = 0;   // where the run is drawn: its line's top
    std::vector<bool> flatRows;  // the panel one colour along the row
    // No character starts left of the one before it (none does in a line of
    // spacing characters): the search back for glyphs whose ink reaches the
    // new ones may then stop where the starts lie too far left.
    bool rising = true;
  };

  // Where the characters from which the field is filled start: far enough
  // left for the first shown glyph's ink, however it overhangs.
  std::size_t FirstShown(std::string_view text, int width) const;
  // The measures below are kept per byte, taken at a byte's first sight: the
  // quick look-up inline, the measuring apart.
  qreal ExactAdvance(unsigned char byte) const {
    const qreal advance = exactAdvances_[byte];
    return advance != 0 ? advance : MeasureExactAdvance(byte);
  }
  qreal MeasureExactAdvance(unsigned char byte) const;
  const Ink& InkOf(unsigned char byte) const {
    const Ink& ink = inks_[byte];
    return ink.known ? ink : MeasureInk(byte);
  }
  const Ink& MeasureInk(unsigned char byte) const;
  const FieldFont& Field() const;
  // The ink of the characters and the ascent of their line, in one pass.
  InkSpan InkSpanOf(std::string_view text) const;
  // The height of the line's box: the taller of the font's height and the
  // box of the whole text's glyphs, as the widget centres it (also by the
  // characters gone out of view at the left).
  int BoxHeight(std::string_view text) const;
  // The first of the characters that `Update` draws again, and the first
  // column it clears for them (in the widget): the new ones from `size` on,
  // and before them back to `from` any whose ink reaches a column cleared.
  struct Redrawn {
    std::size_t first = 0;
    int clearFrom = 0;
  };
  Redrawn DrawnAgain(std::string_view text, std::size_t from, std::size_t size, const std::vector<qreal>& starts,
                     int origin, const InkSpan& ink, bool rising) const;
  // The width of the text's first `count` characters, one by one.
  qreal Before(std::string_view text, std::size_t count) const;
  Look LookNow(const QStyleOptionFrame& panel, const QRect& area) const;
  // Draws the picture afresh; false where the panel under the text is not
  // opaque, and the text is to be drawn straight onto the field.
  bool Draw(std::string_view text, const QStyleOptionFrame& panel, const Look& look) const;
  // Brings the picture up to the grown text; false where it cannot.
  bool Update(std::string_view text, const Look& look) const;
  // Where the text's start stands in the `area`, for text that ends at `end`,
  // laid out `fromStart`: left-aligned while all of it fits; else its end,
  // where the caret stands, at the right edge, as the widget scrolls to keep
  // the caret in view.
  static int Origin(const QRect& area, bool fromStart, qreal end);
  // Draws characters laid out, the first at `start`.
  void DrawRun(QPainter& painter, const LineRun& run, qreal start, const Picture& picture) const;

  LineEdit* edit_;
  mutable std::array<int, 256> advances_{};         // 0: not measured yet
  mutable std::array<qreal, 256> exactAdvances_{};  // the same, unrounded
  mutable std::array<Ink, 256> inks_{};
  mutable FieldFont field_;
  // How wide the characters before some position are: the text only grows
  // while the line paints it, and so does the position where it is painted from.
  struct Known {
    std::size_t count = 0;
    qreal width = 0;
  };
  mutable Known known_;
  // The box of the glyphs of the characters before `count`, likewise.
  struct KnownBox {
    std::size_t count = 0;
    int top = 0, bottom = 0;  // taking in the baseline
  };
  mutable KnownBox knownBox_;
  mutable Picture picture_;
  mutable std::vector<qreal> nextStarts_;  // the moved picture's, kept for its capacity
  mutable bool pictured_ = false;  // picture_ shows the text as last painted
  mutable bool grew_ = false;
};

}  // namespace forms
