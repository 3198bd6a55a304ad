#pragma once
// A signal to the screen reader that Qt's accessibility bridge has no call for.
#include <QString>

class QWidget;

namespace forms {

// Tells the screen reader that `control`'s description is now `text`. Qt's
// own event for a description change reaches the screen reader without the
// text, and a screen reader has nothing to speak then; this one carries it.
// Nothing happens while no screen reader listens.
void SendDescriptionChange(QWidget* control, const QString& text);

}  // namespace forms
