#pragma once
// A window built from a layout the test gives, the layout most tests share,
// and a fixture that leaves the application without windows around each test.
#include <gtest/gtest.h>

#include <QString>

#include "forms/Forms.h"

class QWindow;

class TestForm : public TForm {
 public:
  TestForm();
  using TForm::Get;

  // Builds a TestForm from `layout` through the application, as the program's
  // start-up does; the first one since DestroyForms() is the main window.
  template <class T = TestForm>
  static T* Create(const TFormLayout& layout) {
    T* form = nullptr;
    Create(layout, form);
    return form;
  }
  template <class T>
  static void Create(const TFormLayout& layout, T*& reference) {
    next_ = &layout;
    Application->CreateForm(reference);
  }

 protected:
  const TFormLayout& StoredLayout() const override { return *layout_; }

 private:
  static const TFormLayout* next_;
  const TFormLayout* layout_;
};

// "Тестовое окно", client 400x200 below a menu:
//   labels Title (auto-size) and Count (45 wide, right-aligned, green),
//   buttons KeyC, KeyA, KeyB created in that order but on the Tab path as
//   A, B, C, then Push, Accept (the Default button), edits Line (read-only,
//   "F J") and Input, rich edit Notes (read-only), track bar Pace 1..9 at 5,
//   panel Box with label Inner, timer Clock as the layout leaves it;
//   menu Session{Start Ctrl+S, Stop Ctrl+Z disabled, Speed{Detect Ctrl+A},
//   English checked, Russian} and Quit, a command on the bar.
const TFormLayout& StandardLayout();

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override { Application->DestroyForms(); }
  void TearDown() override { Application->DestroyForms(); }

  // Shows the window and waits until it is the active window.
  [[nodiscard]] static bool Activate(TForm& form);
  static QWindow* WindowOf(const TForm& form);
};

// The standard form, built and active.
class StandardFormTest : public FormsTest {
 protected:
  void SetUp() override;

  template <class T>
  T& Find(const char* name) const {
    return form->Get<T>(name);
  }
  // A key pressed and released through the window, so that the focus routes it.
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
  void Type(Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;

  TestForm* form = nullptr;
};
