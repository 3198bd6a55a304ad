#include "LineTail.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "QtText.h"
#include "Widgets.h"

namespace forms {
namespace {

// QLineEdit's own spacing between its contents rectangle and the text.
constexpr int kHorizontalMargin = 2;
// Positions are sums of 1/64 pixels: equal ones are equal to far less than this.
constexpr qreal kSame = 1e-6;

// The character a byte shows as: QLineEdit shows control characters other
// than the tab as spaces.
QChar Shown(unsigned char byte) {
  const auto unicode = static_cast<char16_t>(cp1251::ToUnicode(byte));
  return unicode < 0x20 && unicode != u'\t' ? QChar(u' ') : QChar(unicode);
}

// A line edit's text rectangle, as QLineEdit finds it.
QRect ContentsOf(const LineEdit& edit, const QStyleOptionFrame& panel) {
  return edit.style()->subElementRect(QStyle::SE_LineEditContents, &panel, &edit).marginsRemoved(edit.textMargins());
}

}  // namespace

// Characters laid out on one line as QLineEdit lays out its text.
class LineRun {
 public:
  LineRun(std::string_view text, const QFont& font) {
    QString shown(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    for (std::size_t i = 0; i < text.size(); ++i) shown[static_cast<qsizetype>(i)] = Shown(static_cast<unsigned char>(text[i]));
    layout_.setText(shown);
    layout_.setFont(font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout_.setTextOption(option);
    layout_.beginLayout();
    line_ = layout_.createLine();
    layout_.endLayout();
  }
  // Where the character at `index` starts, from the run's start.
  qreal X(std::size_t index) const { return line_.cursorToX(static_cast<int>(index)); }
  qreal Ascent() const { return line_.ascent(); }
  void Draw(QPainter& painter, const QPointF& at) const { layout_.draw(&painter, at); }

 private:
  QTextLayout layout_;
  QTextLine line_;
};


bool LineTail::CanShow(std::string_view text) const {
  if (edit_->alignment() != (Qt::AlignLeft | Qt::AlignVCenter) || edit_->layoutDirection() != Qt::LeftToRight ||
      edit_->echoMode() != QLineEdit::Normal || !edit_->inputMask().isEmpty())
    return false;
  // Wider than the text area: what is looked at includes what is shown.
  const std::size_t from = FirstShown(text, edit_->width());
  return text.find('\t', from) == std::string_view::npos;
}

QRect LineTail::Area() const { return ContentsOf(*edit_, edit_->FrameOption()); }

int LineTail::Advance(unsigned char byte) const {
  int& advance = advances_[byte];
  if (advance == 0) advance = std::max(1, edit_->fontMetrics().horizontalAdvance(Shown(byte)));
  return advance;
}

void LineTail::Restart() const {
  known_ = {};
  knownBox_ = {};
  pictured_ = false;
}

void LineTail::Forget() {
  advances_.fill(0);
  exactAdvances_.fill(0);
  inks_.fill({});
  field_ = {};
  Restart();
}

std::size_t LineTail::FirstShown(std::string_view text, int width) const {
  std::size_t from = text.size();
  // Two characters more than fill the width, by their unrounded advances:
  // rounded ones add up to more than the characters cover.
  qreal px = 0;
  for (int beyond = 0; from > 0 && beyond < 2;) {
    px += ExactAdvance(static_cast<unsigned char>(text[--from]));
    if (px > width) ++beyond;
  }
  return from;
}

qreal LineTail::MeasureExactAdvance(unsigned char byte) const {
  // Within a line, a soft hyphen and the controls DEL and 0x98 take no
  // room, where the font's advance of each alone gives them some: they are
  // measured there, after a space (with which no glyph kerns), and measured
  // again at every look-up where that leaves them no width.
  if (byte == 0x7F || byte == 0x98 || byte == 0xAD) {
    const char pair[] = {' ', static_cast<char>(byte)};
    const LineRun run({pair, 2}, edit_->font());
    return exactAdvances_[byte] = run.X(2) - run.X(1);
  }
  return exactAdvances_[byte] = QFontMetricsF(edit_->font()).horizontalAdvance(Shown(byte));
}

const LineTail::Ink& LineTail::MeasureInk(unsigned char byte) const {
  const QRectF box = QFontMetricsF(edit_->font()).boundingRect(Shown(byte));
  const char alone = static_cast<char>(byte);
  // The widget measures its text as it holds it, control characters too.
  const QRect widgetBox =
      QFontMetrics(edit_->font()).boundingRect(QString(QChar(static_cast<char16_t>(cp1251::ToUnicode(byte)))));
  return inks_[byte] = {true,
                        box.left(),
                        box.right(),
                        box.top(),
                        box.bottom(),
                        qRound(LineRun({&alone, 1}, edit_->font()).Ascent()),
                        widgetBox.top(),
                        widgetBox.top() + widgetBox.height()};
}

const LineTail::FieldFont& LineTail::Field() const {
  if (field_.height == 0) {
    const QFontMetrics metrics = edit_->fontMetrics();
    field_ = {metrics.height(), metrics.ascent()};
  }
  return field_;
}

LineTail::InkSpan LineTail::InkSpanOf(std::string_view text) const {
  // A line's ascent is the largest of its fonts' (a character may come from
  // another font than the field's).
  InkSpan span;
  span.ascent = Field().ascent;
  for (const char byte : text) {
    const Ink& ink = InkOf(static_cast<unsigned char>(byte));
    span.top = std::min(span.top, ink.top);
    span.bottom = std::max(span.bottom, ink.bottom);
    span.right = std::max(span.right, ink.right);
    span.ascent = std::max(span.ascent, ink.ascent);
  }
  return span;
}

int LineTail::BoxHeight(std::string_view text) const {
  if (text.size() < knownBox_.count) knownBox_ = {};
  for (; knownBox_.count < text.size(); ++knownBox_.count) {
    const Ink& ink = InkOf(static_cast<unsigned char>(text[knownBox_.count]));
    knownBox_.top = std::min(knownBox_.top, ink.boxTop);
    knownBox_.bottom = std::max(knownBox_.bottom, ink.boxBottom);
  }
  return std::max(Field().height, knownBox_.bottom - knownBox_.top);
}

qreal LineTail::Before(std::string_view text, std::size_t count) const {
  if (count < known_.count) known_ = {};
  for (; known_.count < count; ++known_.count) {
    known_.width += ExactAdvance(static_cast<unsigned char>(text[known_.count]));
  }
  return known_.width;
}

LineTail::Look LineTail::LookNow(const QStyleOptionFrame& panel, const QRect& area) const {
  const QPalette& palette = edit_->palette();
  return {area, edit_->devicePixelRatioF(), palette.cacheKey(), static_cast<int>(palette.currentColorGroup()),
          edit_->style(), static_cast<unsigned>(panel.state)};
}

int LineTail::Origin(const QRect& area, bool fromStart, qreal end) {
  const int left = area.x() + kHorizontalMargin;
  const int width = area.width() - 2 * kHorizontalMargin;
  return fromStart && qRound(end) + 1 <= width ? left : left + width - 1 - qRound(end);
}

void LineTail::DrawRun(QPainter& painter, const LineRun& run, qreal start, const Picture& picture) const {
  painter.setPen(edit_->palette().text().color());
  run.Draw(painter, QPointF(picture.origin + start, picture.baseline));
}

void LineTail::Paint(QPainter& painter, std::string_view text, const QRect& exposed) const {
  const QStyleOptionFrame panel = edit_->FrameOption();
  const Look look = LookNow(panel, ContentsOf(*edit_, panel));
  // The text area's picture holds the panel under the text.
  if (!look.area.contains(exposed)) edit_->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, edit_);
  const bool grew = std::exchange(grew_, false);
  if (!(grew && pictured_ && Update(text, look))) pictured_ = Draw(text, panel, look);
  if (pictured_) {
    painter.drawImage(look.area.topLeft(), picture_.image);
    return;
  }
  if (look.area.contains(exposed)) edit_->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, edit_);
  // A panel that shows through: the text drawn straight onto it.
  painter.setClipRect(look.area);
  DrawRun(painter, LineRun(text.substr(picture_.from), edit_->font()), Before(text, picture_.from), picture_);
}

bool LineTail::Draw(std::string_view text, const QStyleOptionFrame& panel, const Look& look) const {
  Picture& p = picture_;
  p.look = look;
  const QRect& area = look.area;
  p.from = FirstShown(text, area.width());
  p.size = text.size();
  const LineRun run(text.substr(p.from), edit_->font());
  const std::size_t count = p.size - p.from;
  const qreal before = Before(text, p.from);
  p.starts.resize(count);
  p.rising = true;
  for (std::size_t i = 0; i < count; ++i) {
    p.starts[i] = before + run.X(i);
    if (i > 0 && p.starts[i] < p.starts[i - 1]) p.rising = false;
  }
  const InkSpan ink = InkSpanOf(text.substr(p.from));
  p.height = BoxHeight(text);
  p.top = area.y() + (area.height() - p.height + 1) / 2;
  // The widget moves the line's top up by what its ascent exceeds the field
  // font's, to keep the baseline where it was.
  p.ascent = ink.ascent;
  p.baseline = p.top - (p.ascent - Field().ascent);
  p.origin = Origin(area, p.from == 0, before + run.X(count));

  p.panel = QImage(area.size() * look.ratio, QImage::Format_ARGB32_Premultiplied);
  p.panel.setDevicePixelRatio(look.ratio);
  p.panel.fill(Qt::transparent);
  {
    QPainter onPanel(&p.panel);
    onPanel.translate(-area.topLeft());
    edit_->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &onPanel, edit_);
  }
  for (int y = 0; y < p.panel.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(p.panel.constScanLine(y));
    if (std::any_of(row, row + p.panel.width(), [](QRgb pixel) { return qAlpha(pixel) != 255; })) return false;
  }
  // The rows along which the panel is one colour: there the text may move
  // over it (not across a frame's corners).
  p.flatRows.resize(static_cast<std::size_t>(p.panel.height()));
  for (int y = 0; y < p.panel.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(p.panel.constScanLine(y));
    p.flatRows[static_cast<std::size_t>(y)] =
        std::all_of(row, row + p.panel.width(), [&](QRgb pixel) { return pixel == row[0]; });
  }
  // Opaque, and known to be: copied onto the window without blending.
  p.image = p.panel.convertToFormat(QImage::Format_RGB32);
  QPainter onImage(&p.image);
  onImage.translate(-area.topLeft());
  DrawRun(onImage, run, before, p);
  return true;
}

