#pragma once
// The colours that a window's layout or the program gives a control, as
// Windows colour values, shown on the palette in force. On a light face they
// show exactly as given. On a dark face (a dark desktop style's palette, where
// light text reads better than dark) a text colour keeps its hue and is
// lightened, if it must be, until its contrast against the face it is drawn
// on reaches what WCAG asks of text. The text colour is worked out again
// whenever the control's palette or style changes, the system's at run time
// among them; a background given as a system colour (clBtnFace) follows too.
#include <QColor>
#include <QPalette>
#include <optional>

#include "../Graphics.h"

class QWidget;

namespace forms {

// WCAG 2's relative luminance of a colour, 0 to 1, and contrast ratio of two
// colours, 1 to 21.
double RelativeLuminance(const QColor& color);
double ContrastRatio(const QColor& a, const QColor& b);

// WCAG 2's contrast for text (success criterion 1.4.3, level AA).
inline constexpr double kTextContrast = 4.5;

// Whether light text stands out more on `face` than dark text does: white
// reaches a higher contrast there than black.
bool IsDarkFace(const QColor& face);

// `text` with its hue and saturation (HSL) kept and its lightness raised just
// enough to reach kTextContrast against `face`, also where an antialiased
// stroke lays it over the face not quite fully (at 90%): unchanged where it
// does already, white where nothing less does.
QColor Lightened(const QColor& text, const QColor& face);

// The palette role that holds a control's text colour: Text for edit fields,
// ButtonText for buttons, WindowText for the rest.
QPalette::ColorRole TextRole(const QWidget* control);

// Gives `control` a text colour, a background colour, or both; nullopt keeps
// what the control had. The background fills the control's Base (edit fields)
// or Window. Shown at once, and again at every change of the palette.
void SetControlColors(QWidget* control, std::optional<TColor> text, std::optional<TColor> background);

// The text colour last given to `control`, as given, whatever it shows as; or
// nullopt for a control that draws its text in the palette's own colour.
std::optional<TColor> GivenTextColor(const QWidget* control);

}  // namespace forms
