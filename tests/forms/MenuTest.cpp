#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TestForm.h"
#include "forms/qt/KeyboardGroups.h"
#include "forms/qt/MenuKeys.h"

namespace {

class Menu : public StandardFormTest {
 protected:
  void SetUp() override {
    StandardFormTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* name : {"Start", "Stop", "Detect", "English", "Russian", "Quit"})
      Find<TMenuItem>(name).OnClick = [this, name](TObject*) { ++clicks[name]; };
    Find<TButton>("KeyA").OnKeyPress = [this](TObject*, char& key) { typed.push_back(key); };
  }

  void Focus(const char* name) {
    Find<TControl>(name).SetFocus();
    ASSERT_EQ(QApplication::focusWidget(), Find<TControl>(name).Widget()) << name;
  }

  std::map<std::string, int> clicks;
  std::vector<char> typed;
};

TEST_F(Menu, ShortcutsActFromEveryControlOfTheWindow) {
  Find<TMenuItem>("Stop").SetEnabled(true);
  for (const char* focus : {"KeyA", "Push", "Line", "Input", "Notes"}) {
    SCOPED_TRACE(focus);
    Focus(focus);
    clicks.clear();
    Press(Qt::Key_S, Qt::ControlModifier);
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(clicks["Start"], 1);
    EXPECT_EQ(clicks["Detect"], 1);
    EXPECT_EQ(clicks["Stop"], 1);
    EXPECT_EQ(QApplication::focusWidget(), Find<TControl>(focus).Widget());
  }
  EXPECT_TRUE(typed.empty()) << "a shortcut also reached the key";
  // The edits did not take Ctrl+A for themselves.
  EXPECT_EQ(Find<TEdit>("Line").SelLength(), 0);
  EXPECT_EQ(Find<TEdit>("Line").Text(), AnsiString("F J"));
}

TEST_F(Menu, ADisabledItemsShortcutDoesNothingAndTheKeyTypesItsControlCharacter) {
  Focus("KeyA");
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(clicks["Stop"], 0);
  EXPECT_EQ(typed, std::vector<char>{26});

  Find<TMenuItem>("Start").SetEnabled(false);
  Press(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(clicks["Start"], 0);
  EXPECT_EQ(typed, (std::vector<char>{26, 19}));

  Find<TMenuItem>("Stop").SetEnabled(true);
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(clicks["Stop"], 1);
  EXPECT_EQ(typed.size(), 2u);
}

TEST_F(Menu, ADisabledItemCannotBeClicked) {
  TMenuItem& stop = Find<TMenuItem>("Stop");
  EXPECT_FALSE(stop.Enabled());
  stop.Click();
  stop.Action()->trigger();
  EXPECT_EQ(clicks["Stop"], 0);
  stop.SetEnabled(true);
  stop.Click();
  EXPECT_EQ(clicks["Stop"], 1);
}

TEST_F(Menu, OnlyTheProgramMovesCheckMarks) {
  TMenuItem& english = Find<TMenuItem>("English");
  TMenuItem& russian = Find<TMenuItem>("Russian");
  ASSERT_TRUE(english.Checked());
  ASSERT_FALSE(russian.Checked());

  // One click at a time: two would undo each other's toggle.
  const std::function<void(TMenuItem&)> clickers[] = {
      [](TMenuItem& item) { item.Click(); },
      [](TMenuItem& item) { item.Action()->trigger(); },
  };
  for (const auto& click : clickers) {
    click(english);
    EXPECT_TRUE(english.Checked());
    EXPECT_TRUE(english.Action()->isChecked());
    click(russian);
    EXPECT_FALSE(russian.Checked());
    EXPECT_FALSE(russian.Action()->isChecked());
  }
  EXPECT_EQ(clicks["English"], 2);
  EXPECT_EQ(clicks["Russian"], 2);

  // A handler that moves the mark, as a layout switch does.
  russian.OnClick = [&](TObject*) {
    english.SetChecked(false);
    russian.SetChecked(true);
  };
  russian.Click();
  EXPECT_FALSE(english.Checked());
  EXPECT_FALSE(english.Action()->isChecked());
  EXPECT_TRUE(russian.Checked());
  EXPECT_TRUE(russian.Action()->isChecked());
  russian.Click();
  EXPECT_TRUE(russian.Checked()) << "a click on a checked item unchecked it";
}

TEST_F(Menu, CaptionsHintsAndShortcutsAreKeptAsGiven) {
  TMenuItem& session = Find<TMenuItem>("Session");
  TMenuItem& start = Find<TMenuItem>("Start");
  EXPECT_EQ(session.Caption(), "Т&ренажер"_cp);
  EXPECT_EQ(start.Caption(), "&Начать"_cp);
  EXPECT_EQ(Find<TMenuItem>("Quit").Caption(), "В&ыход"_cp);
  EXPECT_EQ(Find<TMenuItem>("English").Caption(), "Английская"_cp);
  start.SetCaption("&Продолжить"_cp);
  EXPECT_EQ(start.Caption(), "&Продолжить"_cp);

  EXPECT_EQ(start.Hint(), "старт"_cp);
  EXPECT_EQ(Find<TMenuItem>("Russian").Hint(), AnsiString("2"));
  EXPECT_EQ(session.Hint(), AnsiString());
  start.SetHint("17");
  EXPECT_EQ(start.Hint(), AnsiString("17"));

  EXPECT_EQ(start.ShortCut(), AnsiString("Ctrl+S"));
  EXPECT_EQ(Find<TMenuItem>("Detect").ShortCut(), AnsiString("Ctrl+A"));
  EXPECT_EQ(Find<TMenuItem>("English").ShortCut(), AnsiString());
}

TEST_F(Menu, ItemsFormTheTreeOfTheLayout) {
  const TMainMenu* menu = form->Menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu, &Find<TMainMenu>("Menu"));
  ASSERT_EQ(menu->Count(), 2);
  TMenuItem* session = menu->Items(0);
  EXPECT_EQ(session->Name(), AnsiString("Session"));
  EXPECT_EQ(session->Parent(), nullptr);
  ASSERT_EQ(session->Count(), 5);
  const char* const children[] = {"Start", "Stop", "Speed", "English", "Russian"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(session->Items(i)->Name(), AnsiString(children[i]));
    EXPECT_EQ(session->Items(i)->Parent(), session);
  }
  ASSERT_EQ(session->Items(2)->Count(), 1);
  EXPECT_EQ(session->Items(2)->Items(0), &Find<TMenuItem>("Detect"));
  EXPECT_EQ(menu->Items(1), &Find<TMenuItem>("Quit"));
  EXPECT_EQ(menu->Items(1)->Count(), 0);
}

