#include "ControlColors.h"

#include <QAbstractButton>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "OwnChild.h"
#include "QtText.h"

namespace forms {
namespace {

// An 8-bit channel's linear light, from a table: a window's controls ask
// for the luminance of their colours about a thousand times as it is built.
double Linear(int channel) {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> linear{};
    for (std::size_t i = 0; i < linear.size(); ++i) {
      const double c = static_cast<double>(i) / 255.0;
      linear[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return linear;
  }();
  return table[static_cast<std::size_t>(std::clamp(channel, 0, 255))];
}

// The colour as the screen gets it: 8 bits a channel.
QColor Rgb8(const QColor& color) { return QColor(color.red(), color.green(), color.blue(), color.alpha()); }

// Antialiased text covers not even the cores of its strokes quite fully: the
// strongest pixel of a thin stroke shows the text's colour over the face at
// 95 to 97 in a hundred. The colour is chosen to reach the contrast at 90.
constexpr double kStrokeCore = 0.9;

// `text` laid over `face` at the core of a stroke, as the paint engine blends.
QColor Stroke(const QColor& text, const QColor& face) {
  const auto channel = [](int t, int f) { return static_cast<int>(std::lround(f + kStrokeCore * (t - f))); };
  return QColor(channel(text.red(), face.red()), channel(text.green(), face.green()),
                channel(text.blue(), face.blue()));
}

bool IsEditField(const QWidget* control) {
  return qobject_cast<const QLineEdit*>(control) != nullptr || qobject_cast<const QTextEdit*>(control) != nullptr;
}

// Where a given background goes.
QPalette::ColorRole BackgroundRole(const QWidget* control) {
  return IsEditField(control) ? QPalette::Base : QPalette::Window;
}

// What the text is drawn on.
QPalette::ColorRole FaceRole(const QWidget* control) {
  if (qobject_cast<const QAbstractButton*>(control)) return QPalette::Button;
  return BackgroundRole(control);
}

constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

// The face a control's text is drawn on, as its palette names it. An edit
// field or a button fills its own; a label is drawn over the first widget
// under it that fills its background, or over its window.
QColor PaletteFace(const QWidget* control, const QPalette& own, QPalette::ColorGroup group) {
  const QPalette::ColorRole role = FaceRole(control);
  if (role != QPalette::Window || control->autoFillBackground()) return own.color(group, role);
  const QWidget* under = control->parentWidget();
  while (under != nullptr && !under->isWindow() && !under->autoFillBackground()) under = under->parentWidget();
  if (under == nullptr) return own.color(group, role);
  return under->palette().color(group, under->backgroundRole());
}

// A push button's face as its style draws it under the pointer, which lights
// most styles' faces: the lightest of the band its caption takes. Drawn once
// for each style, size and set of colours.
QColor DrawnButtonFace(const QPushButton* button, const QPalette& own, QPalette::ColorGroup group) {
  struct Probe {
    QPointer<QStyle> style;  // null once the style is gone
    QSize size;
    int textHeight;
    QPalette::ColorGroup group;
    std::array<QRgb, 7> colours;
    QColor face;
  };
  static std::vector<Probe> probes;

  QStyle* style = button->style();
  const QSize size = button->size();
  const int textHeight = button->fontMetrics().height();
  std::array<QRgb, 7> colours{};
  std::size_t i = 0;
  for (const QPalette::ColorRole role : {QPalette::Button, QPalette::Window, QPalette::Light, QPalette::Midlight,
                                         QPalette::Dark, QPalette::Mid, QPalette::Shadow})
    colours[i++] = own.color(group, role).rgba();
  for (const Probe& probe : probes)
    if (probe.style == style && probe.size == size && probe.textHeight == textHeight && probe.group == group &&
        probe.colours == colours)
      return probe.face;

  QStyleOptionButton option;
  option.initFrom(button);
  option.rect = QRect(QPoint(0, 0), size);
  option.palette = own;
  option.palette.setCurrentColorGroup(group);
  option.state = QStyle::State_Raised | QStyle::State_MouseOver;
  if (group != QPalette::Disabled) option.state |= QStyle::State_Enabled;
  if (group == QPalette::Active) option.state |= QStyle::State_Active;
  option.features = QStyleOptionButton::None;
  QColor face = own.color(group, QPalette::Button);
  if (!size.isEmpty()) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(own.color(group, QPalette::Window));
    QPainter painter(&image);
    style->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, button);
    painter.end();
    QRect band = style->subElementRect(QStyle::SE_PushButtonContents, &option, button) & option.rect;
    band.setTop(band.center().y() - textHeight / 2);
    band.setHeight(textHeight);
    band &= option.rect;
    // Row by row, the middling pixel: the face, not the lines a style may
    // draw along its sides. The lightest of them.
    std::vector<QColor> row;
    double lightest = -1;
    for (int y = band.top(); y <= band.bottom(); ++y) {
      row.clear();
      for (int x = band.left(); x <= band.right(); ++x) row.push_back(image.pixelColor(x, y));
      if (row.empty()) break;
      const auto middle = row.begin() + static_cast<std::ptrdiff_t>(row.size() / 2);
      std::nth_element(row.begin(), middle, row.end(), [](const QColor& a, const QColor& b) {
        return RelativeLuminance(a) < RelativeLuminance(b);
      });
      if (const double l = RelativeLuminance(*middle); l > lightest) {
        lightest = l;
        face = *middle;
      }
    }
  }
  if (probes.size() >= 64) probes.clear();
  probes.push_back({style, size, textHeight, group, colours, face});
  return face;
}

QColor DrawnFace(const QWidget* control, const QPalette& own, QPalette::ColorGroup group) {
  if (const auto* button = qobject_cast<const QPushButton*>(control)) return DrawnButtonFace(button, own, group);
  return PaletteFace(control, own, group);
}

// What a control was given, hung on it, and shown again at every change of
// its palette or style.
class ControlColors : public QObject {
 public:
  explicit ControlColors(QWidget* control) : QObject(control), control_(control) {
    control->installEventFilter(this);
  }

