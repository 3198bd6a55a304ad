#pragma once
// An icon drawn from SVG text at whatever size and pixel ratio it is shown
// at, so that it stays sharp in a window's title, a task bar and on a
// high-density screen alike. Qt's SVG image plugin renders it.
#include <QByteArray>
#include <QIcon>

namespace forms {

// An empty icon when `svg` is empty; a picture that cannot be read draws nothing.
QIcon SvgIcon(const QByteArray& svg);

}  // namespace forms
