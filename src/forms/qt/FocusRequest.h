#pragma once
// The program's own focus moves.
class QWidget;

namespace forms {

// Gives the control the keyboard focus of its window; a control that holds
// the focus already is announced again by its name, so that a screen reader
// says every request. While the menu bar or a menu is active the move waits
// until the menu closes or the bar is left: taking the focus from the menu
// would close it under the user's hands.
void RequestFocus(QWidget* control);

}  // namespace forms
