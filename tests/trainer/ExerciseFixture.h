#pragma once
// The main window shown and active, with every message box answered and recorded.
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "TrainerFixture.h"
#include "Unit3.h"
#include "forms/qt/QtText.h"
#include "support/ModalWatcher.h"

class ExerciseTest : public TrainerTest {
 protected:
  void SetUp() override {
    TrainerTest::SetUp();
    ShowMainWindow();
  }

  // With what the event loop does next: the activation handed back after a box.
  void Start() {
    Form1->N2->Click();
    QCoreApplication::sendPostedEvents();
  }
  void Finish() {
    Form1->N3->Click();
    QCoreApplication::sendPostedEvents();
  }
  void Tick() { Form1->Timer1->Tick(); }

  static AnsiString Target() { return Form1->Label4->Caption(); }
  static AnsiString Targets() { return Form1->Edit1->Text(); }
  static AnsiString Typed() { return Form1->Edit2->Text(); }
  static AnsiString Errors() { return Form1->Label2->Caption(); }

  // Types one character, Windows-1251, on the physical keyboard: the event goes
  // to whatever holds the focus.
  static void Type(char byte, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QString text = forms::ToQt(AnsiString(byte));
    const QChar ch = text[0];
    int key = ch.toUpper().unicode();
    if (byte == ' ') key = Qt::Key_Space;
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::sendKeyEvent(QTest::Click, focus, Qt::Key(key), text, modifiers);
  }

  // Types the pending target, in lower case where it is a letter.
  static void TypeTarget() {
    const AnsiString target = Target();
    ASSERT_EQ(target.Length(), 1);
    const char lower = forms::FromQt(forms::ToQt(target).toLower())[1];
    Type(lower);
  }

  static TButton* FocusedKey() {
    for (int n = 1; n <= TForm1::KeyCount; ++n)
      if (Key(n).Focused()) return &Key(n);
    return nullptr;
  }

  ModalWatcher boxes;
};
