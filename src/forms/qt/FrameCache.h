#pragma once
// A line edit whose panel and frame are drawn once for each size and state and
// then copied. Fusion fills the panel and strokes the frame as antialiased
// paths, and for a wide field that is repainted at every key press they cost
// more than the text itself.
#include <QLineEdit>

class QStyle;

namespace forms {

// Takes effect where the application's style is Fusion, whose frame depends
// on nothing but the style option; other styles, which may animate their
// frames, go on drawing them themselves.
void CacheFrame(QLineEdit* edit);

// Whether `style` is Fusion, or the style that keeps line edits' frames over
// Fusion, which draws all else as Fusion does: styles whose pictures depend
// on nothing but the style option, never animated.
bool DrawsAsFusion(const QStyle* style);

}  // namespace forms
