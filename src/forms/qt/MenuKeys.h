#pragma once
// The keys that reach a window's menu bar as they do on the Linux desktops:
// F10 opens the first menu, and an access key is matched against every
// character the pressed key carries in any group of the keyboard map, so that
// Alt+Р opens a menu also while the Latin group is in force.
//
// While an item of the bar is highlighted from the keyboard, or one of its
// menus is open, the bar has the keyboard, however it got there (F10, an
// access key, Alt alone, Escape in one of its menus): the arrows move along
// it, Enter runs a highlighted command as a click does, and Escape, F10 or
// Alt alone leave it with nothing highlighted and the focus where it was.
#include <QString>

class QKeyEvent;

namespace forms {

// The characters of a pressed key in every group; CharactersOfKey unless a
// test gives others.
using KeyCharacters = QString (*)(const QKeyEvent& event);

// Once the QApplication is made; called again, it only changes `characters`.
void InstallMenuKeys(KeyCharacters characters);

}  // namespace forms
