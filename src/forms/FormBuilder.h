#pragma once
// Builds a window and its components from the window's stored layout, of the
// widgets that qt/ supplies.
#include <QFont>

#include "Forms.h"

class TForm::Builder {
 public:
  explicit Builder(TForm& form) : form_(form) {}
  void Run(const TFormLayout& layout);

 private:
  void BuildWindow(const TFormDecl& decl, bool hasMenu);
  void BuildComponent(const TComponentDecl& decl);
  void Relate(const TComponentDecl& decl);
  void BuildMenu(const TFormDecl& form, std::span<const TMenuDecl> menu);
  void FitMenuBar();
  QWidget* ParentOf(const TComponentDecl& decl) const;
  void Place(QWidget* widget, const TComponentDecl& decl) const;
  void Adopt(std::unique_ptr<TComponent> component);

  TForm& form_;
  QFont windowFont_;
  std::vector<std::pair<int, QWidget*>> tabOrder_;
};
