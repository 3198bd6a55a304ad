// The trainer's windows rendered under dark palettes, as a dark desktop style
// hands them to every Qt program, and under a light one. Every text is
// measured against the pixels behind it: on a dark palette each reaches WCAG's
// 4.5:1, its hue kept; on a light one the given colours show exactly as
// given. The lit key looks the same under every palette.
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <ostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ExerciseFixture.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "forms/qt/ControlColors.h"

namespace {

using forms::ContrastRatio;

struct Scheme {
  const char* name;
  QPalette (*palette)();
  bool dark;
};

void PrintTo(const Scheme& scheme, std::ostream* out) { *out << scheme.name; }

// Adwaita-dark as Qt's GTK platform theme hands it over (qt6-gtk-platformtheme,
// QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark), read off that theme.
QPalette AdwaitaDark() {
  QPalette p;
  const struct {
    QPalette::ColorRole role;
    QRgb normal, disabled;
  } roles[] = {
      {QPalette::WindowText, 0xf0f0f0, 0x828282}, {QPalette::Button, 0x323232, 0x323232},
      {QPalette::Light, 0x4b4b4b, 0x4b4b4b},      {QPalette::Midlight, 0x2a2a2a, 0x2a2a2a},
      {QPalette::Dark, 0x212121, 0xbebebe},       {QPalette::Mid, 0x262626, 0x262626},
      {QPalette::Text, 0xf0f0f0, 0x828282},       {QPalette::BrightText, 0x4b4b4b, 0x4b4b4b},
      {QPalette::ButtonText, 0xf0f0f0, 0x828282}, {QPalette::Base, 0x242424, 0x323232},
      {QPalette::Window, 0x323232, 0x323232},     {QPalette::Shadow, 0x191919, 0x252525},
      {QPalette::Highlight, 0x308cc6, 0x919191},  {QPalette::HighlightedText, 0xf0f0f0, 0xf0f0f0},
      {QPalette::AlternateBase, 0x2b2b2b, 0x2b2b2b}, {QPalette::ToolTipBase, 0xffffdc, 0xffffdc},
      {QPalette::ToolTipText, 0x000000, 0x000000},
  };
  for (const auto& r : roles) {
    p.setColor(QPalette::Active, r.role, QColor(r.normal));
    p.setColor(QPalette::Inactive, r.role, QColor(r.normal));
    p.setColor(QPalette::Disabled, r.role, QColor(r.disabled));
  }
  return p;
}

// A palette made from a button face and a window face, with light text.
QPalette DarkFrom(QRgb button, QRgb window, QRgb base, QRgb text) {
  QPalette p{QColor(button), QColor(window)};
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    p.setColor(role, QColor(text));
  p.setColor(QPalette::Base, QColor(base));
  return p;
}

// Plasma's Breeze Dark colours: window, button and view faces.
QPalette BreezeDark() { return DarkFrom(0x292c30, 0x202326, 0x141618, 0xfcfcfc); }

// Keys of about #404040 on a #323232 window, with white text.
QPalette GreyDark() { return DarkFrom(0x404040, 0x323232, 0x2d2d2d, 0xffffff); }

// The light palette the trainer's style brings.
QPalette Light() { return QApplication::style()->standardPalette(); }

const Scheme kSchemes[] = {
    {"AdwaitaDark", AdwaitaDark, true},
    {"BreezeDark", BreezeDark, true},
    {"GreyDark", GreyDark, true},
    {"Light", Light, false},
};
const auto kDarkSchemes = ::testing::ValuesIn(kSchemes, kSchemes + 3);
const auto kLightScheme = ::testing::Values(kSchemes[3]);

// A text as drawn in its window.
struct Seen {
  std::string what;
  double contrast = 0;  // of its strongest pixel against the pixel behind it
  QColor text;          // that pixel
  QColor behind;        // and the one behind it
};

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << seen.what << ": " << seen.text.name().toStdString() << " on " << seen.behind.name().toStdString()
             << ", " << seen.contrast << ":1";
}

QImage Grab(QWidget* window, const QRect& place) {
  return window->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
}

