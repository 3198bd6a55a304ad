#include "Widgets.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTextBoundaryFinder>

#include "FrameCache.h"
#include "KeyAnswer.h"
#include "LongLine.h"
#include "QtText.h"
#include "SharedPalette.h"
#include "WindowSystem.h"

namespace forms {

int TypedByte(const QKeyEvent& event) {
  const Qt::KeyboardModifiers mods = event.modifiers();
  const int key = event.key();
  if (mods & Qt::AltModifier) return -1;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    default: break;
  }
  if (mods & Qt::ControlModifier) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key - Qt::Key_A + 1;
    switch (key) {
      case Qt::Key_At: case Qt::Key_Space: return 0;
      case Qt::Key_BracketLeft: return 27;
      case Qt::Key_Backslash: return 28;
      case Qt::Key_BracketRight: return 29;
      case Qt::Key_AsciiCircum: return 30;
      case Qt::Key_Underscore: return 31;
      default: return -1;
    }
  }
  const QString text = event.text();
  if (text.isEmpty()) return -1;
  return static_cast<unsigned char>(ByteOf(text[0]));
}

namespace {

bool IsFocusMove(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

}  // namespace

KeyButton::KeyButton(QWidget* parent) : QPushButton(parent) {
  // Asked again at every key, through the query below.
  setAttribute(Qt::WA_InputMethodEnabled);
}

// An input method is offered the keys only while the button is a typing
// surface: an ordinary push button keeps Space and Enter to itself.
QVariant KeyButton::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query == Qt::ImEnabled) return Typing() && isEnabled();
  return QPushButton::inputMethodQuery(query);
}

// Each committed character as the user sees it, a letter with its combining
// accents as one, is typed as its Windows-1251 byte, '?' where the code page
// lacks it (as for a key's text).
void KeyButton::inputMethodEvent(QInputMethodEvent* event) {
  if (!Typing()) {
    QPushButton::inputMethodEvent(event);
    return;
  }
  event->accept();
  const QString text = event->commitString().normalized(QString::NormalizationForm_C);
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype start = 0, end = characters.toNextBoundary(); end > start;
       start = end, end = characters.toNextBoundary()) {
    const AnsiString bytes = FromQt(text.mid(start, end - start));
    char key = bytes.Length() == 1 ? bytes[1] : '?';
    const KeyAnswer answer(this);
    typed(key);
    if (!Typing()) return;  // the handler may have ended the typing
  }
}

void KeyButton::keyPressEvent(QKeyEvent* event) {
  if (!Typing()) {
    QPushButton::keyPressEvent(event);
    return;
  }
  if (IsFocusMove(event->key()) && !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
    focusNextPrevChild(event->key() == Qt::Key_Right || event->key() == Qt::Key_Down);
    return;
  }
  const int byte = TypedByte(*event);
  if (byte < 0) {
    event->ignore();  // Alt combinations go on to the menu bar
    return;
  }
  char key = static_cast<char>(byte);
  const KeyAnswer answer(this);
  typed(key);
}

void KeyButton::keyReleaseEvent(QKeyEvent* event) {
  if (!Typing()) QPushButton::keyReleaseEvent(event);
}

void KeyButton::focusInEvent(QFocusEvent* event) {
  QPushButton::focusInEvent(event);
  update();
}

void KeyButton::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  update();
}

void KeyButton::changeEvent(QEvent* event) {
  // A new style may stand where an old one stood: its pictures are not ours.
  if (event->type() == QEvent::StyleChange) faces_.Forget();
  QPushButton::changeEvent(event);
}

KeyFaces::Look KeyButton::LookOf(const QStyleOptionButton& option, bool marked) const {
  return {.marked = marked,
          .size = option.rect.size(),
          .style = style(),
          .state = static_cast<unsigned>(option.state),
          .features = static_cast<int>(option.features),
          .text = option.text,
          .icon = option.icon.cacheKey(),
          .iconSize = option.iconSize,
          .palette = option.palette.cacheKey(),
          .colourGroup = static_cast<int>(option.palette.currentColorGroup()),
          .direction = static_cast<int>(option.direction),
          .font = font(),
          .dpiX = logicalDpiX(),
          .dpiY = logicalDpiY()};
}

