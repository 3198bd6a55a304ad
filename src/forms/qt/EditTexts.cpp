#include "EditTexts.h"

#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "LongLine.h"
#include "QtText.h"
#include "Widgets.h"

namespace forms {
namespace {

// An editable field: the widget's text, mirrored for Text().
class FieldText : public EditText {
 public:
  FieldText(QLineEdit* edit, std::function<void()> changed) : edit_(edit), text_(FromQt(edit->text())) {
    // Connected for as long as this lives.
    QObject::connect(edit, &QLineEdit::textChanged, &connection_, [this, changed = std::move(changed)] {
      text_ = FromQt(edit_->text());
      changed();
    });
  }

  const AnsiString& Text() const override { return text_; }
  void SetText(const AnsiString& text) override { edit_->setText(ToQt(text)); }

  int SelStart() const override {
    return edit_->hasSelectedText() ? static_cast<int>(edit_->selectionStart()) : edit_->cursorPosition();
  }
  int SelLength() const override { return static_cast<int>(edit_->selectedText().size()); }

  void Select(int start, int length) override {
    if (length > 0) {
      edit_->setSelection(start, length);
      return;
    }
    edit_->deselect();
    edit_->setCursorPosition(start);
  }

  void ReplaceSelection(const AnsiString& text) override {
    // Spliced by hand, in the widget's own text, which may hold characters
    // that Windows-1251 lacks.
    const int start = SelStart();
    const QString old = edit_->text();
    const QString inserted = ToQt(text);
    edit_->setText(old.left(start) + inserted + old.mid(start + SelLength()));
    edit_->setCursorPosition(start + static_cast<int>(inserted.size()));
  }

 private:
  QLineEdit* edit_;
  AnsiString text_;
  QObject connection_;
};

// A read-only line: the whole text here, its widget showing a part.
class LongLineText : public EditText {
 public:
  LongLineText(LineEdit* edit, std::function<void()> changed)
      : text_(FromQt(edit->text())), changed_(std::move(changed)), line_(new LongLine(edit, &text_)) {}
  // The widget outlives the control: its line no longer reads this text.
  ~LongLineText() override { delete line_.data(); }
  LongLineText(const LongLineText&) = delete;
  LongLineText& operator=(const LongLineText&) = delete;

  const AnsiString& Text() const override { return text_; }

  void SetText(const AnsiString& text) override {
    // As QLineEdit::setText: cut at the length limit, the caret at the end.
    const int limit = line_->Edit()->maxLength();
    const AnsiString cut = text.Length() > limit ? text.SubString(1, limit) : text;
    const int oldLength = text_.Length();
    if (text_.IsStartOf(cut) && cut.Length() > oldLength) {
      text_ = cut;  // SetText(Text() + ...): shares the bytes and their buffer
      line_->Appended(oldLength);
      changed_();
    } else if (cut == text_) {
      line_->Show(oldLength, oldLength);
    } else {
      const AnsiString old = text_;
      text_ = cut;
      line_->Replaced(0, old.View(), text_.Length(), text_.Length());
      changed_();
    }
  }

  int SelStart() const override { return std::min(line_->Anchor(), line_->Caret()); }
  int SelLength() const override { return std::abs(line_->Anchor() - line_->Caret()); }

  void Select(int start, int length) override { line_->Show(start, start + length); }

  void ReplaceSelection(const AnsiString& text) override {
    const int start = SelStart();
    const int length = SelLength();
    std::string spliced(text_.View());
    const std::string removed = spliced.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    spliced.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(length), text.View());
    const bool changed = spliced != text_.View();
    text_ = AnsiString(std::move(spliced));
    line_->Replaced(start, removed, text.Length(), start + text.Length());
    if (changed) changed_();
  }

 private:
  AnsiString text_;
  std::function<void()> changed_;
  QPointer<LongLine> line_;  // a child of the widget
};

}  // namespace

std::unique_ptr<EditText> MakeEditText(QLineEdit* edit, std::function<void()> changed) {
  // The form builder makes every line edit a LineEdit.
  if (edit->isReadOnly()) return std::make_unique<LongLineText>(static_cast<LineEdit*>(edit), std::move(changed));
  return std::make_unique<FieldText>(edit, std::move(changed));
}

}  // namespace forms