bool Blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// Takes the control's text away; the returned function gives it back. Empty
// where the control shows no text.
std::function<void()> TakeText(TControl& control) {
  if (auto* label = dynamic_cast<TLabel*>(&control); label && !Blank(label->Caption().View())) {
    const AnsiString caption = label->Caption();
    label->SetCaption("");
    return [label, caption] { label->SetCaption(caption); };
  }
  if (auto* button = dynamic_cast<TButton*>(&control); button && !Blank(button->Caption().View())) {
    const AnsiString caption = button->Caption();
    button->SetCaption("");
    return [button, caption] { button->SetCaption(caption); };
  }
  if (auto* edit = dynamic_cast<TEdit*>(&control); edit && !Blank(edit->Text().View())) {
    const AnsiString text = edit->Text();
    edit->SetText("");
    return [edit, text] {
      edit->SetText(text);
      edit->SetSelStart(text.Length());
    };
  }
  if (auto* rich = dynamic_cast<TRichEdit*>(&control); rich && !Blank(rich->Text().View())) {
    const AnsiString text = rich->Text();
    rich->SetText("");
    return [rich, text] { rich->SetText(text); };
  }
  return {};
}

// The control's text against what is behind it: the window drawn with the
// text and without it, pixel by pixel over the control's place. Every pixel
// the text changes is compared with the pixel that it covers, and the text's
// contrast is that of its strongest pixel, the core of a stroke.
std::optional<Seen> Measure(TControl& control) {
  QWidget* widget = control.Widget();
  QWidget* window = widget->window();
  if (!widget->isVisibleTo(window)) return std::nullopt;
  const QRect place(widget->mapTo(window, QPoint(0, 0)), widget->size());
  const QImage with = Grab(window, place);
  const std::function<void()> giveBack = TakeText(control);
  if (!giveBack) return std::nullopt;
  const QImage without = Grab(window, place);
  giveBack();
  Seen seen;
  seen.what = control.Owner()->Name().Bytes() + "." + control.Name().Bytes();
  for (int y = 0; y < with.height(); ++y)
    for (int x = 0; x < with.width(); ++x) {
      const QRgb text = with.pixel(x, y);
      const QRgb behind = without.pixel(x, y);
      if (text == behind) continue;
      if (const double contrast = ContrastRatio(QColor(text), QColor(behind)); contrast > seen.contrast) {
        seen.contrast = contrast;
        seen.text = QColor(text);
        seen.behind = QColor(behind);
      }
    }
  EXPECT_GT(seen.contrast, 1.0) << seen.what << ": its text changed no pixel";
  return seen;
}

// Sets the application's palette and hands it to the windows, as the
// message loop does when the desktop's palette changes.
void SetPalette(const QPalette& palette) {
  QApplication::setPalette(palette);
  QCoreApplication::processEvents();
}

class Contrast : public ExerciseTest, public ::testing::WithParamInterface<Scheme> {
 protected:
  void SetUp() override {
    SetPalette(GetParam().palette());
    ExerciseTest::SetUp();
    // The slowest pace: no target comes on its own while a test measures,
    // however slowly it runs (under an emulator a second is soon gone).
    Form3->TrackBar1->SetPosition(100);
  }
  void TearDown() override {
    ExerciseTest::TearDown();
    SetPalette(original_);
  }

  // Every window shown with every kind of text in it: an exercise under way
  // with a wrong key typed (the typed line red, the errors counted), the
  // regulator's label in black and then red, the auto-detection window and
  // About. Each text measured; `check` sees each one.
  void MeasureEverything(const std::function<void(TControl&, const Seen&)>& check) {
    Start();
    for (int i = 0; i < 5; ++i) TypeTarget();
    Type('x');
    TypeTarget();
    EXPECT_EQ(Form1->Edit2->FontColor(), clRed);
    MeasureWindow(*Form1, check);
    for (TForm* form : {static_cast<TForm*>(Form2), static_cast<TForm*>(AboutBox)}) {
      form->Show();
      MeasureWindow(*form, check);
    }
    Form3->Show();
    for (const int position : {1, 64}) {
      Form3->TrackBar1->SetPosition(position);
      MeasureWindow(*Form3, check);
    }
  }

  void MeasureWindow(TForm& form, const std::function<void(TControl&, const Seen&)>& check) {
    for (const auto& component : form.Components()) {
      auto* control = dynamic_cast<TControl*>(component.get());
      if (control == nullptr) continue;
      if (const std::optional<Seen> seen = Measure(*control)) {
        check(*control, *seen);
        ++measured;
      }
    }
  }

  int measured = 0;

 private:
  const QPalette original_ = QApplication::palette();
};

double Hue(const QColor& color) { return color.toHsv().hsvHueF() * 360; }

