// Keys reach the focused on-screen key through the window, as typing does.
#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <vector>

#include "TestForm.h"

namespace {

class KeyInput : public StandardFormTest {
 protected:
  void SetUp() override {
    StandardFormTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* name : {"KeyA", "KeyB", "KeyC"}) {
      TButton& key = Find<TButton>(name);
      key.OnKeyPress = [this](TObject* sender, char& typed) {
        senders.push_back(sender);
        keys.push_back(typed);
      };
      key.OnClick = [this](TObject*) { ++keyClicks; };
    }
    Find<TButton>("Push").OnClick = [this](TObject*) { ++pushClicks; };
    Find<TButton>("Accept").OnClick = [this](TObject*) { ++acceptClicks; };
    Focus("KeyA");
  }

  void Focus(const char* name) {
    Find<TControl>(name).SetFocus();
    ASSERT_EQ(QApplication::focusWidget(), Find<TControl>(name).Widget()) << name;
  }
  QWidget* Focused() const { return QApplication::focusWidget(); }
  QWidget* WidgetOf(const char* name) const { return Find<TControl>(name).Widget(); }

  std::vector<TObject*> senders;
  std::vector<char> keys;
  int keyClicks = 0;
  int pushClicks = 0;
  int acceptClicks = 0;
};

TEST_F(KeyInput, TypedCharactersArriveAsOneWindows1251Byte) {
  struct Case {
    const char* what;
    Qt::Key key;
    QString text;
    Qt::KeyboardModifiers modifiers;
    char expected;
  } const cases[] = {
      {"letter", Qt::Key_F, "f", Qt::NoModifier, 'f'},
      {"capital", Qt::Key_F, "F", Qt::ShiftModifier, 'F'},
      {"digit", Qt::Key_5, "5", Qt::NoModifier, '5'},
      {"keypad digit", Qt::Key_5, "5", Qt::KeypadModifier, '5'},
      {"semicolon", Qt::Key_Semicolon, ";", Qt::NoModifier, ';'},
      {"bracket", Qt::Key_BracketLeft, "[", Qt::NoModifier, '['},
      {"question mark", Qt::Key_Question, "?", Qt::ShiftModifier, '?'},
      {"space", Qt::Key_Space, " ", Qt::NoModifier, 32},
      {"enter", Qt::Key_Return, "\r", Qt::NoModifier, 13},
      {"keypad enter", Qt::Key_Enter, "\r", Qt::KeypadModifier, 13},
      {"escape", Qt::Key_Escape, "\x1b", Qt::NoModifier, 27},
      {"backspace", Qt::Key_Backspace, "\b", Qt::NoModifier, 8},
      {"cyrillic", static_cast<Qt::Key>(0x0419), QString::fromUtf8("й"), Qt::NoModifier, '\xE9'},
      {"cyrillic capital yo", static_cast<Qt::Key>(0x0401), QString::fromUtf8("Ё"), Qt::ShiftModifier, '\xA8'},
      {"euro", Qt::Key_unknown, QString::fromUtf8("€"), Qt::NoModifier, '\x88'},
      {"cjk", static_cast<Qt::Key>(0x4E2D), QString::fromUtf8("中"), Qt::NoModifier, '?'},
      {"emoji", Qt::Key_unknown, QString::fromUtf8("😀"), Qt::NoModifier, '?'},
      {"ctrl+q", Qt::Key_Q, "\x11", Qt::ControlModifier, 17},
      {"ctrl+shift+q", Qt::Key_Q, "\x11", Qt::ControlModifier | Qt::ShiftModifier, 17},
      {"ctrl+h", Qt::Key_H, "\b", Qt::ControlModifier, 8},
  };
  TButton& keyA = Find<TButton>("KeyA");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    keys.clear();
    senders.clear();
    Type(c.key, c.text, c.modifiers);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], c.expected);
    EXPECT_EQ(senders[0], &keyA);
    EXPECT_EQ(Focused(), keyA.Widget());
  }
  EXPECT_EQ(keyClicks, 0) << "Space or Enter clicked the key";
  EXPECT_EQ(acceptClicks, 0) << "Enter on a typing key pressed the Default button";
}

TEST_F(KeyInput, AltCombinationsNeverReachTheHandler) {
  Type(Qt::Key_F, "f", Qt::AltModifier);
  Type(Qt::Key_1, "1", Qt::AltModifier | Qt::ShiftModifier);
  Type(Qt::Key_Q, "", Qt::AltModifier | Qt::ControlModifier);
  Type(Qt::Key_Space, " ", Qt::AltModifier);
  Type(Qt::Key_Right, "", Qt::AltModifier);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(keyClicks, 0);
  // Typing goes on afterwards.
  Type(Qt::Key_J, "j");
  EXPECT_EQ(keys, std::vector<char>{'j'});
}

