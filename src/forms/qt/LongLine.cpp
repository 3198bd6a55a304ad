#include "LongLine.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <algorithm>

#include "FrameCache.h"
#include "KeyAnswer.h"
#include "LongLineAccessible.h"
#include "QtText.h"
#include "Widgets.h"

namespace forms {

LongLine::LongLine(LineEdit* edit, const AnsiString* whole) : QObject(edit), edit_(edit), whole_(whole), tail_(edit) {
  edit->longLine = this;
  edit_->installEventFilter(this);
  CacheFrame(edit_);
  QObject::connect(edit_, &QLineEdit::cursorPositionChanged, this, [this] { FollowUser(); });
  QObject::connect(edit_, &QLineEdit::selectionChanged, this, [this] { FollowUser(); });
  Rebuild(whole_->Length(), whole_->Length());
  toldAnchor_ = toldCaret_ = whole_->Length();
  InstallLongLineAccessibility(edit_, this);
}

LongLine* LongLine::Of(const QObject* edit) {
  const auto* own = dynamic_cast<const LineEdit*>(edit);
  return own != nullptr ? own->longLine : nullptr;
}

QLineEdit* LongLine::Edit() const { return edit_; }

int LongLine::Distance(int from, int to) const {
  const int sign = from <= to ? 1 : -1;
  if (from > to) std::swap(from, to);
  int px = 0;
  for (int i = from; i < to; ++i) px += Advance(static_cast<unsigned char>(Whole()[static_cast<std::size_t>(i)]));
  return sign * px;
}

// As wide as the field and a little more: whichever way the field scrolls to
// keep the caret in view, it finds characters of the part to show.
int LongLine::Margin() const { return std::max(edit_->width(), 64) + 32; }

// How far past the margin an appended part grows before it is cut afresh.
constexpr int kGrowth = 64;

int LongLine::Caret() const { return resting_ ? whole_->Length() : offset_ + edit_->cursorPosition(); }

int LongLine::Anchor() const {
  if (resting_ || !edit_->hasSelectedText()) return Caret();
  const int start = edit_->selectionStart();
  const int end = start + static_cast<int>(edit_->selectedText().size());
  return offset_ + (edit_->cursorPosition() == start ? end : start);
}

void LongLine::Rebuild(int anchor, int caret) {
  resting_ = false;
  const int size = whole_->Length();
  const int margin = Margin();
  int begin = std::min(anchor, caret);
  int end = std::max(anchor, caret);
  for (int px = 0; begin > 0 && px < margin;) px += Advance(static_cast<unsigned char>(Whole()[static_cast<std::size_t>(--begin)]));
  for (int px = 0; end < size && px < margin;) px += Advance(static_cast<unsigned char>(Whole()[static_cast<std::size_t>(end++)]));
  offset_ = begin;
  length_ = end - begin;
  partPx_ = Distance(begin, end);
  updating_ = true;
  edit_->setText(ToQt(AnsiString(Whole().substr(static_cast<std::size_t>(begin),
                                                                    static_cast<std::size_t>(length_)))));
  Place(anchor, caret);
  updating_ = false;
}

void LongLine::Place(int anchor, int caret) {
  if (anchor == caret) {
    edit_->deselect();
    edit_->setCursorPosition(caret - offset_);
  } else {
    edit_->setSelection(anchor - offset_, caret - anchor);
  }
}

void LongLine::Appended(int oldSize) {
  const int size = whole_->Length();
  const int oldEnd = offset_ + length_;
  QRect changed = edit_->rect();
  if (!edit_->hasFocus() && tail_.CanShow(Whole())) {
    resting_ = true;
    tail_.Grew();
    changed = tail_.Area();
    const auto paint = [this, changed](QPainter& painter) { tail_.Paint(painter, Whole(), changed); };
    if (!KeyAnswer::ShowAlone(edit_, changed, paint)) edit_->update(changed);
  } else if (resting_ || oldEnd != oldSize || oldSize > size || partPx_ + Distance(oldEnd, size) > Margin() + kGrowth) {
    // A part that did not reach the old end, or has grown past what the
    // field shows by a few characters, is cut afresh at the end: the field
    // lays out, measures and draws all of its text at every change, so the
    // part is kept not much wider than the margin.
    Rebuild(size, size);
  } else {
    partPx_ += Distance(oldEnd, size);
    length_ = size - offset_;
    updating_ = true;
    edit_->setText(edit_->text() + ToQt(AnsiString(Whole().substr(static_cast<std::size_t>(oldEnd)))));
    updating_ = false;
  }
  if (oldSize <= size) TellChange(oldSize, {}, size - oldSize);
  KeyAnswer::LineGrew(edit_, changed);
}

bool LongLine::Paint(const QRect& exposed) {
  if (!resting_) return false;
  QPainter painter(edit_);
  tail_.Paint(painter, Whole(), exposed);
  return true;
}

void LongLine::Wake(bool painted) {
  if (!resting_) return;
  Rebuild(whole_->Length(), whole_->Length());
  if (painted && edit_->isVisible()) edit_->repaint();
}

void LongLine::Replaced(int at, std::string_view removed, int inserted, int caret) {
  tail_.Restart();
  Rebuild(caret, caret);
  TellChange(at, removed, inserted);
}

void LongLine::Show(int anchor, int caret) {
  const int size = whole_->Length();
  if (resting_ && anchor == size && caret == size) {
    TellCaret();
    return;
  }
  Wake();
  const int lo = std::min(anchor, caret);
  const int hi = std::max(anchor, caret);
  const int end = offset_ + length_;
  const bool inside = end <= size && lo >= offset_ && hi <= end && (offset_ == 0 || Distance(offset_, lo) >= Margin()) &&
                      (end == size || Distance(hi, end) >= Margin());
  if (!inside) {
    Rebuild(anchor, caret);
  } else {
    updating_ = true;
    Place(anchor, caret);
    updating_ = false;
  }
  TellCaret();
}

namespace {

// Later Qt releases name the actions of the standard menu; in Qt 6.4 Select
// All is known by its text, which is QLineEdit's own in whatever translation
// is loaded.
bool IsSelectAll(const QAction* action) {
  if (!action->objectName().isEmpty()) return action->objectName() == QLatin1String("select-all");
  return action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("Select All");
}

}  // namespace

// Qt's own menu, whose Select All would select the part only. Copy needs
// nothing: the part always holds the whole selection.
void LongLine::ShowContextMenu(const QPoint& at) {
  QMenu* menu = edit_->createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (QAction* action : menu->actions()) {
    if (!IsSelectAll(action)) continue;
    action->disconnect(edit_);
    const int size = whole_->Length();
    const bool allSelected = std::min(Anchor(), Caret()) == 0 && std::max(Anchor(), Caret()) == size;
    action->setEnabled(size > 0 && !allSelected);
    QObject::connect(action, &QAction::triggered, this, [this] { Show(0, whole_->Length()); });
  }
  menu->popup(at);
}

// The user moves the caret or the selection with the keyboard or the mouse:
// near an edge of the part that is not an end of the text, the part moves
// along. A drag is followed once the button is released.
void LongLine::FollowUser() {
  if (updating_ || QApplication::mouseButtons() != Qt::NoButton) return;
  Show(Anchor(), Caret());
}

bool LongLine::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit_) return false;
  switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      Wake(true);
      return false;
    default:
      break;
  }
  switch (event->type()) {
    case QEvent::KeyPress: {
      // Home, End and their selecting forms go to the ends of the whole text.
      const auto* key = static_cast<QKeyEvent*>(event);
      const int size = whole_->Length();
      using K = QKeySequence;
      if (key->matches(K::MoveToStartOfLine) || key->matches(K::MoveToStartOfBlock) || key->matches(K::MoveToStartOfDocument)) {
        Show(0, 0);
      } else if (key->matches(K::MoveToEndOfLine) || key->matches(K::MoveToEndOfBlock) || key->matches(K::MoveToEndOfDocument)) {
        Show(size, size);
      } else if (key->matches(K::SelectStartOfLine) || key->matches(K::SelectStartOfBlock) || key->matches(K::SelectStartOfDocument)) {
        Show(Anchor(), 0);
      } else if (key->matches(K::SelectEndOfLine) || key->matches(K::SelectEndOfBlock) || key->matches(K::SelectEndOfDocument)) {
        Show(Anchor(), size);
      } else if (key->matches(K::SelectAll)) {
        Show(0, size);
      } else {
        return false;
      }
      return true;
    }
    case QEvent::ContextMenu:
      Wake(true);
      ShowContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    case QEvent::MouseButtonRelease:
      QMetaObject::invokeMethod(this, [this] { FollowUser(); }, Qt::QueuedConnection);
      return false;
    case QEvent::FontChange:
    case QEvent::Resize:
      // The margins are measured in the field's font and width.
      if (event->type() == QEvent::FontChange) tail_.Forget();
      QMetaObject::invokeMethod(this, [this] { Rebuild(Anchor(), Caret()); }, Qt::QueuedConnection);
      return false;
    default:
      return false;
  }
}

