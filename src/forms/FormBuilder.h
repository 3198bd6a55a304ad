#pragma once
// Builds a window and its components from the window's stored layout, of the
// widgets that qt/ supplies.
#include <QFont>

#include "Forms.h"

namespace forms {
class FormWindow;
}

class TForm::Builder {
 public:
  explicit Builder(TForm& form) : form_(form) {}
  void Run(const TFormLayout& layout);

 private:
  void BuildWindow(const TFormDecl& decl, bool hasMenu);
  void BuildComponent(const TComponentDecl& decl);
  // One for each kind of component.
  void BuildLabel(const TComponentDecl& decl);
  void BuildButton(const TComponentDecl& decl);
  void BuildEdit(const TComponentDecl& decl);
  void BuildRichEdit(const TComponentDecl& decl);
  void BuildTrackBar(const TComponentDecl& decl);
  void BuildPanel(const TComponentDecl& decl);
  void BuildImage(const TComponentDecl& decl);
  void BuildTimer(const TComponentDecl& decl);
  // What every control's widget takes from the layout: Place before what its
  // kind does with its font and size, Finish after, which also adopts the
  // control into the window.
  void Place(QWidget* widget, const TComponentDecl& decl) const;
  void Finish(QWidget* widget, const TComponentDecl& decl, std::unique_ptr<TComponent> control,
              bool fillsBackground = true);
  void Relate(const TComponentDecl& decl);
  void BuildMenu(const TFormDecl& form, std::span<const TMenuDecl> menu);
  void FitMenuBar();
  QWidget* ParentOf(const TComponentDecl& decl) const;
  forms::FormWindow& Window() const;
  void Adopt(std::unique_ptr<TComponent> component);

  TForm& form_;
  QFont windowFont_;
  std::vector<std::pair<int, QWidget*>> tabOrder_;
};
