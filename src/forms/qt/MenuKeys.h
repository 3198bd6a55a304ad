#pragma once
// The keys that reach a window's menu bar as they do on the Linux desktops:
// F10 opens the first menu, and an access key is matched against every
// character the pressed key carries in any group of the keyboard map, so that
// Alt+Р opens a menu also while the Latin group is in force.
#include <QString>

class QKeyEvent;

namespace forms {

// The characters of a pressed key in every group; CharactersOfKey unless a
// test gives others.
using KeyCharacters = QString (*)(const QKeyEvent& event);

// Once the QApplication is made; called again, it only changes `characters`.
void InstallMenuKeys(KeyCharacters characters);

}  // namespace forms