// The key that holds the focus is the next key to press: a dark face with a
// bright rim and white lettering, readable at a glance from any distance.
void KeyButton::DrawMarkedFace(QPainter& painter) const {
  const QRect face = rect().adjusted(1, 1, -1, -1);
  painter.fillRect(face, QColor(0x0B, 0x3D, 0x91));
  painter.setPen(QPen(QColor(0xFF, 0xC8, 0x00), 3));
  painter.drawRect(face.adjusted(1, 1, -2, -2));
  painter.setPen(Qt::white);
  painter.setFont(font());
  painter.drawText(face, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

void KeyButton::paintEvent(QPaintEvent* /*event*/) {
  const bool marked = Typing() && hasFocus();
  QStyleOptionButton option;
  initStyleOption(&option);
  option.palette = SharedPalette(option.palette);
  QPainter painter(this);
  // The marked face, or the ordinary one as QPushButton paints it.
  const auto draw = [&](QPainter& on) {
    if (marked) DrawMarkedFace(on);
    else style()->drawControl(QStyle::CE_PushButton, &option, &on, this);
  };
  if (keepFaces && DrawsAsFusion(style()) && faces_.Paint(painter, *this, LookOf(option, marked), draw)) return;
  draw(painter);
}

bool LineEdit::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->modifiers() | Qt::Key(key->key()));
    if (auto* bar = window()->findChild<QMenuBar*>()) {
      for (QAction* action : bar->findChildren<QAction*>()) {
        if (action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == pressed) {
          event->ignore();
          return false;
        }
      }
    }
  }
  return QLineEdit::event(event);
}

QStyleOptionFrame LineEdit::FrameOption() const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  return option;
}

void LineEdit::paintEvent(QPaintEvent* event) {
  if (longLine.isNull() || !longLine->Paint(event->rect())) QLineEdit::paintEvent(event);
}

void Label::SetText(const QString& text) {
  setText(text);
  if (autoSize) adjustSize();
  std::erase_if(watchers_, [](const auto& watcher) { return watcher.first.isNull(); });
  // A copy: a watcher may add another.
  for (const auto watchers = watchers_; const auto& [context, changed] : watchers)
    if (!context.isNull()) changed();
}

void Label::WatchText(QObject* context, std::function<void()> changed) {
  watchers_.emplace_back(context, std::move(changed));
}

// Rendered for the box's own size and pixel ratio: sharp at any scale.
void ImageBox::SetPicture(const QIcon& picture) {
  picture_ = picture;
  drawn_ = false;
  if (isVisible()) Draw();
}

void ImageBox::showEvent(QShowEvent* event) {
  if (!drawn_) Draw();
  QLabel::showEvent(event);
}

void ImageBox::Draw() {
  drawn_ = true;
  setPixmap(picture_.pixmap(size(), devicePixelRatioF()));
}

void FormWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (closed) closed();
}

void FormWindow::setVisible(bool visible) {
  const bool wasActive = isActiveWindow();
  QWidget* main = MainWindow();
  if (visible && main != nullptr && main != this) {
    create();  // as QWidget::setVisible would first, if it is not made yet
    BelongToMainWindow(this, main);
  }
  QWidget::setVisible(visible);
  // When the active secondary window goes, the main window is active again,
  // also where no window manager would pick one: typing goes on there.
  if (visible || !wasActive || main == nullptr || main == this || !main->isVisible()) return;
  ReturnToMainWindow(main);
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && defaultButton && defaultButton->isEnabled() && defaultButton->isVisible()) {
    defaultButton->click();
    return;
  }
  // A dialog closes on Escape, as by its close box; other windows keep open.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
      windowType() == Qt::Dialog) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace forms
