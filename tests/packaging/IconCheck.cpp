// Checks the installed icon: a real PNG, 32 x 32, at most 16 colours, and the
// same picture as the XPM the program is compiled with.
// Usage: quoravex_icon_check ICON.png SOURCE.xpm
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QString>

#include <cstdio>

namespace {

// All fully transparent pixels are one colour, whatever their RGB.
QImage Normalized(const QImage& image) {
  QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    for (int x = 0; x < argb.width(); ++x) {
      if (qAlpha(argb.pixel(x, y)) == 0) argb.setPixel(x, y, 0);
    }
  }
  return argb;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ICON.png SOURCE.xpm\n", argv[0]);
    return 2;
  }
  QImageReader reader(QString::fromLocal8Bit(argv[1]));
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format();
  const QImage icon = reader.read();
  if (icon.isNull() || format != "png") {
    std::fprintf(stderr, "%s is not a PNG image\n", argv[1]);
    return 1;
  }
  if (icon.width() != 32 || icon.height() != 32) {
    std::fprintf(stderr, "%s is %d x %d, not 32 x 32\n", argv[1], icon.width(), icon.height());
    return 1;
  }
  const QImage pixels = Normalized(icon);
  QSet<QRgb> colours;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) colours.insert(pixels.pixel(x, y));
  }
  if (colours.size() > 16) {
    std::fprintf(stderr, "%s has %lld colours, more than 16\n", argv[1], static_cast<long long>(colours.size()));
    return 1;
  }
  const QImage source(QString::fromLocal8Bit(argv[2]), "XPM");
  if (source.isNull() || Normalized(source) != pixels) {
    std::fprintf(stderr, "%s is not the picture of %s\n", argv[1], argv[2]);
    return 1;
  }
  std::printf("%s: PNG, 32 x 32, %lld colours, the picture of %s\n", argv[1], static_cast<long long>(colours.size()),
              argv[2]);
  return 0;
}
