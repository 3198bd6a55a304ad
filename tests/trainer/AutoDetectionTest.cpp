// The speed auto-detection window: the count, the accepted spellings, the
// result set on the regulator and reported.
#include <QClipboard>

#include "ExerciseFixture.h"
#include "Unit2.h"
#include "support/ActiveWindow.h"

namespace {

// Types text into a widget as a keyboard would, one key per character.
void TypeInto(QWidget* widget, const QString& text) {
  for (const QChar ch : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
}

void Seconds(int count) {
  for (int i = 0; i < count; ++i) Form2->Timer1->Tick();
}

}  // namespace

class AutoDetection : public ExerciseTest {
 protected:
  void SetUp() override {
    ExerciseTest::SetUp();
    Ticks = 0;
    Form1->N9->Click();
    ASSERT_TRUE(Form2->Visible());
  }
  static void Begin() { Form2->Button1->Click(); }
  static void Enter(const AnsiString& text) { Form2->Edit1->SetText(text); }
};

TEST_F(AutoDetection, ResultIsTheCountAndTheSecondsPerLetter) {
  const struct {
    int seconds;
    int perLetter;
    int regulator;
  } cases[] = {{10, 1, 1}, {29, 1, 1}, {30, 2, 2}, {44, 2, 2}, {45, 3, 3}, {1600, 106, 100}};
  for (const auto& c : cases) {
    const std::size_t before = boxes.boxes().size();
    Begin();
    Seconds(c.seconds);
    Enter("автоопределение"_cp);
    ASSERT_EQ(boxes.boxes().size(), before + 1) << c.seconds;
    const ShownBox& box = boxes.boxes().back();
    EXPECT_EQ(box.caption, QString::fromUtf8("Ваша скорость"));
    EXPECT_EQ(box.icon, QMessageBox::Information);
    EXPECT_EQ(box.text, QString::fromUtf8("Вы ввели текст за %1 секунд. Ваша скорость - %2 секунд на букву.")
                            .arg(c.seconds)
                            .arg(c.perLetter));
    EXPECT_EQ(Form3->TrackBar1->Position(), c.regulator) << c.seconds;
    EXPECT_EQ(Form3->Label2->Caption(), IntToStr(c.regulator) + " секунд"_cp);
    EXPECT_FALSE(Form2->Timer1->Enabled());
    EXPECT_EQ(Ticks, 0);
    EXPECT_EQ(Form2->Edit1->Text(), "автоопределение"_cp) << "the word stays in the field";
  }
}

TEST_F(AutoDetection, OnlyTheThreeSpellingsEndTheCount) {
  const AnsiString rejected[] = {
      "автоОпределение"_cp, " автоопределение"_cp, "автоопределение "_cp, "AВТООПРЕДЕЛЕНИЕ"_cp /* Latin A */,
      "автоопределени"_cp,  "aвтоопределение"_cp /* Latin a */,
  };
  Begin();
  for (const AnsiString& text : rejected) {
    Enter(text);
    EXPECT_TRUE(boxes.boxes().empty()) << text.Bytes();
    EXPECT_TRUE(Form2->Timer1->Enabled());
  }
  for (const AnsiString& accepted : {"Автоопределение"_cp, "АВТООПРЕДЕЛЕНИЕ"_cp, "автоопределение"_cp}) {
    Begin();
    Seconds(45);
    Enter(accepted);
    EXPECT_EQ(Form3->TrackBar1->Position(), 3) << accepted.Bytes();
    Form3->TrackBar1->SetPosition(1);
  }
  EXPECT_EQ(boxes.boxes().size(), 3u);
}

TEST_F(AutoDetection, TypingAndPastingTheWord) {
  Begin();
  ASSERT_TRUE(WaitUntilActive(Form2->Window()));
  EXPECT_TRUE(Form2->Edit1->Focused());
  Seconds(20);
  QApplication::clipboard()->setText(QString::fromUtf8("автоопределение"));
  QTest::keyClick(Form2->Edit1->Widget(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(boxes.boxes().size(), 1u) << "the pasted word gives the result at once";
  EXPECT_TRUE(boxes.boxes()[0].text.contains(QString::fromUtf8("за 20 секунд")));

  Begin();
  EXPECT_TRUE(Form2->Edit1->Text().IsEmpty());
  Seconds(60);
  TypeInto(Form2->Edit1->Widget(), QString::fromUtf8("автоопределени"));
  EXPECT_EQ(boxes.boxes().size(), 1u);
  TypeInto(Form2->Edit1->Widget(), QString::fromUtf8("е"));
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(Form3->TrackBar1->Position(), 4);
}

TEST_F(AutoDetection, StartingAgainRestartsTheCount) {
  Begin();
  Seconds(100);
  Enter("автоопре"_cp);
  Begin();
  EXPECT_TRUE(Form2->Edit1->Text().IsEmpty());
  Seconds(30);
  Enter("автоопределение"_cp);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_TRUE(boxes.boxes()[0].text.contains(QString::fromUtf8("за 30 секунд")));
}

TEST_F(AutoDetection, CountGoesOnWhileTheWindowIsHidden) {
  Begin();
  Seconds(10);
  Form2->Window()->close();
  EXPECT_FALSE(Form2->Visible());
  EXPECT_TRUE(Form2->Timer1->Enabled());
  Seconds(300);
  Form1->N9->Click();
  Enter("автоопределение"_cp);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_TRUE(boxes.boxes()[0].text.contains(QString::fromUtf8("за 310 секунд")));
  EXPECT_EQ(Form3->TrackBar1->Position(), 20);
}

TEST_F(AutoDetection, TheWordWithoutARunningCountDoesNothing) {
  Form3->TrackBar1->SetPosition(7);
  Enter("автоопределение"_cp);  // "Начать" never pressed
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(Form3->TrackBar1->Position(), 7);

  Begin();
  Seconds(45);
  Enter("автоопределение"_cp);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  Enter("автоопределени"_cp);  // produced again after the result
  Enter("автоопределение"_cp);
  EXPECT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(Form3->TrackBar1->Position(), 3);
}

TEST_F(AutoDetection, InstructionsAndButton) {
  EXPECT_EQ(Form2->RichEdit1->Text(),
            "Введите в тектовое поле слово \n\"автоопределение\". \nПеред началом нажмите кнопку."_cp);
  EXPECT_EQ(Form2->Button1->Caption(), "Начать"_cp);
  EXPECT_FALSE(Form2->Timer1->Enabled());
  EXPECT_EQ(Form2->Timer1->Interval(), 1000);
}
