#include "Controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTextEdit>
#include <algorithm>
#include <optional>

#include "qt/Accessibility.h"
#include "qt/ControlColors.h"
#include "qt/EditTexts.h"
#include "qt/FocusRequest.h"
#include "qt/QtText.h"
#include "qt/Tip.h"
#include "qt/Widgets.h"

using forms::FromQt;
using forms::ToQt;

namespace {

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

TColor TControl::FontColor() const {
  if (const std::optional<TColor> given = forms::GivenTextColor(widget_)) return *given;
  return forms::FromQColor(widget_->palette().color(forms::TextRole(widget_)));
}

void TControl::SetFontColor(TColor color) { forms::SetControlColors(widget_, color, std::nullopt); }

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

TButton::TButton(AnsiString name, TForm* owner, QWidget* widget) : TControl(std::move(name), owner, widget) {
  auto* button = As<forms::KeyButton>(widget);
  button->typing = [this] { return static_cast<bool>(OnKeyPress); };
  button->typed = [this](char& key) {
    if (OnKeyPress) DispatchEvent([&] { OnKeyPress(this, key); });
  };
  QObject::connect(button, &QPushButton::clicked, [this] {
    if (OnClick) DispatchEvent([this] { OnClick(this); });
  });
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
    : TControl(std::move(name), owner, widget), text_(forms::MakeEditText(As<QLineEdit>(widget), [this] {
        if (OnChange) DispatchEvent([this] { OnChange(this); });
      })) {}

TEdit::~TEdit() = default;

const AnsiString& TEdit::Text() const { return text_->Text(); }

void TEdit::SetText(const AnsiString& text) { text_->SetText(text); }

bool TEdit::ReadOnly() const { return As<QLineEdit>(Widget())->isReadOnly(); }

int TEdit::SelStart() const { return text_->SelStart(); }

void TEdit::SetSelStart(int start) { text_->Select(std::clamp(start, 0, Text().Length()), 0); }

int TEdit::SelLength() const { return text_->SelLength(); }

void TEdit::SetSelLength(int length) {
  const int start = SelStart();
  text_->Select(start, std::clamp(length, 0, Text().Length() - start));
}

AnsiString TEdit::SelText() const { return Text().SubString(SelStart() + 1, SelLength()); }

void TEdit::SetSelText(const AnsiString& text) { text_->ReplaceSelection(text); }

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
