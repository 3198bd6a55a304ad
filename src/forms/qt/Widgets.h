#pragma once
// The Qt widgets behind the controls, where Qt's default behaviour differs
// from what a window of the program needs.
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionFrame>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "KeyFaces.h"

class QKeyEvent;
class QStyleOptionButton;

namespace forms {

// The Windows-1251 byte that a key event types, or -1 for none: Enter 13,
// Escape 27, Backspace 8, Ctrl+letter its control character; characters
// without a Windows-1251 form give '?'. Alt combinations type nothing.
int TypedByte(const QKeyEvent& event);

// A push button that can be a typing surface: with a key handler it hands
// every typed character to it, never clicks on Space or Enter, moves the focus
// along the tab order with the arrow keys, and wears a strongly marked face
// while it holds the focus. It takes the text of the input method too, so
// that a character composed from a dead key or a compose sequence (which
// the platform's compose input context turns into such text) arrives as one
// typed character like any other. Both its faces are kept as pictures
// (KeyFaces.h) where the style draws as Fusion does.
class KeyButton : public QPushButton {
 public:
  explicit KeyButton(QWidget* parent);
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  // Asked at every key: the program sets and clears key handlers at any time.
  std::function<bool()> typing;      // empty or false: an ordinary push button
  std::function<void(char&)> typed;  // where the typed characters go
  // The accessible name follows the caption, unless the layout gave one.
  bool nameFollowsCaption = true;
  // False: every paint draws the face afresh, as the tests compare.
  bool keepFaces = true;
  const KeyFaces& Faces() const { return faces_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool Typing() const { return typing && typing(); }
  void DrawMarkedFace(QPainter& painter) const;
  KeyFaces::Look LookOf(const QStyleOptionButton& option, bool marked) const;

  KeyFaces faces_;
};

// A label whose text the program changes through SetText, which sizes it to
// the text where it is to fit it, and tells whoever watches the text.
class Label : public QLabel {
 public:
  Label(const QString& text, QWidget* parent) : QLabel(text, parent) {}
  bool autoSize = false;
  void SetText(const QString& text);
  // Calls `changed` after each SetText while `context` lives.
  void WatchText(QObject* context, std::function<void()> changed);

 private:
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> watchers_;
};

class LongLine;  // LongLine.h

// A line edit that leaves the keys of its window's enabled menu shortcuts to
// the menu, also when it is read-only; a read-only one may be painted by the
// line that holds its whole text.
class LineEdit : public QLineEdit {
 public:
  explicit LineEdit(QWidget* parent) : QLineEdit(parent) {}
  QPointer<LongLine> longLine;  // a read-only field's whole text
  // The style option QLineEdit paints its panel with.
  QStyleOptionFrame FrameOption() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// An image that shows its picture scaled to fit, proportions kept, centred.
// The picture is drawn for the box when the box is first shown: the windows
// that start hidden draw theirs only if they come up.
class ImageBox : public QLabel {
 public:
  explicit ImageBox(QWidget* parent) : QLabel(parent) { setAlignment(Qt::AlignCenter); }
  void SetPicture(const QIcon& picture);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Draw();

  QIcon picture_;
  bool drawn_ = true;
};

// The top-level window of a form. Enter presses its Default button; Escape
// closes it when it is a dialog. A secondary window is shown transient for
// the main window. What it knows of the application it asks its owner.
class FormWindow : public QWidget {
 public:
  explicit FormWindow(Qt::WindowFlags flags) : QWidget(nullptr, flags) {}
  QPushButton* defaultButton = nullptr;  // pressed by Enter
  // The application's main window, or null while there is none.
  std::function<QWidget*()> mainWindow;
  // After the user closed the window.
  std::function<void()> closed;
  void setVisible(bool visible) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* MainWindow() const { return mainWindow ? mainWindow() : nullptr; }
};

}  // namespace forms
