// The speed regulator: its label follows the track bar at once, shown or hidden.
#include "TrainerFixture.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "support/ActiveWindow.h"

using Regulator = TrainerTest;

TEST_F(Regulator, LabelShowsTheSecondsInBlackBelowFiftyAndRedFromFifty) {
  EXPECT_EQ(Form3->TrackBar1->Position(), 1);
  EXPECT_EQ(Form3->Label2->Caption(), "1 секунд"_cp);
  EXPECT_EQ(Form3->Label2->FontColor(), clBlack);
  const struct {
    int position;
    const char* caption;
    TColor color;
  } cases[] = {{49, "49", clBlack}, {50, "50", clRed}, {100, "100", clRed}, {1, "1", clBlack}};
  for (const auto& c : cases) {
    Form3->TrackBar1->SetPosition(c.position);
    EXPECT_EQ(Form3->Label2->Caption(), c.caption + " секунд"_cp) << c.position;
    EXPECT_EQ(Form3->Label2->FontColor(), c.color) << c.position;
  }
}

TEST_F(Regulator, PositionStaysWithinOneToHundred) {
  Form3->TrackBar1->SetPosition(0);
  EXPECT_EQ(Form3->TrackBar1->Position(), 1);
  Form3->TrackBar1->SetPosition(1600 / 15 * 10);
  EXPECT_EQ(Form3->TrackBar1->Position(), 100);
  EXPECT_EQ(Form3->Label2->Caption(), "100 секунд"_cp);
}

TEST_F(Regulator, ChangeWhileHiddenIsInTheLabelWhenShown) {
  ASSERT_FALSE(Form3->Visible());
  Form3->TrackBar1->SetPosition(64);
  Form1->N10->Click();
  EXPECT_TRUE(Form3->Visible());
  EXPECT_EQ(Form3->Label2->Caption(), "64 секунд"_cp);
  EXPECT_EQ(Form3->Label2->FontColor(), clRed);
  Form1->N10->Click();  // shown already: brought to the front, nothing else
  EXPECT_TRUE(Form3->Visible());
  EXPECT_EQ(Form3->TrackBar1->Position(), 64);
}

TEST_F(Regulator, UserMovesTheSliderByOneWithTheKeyboard) {
  Form1->N10->Click();
  ASSERT_TRUE(WaitUntilActive(Form3->Window()));
  QWidget* slider = Form3->TrackBar1->Widget();
  slider->setFocus();
  QTest::keyClick(slider, Qt::Key_Right);
  EXPECT_EQ(Form3->TrackBar1->Position(), 2);
  EXPECT_EQ(Form3->Label2->Caption(), "2 секунд"_cp);
  QTest::keyClick(slider, Qt::Key_Left);
  QTest::keyClick(slider, Qt::Key_Left);
  EXPECT_EQ(Form3->TrackBar1->Position(), 1);
  QTest::keyClick(slider, Qt::Key_End);
  EXPECT_EQ(Form3->TrackBar1->Position(), 100);
}

TEST_F(Regulator, NoTimerRunsWhileIdle) {
  // The label follows the track bar's own change notification: nothing polls.
  for (TForm* form : {static_cast<TForm*>(Form1), static_cast<TForm*>(Form2), static_cast<TForm*>(Form3),
                      static_cast<TForm*>(AboutBox)})
    for (const auto& component : form->Components())
      if (auto* timer = dynamic_cast<TTimer*>(component.get())) {
        EXPECT_FALSE(timer->Enabled()) << timer->Name().Bytes();
      }
}