// What changed, told to a screen reader as Qt tells of a line edit: the
// widget holds only a part of the line, so its own reports are held back
// (TakeWidgetReport, in LongLineAccessible.cpp).
void LongLine::TellChange(int at, std::string_view removed, int inserted) {
  if (QAccessible::isActive() && (!removed.empty() || inserted > 0)) {
    const QString gone = ToQt(AnsiString(removed));
    const QString added =
        ToQt(AnsiString(Whole().substr(static_cast<std::size_t>(at), static_cast<std::size_t>(inserted))));
    telling_ = true;
    if (gone.isEmpty()) {
      QAccessibleTextInsertEvent change(edit_, at, added);
      change.setCursorPosition(Caret());
      QAccessible::updateAccessibility(&change);
    } else if (added.isEmpty()) {
      QAccessibleTextRemoveEvent change(edit_, at, gone);
      change.setCursorPosition(Caret());
      QAccessible::updateAccessibility(&change);
    } else {
      QAccessibleTextUpdateEvent change(edit_, at, gone, added);
      change.setCursorPosition(Caret());
      QAccessible::updateAccessibility(&change);
    }
    telling_ = false;
  }
  TellCaret();
}

// As Qt tells of a line edit's own: a selection that is or was there, with
// the caret; a caret without one.
void LongLine::TellCaret() {
  const int anchor = Anchor();
  const int caret = Caret();
  if (anchor == toldAnchor_ && caret == toldCaret_) return;
  const bool selection = anchor != caret || toldAnchor_ != toldCaret_;
  toldAnchor_ = anchor;
  toldCaret_ = caret;
  if (!QAccessible::isActive()) return;
  telling_ = true;
  if (selection) {
    const bool any = anchor != caret;
    QAccessibleTextSelectionEvent selected(edit_, any ? std::min(anchor, caret) : -1, any ? std::max(anchor, caret) : -1);
    selected.setCursorPosition(caret);
    QAccessible::updateAccessibility(&selected);
  }
  if (anchor == caret) {
    QAccessibleTextCursorEvent moved(edit_, caret);
    QAccessible::updateAccessibility(&moved);
  }
  telling_ = false;
}

}  // namespace forms
