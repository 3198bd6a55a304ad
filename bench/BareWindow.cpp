#include "BareWindow.h"

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPainter>
#include <QString>

#include "LitFace.h"
#include "trainer/Keyboard.h"

namespace {

QFont Font(int pixels, bool bold) {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

void Colour(QWidget* widget, QPalette::ColorRole role, Qt::GlobalColor colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

}  // namespace

void BareKey::paintEvent(QPaintEvent* event) {
  if (!lit) {
    QPushButton::paintEvent(event);
    return;
  }
  QPainter painter(this);
  const QRect face = rect().adjusted(1, 1, -1, -1);
  painter.fillRect(face, QColor::fromRgb(kLitFaceRgb));
  painter.setPen(Qt::white);
  painter.drawText(face, Qt::AlignCenter, text());
}

BareWindow::BareWindow() {
  window.setWindowTitle(QStringLiteral("Reference"));
  window.setFont(Font(11, false));

  auto* bar = new QMenuBar(&window);
  QMenu* trainer = bar->addMenu(QStringLiteral("Т&ренажер"));
  trainer->addAction(QStringLiteral("&Начать"));
  trainer->addAction(QStringLiteral("&Закончить"));
  QMenu* layouts = trainer->addMenu(QStringLiteral("&Раскладка"));
  layouts->addAction(QStringLiteral("Английская"));
  layouts->addAction(QStringLiteral("Русская"));
  QMenu* speed = trainer->addMenu(QStringLiteral("&Скорость"));
  speed->addAction(QStringLiteral("Автоопределние"));
  speed->addAction(QStringLiteral("Уровень"));
  QMenu* levels = trainer->addMenu(QStringLiteral("У&ровень"));
  for (int level = 1; level <= 23; ++level) levels->addAction(QString::number(level));
  QMenu* help = bar->addMenu(QStringLiteral("&?"));
  help->addAction(QStringLiteral("Помощь"));
  help->addAction(QStringLiteral("О программе"));
  bar->addAction(QStringLiteral("В&ыход"));
  const int barHeight = bar->sizeHint().height();
  bar->setGeometry(0, 0, 609, barHeight);

  auto* client = new QWidget(&window);
  client->setGeometry(0, barHeight, 609, 352);
  window.setFixedSize(609, 352 + barHeight);

  const struct {
    int left, width;
    const char* caption;
    Qt::GlobalColor colour;
  } labels[] = {{8, 78, "Ошибки", Qt::red},  {104, 45, "0", Qt::red},      {168, 76, "Символ", Qt::darkGreen},
                {264, 45, "^", Qt::darkGreen}, {424, 45, "^", Qt::darkGreen}, {328, 75, "Нажато", Qt::darkGreen}};
  for (const auto& l : labels) {
    auto* label = new QLabel(QString::fromUtf8(l.caption), client);
    if (&l == &labels[1]) errors = label;
    label->setFont(Font(19, true));
    Colour(label, QPalette::WindowText, l.colour);
    label->setGeometry(l.left, 8, l.width, 24);
  }

  const int lineTops[] = {48, 320};
  for (const int top : lineTops) {
    auto* line = new QLineEdit(client);
    line->setReadOnly(true);
    line->setFont(Font(13, true));
    line->setGeometry(8, top, 593, 24);
    (top == lineTops[0] ? typed : targets) = line;
  }
  auto* hidden = new QLineEdit(QStringLiteral("F J"), client);
  hidden->setGeometry(120, 48, 129, 21);
  hidden->hide();

  for (const KeyPlace& k : kKeyboard) {
    auto* button = new BareKey(QString::fromUtf8(k.caption), client);
    button->setFont(Font(11, true));
    Colour(button, QPalette::ButtonText, Qt::darkGreen);
    button->setGeometry(k.left, k.top, k.width, kKeyHeight);
    keys.push_back(button);
  }

  window.move(218, 127);
  window.show();
}
