// The program icon comes from its SVG, rendered for the size and pixel ratio
// it is shown at: the windows' icon and the two images that show it. Also run
// with QT_SCALE_FACTOR=2, where every picture must have twice the pixels.
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>

#include "ProgramIcon.h"
#include "TrainerFixture.h"
#include "Unit4.h"

namespace {

// The SVG rendered straight at `pixels` device pixels.
QImage Rendered(const QSize& pixels) {
  QSvgRenderer renderer{QByteArray(kProgramIcon)};
  if (!renderer.isValid()) return {};
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  return image;
}

QImage Pixels(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

qreal ExpectedRatio() {
  const QString factor = qEnvironmentVariable("QT_SCALE_FACTOR");
  return factor.isEmpty() ? 1.0 : factor.toDouble();
}

}  // namespace

// With no plugin folder at all: the picture must not need Qt's SVG image or
// icon plugins, which some releases package apart from the SVG library.
class ProgramIcon : public TrainerTest {
 protected:
  void SetUp() override {
    QCoreApplication::setLibraryPaths({});
    TrainerTest::SetUp();
  }
};

TEST_F(ProgramIcon, ImagesShowTheSvgAtTheirOwnSizeAndPixelRatio) {
  ASSERT_FALSE(Rendered(QSize(32, 32)).isNull()) << "the program's SVG does not parse";
  const qreal ratio = Form1->Window()->devicePixelRatioF();
  EXPECT_EQ(ratio, ExpectedRatio());
  // Image1 is 121 x 49: the square picture fits at 49.
  const struct {
    TForm* form;
    const TImage* image;
    int side;
  } cases[] = {{Form1, Form1->Image1, 49}, {AboutBox, AboutBox->ProgramIcon, 32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image->Name().Bytes());
    const auto* label = qobject_cast<const QLabel*>(c.image->Widget());
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->pixmap().isNull()) << "drawn before its window was shown";
    c.form->Window()->show();
    const QPixmap shown = label->pixmap();
    c.form->Window()->hide();
    const QSize pixels = QSize(c.side, c.side) * ratio;
    EXPECT_EQ(shown.size(), pixels);
    EXPECT_EQ(shown.deviceIndependentSize().toSize(), QSize(c.side, c.side));
    EXPECT_EQ(Pixels(shown), Rendered(pixels)) << "rendered for the box, not scaled from a smaller picture";
  }
}

TEST_F(ProgramIcon, WindowIconIsRenderedAtEverySizeAskedFor) {
  ShowMainWindow();  // the windows get the icon after the first frame
  ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::windowIcon().isNull(); }));
  for (TForm* form : {static_cast<TForm*>(Form1), static_cast<TForm*>(AboutBox)}) {
    const QIcon icon = form->Window()->windowIcon();
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
      SCOPED_TRACE(side);
      EXPECT_EQ(Pixels(icon.pixmap(QSize(side, side), 1.0)), Rendered(QSize(side, side)));
      const QPixmap doubled = icon.pixmap(QSize(side, side), 2.0);
      EXPECT_EQ(doubled.size(), QSize(2 * side, 2 * side));
      EXPECT_EQ(doubled.devicePixelRatio(), 2.0);
    }
    // A box that is not square gets the picture whole, its proportions kept.
    EXPECT_EQ(icon.pixmap(QSize(121, 49), 1.0).size(), QSize(49, 49));
  }
}
