#pragma once
// The two kinds of a TEdit's text (EditText.h), chosen by its widget.
#include <functional>
#include <memory>

#include "EditText.h"

class QLineEdit;

namespace forms {

// The long line for a read-only widget, the field for an editable one;
// `changed` runs after every change of the text, by the user or the program.
std::unique_ptr<EditText> MakeEditText(QLineEdit* edit, std::function<void()> changed);

}  // namespace forms
