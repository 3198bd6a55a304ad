#include "MenuKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <utility>

// Qt's QMenuBar runs a highlighted command on Enter, and leaves on Escape,
// only while it holds the keyboard focus, as its own keyboard mode gives it
// (Alt alone, its own access keys, Escape in one of its menus). A bar whose
// menu was opened through setActiveAction(), and then moved from that menu
// onto a command of the bar with an arrow, highlights the command with the
// focus still on the control: Enter and Escape go to the control, and the
// highlight stays until the pointer crosses the bar. Where the bar does hold
// the focus without Qt's own keyboard mode, its Enter and Escape clear the
// highlight and leave the focus on the bar. So the bar here takes the focus
// whenever it is opened from the keyboard, and these keys are handled here,
// in every mode alike; Qt keeps the arrows and Enter on a menu.

namespace forms {
namespace {

bool Choosable(const QAction* action) { return action->isVisible() && action->isEnabled() && !action->isSeparator(); }

int MnemonicOf(const QAction* action) {
  const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
  return mnemonic.isEmpty() ? 0 : mnemonic[0].key();
}

// The first character of `characters` that is the access key of one of
// `actions`, with that action; a null character when none is.
std::pair<QChar, QAction*> Match(const QList<QAction*>& actions, const QString& characters) {
  for (const QChar character : characters) {
    for (QAction* action : actions)
      if (Choosable(action) && MnemonicOf(action) == character.toUpper().unicode()) return {character, action};
  }
  return {QChar(), nullptr};
}

// The key with no modifier but the keypad's (the keypad's Enter).
bool Plain(const QKeyEvent& key, Qt::Key wanted) {
  return key.key() == wanted && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool Chooses(const QKeyEvent& key) {
  return Plain(key, Qt::Key_Return) || Plain(key, Qt::Key_Enter) || Plain(key, Qt::Key_Space);
}

// A menu that drops down from a menu bar, not a submenu.
bool DropsFromABar(const QMenu* menu) {
  for (const QObject* owner : menu->menuAction()->associatedObjects())
    if (qobject_cast<const QMenuBar*>(owner) != nullptr) return true;
  return false;
}

// The bar that a menu drops from, through its parent menus; null for a menu
// of no bar.
QMenuBar* BarOf(const QMenu* menu) {
  for (int depth = 0; menu != nullptr && depth < 16; ++depth) {
    const QMenu* parent = nullptr;
    for (QObject* owner : menu->menuAction()->associatedObjects()) {
      if (auto* bar = qobject_cast<QMenuBar*>(owner)) return bar;
      if (auto* above = qobject_cast<QMenu*>(owner)) parent = above;
    }
    menu = parent;
  }
  return nullptr;
}

QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

void CloseMenus() {
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

// The bar that has the keyboard: the one a menu is open from, or the one that
// holds the focus.
QMenuBar* KeyboardBar() {
  if (const QMenu* menu = OpenMenu()) return BarOf(menu);
  return qobject_cast<QMenuBar*>(QApplication::focusWidget());
}

class MenuKeys : public QObject {
 public:
  static MenuKeys& Instance() {
    static auto* instance = new MenuKeys;  // lives with the application
    return *instance;
  }

  void Install() {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &MenuKeys::FocusChanged);
  }

  KeyCharacters characters = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Hide:
        // An item chosen, or the bar left by a key of Qt's: the bar may be
        // left with the focus and nothing highlighted.
        if (qobject_cast<QMenu*>(watched) != nullptr) SettleLater();
        return false;
      case QEvent::MouseButtonPress:
        altAlone_ = false;
        [[fallthrough]];
      case QEvent::MouseButtonRelease:
      case QEvent::Leave:
        if (qobject_cast<QMenuBar*>(watched) != nullptr) SettleLater();
        return false;
      case QEvent::ShortcutOverride:
        // Also a key that is then taken as a shortcut (Alt+Р) and never pressed.
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Alt) altAlone_ = false;
        return false;
      case QEvent::KeyRelease:
        Released(*static_cast<QKeyEvent*>(event));
        return false;
      case QEvent::KeyPress:
        break;
      default:
        return false;
    }
    auto& key = *static_cast<QKeyEvent*>(event);
    if (leaving_) return false;  // the Escape that clears the bar, for Qt
    if (key.key() == Qt::Key_Alt) {
      if (!key.isAutoRepeat()) altAlone_ = KeyboardBar() != nullptr;
    } else {
      altAlone_ = false;
    }
    if (auto* menu = qobject_cast<QMenu*>(watched)) return InMenu(menu, key);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Once for each key: at the widget it is sent to, not again at its parents.
    QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (widget == nullptr || widget != first) return false;
    if (auto* bar = qobject_cast<QMenuBar*>(widget)) return AtBar(bar, key);
    // Every typed key passes here: only F10 and Alt with a key look for the bar.
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    const bool f10 = key.key() == Qt::Key_F10 && modifiers == Qt::NoModifier;
    const bool alt = (modifiers & Qt::AltModifier) && !(modifiers & (Qt::ControlModifier | Qt::MetaModifier));
    if (!f10 && !alt) return false;
    auto* bar = widget->window()->findChild<QMenuBar*>();
    if (bar == nullptr || !bar->isVisible()) return false;
    if (f10) {
      const QList<QAction*> actions = bar->actions();
      const auto found = std::find_if(actions.begin(), actions.end(), Choosable);
      if (found == actions.end()) return false;
      Highlight(bar, *found);
      fromF10_ = true;
      return true;
    }
    // Qt has matched the typed character already; this key press is one it found no shortcut for.
    const auto [character, action] = Match(bar->actions(), characters(key));
    if (action == nullptr) return false;
    Open(bar, action);
    return true;
  }