TEST_F(Menu, AnItemOnTheBarWithoutChildrenIsACommand) {
  TMenuItem& quit = Find<TMenuItem>("Quit");
  auto* bar = form->Window()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(quit.Action()->menu(), nullptr);

  const QRect place = bar->actionGeometry(quit.Action());
  ASSERT_FALSE(place.isEmpty());
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, place.center());
  EXPECT_EQ(clicks["Quit"], 1);
  quit.Click();
  EXPECT_EQ(clicks["Quit"], 2);
}

// The program moves the focus on its own (a timer presents the next key): a
// move asked for while a menu is open waits, or the menu would close under
// the user's hands; the last one asked for takes effect when the menu closes.
TEST_F(Menu, AFocusMoveAskedWhileAMenuIsOpenTakesEffectWhenItCloses) {
  Focus("KeyA");
  ASSERT_FALSE(HasFatalFailure());
  QMenu* session = Find<TMenuItem>("Session").Action()->menu();
  ASSERT_NE(session, nullptr);
  session->popup(form->Window()->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == session; }));

  Find<TControl>("KeyB").SetFocus();
  Find<TControl>("KeyC").SetFocus();
  QTest::qWait(50);
  EXPECT_TRUE(session->isVisible()) << "the menu stays open";
  EXPECT_FALSE(Find<TControl>("KeyC").Widget()->hasFocus());

  session->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Find<TControl>("KeyC").Widget()->hasFocus(); }))
      << "the last focus move asked for, once the menu is closed";
}

// The pressed keys of a us,ru keyboard map: the typed character, then what the
// key carries in both groups.
QString UsRuKeys(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_H: return event.text() + QString::fromUtf8("hHрР");
    case Qt::Key_Y: return event.text() + QString::fromUtf8("yYнН");
    case Qt::Key_S: return event.text() + QString::fromUtf8("sSыЫ");
    case Qt::Key_Q: return event.text() + QString::fromUtf8("qQйЙ");
    default: return event.text();
  }
}

