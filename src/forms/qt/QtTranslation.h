#pragma once
// Qt's own texts (the line edits' context menu, the standard buttons) in
// Russian, the language of the whole interface, whatever the locale.
namespace forms {

// Once the QApplication is made. Without Qt's translation installed, Qt's
// texts stay English.
void TranslateQtIntoRussian();

}  // namespace forms