// How fully the pixel is `colour` laid over the pixel behind it, as an
// antialiased stroke lays it (1 for a pixel the stroke covers); nullopt where
// it is no such pixel: the text is drawn in another colour.
std::optional<double> Coverage(const Seen& seen, const QColor& colour) {
  const int channels[3][3] = {{seen.text.red(), seen.behind.red(), colour.red()},
                              {seen.text.green(), seen.behind.green(), colour.green()},
                              {seen.text.blue(), seen.behind.blue(), colour.blue()}};
  double along = 0, length = 0;  // the coverage that fits best
  for (const auto& [text, behind, given] : channels) {
    along += (text - behind) * (given - behind);
    length += (given - behind) * (given - behind);
  }
  if (length == 0) return std::nullopt;
  const double coverage = along / length;
  for (const auto& [text, behind, given] : channels)
    if (std::abs(behind + coverage * (given - behind) - text) > 2) return std::nullopt;
  if (coverage <= 0 || coverage > 1.01) return std::nullopt;
  return coverage;
}

// Whether the text's strongest pixel is drawn in that very colour.
bool DrawnIn(const Seen& seen, const QColor& colour) { return Coverage(seen, colour).value_or(0) > 0.5; }

// The colour a control's text is drawn in: its palette's, or the lit key's white.
QColor DrawnColour(TControl& control, const TButton* lit) {
  if (&control == lit) return Qt::white;
  return control.Widget()->palette().color(forms::TextRole(control.Widget()));
}

// The cores of a stroke, as the form library counts on them: a pixel covered
// at least this fully. A glyph that is nothing but a thin slant (a backtick at
// 11 pixels) covers none so fully.
constexpr double kStrokeCore = 0.9;

// The lowest contrast seen, for the test's output.
struct Lowest {
  Seen seen{.what = "", .contrast = 1e9, .text = {}, .behind = {}};
  int count = 0;
  void Add(const Seen& other) {
    ++count;
    if (other.contrast < seen.contrast) seen = other;
  }
  ~Lowest() {
    if (count > 0) std::cout << "  " << count << " texts measured, the lowest " << seen << "\n";
  }
};

using DarkPalette = Contrast;
using LightPalette = Contrast;
using AnyPalette = Contrast;

TEST_P(DarkPalette, EveryTextStandsOutFromWhatIsBehindIt) {
  ASSERT_TRUE(GetParam().dark);
  Lowest lowest;
  std::vector<Seen> thin;
  MeasureEverything([&](TControl& control, const Seen& text) {
    lowest.Add(text);
    const QColor colour = DrawnColour(control, FocusedKey());
    const std::optional<double> core = Coverage(text, colour);
    EXPECT_TRUE(core) << text << " is not drawn in " << colour.name().toStdString();
    if (core.value_or(0) >= kStrokeCore) {
      EXPECT_GE(text.contrast, forms::kTextContrast) << text;
    } else {
      // No pixel shows the text's colour: the colour itself stands out from
      // what is behind it, and the text's pixels more than they did unchanged.
      thin.push_back(text);
      EXPECT_GE(ContrastRatio(colour, text.behind), forms::kTextContrast) << text;
      if (const std::optional<TColor> given = forms::GivenTextColor(control.Widget()); given && core) {
        const QColor original = forms::ToQColor(*given);
        const auto over = [&](int o, int b) { return static_cast<int>(std::lround(b + *core * (o - b))); };
        const QColor unchanged(over(original.red(), text.behind.red()), over(original.green(), text.behind.green()),
                               over(original.blue(), text.behind.blue()));
        EXPECT_GT(text.contrast, 2 * ContrastRatio(unchanged, text.behind)) << text;
      }
    }
    // A given colour is lightened, never turned: its hue stays.
    const std::optional<TColor> given = forms::GivenTextColor(control.Widget());
    if (!given || &control == FocusedKey()) return;  // the lit key wears colours of its own
    const QColor original = forms::ToQColor(*given);
    EXPECT_GT(forms::RelativeLuminance(colour), forms::RelativeLuminance(original)) << text;
    if (original.hsvHue() >= 0) {
      EXPECT_NEAR(Hue(colour), Hue(original), 1.0) << text;
      EXPECT_NEAR(Hue(text.text), Hue(original), 2.0) << text;
    }
  });
  for (const Seen& text : thin) std::cout << "  a glyph of thin slants only, its strongest pixel: " << text << "\n";
  EXPECT_LE(thin.size(), 2u) << "most texts have strokes that cover whole pixels";
  // Every key but the space bar, six labels, two lines; the other windows.
  EXPECT_GE(measured, 70 + 5 + 2 + 10);
}