class MenuKeys : public Menu {
 protected:
  void SetUp() override {
    forms::InstallMenuKeys(UsRuKeys);
    Menu::SetUp();
  }
  void TearDown() override {
    forms::InstallMenuKeys(forms::CharactersOfKey);
    Menu::TearDown();
  }

  QMenu* MenuOf(const char* item) { return Find<TMenuItem>(item).Action()->menu(); }
  QMenuBar* Bar() const { return form->Window()->findChild<QMenuBar*>(); }
  // The item of the bar that is highlighted, or null.
  QAction* Highlighted() const { return Bar()->activeAction(); }
  static QWidget* Popup() { return QApplication::activePopupWidget(); }
  // Once a menu has closed, the window is active again with the focus where it was.
  bool KeyABack() const {
    return QTest::qWaitFor([&] {
      return Find<TControl>("KeyA").Widget()->hasFocus() && QGuiApplication::focusWindow() == WindowOf(*form);
    });
  }
  // A key pressed in the open menu, where the keys go while it is open.
  static void PressInMenu(Qt::Key key, const QString& text = {}) {
    QTest::sendKeyEvent(QTest::Click, QApplication::activePopupWidget(), key, text, Qt::NoModifier);
  }

  // The ways from the typing key to a highlighted item of the bar: F10 and
  // the arrows, Alt alone, the access keys (Qt's own, and one of another
  // group), Escape in a menu; each with what it highlights and whether that
  // item's menu is open.
  struct Reach {
    const char* name;
    std::function<void()> keys;
    const char* item;
    bool menuOpen;
  };
  std::vector<Reach> Reaches() {
    const auto er = [this] { Type(static_cast<Qt::Key>(0x0420), QString::fromUtf8("р"), Qt::AltModifier); };
    return {
        {"F10", [this] { Press(Qt::Key_F10); }, "Session", true},
        {"F10, Right", [this] { Press(Qt::Key_F10); PressInMenu(Qt::Key_Right); }, "Quit", false},
        {"F10, Left", [this] { Press(Qt::Key_F10); PressInMenu(Qt::Key_Left); }, "Quit", false},
        {"F10, Right, Left", [this] { Press(Qt::Key_F10); PressInMenu(Qt::Key_Right); Press(Qt::Key_Left); },
         "Session", true},
        {"Alt", [this] { Press(Qt::Key_Alt); }, "Session", false},
        {"Alt, Right", [this] { Press(Qt::Key_Alt); Press(Qt::Key_Right); }, "Quit", false},
        {"Alt+H, Right", [this] { Type(Qt::Key_H, "h", Qt::AltModifier); PressInMenu(Qt::Key_Right); }, "Quit", false},
        {"Alt+Р, Left", [=] { er(); PressInMenu(Qt::Key_Left); }, "Quit", false},
        {"Alt+Р, Escape", [=] { er(); PressInMenu(Qt::Key_Escape); }, "Session", false},
    };
  }
};

// F10 opens the first menu with its first item marked, during typing too;
// Escape closes it at once, and the typing key that was asked for meanwhile
// has the focus and takes the next key.
TEST_F(MenuKeys, F10OpensTheFirstMenuAndEscapeGivesTheKeysBackToTyping) {
  Focus("KeyA");
  ASSERT_FALSE(HasFatalFailure());
  Find<TButton>("KeyB").OnKeyPress = [this](TObject*, char& key) { typed.push_back(key); };
  Press(Qt::Key_F10);
  ASSERT_EQ(Popup(), MenuOf("Session"));
  EXPECT_EQ(MenuOf("Session")->activeAction(), Find<TMenuItem>("Start").Action());

  Find<TControl>("KeyB").SetFocus();  // as the pace timer moves the target
  PressInMenu(Qt::Key_Escape);
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Find<TControl>("KeyB").Widget()->hasFocus(); }))
      << "the focus is on " << QApplication::focusWidget();
  Type(Qt::Key_J, "j");
  EXPECT_EQ(typed, std::vector<char>{'j'}) << "F10 or Escape was typed, or the next key went elsewhere";

  // F10 again while the menu is open closes it too.
  Press(Qt::Key_F10);
  ASSERT_EQ(Popup(), MenuOf("Session"));
  PressInMenu(Qt::Key_F10);
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_TRUE(clicks.empty());
}

