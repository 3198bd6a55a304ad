#include "FrameCache.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <utility>
#include <vector>

namespace forms {
namespace {

// A drawn frame or panel, and how much of its rim holds the pixels that vary:
// inside it, a line edit's frame is empty and its panel one opaque colour,
// and copying those pixels costs as much as the rest of the field.
struct Frame {
  QPixmap pixmap;
  int rim = 0;     // 0: the whole pixmap is drawn
  QColor inside;   // within the rim: invalid where the pixels are transparent
};

class FrameCacheStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    const auto* frameOption = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if ((element != PE_FrameLineEdit && element != PE_PanelLineEdit) || frameOption == nullptr ||
        option->rect.isEmpty()) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const Key key{element, option->rect.width(), option->rect.height(), static_cast<unsigned>(option->state),
                  option->palette.cacheKey(), static_cast<int>(option->direction), ratio};
    auto found = std::find_if(frames_.begin(), frames_.end(), [&](const auto& entry) { return entry.first == key; });
    if (found == frames_.end()) {
      // A handful of sizes and states in a program's life; the oldest goes first.
      if (frames_.size() >= 32) frames_.erase(frames_.begin());
      frames_.emplace_back(key, Draw(element, *frameOption, ratio, widget));
      found = frames_.end() - 1;
    }
    const Frame& frame = found->second;
    const QPoint at = option->rect.topLeft();
    if (frame.rim == 0) {
      painter->drawPixmap(at, frame.pixmap);
      return;
    }
    const int w = option->rect.width(), h = option->rect.height(), rim = frame.rim;
    for (const QRect part : {QRect(0, 0, w, rim), QRect(0, h - rim, w, rim), QRect(0, rim, rim, h - 2 * rim),
                             QRect(w - rim, rim, rim, h - 2 * rim)})
      painter->drawPixmap(part.translated(at), frame.pixmap, part);
    if (frame.inside.isValid()) painter->fillRect(QRect(rim, rim, w - 2 * rim, h - 2 * rim).translated(at), frame.inside);
  }

 private:
  struct Key {
    PrimitiveElement element;
    int width, height;
    unsigned state;
    qint64 palette;
    int direction;
    qreal ratio;
    bool operator==(const Key&) const = default;
  };

  Frame Draw(PrimitiveElement element, const QStyleOptionFrame& option, qreal ratio, const QWidget* widget) const {
    Frame frame;
    frame.pixmap = QPixmap(option.rect.size() * ratio);
    frame.pixmap.setDevicePixelRatio(ratio);
    frame.pixmap.fill(Qt::transparent);
    QStyleOptionFrame atOrigin(option);
    atOrigin.rect = QRect(QPoint(0, 0), option.rect.size());
    QPainter onFrame(&frame.pixmap);
    // The panel's own frame comes from this style's cache.
    QProxyStyle::drawPrimitive(element, &atOrigin, &onFrame, widget);
    onFrame.end();
    // The narrowest rim inside which every pixel is the same, transparent or
    // opaque; at a fractional scale the rim's edge would fall between pixels.
    if (ratio != 1.0) return frame;
    const QImage image = frame.pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto sameInside = [&](int rim) {
      const QRgb first = image.pixel(rim, rim);
      if (qAlpha(first) != 0 && qAlpha(first) != 255) return false;
      for (int y = rim; y < image.height() - rim; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(row + rim, row + image.width() - rim, [&](QRgb pixel) { return pixel != first; })) return false;
      }
      return true;
    };
    const int widest = std::min({8, image.width() / 2 - 1, image.height() / 2 - 1});
    for (int rim = 1; rim <= widest; ++rim)
      if (sameInside(rim)) {
        frame.rim = rim;
        if (const QRgb inside = image.pixel(rim, rim); qAlpha(inside) == 255) frame.inside = QColor::fromRgb(inside);
        break;
      }
    return frame;
  }

  mutable std::vector<std::pair<Key, Frame>> frames_;
};

}  // namespace

bool DrawsAsFusion(const QStyle* style) {
  if (const auto* keeping = dynamic_cast<const FrameCacheStyle*>(style)) style = keeping->baseStyle();
  return style != nullptr && style->inherits("QFusionStyle");
}

void CacheFrame(QLineEdit* edit) {
  const QString name = QApplication::style()->name();
  if (name.compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) return;
  // One style for all such fields, over a Fusion of its own: a proxy takes
  // its base style over, and the application's is not ours to take.
  static QPointer<FrameCacheStyle> style;
  if (style.isNull()) {
    style = new FrameCacheStyle(QStyleFactory::create(QStringLiteral("fusion")));
    style->setParent(qApp);
  }
  edit->setStyle(style);
}

}  // namespace forms
