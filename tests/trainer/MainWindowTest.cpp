// The main window as built from its stored layout, checked against the rules
// the layout follows rather than against a copy of it.
#include <QAccessible>
#include <QImage>
#include <QMenuBar>
#include <QRect>
#include <map>
#include <set>

#include "TrainerFixture.h"
#include "forms/qt/QtText.h"

namespace {

QRect PlaceOf(const TControl& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }

}  // namespace

using MainWindow = TrainerTest;

TEST_F(MainWindow, ClientAreaIsFixedBelowTheMenuBar) {
  auto* bar = Form1->Window()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Form1->ClientWidth(), 609);
  EXPECT_EQ(Form1->ClientHeight(), 352);
  EXPECT_EQ(Form1->Client()->y(), bar->height());
  EXPECT_GT(bar->height(), 0);
  const QWidget* window = Form1->Window();
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the user cannot resize it";
  EXPECT_EQ(window->size(), QSize(609, 352 + bar->height()));
  EXPECT_EQ(Form1->Left(), 218);
  EXPECT_EQ(Form1->Top(), 127);
  EXPECT_EQ(Form1->Caption(), AnsiString("Quoravex"));
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

TEST_F(MainWindow, KeyboardRowsSpanTheClientAreaWithoutOverlap) {
  std::map<int, std::vector<QRect>> rows;
  for (int n = 1; n <= TForm1::KeyCount; ++n) {
    const TButton& key = Key(n);
    EXPECT_EQ(key.Name(), "Button" + IntToStr(n));
    EXPECT_EQ(key.Height(), 33) << n;
    EXPECT_GE(key.Width(), 33) << n;
    rows[key.Top()].push_back(PlaceOf(key));
  }
  ASSERT_EQ(rows.size(), 6u);
  int expectedTop = 80;
  for (auto& [top, keys] : rows) {
    EXPECT_EQ(top, expectedTop);
    expectedTop += 40;
    std::sort(keys.begin(), keys.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    EXPECT_EQ(keys.front().left(), 8) << "row at " << top;
    EXPECT_EQ(keys.back().left() + keys.back().width(), 601) << "row at " << top;
    for (std::size_t i = 1; i < keys.size(); ++i)
      EXPECT_FALSE(keys[i].intersects(keys[i - 1])) << "row at " << top << ", key " << i;
  }
  EXPECT_EQ(Form1->FindComponent("Button0"), nullptr);
  EXPECT_EQ(Form1->FindComponent("Button72"), nullptr);
}

TEST_F(MainWindow, TabOrderRunsThroughTheKeysThenTheLinesThenTheSpaceBar) {
  std::vector<AnsiString> expected;
  for (int n = 1; n <= 66; ++n) expected.push_back("Button" + IntToStr(n));
  for (const char* name : {"Button69", "Button67", "Button68", "Button71", "Edit1", "Edit2", "Button70"})
    expected.emplace_back(name);

  ShowMainWindow();
  std::vector<AnsiString> seen;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    seen.emplace_back(QApplication::focusWidget()->objectName().toStdString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "Button1") << "Tab wraps round past the hidden Edit3";
}

TEST_F(MainWindow, FirstActivationFocusesEsc) {
  ShowMainWindow();
  EXPECT_TRUE(Key(1).Focused());
  EXPECT_EQ(QApplication::activeWindow(), Form1->Window());
}

TEST_F(MainWindow, FocusedKeyIsMarkedAtAGlance) {
  ShowMainWindow();
  Key(46).SetFocus();
  const QImage focused = Key(46).Widget()->grab().toImage();
  Key(49).SetFocus();
  const QImage unfocused = Key(46).Widget()->grab().toImage();
  ASSERT_EQ(focused.size(), unfocused.size());
  int differing = 0;
  for (int y = 0; y < focused.height(); ++y)
    for (int x = 0; x < focused.width(); ++x)
      if (focused.pixel(x, y) != unfocused.pixel(x, y)) ++differing;
  // Most of the face changes, not a thin focus rectangle.
  EXPECT_GT(differing, focused.width() * focused.height() / 2);
}

TEST_F(MainWindow, EveryKeyHasAnAccessibleName) {
  for (int n = 1; n <= TForm1::KeyCount; ++n) {
    const QString name = Key(n).Widget()->accessibleName();
    const QString expected = n == 70 ? QString::fromUtf8("Пробел") : Key(n).Widget()->property("text").toString();
    EXPECT_EQ(name, expected) << n;
  }
}

TEST_F(MainWindow, InitialState) {
  EXPECT_EQ(Form1->Label2->Caption(), AnsiString("0"));
  EXPECT_EQ(Form1->Label4->Caption(), AnsiString("^"));
  EXPECT_EQ(Form1->Label5->Caption(), AnsiString("^"));
  EXPECT_EQ(Form1->Label1->Caption(), "Ошибки"_cp);
  EXPECT_EQ(Form1->Label3->Caption(), "Символ"_cp);
  EXPECT_EQ(Form1->Label6->Caption(), "Нажато"_cp);
  EXPECT_EQ(Form1->Label1->FontColor(), clRed);
  EXPECT_EQ(Form1->Label2->FontColor(), clRed);
  EXPECT_EQ(Form1->Label4->FontColor(), clGreen);
  EXPECT_TRUE(Form1->Edit1->Text().IsEmpty());
  EXPECT_TRUE(Form1->Edit2->Text().IsEmpty());
  EXPECT_TRUE(Form1->Edit1->ReadOnly());
  EXPECT_TRUE(Form1->Edit2->ReadOnly());
  EXPECT_EQ(Form1->Edit2->FontColor(), clGreen);
  EXPECT_EQ(Form1->Edit3->Text(), AnsiString("F J"));
  EXPECT_FALSE(Form1->Edit3->Visible());
  EXPECT_FALSE(Form1->Timer1->Enabled());
  EXPECT_EQ(Form1->Timer1->Interval(), 1000);
  EXPECT_TRUE(Form1->N2->Enabled());
  EXPECT_FALSE(Form1->N3->Enabled());
  EXPECT_TRUE(Form1->N12->Checked());
  EXPECT_FALSE(Form1->N13->Checked());
  for (int n = 1; n <= TForm1::LevelCount; ++n) {
    auto* level = dynamic_cast<TMenuItem*>(Form1->FindComponent("YR" + IntToStr(n)));
    ASSERT_NE(level, nullptr) << n;
    EXPECT_EQ(level->Hint(), IntToStr(n));
    EXPECT_EQ(level->Checked(), n == 1) << n;
    EXPECT_EQ(level->Caption().Length(), 3) << n;
    EXPECT_EQ(level->Caption()[2], ' ') << n;
    EXPECT_TRUE(level->OnClick) << n;
  }
  for (int n = 1; n <= TForm1::KeyCount; ++n) EXPECT_TRUE(Key(n).OnKeyPress) << n;
}

TEST_F(MainWindow, LevelPairsNameDistinctKeyCharacters) {
  std::set<char> seen;
  for (int n = 1; n <= TForm1::LevelCount; ++n) {
    const AnsiString pair = dynamic_cast<TMenuItem&>(*Form1->FindComponent("YR" + IntToStr(n))).Caption();
    for (const char c : {pair[1], pair[3]}) {
      EXPECT_TRUE(seen.insert(c).second) << "level " << n << " repeats " << c;
      EXPECT_NE(Form1->KeyOf(AnsiString(c)), nullptr) << "level " << n << ": no key for " << c;
    }
  }
  EXPECT_EQ(seen.size(), 46u);
}

TEST_F(MainWindow, MenuTree) {
  struct Item {
    const char* name;
    const char* caption;
    const char* shortcut;
    std::vector<Item> children;
  };
  std::vector<Item> levels;
  for (int n = 1; n <= TForm1::LevelCount; ++n) levels.push_back({nullptr, nullptr, "", {}});
  const std::vector<Item> expected = {
      {"wteew1", "Т&ренажер", "",
       {{"N2", "&Начать", "Ctrl+S", {}},
        {"N3", "&Закончить", "Ctrl+Z", {}},
        {"N11", "&Раскладка", "", {{"N12", "Английская", "", {}}, {"N13", "Русская", "", {}}}},
        {"N8", "&Скорость", "", {{"N9", "Автоопределние", "Ctrl+A", {}}, {"N10", "Уровень", "Ctrl+U", {}}}},
        {"N1", "У&ровень", "", levels}}},
      {"N4", "&?", "", {{"N5", "Помощь", "", {}}, {"N6", "О программе", "", {}}}},
      {"N7", "В&ыход", "", {}},
  };
  std::function<void(const std::vector<Item>&, std::function<TMenuItem*(int)>, int, const std::string&)> check =
      [&](const std::vector<Item>& items, std::function<TMenuItem*(int)> at, int count, const std::string& path) {
        ASSERT_EQ(count, static_cast<int>(items.size())) << path;
        for (int i = 0; i < count; ++i) {
          const Item& want = items[static_cast<std::size_t>(i)];
          TMenuItem* got = at(i);
          const std::string here = path + "/" + got->Name().Bytes();
          const AnsiString name = want.name ? AnsiString(want.name) : "YR" + IntToStr(i + 1);
          EXPECT_EQ(got->Name(), name) << here;
          if (want.caption) {
            EXPECT_EQ(forms::ToQt(got->Caption()), QString::fromUtf8(want.caption)) << here;
          }
          EXPECT_EQ(got->ShortCut(), AnsiString(want.shortcut)) << here;
          check(want.children, [got](int k) { return got->Items(k); }, got->Count(), here);
        }
      };
  check(expected, [](int k) { return Form1->MainMenu2->Items(k); }, Form1->MainMenu2->Count(), "");
}