// Access keys in any group: Alt+H is Alt+Р of the bar, Y is Н in the menu;
// the group in force is matched first.
TEST_F(MenuKeys, AnAccessKeyMatchesWhatTheKeyCarriesInEveryGroup) {
  Focus("KeyA");
  ASSERT_FALSE(HasFatalFailure());
  Type(Qt::Key_H, "h", Qt::AltModifier);
  ASSERT_EQ(Popup(), MenuOf("Session")) << "Alt+H did not open Т&ренажер";
  PressInMenu(Qt::Key_Y, "y");
  EXPECT_EQ(clicks["Start"], 1) << "Y did not choose &Начать";
  EXPECT_EQ(Popup(), nullptr);
  ASSERT_TRUE(KeyABack());

  Type(Qt::Key_S, "s", Qt::AltModifier);
  EXPECT_EQ(clicks["Quit"], 1) << "Alt+S did not run В&ыход, a command on the bar";
  // In Cyrillic already: Qt's own match, as before.
  Type(static_cast<Qt::Key>(0x0420), QString::fromUtf8("р"), Qt::AltModifier);
  EXPECT_EQ(Popup(), MenuOf("Session"));
  PressInMenu(Qt::Key_Escape);
  PressInMenu(Qt::Key_Escape);  // and the bar, which Qt's access key left marked
  ASSERT_TRUE(KeyABack());

  // A key that carries no access key in any group opens nothing and types nothing.
  Type(Qt::Key_Q, "q", Qt::AltModifier);
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_TRUE(typed.empty());
  EXPECT_EQ(clicks.size(), 2u);
}

// F10 and the arrows, and every other way, reach the command on the bar too;
// Enter runs it as a click does, with nothing left highlighted and the focus
// back on the typing key.
TEST_F(MenuKeys, EveryWayToTheCommandOnTheBarLetsEnterRunIt) {
  Focus("KeyA");
  ASSERT_FALSE(HasFatalFailure());
  const Qt::Key enters[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space};
  int runs = 0;
  for (const Reach& reach : Reaches()) {
    if (std::string(reach.item) != "Quit") continue;
    for (const Qt::Key enter : enters) {
      SCOPED_TRACE(std::string(reach.name) + ", then key " + std::to_string(enter));
      reach.keys();
      ASSERT_EQ(Popup(), nullptr);
      ASSERT_EQ(Highlighted(), Find<TMenuItem>("Quit").Action());
      EXPECT_EQ(clicks["Quit"], runs);
      Press(enter, enter == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
      EXPECT_EQ(clicks["Quit"], ++runs) << "Enter did not run В&ыход";
      EXPECT_EQ(Highlighted(), nullptr);
      EXPECT_TRUE(KeyABack()) << "the focus is on " << QApplication::focusWidget();
    }
  }
  EXPECT_EQ(runs, 15);
  EXPECT_TRUE(typed.empty());
  EXPECT_EQ(clicks.size(), 1u);
}

// From whatever item is highlighted, Escape, F10 and Alt alone leave the bar
// as it was: nothing highlighted, no menu open, the focus on the typing key,
// which takes the next key.
TEST_F(MenuKeys, EscapeF10OrAltAloneLeaveTheBarFromEveryHighlightedItem) {
  Focus("KeyA");
  ASSERT_FALSE(HasFatalFailure());
  const std::pair<const char*, Qt::Key> leaves[] = {
      {"Escape", Qt::Key_Escape}, {"F10", Qt::Key_F10}, {"Alt", Qt::Key_Alt}};
  for (const Reach& reach : Reaches()) {
    for (const auto& [leaveName, leave] : leaves) {
      SCOPED_TRACE(std::string(reach.name) + ", then " + leaveName);
      reach.keys();
      ASSERT_EQ(Highlighted(), Find<TMenuItem>(reach.item).Action());
      ASSERT_EQ(Popup(), reach.menuOpen ? MenuOf(reach.item) : nullptr);
      if (reach.menuOpen) PressInMenu(leave);
      else Press(leave);
      EXPECT_EQ(Popup(), nullptr);
      EXPECT_EQ(Highlighted(), nullptr);
      ASSERT_TRUE(KeyABack()) << "the focus is on " << QApplication::focusWidget();
      Type(Qt::Key_J, "j");
      EXPECT_EQ(typed, std::vector<char>{'j'}) << "the next key did not reach the typing key";
      typed.clear();
      EXPECT_EQ(Highlighted(), nullptr);
    }
  }
  EXPECT_TRUE(clicks.empty());
}

// While an item is highlighted the bar has the keys: a typed key is not the
// typing key's, and a focus move the program asks for meanwhile (the pace
// timer's next target) waits, and takes effect when the bar is left.
TEST_F(MenuKeys, TheBarKeepsTheKeysWhileAnItemIsHighlighted) {
  Focus("KeyA");
  ASSERT_FALSE(HasFatalFailure());
  Find<TButton>("KeyB").OnKeyPress = [this](TObject*, char& key) { typed.push_back(key); };
  Press(Qt::Key_F10);
  PressInMenu(Qt::Key_Right);
  ASSERT_EQ(Highlighted(), Find<TMenuItem>("Quit").Action());
  Find<TControl>("KeyB").SetFocus();
  Type(Qt::Key_J, "j");
  QTest::qWait(50);
  EXPECT_TRUE(typed.empty()) << "a key typed under the highlight reached a typing key";
  EXPECT_EQ(Highlighted(), Find<TMenuItem>("Quit").Action()) << "the highlight went with the focus move";
  EXPECT_EQ(QApplication::focusWidget(), Bar());

  Press(Qt::Key_Escape);
  EXPECT_EQ(Highlighted(), nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Find<TControl>("KeyB").Widget()->hasFocus(); }))
      << "the focus is on " << QApplication::focusWidget();
  Type(Qt::Key_F, "f");
  EXPECT_EQ(typed, std::vector<char>{'f'});
}

