#include "LineTail.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <algorithm>

#include "QtText.h"
#include "Widgets.h"

namespace forms {
namespace {

// QLineEdit's own spacing between its contents rectangle and the text.
constexpr int kHorizontalMargin = 2;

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

std::size_t LineTail::FirstShown(std::string_view text, int width) const {
  std::size_t from = text.size();
  // Two characters more than fill the width.
  for (int px = 0, beyond = 0; from > 0 && beyond < 2;) {
    px += Advance(static_cast<unsigned char>(text[--from]));
    if (px > width) ++beyond;
  }
  return from;
}

int LineTail::InkHeight(std::string_view text) const {
  if (text.empty()) return 0;
  qreal top = 0, bottom = 0;
  for (const char byte : text) {
    Ink& ink = inks_[static_cast<unsigned char>(byte)];
    if (!ink.known) {
      const QRectF box = QFontMetricsF(edit_->font()).boundingRect(Shown(static_cast<unsigned char>(byte)));
      ink = {true, box.top(), box.bottom()};
    }
    top = std::min(top, ink.top);
    bottom = std::max(bottom, ink.bottom);
  }
  return qRound(bottom - top);
}

qreal LineTail::Before(std::string_view text, std::size_t count) const {
  if (count < known_.count) known_ = {};
  for (; known_.count < count; ++known_.count) {
    const auto byte = static_cast<unsigned char>(text[known_.count]);
    qreal& advance = exactAdvances_[byte];
    if (advance == 0) advance = QFontMetricsF(edit_->font()).horizontalAdvance(Shown(byte));
    known_.width += advance;
  }
  return known_.width;
}

void LineTail::Paint(std::string_view text) const {
  QPainter painter(edit_);
  const QStyleOptionFrame panel = edit_->FrameOption();
  edit_->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, edit_);
  const QRect contents = ContentsOf(*edit_, panel);
  painter.setClipRect(contents);

  const std::size_t from = FirstShown(text, contents.width());
  QString shown = ToQt(AnsiString(text.substr(from)));
  for (QChar& character : shown)
    if (character.unicode() < 0x20 && character != u'\t') character = u' ';
  QTextLayout layout(shown, edit_->font());
  QTextOption option;
  option.setTextDirection(Qt::LeftToRight);
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  layout.setTextOption(option);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();

  // Centred as the widget centres it: by the taller of the font's height and
  // the ink of the characters.
  const QFontMetrics metrics = edit_->fontMetrics();
  const int height = std::max(metrics.height(), InkHeight(text.substr(from)));
  const QRect lineRect(contents.x() + kHorizontalMargin, contents.y() + (contents.height() - height + 1) / 2,
                       contents.width() - 2 * kHorizontalMargin, height);
  // Left-aligned while the whole text fits; else its end, where the caret
  // stands, at the right edge, as the widget scrolls to keep the caret in view.
  const qreal before = Before(text, from);
  const qreal x = from == 0 && qRound(line.naturalTextWidth()) + 1 <= lineRect.width()
                      ? lineRect.x()
                      : lineRect.right() - qRound(before + line.cursorToX(static_cast<int>(shown.size()))) + before;
  const int y = lineRect.y() - (qRound(line.ascent()) - metrics.ascent());
  painter.setPen(edit_->palette().text().color());
  layout.draw(&painter, QPointF(x, y), {}, contents);
}

}  // namespace forms