LineTail::Redrawn LineTail::DrawnAgain(std::string_view text, std::size_t from, std::size_t size,
                                       const std::vector<qreal>& starts, int origin, const InkSpan& ink,
                                       bool rising) const {
  // Where a character's ink reaches, a column more either side for the
  // rounding of glyph positions.
  const auto at = [&](std::size_t i) { return origin + starts[i - from]; };
  const auto inkOf = [&](std::size_t i) -> const Ink& { return InkOf(static_cast<unsigned char>(text[i])); };
  const auto leftColumn = [&](std::size_t i) { return static_cast<int>(std::floor(at(i) + inkOf(i).left)) - 1; };
  const auto rightColumn = [&](std::size_t i) { return static_cast<int>(std::ceil(at(i) + inkOf(i).right)) + 1; };
  // The farthest right that the ink of the character at `i`, or of one
  // before it, may reach: none starts further right, nor has wider ink.
  const auto reachBefore = [&](std::size_t i) { return static_cast<int>(std::ceil(at(i) + ink.right)) + 1; };

  Redrawn drawn{size, leftColumn(size)};
  for (std::size_t i = size + 1; i < text.size(); ++i) drawn.clearFrom = std::min(drawn.clearFrom, leftColumn(i));
  // Back from the last old character: one whose ink reaches a cleared column
  // is drawn again whole, and so are those after it, their columns cleared
  // too; no glyph is ever drawn in two parts.
  for (std::size_t i = drawn.first; i-- > from;) {
    if (rising && reachBefore(i) < drawn.clearFrom) break;
    if (rightColumn(i) < drawn.clearFrom) continue;
    for (std::size_t j = i; j < drawn.first; ++j) drawn.clearFrom = std::min(drawn.clearFrom, leftColumn(j));
    drawn.first = i;
  }
  return drawn;
}

