#pragma once
// What assistive technology reads and hears of a long line: the whole text,
// with the caret and the selection counted in it, not the part its widget holds.
#include <QAccessible>

class QLineEdit;

namespace forms {

class LongLine;

// Gives `edit` the long line's accessible interface in place of Qt's own,
// which is made first and would read only the part.
void InstallLongLineAccessibility(QLineEdit* edit, LongLine* line);

// Whether the event is a long line's widget reporting on its part, to be
// heard no further (LongLine::TakeWidgetReport).
bool TakenByLongLine(const QAccessibleEvent& event);

}  // namespace forms
