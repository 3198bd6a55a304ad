#include "SvgIcon.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <map>
#include <memory>
#include <utility>

namespace forms {

namespace {

class SvgIconEngine : public QIconEngine {
 public:
  explicit SvgIconEngine(QByteArray svg) : svg_(std::move(svg)) {}

  // The picture fitted into `size` device pixels, its proportions kept. A window
  // asks for the same few sizes again and again: each is rendered once.
  QPixmap pixmap(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
    const auto key = std::make_pair(size.width(), size.height());
    const auto found = rendered_.find(key);
    if (found != rendered_.end()) return found->second;
    QPixmap picture = Render(size);
    rendered_.emplace(key, picture);
    return picture;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device()->devicePixelRatioF();
    QPixmap picture = pixmap(rect.size() * ratio, mode, state);
    picture.setDevicePixelRatio(ratio);
    const QSize shown = picture.deviceIndependentSize().toSize();
    painter->drawPixmap(QRect(rect.center() - QPoint(shown.width(), shown.height()) / 2, shown), picture);
  }

  QIconEngine* clone() const override { return new SvgIconEngine(svg_); }
  QString key() const override { return QStringLiteral("forms.svg"); }

 private:
  // Drawn by the SVG library the program links, not by Qt's run-time image
  // plugin: releases package that plugin apart (Debian 13 moved it out of
  // libqt6svg6), and a missing plugin would leave the picture blank.
  // The text is parsed once, for the first size asked for.
  QPixmap Render(const QSize& size) {
    if (size.isEmpty()) return {};
    if (!renderer_) renderer_ = std::make_unique<QSvgRenderer>(svg_);
    if (!renderer_->isValid()) return {};
    const QSize natural = renderer_->defaultSize();
    if (natural.isEmpty()) return {};
    QImage image(natural.scaled(size, Qt::KeepAspectRatio), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer_->render(&painter);
    painter.end();
    return QPixmap::fromImage(std::move(image));
  }

  QByteArray svg_;
  std::unique_ptr<QSvgRenderer> renderer_;
  std::map<std::pair<int, int>, QPixmap> rendered_;
};

}  // namespace

QIcon SvgIcon(const QByteArray& svg) {
  if (svg.isEmpty()) return {};
  return QIcon(new SvgIconEngine(svg));
}

}  // namespace forms