 private:
  bool InMenu(QMenu* menu, const QKeyEvent& key) {
    const bool f10 = Plain(key, Qt::Key_F10);
    const bool escape = Plain(key, Qt::Key_Escape);
    // The menus that F10 opened close at once, with the focus back where it
    // was; Escape on one opened otherwise goes back to the bar, as Qt has it.
    if (f10 || (escape && fromF10_ && DropsFromABar(menu))) {
      if (QMenuBar* bar = BarOf(menu)) Leave(bar);
      else CloseMenus();
      return true;
    }
    return Retyped(menu, key);
  }

  // A key at the bar that has the keyboard, no menu of it open.
  bool AtBar(QMenuBar* bar, const QKeyEvent& key) {
    if (Plain(key, Qt::Key_Escape) || Plain(key, Qt::Key_F10)) {
      Leave(bar);
      return true;
    }
    QAction* highlighted = bar->activeAction();
    if (highlighted != nullptr && highlighted->menu() == nullptr && Chooses(key)) {
      Run(bar, highlighted);
      return true;
    }
    // An access key without Alt, in any group, as Qt's bar takes one in its
    // own keyboard mode: it opens a menu, and only highlights a command,
    // which a stray letter typed after a stray Alt would run otherwise.
    if (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    const QString text = key.text();
    if (text.size() != 1 || !text[0].isPrint()) return false;
    QAction* action = Match(bar->actions(), characters(key)).second;
    if (action == nullptr) return false;
    Highlight(bar, action);
    return true;
  }

  // A menu or a bar matches the typed character against its access keys;
  // when none is it, the character of the key in another group that is one
  // is typed to it instead.
  bool Retyped(QWidget* menu, const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    const QString text = key.text();
    if (text.size() != 1 || !text[0].isPrint() || Match(menu->actions(), text).second != nullptr) return false;
    const QChar character = Match(menu->actions(), characters(key)).first;
    if (character.isNull()) return false;
    QKeyEvent retyped(QEvent::KeyPress, character.toUpper().unicode(), key.modifiers(), QString(character));
    QCoreApplication::sendEvent(menu, &retyped);
    return true;
  }

  // Alt pressed and released with nothing between leaves the bar that had
  // the keyboard at the press; Qt's own Alt, which comes first, may have left
  // something of it highlighted.
  void Released(const QKeyEvent& key) {
    if (key.key() != Qt::Key_Alt || key.isAutoRepeat() || !std::exchange(altAlone_, false)) return;
    if (QMenuBar* bar = KeyboardBar() ? KeyboardBar() : bar_.data()) Leave(bar);
  }

  // As a click on the item: a menu opens with its first item marked, a command runs.
  void Open(QMenuBar* bar, QAction* action) {
    if (action->menu() == nullptr) Run(bar, action);
    else Highlight(bar, action);
  }

  // The item highlighted, its menu open with its first item marked, and the
  // bar takes the keyboard: in that order, as Qt's own access keys have it,
  // so that a screen reader hears the same.
  void Highlight(QMenuBar* bar, QAction* action) {
    bar->setActiveAction(action);
    if (QMenu* menu = action->menu()) {
      for (QAction* item : menu->actions()) {
        if (!Choosable(item)) continue;
        menu->setActiveAction(item);
        break;
      }
    }
    if (bar->window()->focusWidget() != bar) bar->setFocus(Qt::MenuBarFocusReason);
  }

  // The bar is left first, so that what the command opens or focuses is not
  // undone by the bar giving the focus back.
  void Run(QMenuBar* bar, QAction* command) {
    Leave(bar);
    if (Choosable(command)) command->trigger();
  }

  // Nothing highlighted, no menu open, the focus where it was.
  void Leave(QMenuBar* bar) {
    CloseMenus();
    Finish(bar);
  }

  void Finish(QMenuBar* bar) {
    Clear(bar);
    GiveFocusBack(bar);
    fromF10_ = false;
    bar_ = nullptr;
  }

  // Qt's own Escape at the bar: it unmarks the item, forgets that a menu was
  // open, so that the pointer over the bar opens none, and ends Qt's keyboard
  // mode, handing back the focus that Qt itself took.
  void Clear(QMenuBar* bar) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    const bool nested = std::exchange(leaving_, true);
    QCoreApplication::sendEvent(bar, &escape);
    leaving_ = nested;
  }

