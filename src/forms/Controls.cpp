#include "Controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTextEdit>
#include <algorithm>

#include "qt/Accessibility.h"
#include "qt/FocusRequest.h"
#include "qt/QtText.h"
#include "qt/Widgets.h"

using forms::FromQt;
using forms::ToQt;

namespace {

// The palette role that holds a control's text colour.
QPalette::ColorRole TextRole(const QWidget* w) {
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w)) return QPalette::Text;
  if (qobject_cast<const QAbstractButton*>(w)) return QPalette::ButtonText;
  return QPalette::WindowText;
}

template <class W>
W* As(QWidget* w) {
  return static_cast<W*>(w);
}

}  // namespace

TControl::TControl(AnsiString name, TForm* owner, QWidget* widget)
    : TComponent(std::move(name)), owner_(owner), widget_(widget) {}

int TControl::Left() const { return widget_->x(); }
int TControl::Top() const { return widget_->y(); }
int TControl::Width() const { return widget_->width(); }
int TControl::Height() const { return widget_->height(); }
bool TControl::Visible() const { return !widget_->isHidden(); }
void TControl::SetVisible(bool visible) { widget_->setVisible(visible); }
bool TControl::Enabled() const { return widget_->isEnabled(); }
void TControl::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }
bool TControl::Focused() const { return widget_->hasFocus(); }
void TControl::SetFocus() { forms::RequestFocus(widget_); }

TColor TControl::FontColor() const { return forms::FromQColor(widget_->palette().color(TextRole(widget_))); }

void TControl::SetFontColor(TColor color) {
  QPalette palette = widget_->palette();
  palette.setColor(TextRole(widget_), forms::ToQColor(color));
  widget_->setPalette(palette);
}

AnsiString TLabel::Caption() const { return FromQt(As<QLabel>(Widget())->text()); }

void TLabel::SetCaption(const AnsiString& caption) {
  auto* label = As<QLabel>(Widget());
  label->setText(ToQt(caption));
  if (label->property("autoSize").toBool()) label->adjustSize();
  forms::SourceTextChanged(label);
}

AnsiString TButton::Caption() const { return FromQt(As<QPushButton>(Widget())->text()); }

void TButton::SetCaption(const AnsiString& caption) {
  auto* button = As<QPushButton>(Widget());
  button->setText(ToQt(caption));
  if (!button->property("fixedAccessibleName").toBool()) button->setAccessibleName(button->text());
}

void TButton::Click() {
  if (Enabled() && OnClick) DispatchEvent([this] { OnClick(this); });
}

TEdit::TEdit(AnsiString name, TForm* owner, QWidget* widget) : TControl(std::move(name), owner, widget) {
  QObject::connect(As<QLineEdit>(widget), &QLineEdit::textChanged, [this] {
    if (OnChange) DispatchEvent([this] { OnChange(this); });
  });
}

AnsiString TEdit::Text() const { return FromQt(As<QLineEdit>(Widget())->text()); }
void TEdit::SetText(const AnsiString& text) { As<QLineEdit>(Widget())->setText(ToQt(text)); }
bool TEdit::ReadOnly() const { return As<QLineEdit>(Widget())->isReadOnly(); }

int TEdit::SelStart() const {
  const auto* edit = As<QLineEdit>(Widget());
  return edit->hasSelectedText() ? static_cast<int>(edit->selectionStart()) : static_cast<int>(edit->cursorPosition());
}

void TEdit::SetSelStart(int start) {
  auto* edit = As<QLineEdit>(Widget());
  edit->deselect();
  edit->setCursorPosition(std::clamp(start, 0, static_cast<int>(edit->text().size())));
}

int TEdit::SelLength() const { return static_cast<int>(As<QLineEdit>(Widget())->selectedText().size()); }

void TEdit::SetSelLength(int length) {
  auto* edit = As<QLineEdit>(Widget());
  const int start = SelStart();
  const int available = static_cast<int>(edit->text().size()) - start;
  edit->setSelection(start, std::clamp(length, 0, available));
}

AnsiString TEdit::SelText() const { return FromQt(As<QLineEdit>(Widget())->selectedText()); }

void TEdit::SetSelText(const AnsiString& text) {
  // Spliced by hand: QLineEdit's own editing refuses read-only fields.
  auto* edit = As<QLineEdit>(Widget());
  const QString old = edit->text();
  const int start = SelStart();
  const int length = SelLength();
  const QString inserted = ToQt(text);
  edit->setText(old.left(start) + inserted + old.mid(start + length));
  edit->setCursorPosition(start + static_cast<int>(inserted.size()));
}

AnsiString TRichEdit::Text() const { return FromQt(As<QTextEdit>(Widget())->toPlainText()); }
void TRichEdit::SetText(const AnsiString& text) { As<QTextEdit>(Widget())->setPlainText(ToQt(text)); }

TTrackBar::TTrackBar(AnsiString name, TForm* owner, QWidget* widget)
    : TControl(std::move(name), owner, widget) {
  QObject::connect(As<QSlider>(widget), &QSlider::valueChanged, [this] {
    if (OnChange) DispatchEvent([this] { OnChange(this); });
  });
}

int TTrackBar::Min() const { return As<QSlider>(Widget())->minimum(); }
int TTrackBar::Max() const { return As<QSlider>(Widget())->maximum(); }
int TTrackBar::Position() const { return As<QSlider>(Widget())->value(); }
void TTrackBar::SetPosition(int position) { As<QSlider>(Widget())->setValue(position); }
int TTrackBar::Frequency() const { return As<QSlider>(Widget())->tickInterval(); }
