// A read-only line of thousands of letters, whose widget holds only the part
// around the caret: what the user selects and copies through the context
// menu is of the whole line. (What a screen reader is told of it needs Qt's
// bridge to the accessibility bus, which the offscreen platform lacks: the
// end-to-end tests listen on a real bus.)
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <string>

#include "TestForm.h"
#include "forms/qt/LongLine.h"
#include "forms/qt/QtText.h"
#include "forms/qt/Widgets.h"

namespace {

// Pixels in which two pictures of one size differ by more than `tolerance` in
// a channel; all of them when the sizes differ.
int Differing(const QImage& a, const QImage& b, int tolerance) {
  if (a.size() != b.size()) return a.width() * a.height() + 1;
  const QImage x = a.convertToFormat(QImage::Format_ARGB32);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32);
  int count = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int column = 0; column < x.width(); ++column) {
      const QRgb p = x.pixel(column, row);
      const QRgb q = y.pixel(column, row);
      const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
      if (most > tolerance) ++count;
    }
  return count;
}

class LongLine : public StandardFormTest {
 protected:
  void SetUp() override {
    StandardFormTest::SetUp();
    std::string letters;
    for (int i = 0; letters.size() < kLetters; ++i)
      letters += static_cast<char>(i % 7 == 6 ? ' ' : 0xE0 + (i * 5) % 32);  // а..я and spaces
    line().SetText(AnsiString(letters));
    ASSERT_GT(edit()->text().size(), 0);
    ASSERT_LT(edit()->text().size(), 1000) << "the widget holds a part, not the whole line";
  }
  TEdit& line() const { return Find<TEdit>("Line"); }
  QLineEdit* edit() const { return static_cast<QLineEdit*>(line().Widget()); }

  // Opens the line's context menu as the menu key does and chooses the item
  // of Qt's standard menu that has `name`, or in Qt 6.4, which names none,
  // QLineEdit's `text`; false when it is not there or not enabled. Chosen as
  // the menu does on a click (Qt 6.8's menu takes no click this soon after
  // it opened).
  bool ChooseFromContextMenu(const char* name, const char* text) const {
    QContextMenuEvent open(QContextMenuEvent::Keyboard, QPoint(5, 5), edit()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit(), &open);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return false;
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      const bool named = action->objectName().isEmpty()
                             ? action->text().section('\t', 0, 0) == QLineEdit::tr(text)
                             : action->objectName() == QLatin1String(name);
      if (named && action->isEnabled()) chosen = action;
    }
    menu->close();
    if (chosen != nullptr) chosen->trigger();
    return chosen != nullptr;
  }

  // The line holding `text`, its last letters appended after the first.
  void PaintedByTheLine(const std::string& text) const {
    line().SetText(AnsiString(text.substr(0, 1)));
    line().SetText(line().Text() + AnsiString(text.substr(1)));
  }

  static constexpr std::size_t kLetters = 3300;
};

TEST_F(LongLine, TheContextMenuSelectsAndCopiesTheWholeLine) {
  line().SetSelStart(1700);
  QApplication::clipboard()->clear();
  ASSERT_TRUE(ChooseFromContextMenu("select-all", "Select All"));
  EXPECT_EQ(line().SelStart(), 0);
  EXPECT_EQ(line().SelLength(), line().Text().Length());
  ASSERT_TRUE(ChooseFromContextMenu("edit-copy", "&Copy"));
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), forms::ToQt(line().Text()).toStdString());
  EXPECT_FALSE(ChooseFromContextMenu("select-all", "Select All")) << "Select All offered with the whole line selected";

  // A piece the user selected is copied as it is.
  line().SetSelStart(3000);
  line().SetSelLength(250);
  ASSERT_TRUE(ChooseFromContextMenu("edit-copy", "&Copy"));
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), forms::ToQt(line().Text().SubString(3001, 250)).toStdString());
}

// Typed letter by letter, the widget lays out and draws only about what the
// field shows: with the focus it holds a part hardly wider than the field;
// without, as while the keys have it, its text is not touched at all and the
// line paints the field.
TEST_F(LongLine, LetterByLetterTheWidgetHoldsLittleOrNothing) {
  for (const bool focused : {true, false}) {
    SCOPED_TRACE(focused ? "focused" : "not focused");
    if (focused) edit()->setFocus();
    else edit()->clearFocus();
    ASSERT_EQ(edit()->hasFocus(), focused);
    line().SetText("");
    const QFontMetrics metrics = edit()->fontMetrics();
    int widest = 0;
    QString first;  // the widget's text after the first letter, which replaced the empty text
    for (int i = 0; i < 2000; ++i) {
      line().SetText(line().Text() + AnsiString(i % 5 == 4 ? " " : "\xE6"));  // ж
      widest = std::max(widest, metrics.horizontalAdvance(edit()->text()));
      if (i == 0) first = edit()->text();
    }
    EXPECT_EQ(line().Text().Length(), 2000);
    EXPECT_EQ(line().SelStart(), 2000);
    EXPECT_EQ(forms::LongLine::Of(edit())->Resting(), !focused);
    if (focused) {
      EXPECT_GE(widest, edit()->width()) << "the part does not fill the field";
      EXPECT_LT(widest, 2 * edit()->width());
      EXPECT_TRUE(forms::ToQt(line().Text()).endsWith(edit()->text())) << "the part is not the end of the line";
    } else {
      EXPECT_EQ(edit()->text(), first) << "the widget's text was set";
    }
  }
}

