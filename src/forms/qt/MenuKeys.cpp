#include "MenuKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>
#include <utility>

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

// A menu that drops down from a menu bar, not a submenu.
bool DropsFromABar(const QMenu* menu) {
  for (const QObject* owner : menu->menuAction()->associatedObjects())
    if (qobject_cast<const QMenuBar*>(owner) != nullptr) return true;
  return false;
}

void CloseMenus() {
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

// As the bar's own access keys do: a menu opens with its first item marked,
// a command on the bar runs.
void Open(QMenuBar* bar, QAction* action) {
  QMenu* menu = action->menu();
  if (menu == nullptr) {
    action->trigger();
    return;
  }
  bar->setActiveAction(action);
  for (QAction* item : menu->actions()) {
    if (!Choosable(item)) continue;
    menu->setActiveAction(item);
    break;
  }
}

class MenuKeys : public QObject {
 public:
  static MenuKeys& Instance() {
    static auto* instance = new MenuKeys;  // lives with the application
    return *instance;
  }
  KeyCharacters characters = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && fromF10_ && qobject_cast<QMenu*>(watched) != nullptr) {
      // Moving along the bar hides one menu and shows the next.
      QTimer::singleShot(0, this, [this] { fromF10_ = QApplication::activePopupWidget() != nullptr; });
      return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto& key = *static_cast<QKeyEvent*>(event);
    if (auto* menu = qobject_cast<QMenu*>(watched)) return InMenu(menu, key);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Once for each key: at the widget it is sent to, not again at its parents.
    QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (widget == nullptr || widget != first) return false;
    if (auto* bar = qobject_cast<QMenuBar*>(widget)) return Retyped(bar, key);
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
      Open(bar, *found);
      fromF10_ = QApplication::activePopupWidget() != nullptr;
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
    const bool f10 = key.key() == Qt::Key_F10 && key.modifiers() == Qt::NoModifier;
    const bool escape = key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier;
    // The menus that F10 opened close at once, with the focus back where it
    // was; Escape on one opened otherwise leaves the bar marked, as Qt has it.
    if (f10 || (escape && fromF10_ && DropsFromABar(menu))) {
      fromF10_ = false;
      CloseMenus();
      return true;
    }
    return Retyped(menu, key);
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

  bool fromF10_ = false;
};

}  // namespace

void InstallMenuKeys(KeyCharacters characters) {
  MenuKeys& keys = MenuKeys::Instance();
  if (keys.characters == nullptr) qApp->installEventFilter(&keys);
  keys.characters = characters;
}

}  // namespace forms
