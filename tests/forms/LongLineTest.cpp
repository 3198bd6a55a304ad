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
#include <string>

#include "TestForm.h"
#include "forms/qt/LongLine.h"
#include "forms/qt/QtText.h"

namespace {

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

}  // namespace
