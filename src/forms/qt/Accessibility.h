#pragma once
// What a screen reader learns of the windows: the roles of the top-level
// windows, the short texts of dialogs, spoken announcements on the focused
// control, descriptions that follow the text of another component, and
// silence from hidden components.
#include <QString>

class QWidget;

namespace forms {

// Once per application: the window roles, the event filter below, and the
// texts of a form's dialog that a screen reader would skip, announced when
// the dialog becomes active.
void InstallAccessibility();

// Speaks `text` on the control that holds the focus: with Qt 6.8 and later
// as an announcement, before as a change of its description (what screen
// readers speak for the focused object); the control keeps its own
// description. Nothing happens for a control without the focus.
void Announce(QWidget* control, const QString& text);

// The control's description is the text of `source` (a label, a text box or a
// line edit), read with the control when it takes the focus, kept up with that
// text and announced when it changes, however the text is changed. A control
// so described reports no bare value changes: the text carries the value.
void Describe(QWidget* control, QWidget* source);

}  // namespace forms
