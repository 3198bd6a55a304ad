#include "FrameCache.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace forms {
namespace {

class FrameCacheStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    const auto* frameOption = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if (element != PE_FrameLineEdit || frameOption == nullptr || option->rect.isEmpty()) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const QString key = QStringLiteral("quoravex-frame-%1x%2-%3-%4-%5-%6")
                            .arg(option->rect.width())
                            .arg(option->rect.height())
                            .arg(static_cast<unsigned>(option->state))
                            .arg(option->palette.cacheKey())
                            .arg(static_cast<int>(option->direction))
                            .arg(ratio);
    QPixmap frame;
    if (!QPixmapCache::find(key, &frame)) {
      frame = QPixmap(option->rect.size() * ratio);
      frame.setDevicePixelRatio(ratio);
      frame.fill(Qt::transparent);
      QStyleOptionFrame atOrigin(*frameOption);
      atOrigin.rect = QRect(QPoint(0, 0), option->rect.size());
      QPainter onFrame(&frame);
      QProxyStyle::drawPrimitive(element, &atOrigin, &onFrame, widget);
      onFrame.end();
      QPixmapCache::insert(key, frame);
    }
    painter->drawPixmap(option->rect.topLeft(), frame);
  }
};

}  // namespace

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
