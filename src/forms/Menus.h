#pragma once
// The main menu of a window and its items.
#include <vector>

#include "Component.h"

class QAction;
class QMenu;

class TMenuItem : public TComponent {
 public:
  TMenuItem(AnsiString name, TMenuItem* parent, QAction* action);

  // The caption with its "&" access-key marker, as the menu holds it.
  AnsiString Caption() const;
  void SetCaption(const AnsiString& caption);
  // Only the program moves check marks; a click leaves them as they are.
  bool Checked() const;
  void SetChecked(bool checked);
  // A disabled item cannot be chosen, neither from the menu nor by its shortcut.
  bool Enabled() const;
  void SetEnabled(bool enabled);
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& hint) { hint_ = hint; }
  // "Ctrl+S", or empty.
  AnsiString ShortCut() const;

  TMenuItem* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  void AddItem(TMenuItem* child) { items_.push_back(child); }

  // Runs OnClick as a choice by the user would, if the item is enabled.
  void Click();

  TNotifyEvent OnClick;
  QAction* Action() const { return action_; }

 private:
  TMenuItem* parent_;
  QAction* action_;
  AnsiString hint_;
  bool checked_ = false;
  std::vector<TMenuItem*> items_;
};

class TMainMenu : public TComponent {
 public:
  using TComponent::TComponent;
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  void AddItem(TMenuItem* item) { items_.push_back(item); }

 private:
  std::vector<TMenuItem*> items_;
};
