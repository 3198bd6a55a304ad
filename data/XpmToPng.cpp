// Build-time tool: writes the program icon's XPM as a PNG for the icon theme,
// so that the picture has one source. Usage: quoravex_xpm_to_png IN.xpm OUT.png
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IN.xpm OUT.png\n", argv[0]);
    return 2;
  }
  const QString in = QString::fromLocal8Bit(argv[1]);
  const QString out = QString::fromLocal8Bit(argv[2]);
  const QImage picture(in, "XPM");
  if (picture.isNull()) {
    std::fprintf(stderr, "%s: cannot read %s as XPM\n", argv[0], argv[1]);
    return 1;
  }
  if (!picture.save(out, "PNG")) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
