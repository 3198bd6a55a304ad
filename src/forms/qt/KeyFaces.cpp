#include "KeyFaces.h"

#include <QColor>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QTransform>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace forms {
namespace {

// The pixel ratio at which `painter` paints a widget of `size` onto whole
// pixels of its device, where a picture drawn at that ratio is copied pixel
// for pixel; nullopt where it paints in any other way.
std::optional<qreal> WholePixelRatio(const QPainter& painter, QSize size) {
  const QPaintEngine* engine = painter.paintEngine();
  if (engine == nullptr || engine->type() != QPaintEngine::Raster || painter.opacity() != 1.0 ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver)
    return std::nullopt;
  // The style draws for the widget's own ratio, and the painter must map the
  // widget onto the device at just that scale.
  const qreal ratio = painter.device()->devicePixelRatio();
  const QTransform toDevice = painter.deviceTransform();
  const auto whole = [](qreal value) { return value == std::round(value); };
  if (toDevice.type() > QTransform::TxScale || toDevice.m11() != ratio || toDevice.m22() != ratio ||
      !whole(toDevice.dx()) || !whole(toDevice.dy()) || !whole(size.width() * ratio) || !whole(size.height() * ratio))
    return std::nullopt;
  return ratio;
}

// A picture of the widget's size at `ratio`, of the widget's resolution, on
// which a font takes the size it takes on the widget.
QImage Canvas(const KeyFaces::Look& look, qreal ratio, QImage::Format format) {
  QImage canvas(qRound(look.size.width() * ratio), qRound(look.size.height() * ratio), format);
  canvas.setDevicePixelRatio(ratio);
  constexpr double kInchesPerMetre = 1 / 0.0254;
  canvas.setDotsPerMeterX(qRound(look.dpiX * kInchesPerMetre));
  canvas.setDotsPerMeterY(qRound(look.dpiY * kInchesPerMetre));
  return canvas;
}

// Draws as on the widget, with the pen, background and font that a painter
// begun on the widget starts with.
void DrawAsOn(const QWidget& widget, QImage& canvas, const KeyFaces::Draw& draw) {
  QPainter painter(&canvas);
  const QPalette& palette = widget.palette();
  painter.setPen(QPen(palette.brush(widget.foregroundRole()), 1));
  painter.setBackground(palette.brush(widget.backgroundRole()));
  painter.setFont(widget.font());
  draw(painter);
}

// Whether the picture, laid over what is under the widget, gives the pixels
// that the face drawn straight onto it gives. Where the picture is opaque or
// clear it does. A partly transparent pixel does where the style's own
// picture was copied there (a button's rounded corners), but layers blended
// one over another round otherwise than they do over an opaque background.
bool LaysOverAsDrawn(const QWidget& widget, const KeyFaces::Look& look, qreal ratio, const QImage& picture,
                     const KeyFaces::Draw& draw) {
  const auto isPartly = [](QRgb pixel) { return qAlpha(pixel) != 0 && qAlpha(pixel) != 255; };
  bool partly = false;
  for (int y = 0; y < picture.height() && !partly; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    partly = std::any_of(row, row + picture.width(), isPartly);
  }
  if (!partly) return true;
  // The extremes of what may be under it: rounding shows on one or the other.
  for (const QColor under : {QColor(Qt::black), QColor(Qt::white)}) {
    QImage drawn = Canvas(look, ratio, QImage::Format_RGB32);
    drawn.fill(under);
    DrawAsOn(widget, drawn, draw);
    QImage laid = Canvas(look, ratio, QImage::Format_RGB32);
    laid.fill(under);
    QPainter(&laid).drawImage(QPoint(0, 0), picture);
    if (laid != drawn) return false;
  }
  return true;
}

}  // namespace

bool KeyFaces::Paint(QPainter& painter, const QWidget& widget, const Look& look, const Draw& draw) {
  shownKept_ = false;
  const std::optional<qreal> ratio = WholePixelRatio(painter, look.size);
  if (!ratio || look.size.isEmpty()) return false;
  std::optional<Face>& face = faces_[look.marked ? 1 : 0];
  // Most keys are painted once, as the window appears, and never again: a
  // face is drawn straight at its first paint, and kept from its second on.
  if (!face || face->ratio != *ratio || !(face->look == look)) {
    face = Face{look, *ratio, QImage(), false};
    return false;
  }
  if (!face->tried) {
    face->tried = true;
    QImage picture = Canvas(look, *ratio, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    DrawAsOn(widget, picture, draw);
    if (!LaysOverAsDrawn(widget, look, *ratio, picture, draw)) picture = QImage();
    face->picture = std::move(picture);
    ++drawn_;
  }
  if (face->picture.isNull()) return false;
  painter.drawImage(QPoint(0, 0), face->picture);
  shownKept_ = true;
  return true;
}

}  // namespace forms