// Painted by the line, letter by letter, the field shows what the widget
// shows holding the whole text, its caret at the end: pixel for pixel, while
// the text fits and once it runs past the field, with spaces, a control
// character (shown as a space), pairs that the font kerns and every character
// of the code page, in either colour.
TEST_F(LongLine, PaintedByTheLineItLooksAsTheWidgetShowsIt) {
  std::string cyrillic;
  while (cyrillic.size() < 300) cyrillic += "\xC9\xD6\xD3\xCA\xC5\xCD \xC3\xD8\xD9\xC7\xD5\xDA ";  // ЙЦУКЕН ГШЩЗХЪ
  std::string kerned;
  while (kerned.size() < 200) kerned += "FAVATAWAYAVTAVAYA.,VAL'T";
  std::string codePage;  // every byte from the space up, twice: DEL and a soft hyphen among them
  while (codePage.size() < 400)
    for (int byte = 0x20; byte <= 0xFF; ++byte) codePage += static_cast<char>(byte);
  const struct {
    const char* name;
    std::string text;
    TColor colour;
  } cases[] = {
      {"Cyrillic and spaces", cyrillic + "\xC6 ", clGreen},
      {"Escape among them", cyrillic.substr(0, 40) + "\x1B" + cyrillic.substr(0, 40), clRed},
      {"kerned pairs", kerned, clGreen},
      {"the whole code page", codePage, clRed},
  };
  edit()->clearFocus();
  for (const auto& c : cases) {
    line().SetFontColor(c.colour);
    line().SetText(AnsiString(c.text.substr(0, 1)));
    for (std::size_t i = 1; i < c.text.size(); ++i) {
      SCOPED_TRACE(testing::Message() << c.name << ", letter " << i);
      line().SetText(line().Text() + AnsiString(c.text.substr(i, 1)));
      ASSERT_TRUE(forms::LongLine::Of(edit())->Resting());
      QLineEdit whole(edit()->parentWidget());
      whole.setStyle(edit()->style());
      whole.setFont(edit()->font());
      whole.setPalette(edit()->palette());
      whole.setGeometry(edit()->geometry());
      whole.setReadOnly(true);
      whole.setText(forms::ToQt(line().Text()));
      ASSERT_EQ(Differing(edit()->grab().toImage(), whole.grab().toImage(), 0), 0);
    }
  }
}

// A click on the field the line paints puts the caret between the letters
// clicked, as the widget then shows them.
TEST_F(LongLine, AClickOnThePaintedFieldPutsTheCaretWhereItFalls) {
  edit()->clearFocus();
  PaintedByTheLine(std::string(400, '\xE6'));  // ж
  ASSERT_TRUE(forms::LongLine::Of(edit())->Resting());
  const int advance = edit()->fontMetrics().horizontalAdvance(QChar(0x0436));
  const QStyleOptionFrame panel = static_cast<forms::LineEdit*>(edit())->FrameOption();
  const QRect contents = edit()->style()->subElementRect(QStyle::SE_LineEditContents, &panel, edit());
  // The text ends at the right edge of the text area, two pixels inside it.
  const QPoint tenFromTheEnd(contents.right() - 2 - 10 * advance - advance / 3, edit()->height() / 2);
  QTest::mouseClick(edit(), Qt::LeftButton, Qt::NoModifier, tenFromTheEnd);
  EXPECT_FALSE(forms::LongLine::Of(edit())->Resting());
  EXPECT_EQ(line().SelStart(), 390);
  EXPECT_EQ(line().SelLength(), 0);
}

// The frame is drawn once and copied: it must look as Fusion draws it, at
// every size and whether the field has the focus or not.
TEST_F(LongLine, ItsFrameLooksAsTheStyleDrawsIt) {
  ASSERT_EQ(QApplication::style()->name().toLower(), "fusion");
  ASSERT_NE(edit()->style(), QApplication::style()) << "the frame is not kept";
  QStyle* plain = QStyleFactory::create("fusion");
  QStyle* kept = edit()->style();
  const auto drawnBoth = [&] {
    const QImage copied = edit()->grab().toImage();
    edit()->setStyle(plain);
    const QImage drawn = edit()->grab().toImage();
    edit()->setStyle(kept);
    return std::pair{copied, drawn};
  };
  for (const bool focused : {false, true}) {
    for (const int width : {edit()->width(), edit()->width() / 2}) {
      SCOPED_TRACE(testing::Message() << "focused " << focused << ", width " << width);
      edit()->resize(width, edit()->height());
      if (focused) edit()->setFocus();
      else edit()->clearFocus();
      QApplication::processEvents();
      ASSERT_EQ(edit()->hasFocus(), focused);
      const auto [copied, drawn] = drawnBoth();
      // Laid over the field, the copy's half-transparent strokes may round
      // one level apart from strokes drawn onto it; nothing more.
      EXPECT_EQ(Differing(copied, drawn, 1), 0);
    }
  }
  delete plain;
}

}  // namespace
