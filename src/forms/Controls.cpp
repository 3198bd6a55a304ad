#include "Controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTextEdit>
#include <algorithm>

#include "qt/Accessibility.h"
#include "qt/FocusRequest.h"
#include "qt/LongLine.h"
#include "qt/QtText.h"
#include "qt/Tip.h"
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

void TControl::ShowTip(const AnsiString& text) { forms::Tip::Of(widget_).Show(ToQt(text)); }

void TControl::HideTip() {
  if (forms::Tip* tip = forms::Tip::Find(widget_)) tip->Hide();
}

AnsiString TControl::ShownTip() const {
  const forms::Tip* tip = forms::Tip::Find(widget_);
  return tip != nullptr && tip->isVisible() ? FromQt(tip->text()) : AnsiString();
}

AnsiString TLabel::Caption() const { return FromQt(As<QLabel>(Widget())->text()); }

void TLabel::SetCaption(const AnsiString& caption) {
  As<forms::Label>(Widget())->SetText(ToQt(caption));
}

AnsiString TButton::Caption() const { return FromQt(As<QPushButton>(Widget())->text()); }

void TButton::SetCaption(const AnsiString& caption) {
  auto* button = As<forms::KeyButton>(Widget());
  button->setText(ToQt(caption));
  if (button->nameFollowsCaption) button->setAccessibleName(button->text());
}

void TButton::Click() {
  if (Enabled() && OnClick) DispatchEvent([this] { OnClick(this); });
}

TEdit::TEdit(AnsiString name, TForm* owner, QWidget* widget)
    : TControl(std::move(name), owner, widget), text_(FromQt(As<QLineEdit>(widget)->text())) {
  auto* edit = As<QLineEdit>(widget);
  if (edit->isReadOnly()) {
    long_ = new forms::LongLine(edit, &text_);
    return;
  }
  QObject::connect(edit, &QLineEdit::textChanged, [this, edit] {
    text_ = FromQt(edit->text());
    Changed();
  });
}

void TEdit::Changed() {
  if (OnChange) DispatchEvent([this] { OnChange(this); });
}

void TEdit::SetText(const AnsiString& text) {
  auto* edit = As<QLineEdit>(Widget());
  if (long_ == nullptr) {
    edit->setText(ToQt(text));
    return;
  }
  // As QLineEdit::setText: cut at the length limit, the caret at the end.
  const AnsiString cut = text.Length() > edit->maxLength() ? text.SubString(1, edit->maxLength()) : text;
  const int oldLength = text_.Length();
  if (text_.IsStartOf(cut) && cut.Length() > oldLength) {
    text_ = cut;  // SetText(Text() + ...): shares the bytes and their buffer
    long_->Appended(oldLength);
    Changed();
  } else if (cut == text_) {
    long_->Show(oldLength, oldLength);
  } else {
    const AnsiString old = text_;
    text_ = cut;
    long_->Replaced(0, old.View(), text_.Length(), text_.Length());
    Changed();
  }
}

bool TEdit::ReadOnly() const { return As<QLineEdit>(Widget())->isReadOnly(); }

int TEdit::SelStart() const {
  const auto* edit = As<QLineEdit>(Widget());
  const int start =
      edit->hasSelectedText() ? static_cast<int>(edit->selectionStart()) : static_cast<int>(edit->cursorPosition());
  return long_ ? long_->Offset() + start : start;
}

void TEdit::SetSelStart(int start) {
  start = std::clamp(start, 0, text_.Length());
  if (long_) {
    long_->Show(start, start);
    return;
  }
  auto* edit = As<QLineEdit>(Widget());
  edit->deselect();
  edit->setCursorPosition(start);
}

int TEdit::SelLength() const { return static_cast<int>(As<QLineEdit>(Widget())->selectedText().size()); }

void TEdit::SetSelLength(int length) {
  const int start = SelStart();
  length = std::clamp(length, 0, text_.Length() - start);
  if (long_) long_->Show(start, start + length);
  else As<QLineEdit>(Widget())->setSelection(start, length);
}

AnsiString TEdit::SelText() const { return text_.SubString(SelStart() + 1, SelLength()); }

void TEdit::SetSelText(const AnsiString& text) {
  const int start = SelStart();
  const int length = SelLength();
  if (long_ == nullptr) {
    // Spliced by hand, in the widget's own text, which may hold characters
    // that Windows-1251 lacks.
    auto* edit = As<QLineEdit>(Widget());
    const QString old = edit->text();
    const QString inserted = ToQt(text);
    edit->setText(old.left(start) + inserted + old.mid(start + length));
    edit->setCursorPosition(start + static_cast<int>(inserted.size()));
    return;
  }
  std::string spliced(text_.View());
  const std::string removed = spliced.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
  spliced.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(length), text.View());
  const int caret = start + text.Length();
  const bool changed = spliced != text_.View();
  text_ = AnsiString(std::move(spliced));
  long_->Replaced(start, removed, text.Length(), caret);
  if (changed) Changed();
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
