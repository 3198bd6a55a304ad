// A key's faces are kept as pictures: shown from them, a key must look pixel
// for pixel as it does painted afresh over the window, in every state, and
// after any change of what it shows. Run once more at twice the pixel ratio
// (QT_SCALE_FACTOR=2, see CMakeLists.txt).
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <functional>
#include <map>
#include <memory>

#include "TestForm.h"
#include "forms/qt/Widgets.h"
#include "support/FirstDifference.h"

namespace {

class KeyFace : public StandardFormTest {
 protected:
  void SetUp() override {
    StandardFormTest::SetUp();
    if (const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR"); !scale.isEmpty()) {
      ASSERT_EQ(Button("KeyA")->devicePixelRatioF(), scale.toDouble());
    }
  }
  forms::KeyButton* Button(const char* name) const {
    return static_cast<forms::KeyButton*>(Find<TButton>(name).Widget());
  }
  // The window's picture where the key stands: its background and the key.
  static QImage Shown(const forms::KeyButton* key) {
    QWidget* window = key->window();
    return window->grab(QRect(key->mapTo(window, QPoint()), key->size())).toImage();
  }
  // The key shown as it keeps its faces, whether that was from a picture,
  // and the key painted afresh.
  struct Pictures {
    QImage kept;
    bool fromPicture;
    QImage fresh;
  };
  static Pictures KeptAndFresh(forms::KeyButton* key) {
    Shown(key);  // the first paint in a look: its picture is drawn at the next
    Pictures pictures{Shown(key), key->Faces().ShownKept(), {}};
    key->keepFaces = false;
    pictures.fresh = Shown(key);
    key->keepFaces = true;
    return pictures;
  }
};

TEST_F(KeyFace, KeptItLooksAsPaintedAfreshInEveryState) {
  using Change = std::function<void(TButton&, forms::KeyButton&)>;
  const auto typing = [](TButton& key) { key.OnKeyPress = [](TObject*, char&) {}; };
  // Each step goes on from where the one before left the key, whose kept
  // picture is then out of date.
  const struct {
    const char* name;
    const char* key;
    Change change;
  } steps[] = {
      {"ordinary", "KeyA", [](TButton&, forms::KeyButton& b) { b.clearFocus(); }},
      {"hovered", "KeyA", [](TButton&, forms::KeyButton& b) { b.setAttribute(Qt::WA_UnderMouse); }},
      {"pressed", "KeyA", [](TButton&, forms::KeyButton& b) { b.setDown(true); }},
      {"let go", "KeyA",
       [](TButton&, forms::KeyButton& b) {
         b.setDown(false);
         b.setAttribute(Qt::WA_UnderMouse, false);
       }},
      {"focused by Tab, not typing", "KeyA",
       [this](TButton&, forms::KeyButton& b) {
         Press(Qt::Key_Tab);
         ASSERT_TRUE(b.hasFocus());
       }},
      {"marked: typing, with the focus", "KeyA",
       [&](TButton& k, forms::KeyButton& b) {
         typing(k);
         b.update();
       }},
      {"marked, another caption", "KeyA", [](TButton& k, forms::KeyButton&) { k.SetCaption("\xC6"); }},  // Ж
      {"marked, another font", "KeyA",
       [](TButton&, forms::KeyButton& b) {
         QFont font = b.font();
         font.setPixelSize(17);
         b.setFont(font);
       }},
      // The letters reach over the see-through rim and corners.
      {"marked, a caption wider than the key", "KeyA",
       [](TButton& k, forms::KeyButton&) { k.SetCaption("Backspace"); }},
      {"ordinary, a caption wider than the key", "KeyA",
       [](TButton& k, forms::KeyButton& b) {
         k.OnKeyPress = nullptr;
         b.update();
       }},
      {"ordinary, unfocused, with the caption and font before", "KeyA",
       [](TButton& k, forms::KeyButton& b) {
         k.SetCaption("\xC6");
         b.clearFocus();
       }},
      {"another text colour", "KeyA", [](TButton& k, forms::KeyButton&) { k.SetFontColor(clRed); }},
      {"disabled", "KeyA", [](TButton& k, forms::KeyButton&) { k.SetEnabled(false); }},
      {"the Default button", "Accept", [](TButton&, forms::KeyButton&) {}},
      {"a wide key, marked", "Push",
       [&](TButton& k, forms::KeyButton& b) {
         typing(k);
         b.setFocus();
       }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    TButton& key = Find<TButton>(step.key);
    forms::KeyButton* button = Button(step.key);
    step.change(key, *button);
    QApplication::processEvents();
    const Pictures pictures = KeptAndFresh(button);
    EXPECT_TRUE(pictures.fromPicture);
    EXPECT_EQ(FirstDifference(pictures.kept, pictures.fresh).toStdString(), "");
  }
}

// A face painted once keeps no picture; from its second paint on, unchanged,
// it is drawn once and copied at every paint after.
TEST_F(KeyFace, AFaceIsKeptFromItsSecondPaintAndDrawnOnce) {
  TButton& key = Find<TButton>("KeyB");
  forms::KeyButton* button = Button("KeyB");
  key.OnKeyPress = [](TObject*, char&) {};
  for (const bool marked : {false, true}) {
    SCOPED_TRACE(marked ? "marked" : "ordinary");
    if (marked) key.SetFocus();
    QApplication::processEvents();
    // A look not painted yet.
    key.SetCaption(marked ? "\xC9" : "\xD6");  // Й, Ц
    const int before = button->Faces().Drawn();
    Shown(button);
    EXPECT_FALSE(button->Faces().ShownKept());
    EXPECT_EQ(button->Faces().Drawn(), before);
    Shown(button);
    const int drawn = button->Faces().Drawn();
    EXPECT_EQ(drawn, before + 1);
    for (int paint = 0; paint < 3; ++paint) Shown(button);
    EXPECT_EQ(button->Faces().Drawn(), drawn);
    EXPECT_TRUE(button->Faces().ShownKept());
  }
}

// Painted at another scale than the window's, as into a scaled painter, the
// key is drawn afresh: a picture copied there would be blurred.
TEST_F(KeyFace, PaintedScaledItIsDrawnAfresh) {
  forms::KeyButton* button = Button("KeyC");
  const auto rendered = [&] {
    QImage image(button->size() * 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(3, 3);
    button->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
  };
  Shown(button);
  Shown(button);  // its picture kept
  const QImage kept = rendered();
  EXPECT_FALSE(button->Faces().ShownKept());
  button->keepFaces = false;
  EXPECT_EQ(FirstDifference(kept, rendered()).toStdString(), "");
}

// A picture laid over the window gives what was drawn onto it only where its
// see-through pixels were copied (as the style copies its own picture of a
// button), not blended one over another: such a face is drawn afresh.
TEST_F(KeyFace, AFaceOfBlendedSeeThroughPixelsIsNotKept) {
  const forms::KeyButton* button = Button("KeyC");
  const QSize size(30, 30);
  QImage seeThrough(size, QImage::Format_ARGB32_Premultiplied);
  seeThrough.fill(QColor(200, 30, 90, 101));
  const struct {
    const char* name;
    forms::KeyFaces::Draw draw;
    bool kept;
  } faces[] = {
      {"opaque", [&](QPainter& p) { p.fillRect(QRect(QPoint(), size), Qt::darkCyan); }, true},
      {"a see-through picture copied", [&](QPainter& p) { p.drawImage(QPoint(), seeThrough); }, true},
      {"see-through layers blended",
       [&](QPainter& p) {
         p.drawImage(QPoint(), seeThrough);
         p.fillRect(QRect(5, 5, 20, 20), QColor(20, 130, 190, 77));
       },
       false},
  };
  forms::KeyFaces::Look look;
  look.size = size;
  for (const auto& face : faces) {
    SCOPED_TRACE(face.name);
    QImage window(size, QImage::Format_RGB32);
    window.fill(Qt::white);
    QPainter painter(&window);
    forms::KeyFaces kept;
    EXPECT_FALSE(kept.Paint(painter, *button, look, face.draw));  // its first paint
    EXPECT_EQ(kept.Paint(painter, *button, look, face.draw), face.kept);
  }
}

// Keys of the same colours paint with one palette, whatever palette of its own
// each holds: the style's own caches (Fusion keeps a button's panel by the
// palette's key) then draw the panel once for all of them. A key of other
// colours paints with another.
TEST_F(KeyFace, KeysOfTheSameColoursPaintWithOnePalette) {
  class Recorder : public QProxyStyle {
   public:
    using QProxyStyle::QProxyStyle;
    mutable std::map<const QWidget*, qint64> palettes;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
      if (element == CE_PushButton) palettes[widget] = option->palette.cacheKey();
      QProxyStyle::drawControl(element, option, painter, widget);
    }
  };
  const auto recorder = std::make_unique<Recorder>(QStyleFactory::create(QStringLiteral("fusion")));
  const struct {
    const char* name;
    TColor colour;
  } keys[] = {{"KeyA", clGreen}, {"KeyB", clGreen}, {"KeyC", clRed}};
  for (const auto& key : keys) {
    Find<TButton>(key.name).SetFontColor(key.colour);
    Button(key.name)->setStyle(recorder.get());
    Shown(Button(key.name));
  }
  const auto painted = [&](const char* name) { return recorder->palettes.at(Button(name)); };
  EXPECT_NE(Button("KeyA")->palette().cacheKey(), Button("KeyB")->palette().cacheKey()) << "a palette of its own each";
  EXPECT_EQ(painted("KeyA"), painted("KeyB"));
  EXPECT_NE(painted("KeyA"), painted("KeyC"));
  for (const auto& key : keys) Button(key.name)->setStyle(nullptr);
}

}  // namespace