bool LineTail::Update(std::string_view text, const Look& look) const {
  Picture& p = picture_;
  const QRect& area = look.area;
  if (!(look == p.look) || look.ratio != 1 || text.size() <= p.size || p.starts.empty()) return false;
  const std::size_t from = FirstShown(text, area.width());
  if (from < p.from || from >= p.size) return false;
  const InkSpan ink = InkSpanOf(text.substr(from));
  if (BoxHeight(text) != p.height || ink.ascent != p.ascent) return false;
  // The characters that went out of the run must have stood at their own
  // advances, where a fresh draw puts the rest of them.
  const qreal before = Before(text, from);
  if (std::abs(before - p.starts[from - p.from]) > kSame) return false;

  // The old characters keep their places; the new ones follow the last of
  // them, laid out with it for the pair's kerning.
  std::vector<qreal>& starts = nextStarts_;
  starts.assign(p.starts.begin() + static_cast<std::ptrdiff_t>(from - p.from), p.starts.end());
  const LineRun tail(text.substr(p.size - 1), edit_->font());
  const qreal last = starts.back();
  const std::size_t added = text.size() - p.size;
  bool rising = p.rising;
  for (std::size_t i = 1; i <= added; ++i) {
    starts.push_back(last + tail.X(i));
    rising = rising && starts.back() >= starts[starts.size() - 2];
  }
  const qreal end = last + tail.X(added + 1);
  const int origin = Origin(area, from == 0, end);
  const int shift = p.origin - origin;  // pixels to the left
  if (shift < 0) return false;

  const auto [first, clearFrom] = DrawnAgain(text, from, p.size, starts, origin, ink, rising);
  const int clear = clearFrom - area.x();  // in the picture
  if (clear < 0 || clear > area.width() - shift) return false;
  // The rows the glyphs' ink may cover: the panel must be one colour along
  // each of them, for the text to move over it.
  const int baseline = p.baseline - area.y() + p.ascent;
  const int top = std::max(0, static_cast<int>(std::floor(baseline + ink.top)) - 1);
  const int bottom = std::min(p.image.height() - 1, static_cast<int>(std::ceil(baseline + ink.bottom)) + 1);
  for (int y = top; y <= bottom; ++y)
    if (!p.flatRows[static_cast<std::size_t>(y)]) return false;

  // The text moved left, the panel put back from `clear` on, and the
  // characters drawn there again: with the run laid out above when it holds
  // them all (its first, old character's ink lies left of `clear`).
  const int w = p.image.width();
  uchar* const imageBits = p.image.bits();
  const uchar* const panelBits = p.panel.constBits();
  const qsizetype imageStride = p.image.bytesPerLine(), panelStride = p.panel.bytesPerLine();
  for (int y = top; y <= bottom; ++y) {
    auto* row = reinterpret_cast<QRgb*>(imageBits + y * imageStride);
    const auto* panelRow = reinterpret_cast<const QRgb*>(panelBits + y * panelStride);
    std::memmove(row, row + shift, static_cast<std::size_t>(w - shift) * sizeof(QRgb));
    std::memcpy(row + clear, panelRow + clear, static_cast<std::size_t>(w - clear) * sizeof(QRgb));
  }
  const qreal firstStart = starts[first - from];
  const std::size_t oldSize = p.size;
  p.from = from;
  p.size = text.size();
  std::swap(p.starts, starts);
  p.rising = rising;
  p.origin = origin;
  QPainter onImage(&p.image);
  onImage.translate(-area.topLeft());
  onImage.setClipRect(QRect(area.x() + clear, area.y(), area.width() - clear, area.height()));
  if (first + 1 >= oldSize) DrawRun(onImage, tail, last, p);
  else DrawRun(onImage, LineRun(text.substr(first), edit_->font()), firstStart, p);
  return true;
}

}  // namespace forms