TEST_F(KeyInput, TabAndArrowsMoveTheFocusAlongTheTabOrder) {
  // KeyC is created first; the tab order still runs A, B, C.
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* focusAfter;
  } const steps[] = {
      {Qt::Key_Tab, Qt::NoModifier, "KeyB"},     {Qt::Key_Tab, Qt::NoModifier, "KeyC"},
      {Qt::Key_Tab, Qt::ShiftModifier, "KeyB"},  {Qt::Key_Backtab, Qt::ShiftModifier, "KeyA"},
      {Qt::Key_Right, Qt::NoModifier, "KeyB"},   {Qt::Key_Down, Qt::NoModifier, "KeyC"},
      {Qt::Key_Left, Qt::NoModifier, "KeyB"},    {Qt::Key_Up, Qt::NoModifier, "KeyA"},
      {Qt::Key_Down, Qt::KeypadModifier, "KeyB"}, {Qt::Key_Up, Qt::KeypadModifier, "KeyA"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.focusAfter);
    Press(step.key, step.modifiers);
    EXPECT_EQ(Focused(), WidgetOf(step.focusAfter));
  }
  EXPECT_TRUE(keys.empty()) << "a focus key reached the handler";
}

TEST_F(KeyInput, EachKeyHandsItsOwnCharacters) {
  Press(Qt::Key_Tab);
  Type(Qt::Key_K, "k");
  ASSERT_EQ(senders.size(), 1u);
  EXPECT_EQ(senders[0], &Find<TButton>("KeyB"));
}

TEST_F(KeyInput, AButtonWithoutAKeyHandlerIsAnOrdinaryPushButton) {
  Focus("Push");
  Press(Qt::Key_Space);
  EXPECT_EQ(pushClicks, 1);
  EXPECT_EQ(acceptClicks, 0);

  // Enter is not its key: the window passes it to the Default button.
  Press(Qt::Key_Return);
  EXPECT_EQ(pushClicks, 1);
  EXPECT_EQ(acceptClicks, 1);
  EXPECT_TRUE(keys.empty());

  // Arrows behave as on any button: they do not type.
  Press(Qt::Key_Right);
  EXPECT_EQ(Focused(), WidgetOf("Accept"));
  EXPECT_TRUE(keys.empty());
}

TEST_F(KeyInput, TheDefaultButtonIsPressedByEnterInItsWindow) {
  Focus("Input");
  Press(Qt::Key_Return);
  EXPECT_EQ(acceptClicks, 1);
  Focus("Accept");
  Press(Qt::Key_Return);
  EXPECT_EQ(acceptClicks, 2);
  Press(Qt::Key_Space);
  EXPECT_EQ(acceptClicks, 3);

  Find<TButton>("Accept").SetEnabled(false);
  Focus("Input");
  Press(Qt::Key_Return);
  EXPECT_EQ(acceptClicks, 3);
}

TEST_F(KeyInput, AKeyHandlerSetLaterMakesTheButtonATypingSurface) {
  TButton& push = Find<TButton>("Push");
  std::vector<char> typed;
  push.OnKeyPress = [&typed](TObject*, char& key) { typed.push_back(key); };
  Focus("Push");
  Press(Qt::Key_Space);
  Press(Qt::Key_Return);
  EXPECT_EQ(typed, (std::vector<char>{' ', '\r'}));
  EXPECT_EQ(pushClicks, 0);
  EXPECT_EQ(acceptClicks, 0);

  // And without it again, an ordinary button.
  push.OnKeyPress = nullptr;
  Press(Qt::Key_Space);
  EXPECT_EQ(pushClicks, 1);
}

// What an input context asks the focus object before it takes its keys.
bool AcceptsInputMethod() {
  QInputMethodQueryEvent query(Qt::ImEnabled);
  QApplication::sendEvent(QApplication::focusObject(), &query);
  return query.value(Qt::ImEnabled).toBool();
}

// What the platform's compose input context does for a dead key followed by
// another key: the composed text comes to the focus object as a commit.
TEST_F(KeyInput, ComposedTextIsTypedCharacterByCharacterWhereTheFocusIs) {
  struct Case {
    const char* what;
    QString commit;
    std::vector<char> expected;
  } const cases[] = {
      {"dead acute, space", "'", {'\''}},
      {"dead grave, space", "`", {'`'}},
      {"dead diaeresis, e: no Windows-1251 form", QString::fromUtf8("ë"), {'?'}},
      {"compose, c, =", QString::fromUtf8("€"), {'\x88'}},
      {"an emoji, one character", QString::fromUtf8("😀"), {'?'}},
      {"dead acute, j: j and a combining accent, one character", QString::fromUtf8("j\u0301"), {'?'}},
      {"е and a combining diaeresis: ё", QString::fromUtf8("\u0435\u0308"), {'\xB8'}},
      {"two characters", QString::fromUtf8("ёa"), {'\xB8', 'a'}},
      {"preedit only", "", {}},
  };
  TButton& keyA = Find<TButton>("KeyA");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    keys.clear();
    senders.clear();
    ASSERT_TRUE(AcceptsInputMethod())
        << "the compose context offers nothing to a widget that takes no input method";
    QInputMethodEvent event(c.commit.isEmpty() ? QStringLiteral("\u00B4") : QString(), {});
    event.setCommitString(c.commit);
    QApplication::sendEvent(QApplication::focusObject(), &event);
    EXPECT_EQ(keys, c.expected);
    for (TObject* sender : senders) EXPECT_EQ(sender, &keyA);
    EXPECT_EQ(Focused(), keyA.Widget());
  }
  EXPECT_EQ(keyClicks, 0);

  // An ordinary push button is offered no input method: Space stays its click.
  Focus("Push");
  EXPECT_FALSE(AcceptsInputMethod());
}

}  // namespace
