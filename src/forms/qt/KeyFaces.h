#pragma once
// The faces of a push button kept as pictures: its ordinary face and the
// marked face it wears as the next key to press. At every typed key two keys
// of the on-screen keyboard repaint, and laying out a one-letter caption and
// stroking a rim cost far more than copying the key's few thousand pixels.
// A face is kept from its second paint on (most keys are painted once, as
// the window appears), and drawn again only when something that decides its
// picture changed.
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>
#include <optional>

class QPainter;
class QStyle;
class QWidget;

namespace forms {

class KeyFaces {
 public:
  // Everything a face's picture depends on, beyond the scale it is painted at.
  struct Look {
    bool marked = false;
    QSize size;
    const QStyle* style = nullptr;
    unsigned state = 0;  // the style option's
    int features = 0;
    QString text;
    qint64 icon = 0;
    QSize iconSize;
    qint64 palette = 0;
    int colourGroup = 0;
    int direction = 0;
    QFont font;
    int dpiX = 0, dpiY = 0;
    bool operator==(const Look&) const = default;
  };
  using Draw = std::function<void(QPainter&)>;

  // Paints the face of `widget` that `look` describes, with `painter` begun
  // on the widget and not changed since, from its picture, which `draw`
  // draws first where it is missing or out of date. False at a face's first
  // paint in a look (whose picture is drawn at the next), and where the picture
  // would not be what `draw` paints on the widget: the face is then to be
  // drawn on `painter` as ever.
  bool Paint(QPainter& painter, const QWidget& widget, const Look& look, const Draw& draw);
  // The pictures are drawn again at their next paint.
  void Forget() { faces_ = {}; }
  // Whether the last paint showed a kept picture.
  bool ShownKept() const { return shownKept_; }
  // How many pictures have been drawn.
  int Drawn() const { return drawn_; }

 private:
  struct Face {
    Look look;
    qreal ratio = 1;
    QImage picture;  // null: this face is drawn afresh at every paint
    bool tried = false;  // whether the picture was drawn (it is at the second paint)
  };

  std::array<std::optional<Face>, 2> faces_;  // ordinary, marked
  bool shownKept_ = false;
  int drawn_ = 0;
};

}  // namespace forms
