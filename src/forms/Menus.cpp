#include "Menus.h"

#include <QAction>

#include "qt/QtText.h"

TMenuItem::TMenuItem(AnsiString name, TMenuItem* parent, QAction* action)
    : TComponent(std::move(name)), parent_(parent), action_(action) {
  QObject::connect(action_, &QAction::triggered, [this] {
    // Qt flips the mark of a checkable item on a click; here only the program moves it.
    SetChecked(checked_);
    if (OnClick) DispatchEvent([this] { OnClick(this); });
  });
}

AnsiString TMenuItem::Caption() const { return forms::FromQt(action_->text()); }
void TMenuItem::SetCaption(const AnsiString& caption) { action_->setText(forms::ToQt(caption)); }

bool TMenuItem::Checked() const { return checked_; }

void TMenuItem::SetChecked(bool checked) {
  checked_ = checked;
  // Unchecked items are not checkable, so the menu draws no empty box for them.
  action_->setCheckable(checked);
  action_->setChecked(checked);
}

bool TMenuItem::Enabled() const { return action_->isEnabled(); }
void TMenuItem::SetEnabled(bool enabled) { action_->setEnabled(enabled); }
AnsiString TMenuItem::ShortCut() const { return forms::FromQt(action_->shortcut().toString()); }

void TMenuItem::Click() { action_->trigger(); }