  // To the control that had the focus before the bar, in the bar's window;
  // to the window itself when that control is gone. Also in a window that is
  // no longer active: the focus it gets back when it is active again.
  void GiveFocusBack(QMenuBar* bar) {
    if (bar->window()->focusWidget() != bar) return;
    QWidget* back = returnTo_;
    if (back != nullptr && back->window() == bar->window() && back->isVisible() && back->isEnabled())
      back->setFocus(Qt::MenuBarFocusReason);
    else
      bar->clearFocus();
  }

  void FocusChanged(QWidget* old, QWidget* now) {
    if (auto* bar = qobject_cast<QMenuBar*>(now)) {
      bar_ = bar;
      if (old != nullptr && qobject_cast<QMenuBar*>(old) == nullptr && old->window() == bar->window()) returnTo_ = old;
    }
    if (qobject_cast<QMenuBar*>(old) != nullptr) SettleLater();
  }

  // Once the events that changed the bar are over (a menu hidden as the
  // highlight moves on, an item chosen and run).
  void SettleLater() {
    if (std::exchange(settling_, true)) return;
    QTimer::singleShot(0, this, [this] {
      settling_ = false;
      Settle();
    });
  }

  // The bar keeps the keyboard while one of its menus is open, or while it
  // is its window's focus with an item highlighted, also through a moment
  // in which the window is not active (on a bare X server, as a menu
  // closes); else nothing of it stays highlighted and the focus goes back.
  void Settle() {
    QMenuBar* bar = bar_;
    if (bar == nullptr) return;
    if (const QMenu* menu = OpenMenu(); menu != nullptr && BarOf(menu) == bar) return;
    if (bar->window()->focusWidget() == bar && bar->activeAction() != nullptr) return;
    Finish(bar);
  }

  QPointer<QMenuBar> bar_;      // the bar that has last taken the focus
  QPointer<QWidget> returnTo_;  // where the focus was before it did
  bool fromF10_ = false;        // the bar has the keyboard since F10
  bool altAlone_ = false;       // Alt is down, and nothing else since, while the bar had the keyboard
  bool leaving_ = false;
  bool settling_ = false;
};

}  // namespace

void InstallMenuKeys(KeyCharacters characters) {
  MenuKeys& keys = MenuKeys::Instance();
  if (keys.characters == nullptr) keys.Install();
  keys.characters = characters;
}

}  // namespace forms