  std::optional<TColor> text;
  std::optional<TColor> background;

  void Show();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == control_) {
      const QEvent::Type type = event->type();
      if (type == QEvent::PaletteChange || type == QEvent::ApplicationPaletteChange || type == QEvent::StyleChange)
        Show();
    }
    return false;
  }

 private:
  // The control's palette with the given colours shown on it.
  QPalette Shown() const;

  QWidget* control_;
  bool showing_ = false;
};

QPalette ControlColors::Shown() const {
  QPalette palette = control_->palette();
  if (background) palette.setColor(BackgroundRole(control_), ToQColor(*background));
  if (text) {
    const QColor given = ToQColor(*text);
    const QPalette::ColorRole role = TextRole(control_);
    for (const QPalette::ColorGroup group : kGroups) {
      QColor shown = given;
      if (IsDarkFace(PaletteFace(control_, palette, group)))
        shown = Lightened(given, DrawnFace(control_, palette, group));
      palette.setColor(group, QPalette::WindowText, shown);
      palette.setColor(group, role, shown);
    }
  }
  return palette;
}

void ControlColors::Show() {
  if (showing_) return;  // the palette change that Show itself makes
  showing_ = true;
  // Setting the palette resolves the roles the control inherits afresh, which
  // may change the face the text was worked out for: worked out again until
  // nothing changes, at the second turn at the latest.
  for (int turn = 0; turn < 3; ++turn) {
    const QPalette shown = Shown();
    const QPalette& current = control_->palette();
    if (shown == current && shown.resolveMask() == current.resolveMask()) break;
    control_->setPalette(shown);
  }
  showing_ = false;
}

}  // namespace

double RelativeLuminance(const QColor& color) {
  const QColor rgb = color.toRgb();
  return 0.2126 * Linear(rgb.red()) + 0.7152 * Linear(rgb.green()) + 0.0722 * Linear(rgb.blue());
}

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDarkFace(const QColor& face) {
  return ContrastRatio(face, Qt::white) > ContrastRatio(face, Qt::black);
}

QColor Lightened(const QColor& text, const QColor& face) {
  const QColor given = Rgb8(text);
  const auto reaches = [&](const QColor& colour) {
    return ContrastRatio(Stroke(colour, face), face) >= kTextContrast;
  };
  if (reaches(given)) return given;
  const QColor white(255, 255, 255, given.alpha());
  if (!reaches(white)) return white;
  float hue = 0, saturation = 0, lightness = 0;
  given.getHslF(&hue, &saturation, &lightness);
  if (hue < 0) hue = 0;  // a grey: any hue does
  const auto at = [&](float l) { return Rgb8(QColor::fromHslF(hue, saturation, l, given.alphaF())); };
  // Every channel grows with the lightness: the least lightness that reaches
  // the contrast lies between the given one and white's.
  float low = lightness, high = 1.0F;
  for (int step = 0; step < 24; ++step) {
    const float middle = (low + high) / 2;
    (reaches(at(middle)) ? high : low) = middle;
  }
  return at(high);
}

QPalette::ColorRole TextRole(const QWidget* control) {
  if (IsEditField(control)) return QPalette::Text;
  if (qobject_cast<const QAbstractButton*>(control)) return QPalette::ButtonText;
  return QPalette::WindowText;
}

void SetControlColors(QWidget* control, std::optional<TColor> text, std::optional<TColor> background) {
  ControlColors* colors = OwnChild<ControlColors>(control);
  if (colors == nullptr) {
    if (!text && !background) return;
    colors = new ControlColors(control);
  }
  if (text) colors->text = text;
  if (background) colors->background = background;
  colors->Show();
}

std::optional<TColor> GivenTextColor(const QWidget* control) {
  const ControlColors* colors = OwnChild<ControlColors>(control);
  return colors != nullptr ? colors->text : std::nullopt;
}

}  // namespace forms