// While the bar has the keyboard, an access key without Alt, in any group,
// opens its menu and only highlights a command, as Qt's own keyboard mode
// has it: a stray letter does not end the program.
TEST_F(MenuKeys, AnAccessKeyWithoutAltInTheBarOpensAMenuAndHighlightsACommand) {
  Focus("KeyA");
  ASSERT_FALSE(HasFatalFailure());
  const std::pair<Qt::Key, QString> commandKeys[] = {
      {Qt::Key_S, "s"}, {static_cast<Qt::Key>(0x042B), QString::fromUtf8("ы")}};
  for (const auto& [key, text] : commandKeys) {
    SCOPED_TRACE(text.toStdString());
    Press(Qt::Key_Alt);
    ASSERT_EQ(Highlighted(), Find<TMenuItem>("Session").Action());
    Type(key, text);
    EXPECT_EQ(Highlighted(), Find<TMenuItem>("Quit").Action());
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(clicks["Quit"], 0);
    Type(Qt::Key_H, "h");  // Р in the other group
    EXPECT_EQ(Popup(), MenuOf("Session"));
    EXPECT_EQ(MenuOf("Session")->activeAction(), Find<TMenuItem>("Start").Action());
    PressInMenu(Qt::Key_F10);
    EXPECT_EQ(Highlighted(), nullptr);
    ASSERT_TRUE(KeyABack());
  }
  EXPECT_TRUE(typed.empty());
  EXPECT_EQ(clicks["Quit"] + clicks["Start"], 0);
}

// An item chosen in a menu of the bar, and a click elsewhere under a
// highlight, leave the focus on a typing key, not on the bar.
TEST_F(MenuKeys, AChosenItemOrAClickElsewhereLeavesTheFocusOffTheBar) {
  Focus("KeyA");
  ASSERT_FALSE(HasFatalFailure());
  Press(Qt::Key_F10);
  PressInMenu(Qt::Key_Return);  // &Начать, marked first
  EXPECT_EQ(clicks["Start"], 1);
  EXPECT_EQ(Popup(), nullptr);
  ASSERT_TRUE(KeyABack()) << "the focus is on " << QApplication::focusWidget();
  EXPECT_EQ(Highlighted(), nullptr);

  Press(Qt::Key_F10);
  PressInMenu(Qt::Key_Right);
  ASSERT_EQ(Highlighted(), Find<TMenuItem>("Quit").Action());
  QTest::mouseClick(Find<TControl>("KeyB").Widget(), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Highlighted() == nullptr; })) << "the highlight stayed after a click";
  EXPECT_TRUE(Find<TControl>("KeyB").Widget()->hasFocus());
  EXPECT_EQ(clicks["Quit"], 0);
}

}  // namespace
