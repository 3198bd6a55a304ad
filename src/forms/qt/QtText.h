#pragma once
// Where Windows-1251 text, colours and fonts meet Qt: the only place that
// converts between the program's bytes and Qt's Unicode.
#include <QColor>
#include <QFont>
#include <QString>

#include "../AnsiString.h"
#include "../Graphics.h"

namespace forms {

QString ToQt(const AnsiString& text);
// Characters without a Windows-1251 form become "?".
AnsiString FromQt(const QString& text);

// The byte of a typed character, or '?' when the code page lacks it.
char ByteOf(QChar character);

QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

// "MS Sans Serif" where the system has it, else a sans font with Cyrillic.
QFont MakeFont(const TFontDecl& decl);

}  // namespace forms
