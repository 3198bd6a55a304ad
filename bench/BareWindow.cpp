#include "BareWindow.h"

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPainter>
#include <QString>
#include <iterator>

#include "LitFace.h"

namespace {

struct Key {
  int left, top, width;
  const char* caption;
};

// The trainer's keyboard: 13 function keys, then the five rows below them.
constexpr Key kKeys[] = {
    {8, 80, 33, "Esc"},         {72, 80, 33, "F1"},         {112, 80, 33, "F2"},      {152, 80, 33, "F3"},
    {192, 80, 33, "F4"},        {256, 80, 33, "F5"},        {296, 80, 33, "F6"},      {336, 80, 33, "F7"},
    {376, 80, 33, "F8"},        {448, 80, 33, "F9"},        {488, 80, 33, "F10"},     {528, 80, 33, "F11"},
    {568, 80, 33, "F12"},       {8, 120, 33, "`"},          {48, 120, 33, "1"},       {88, 120, 33, "2"},
    {128, 120, 33, "3"},        {168, 120, 33, "4"},        {208, 120, 33, "5"},      {248, 120, 33, "6"},
    {288, 120, 33, "7"},        {328, 120, 33, "8"},        {368, 120, 33, "9"},      {408, 120, 33, "0"},
    {448, 120, 33, "-"},        {488, 120, 33, "="},        {528, 120, 73, "Backspace"},
    {8, 160, 49, "Tab"},        {64, 160, 33, "Q"},         {104, 160, 33, "W"},      {144, 160, 33, "E"},
    {184, 160, 33, "R"},        {224, 160, 33, "T"},        {264, 160, 33, "Y"},      {304, 160, 33, "U"},
    {344, 160, 33, "I"},        {384, 160, 33, "O"},        {424, 160, 33, "P"},      {464, 160, 33, "["},
    {504, 160, 33, "]"},        {544, 160, 57, "\\"},       {8, 200, 65, "Caps Lock"}, {80, 200, 33, "A"},
    {120, 200, 33, "S"},        {160, 200, 33, "D"},        {200, 200, 33, "F"},      {240, 200, 33, "G"},
    {280, 200, 33, "H"},        {320, 200, 33, "J"},        {360, 200, 33, "K"},      {400, 200, 33, "L"},
    {440, 200, 33, ";"},        {480, 200, 33, "'"},        {520, 200, 81, "Enter"},  {8, 240, 89, "Shift"},
    {104, 240, 33, "Z"},        {144, 240, 33, "X"},        {184, 240, 33, "C"},      {224, 240, 33, "V"},
    {264, 240, 33, "B"},        {304, 240, 33, "N"},        {344, 240, 33, "M"},      {384, 240, 33, ","},
    {424, 240, 33, "."},        {464, 240, 33, "/"},        {504, 240, 97, "Shift"},  {8, 280, 65, "Ctrl"},
    {536, 280, 65, "Ctrl"},     {80, 280, 57, "Alt"},       {144, 280, 321, " "},     {472, 280, 57, "Alt"},
};
static_assert(std::size(kKeys) == 71);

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

  for (const Key& k : kKeys) {
    auto* button = new BareKey(QString::fromLatin1(k.caption), client);
    button->setFont(Font(11, true));
    Colour(button, QPalette::ButtonText, Qt::darkGreen);
    button->setGeometry(k.left, k.top, k.width, 33);
    keys.push_back(button);
  }

  window.move(218, 127);
  window.show();
}
