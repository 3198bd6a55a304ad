// Checks an installed icon of the theme: a real PNG of the size its folder
// names, and the picture of the program's SVG at that size. The PNG comes
// from another renderer than Qt's, so edges may differ a little; a stale,
// blank, shifted or scaled-up picture differs by far more.
// Usage: quoravex_icon_check SOURCE.svg SIZE ICON.png
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

namespace {

QImage Premultiplied(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// The mean difference of all channels of all pixels, 0 to 255.
double MeanDifference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) +
             std::abs(qAlpha(p) - qAlpha(q));
    }
  }
  return sum / (4.0 * a.width() * a.height());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SOURCE.svg SIZE ICON.png\n", argv[0]);
    return 2;
  }
  const int size = std::atoi(argv[2]);
  QImageReader reader(QString::fromLocal8Bit(argv[3]));
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format();
  const QImage icon = reader.read();
  if (icon.isNull() || format != "png") {
    std::fprintf(stderr, "%s is not a PNG image\n", argv[3]);
    return 1;
  }
  if (icon.width() != size || icon.height() != size) {
    std::fprintf(stderr, "%s is %d x %d, not %d x %d\n", argv[3], icon.width(), icon.height(), size, size);
    return 1;
  }
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  if (!svg.isValid()) {
    std::fprintf(stderr, "cannot render %s\n", argv[1]);
    return 1;
  }
  QImage source(size, size, QImage::Format_ARGB32_Premultiplied);
  source.fill(Qt::transparent);
  QPainter painter(&source);
  svg.render(&painter);
  painter.end();
  const double difference = MeanDifference(Premultiplied(icon), Premultiplied(source));
  if (difference > 4.0) {
    std::fprintf(stderr, "%s is not the picture of %s (mean difference %.2f of 255)\n", argv[3], argv[1], difference);
    return 1;
  }
  std::printf("%s: PNG, %d x %d, the picture of %s (mean difference %.2f of 255)\n", argv[3], size, size, argv[1],
              difference);
  return 0;
}