// Each text given a colour is drawn in that very colour, its palette holding
// it exactly; the texts in the palette's own colours stand out.
TEST_P(LightPalette, ColoursShowAsGiven) {
  ASSERT_FALSE(GetParam().dark);
  Lowest lowest;
  int given = 0;
  MeasureEverything([&](TControl& control, const Seen& text) {
    lowest.Add(text);
    if (&control == FocusedKey()) return;  // the lit key wears colours of its own
    const std::optional<TColor> colour = forms::GivenTextColor(control.Widget());
    if (!colour) {
      EXPECT_GE(text.contrast, forms::kTextContrast) << text << " (in the palette's own colour)";
      return;
    }
    ++given;
    EXPECT_TRUE(*colour == clGreen || *colour == clRed || *colour == clBlack) << text;
    const QColor exact = forms::ToQColor(*colour);
    EXPECT_EQ(control.Widget()->palette().color(forms::TextRole(control.Widget())), exact) << text;
    EXPECT_TRUE(DrawnIn(text, exact)) << text << " is not drawn in " << exact.name().toStdString();
    EXPECT_TRUE(DrawnIn(text, DrawnColour(control, FocusedKey()))) << text;
  });
  EXPECT_GE(given, 70 + 5 + 2 + 1);
}

// The next key to press wears a face, a rim and a caption of its own: the
// same pixels under every palette, and its face or its rim stands out from
// the keys around it by WCAG's 3:1 for the parts of a control.
TEST_P(AnyPalette, LitKeyLooksTheSameUnderEveryPalette) {
  Start();
  while (Target() == " ") TypeTarget();  // a key with a caption
  TButton* lit = FocusedKey();
  ASSERT_NE(lit, nullptr);
  QWidget* key = lit->Widget();
  const QImage drawn = key->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect inner = key->rect().adjusted(1, 1, -1, -1);
  const QColor face = drawn.pixelColor(inner.center().x(), inner.top() + 4);
  const QColor rim = drawn.pixelColor(inner.center().x(), inner.top() + 1);
  EXPECT_EQ(face, QColor(0x0B, 0x3D, 0x91));
  EXPECT_EQ(rim, QColor(0xFF, 0xC8, 0x00));
  // An unlit key, drawn by the style on the palette's face.
  TButton* unlit = &Key(1) == lit ? &Key(2) : &Key(1);
  const QImage other = unlit->Widget()->grab().toImage();
  const QColor around = other.pixelColor(other.width() / 2, 4);
  const double byFace = ContrastRatio(face, around);
  const double byRim = ContrastRatio(rim, around);
  std::cout << "  on " << around.name().toStdString() << ": face " << byFace << ":1, rim " << byRim << ":1\n";
  EXPECT_GE(std::max(byFace, byRim), 3.0) << around.name().toStdString();
  const std::optional<Seen> caption = Measure(*lit);
  ASSERT_TRUE(caption);
  EXPECT_EQ(caption->behind, face) << *caption;
  EXPECT_GE(caption->contrast, 9.0) << *caption;
  EXPECT_TRUE(DrawnIn(*caption, Qt::white)) << *caption;

  // The same pixels under the other palettes, switched to at run time.
  for (const Scheme& scheme : kSchemes) {
    SCOPED_TRACE(scheme.name);
    SetPalette(scheme.palette());
    const QImage again = key->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(again.copy(inner), drawn.copy(inner));
  }
}

// A palette that changes while the trainer runs (the desktop switched to its
// dark style, or back) is followed at once.
TEST_P(AnyPalette, FollowsThePaletteChangedAtRunTime) {
  for (const Scheme& scheme : kSchemes) {
    SCOPED_TRACE(scheme.name);
    SetPalette(scheme.palette());
    for (TControl* control : {static_cast<TControl*>(Form1->Label1), static_cast<TControl*>(&Key(46)),
                              static_cast<TControl*>(Form1->Label3)}) {
      const std::optional<Seen> text = Measure(*control);
      ASSERT_TRUE(text);
      if (scheme.dark) EXPECT_GE(text->contrast, forms::kTextContrast) << *text;
      else EXPECT_TRUE(DrawnIn(*text, forms::ToQColor(control->FontColor()))) << *text;
    }
    EXPECT_EQ(Form1->Label1->FontColor(), clRed) << "the colour as given";
    EXPECT_EQ(Key(46).FontColor(), clGreen);
    // The lines' face, the button face as a system colour, follows too.
    EXPECT_EQ(Form1->Edit1->Widget()->palette().color(QPalette::Base),
              QApplication::palette().color(QPalette::Button));
  }
}

const auto kName = [](const auto& scheme) { return std::string(scheme.param.name); };
INSTANTIATE_TEST_SUITE_P(Palettes, DarkPalette, kDarkSchemes, kName);
INSTANTIATE_TEST_SUITE_P(Palettes, LightPalette, kLightScheme, kName);
INSTANTIATE_TEST_SUITE_P(Palettes, AnyPalette, ::testing::ValuesIn(kSchemes), kName);

}  // namespace
