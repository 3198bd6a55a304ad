// Start, targets, judged key presses, errors and Finish.
#include "ExerciseFixture.h"

TEST_F(ExerciseTest, StartPresentsOneTargetOnItsKey) {
  Start();
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, QString::fromUtf8("Начало тренировки"));
  EXPECT_EQ(boxes.boxes()[0].text,
            QString::fromUtf8("Перед началом нажмите кнопку \"Enter\". Для завершения - пункт меню \"Закончить\""));
  EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Information);
  EXPECT_EQ(Targets().Length(), 1);
  EXPECT_EQ(Targets(), Target());
  EXPECT_TRUE(Target() == "F" || Target() == "J" || Target() == " ") << Target().Bytes();
  EXPECT_TRUE(Typed().IsEmpty());
  EXPECT_EQ(Errors(), AnsiString("0"));
  EXPECT_EQ(FocusedKey(), Form1->KeyOf(Target()));
  EXPECT_EQ(QApplication::activeWindow(), Form1->Window()) << "typing goes on without a click";
  EXPECT_FALSE(Form1->N2->Enabled());
  EXPECT_TRUE(Form1->N3->Enabled());
  EXPECT_TRUE(Form1->Timer1->Enabled());
  EXPECT_EQ(Form1->Timer1->Interval(), 1000);
}

TEST_F(ExerciseTest, RightKeysKeepTheLineGreenAndLeadFromKeyToKey) {
  Start();
  for (int i = 0; i < 30; ++i) {
    const AnsiString before = Targets();
    TypeTarget();
    EXPECT_EQ(Typed(), before) << i;
    EXPECT_EQ(Targets().Length(), before.Length() + 1) << "the next target follows at once";
    EXPECT_EQ(FocusedKey(), Form1->KeyOf(Target())) << i;
  }
  EXPECT_EQ(Errors(), AnsiString("0"));
  EXPECT_EQ(Form1->Edit2->FontColor(), clGreen);
}

TEST_F(ExerciseTest, SpaceTargetIsOnTheSpaceBarAndPressingItIsRight) {
  Start();
  for (int i = 0; i < 100 && Target() != " "; ++i) TypeTarget();
  ASSERT_EQ(Target(), AnsiString(" "));
  EXPECT_EQ(FocusedKey(), &Key(70));
  Type(' ');
  EXPECT_EQ(Errors(), AnsiString("0"));
  EXPECT_EQ(Typed().SubString(Typed().Length(), 1), AnsiString(" "));
}

TEST_F(ExerciseTest, WrongKeyCountsTurnsTheLineRedAndFinishReportsIt) {
  Start();
  Type('x');
  EXPECT_EQ(Errors(), AnsiString("1"));
  EXPECT_EQ(Form1->Label5->Caption(), AnsiString("X"));
  EXPECT_EQ(Typed(), AnsiString("X"));
  EXPECT_EQ(Form1->Edit2->FontColor(), clRed);
  Type('q', Qt::ControlModifier);  // no shortcut: arrives as its control character
  EXPECT_EQ(Errors(), AnsiString("2"));
  EXPECT_EQ(Typed().Length(), 2);

  const AnsiString targetsBefore = Targets();
  Finish();
  EXPECT_EQ(Targets(), targetsBefore.SubString(1, targetsBefore.Length() - 1));
  EXPECT_EQ(Typed().Length(), 2) << "Finish never changes the typed line";
  ASSERT_EQ(boxes.boxes().size(), 3u);
  EXPECT_EQ(boxes.boxes()[1].caption, QString::fromUtf8("Конец"));
  EXPECT_EQ(boxes.boxes()[1].text, QString::fromUtf8("Вы сделали 2 ошибок"));
  EXPECT_EQ(boxes.boxes()[2].text, QString::fromUtf8("Введенный вами текст не совпадает с нужным"));
  EXPECT_TRUE(Form1->N2->Enabled());
  EXPECT_FALSE(Form1->N3->Enabled());
  EXPECT_FALSE(Form1->Timer1->Enabled());
}

TEST_F(ExerciseTest, FinishAfterRightKeysOnlyShowsNoMismatch) {
  Start();
  for (int i = 0; i < 5; ++i) TypeTarget();
  Finish();
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[1].text, QString::fromUtf8("Вы сделали 0 ошибок"));
  EXPECT_EQ(Targets(), Typed());
}

TEST_F(ExerciseTest, MissedTargetIsNotCountedButBreaksTheMatch) {
  Start();
  Tick();
  EXPECT_EQ(Targets().Length(), 2);
  EXPECT_EQ(Errors(), AnsiString("0"));
  EXPECT_EQ(FocusedKey(), Form1->KeyOf(Target()));
  TypeTarget();  // right for the newest target, but one target was missed
  EXPECT_EQ(Errors(), AnsiString("0"));
  EXPECT_EQ(Form1->Edit2->FontColor(), clRed);
  Finish();
  ASSERT_EQ(boxes.boxes().size(), 3u);
  EXPECT_EQ(boxes.boxes()[2].text, QString::fromUtf8("Введенный вами текст не совпадает с нужным"));
}

TEST_F(ExerciseTest, KeysWhileIdleChangeNothing) {
  Type('f');
  Type('x');
  EXPECT_EQ(Form1->Label5->Caption(), AnsiString("^"));
  EXPECT_EQ(Errors(), AnsiString("0"));
  EXPECT_TRUE(Typed().IsEmpty());
  Start();
  Finish();
  const AnsiString typed = Typed();
  Type('x');
  EXPECT_EQ(Typed(), typed);
  EXPECT_EQ(Errors(), AnsiString("0"));
}

TEST_F(ExerciseTest, LowerCaseLatinAndCyrillicCountAsTheirCapitals) {
  Form1->Edit3->SetText("А О"_cp);  // Russian level 1
  Start();
  for (int i = 0; i < 10; ++i) {
    if (Target() == " ") {
      Type(' ');
    } else {
      Key(1).SetFocus();  // these targets have no key before a layout switch
      TypeTarget();
    }
  }
  EXPECT_EQ(Errors(), AnsiString("0"));
  EXPECT_EQ(Form1->Edit2->FontColor(), clGreen);
}

TEST_F(ExerciseTest, KeyTypedIntoALineIsNotJudged) {
  Start();
  Form1->Edit1->SetFocus();
  Type('x');
  EXPECT_EQ(Errors(), AnsiString("0"));
  EXPECT_TRUE(Typed().IsEmpty());
  Tick();
  EXPECT_EQ(FocusedKey(), Form1->KeyOf(Target())) << "the next target takes the focus back";
}

TEST_F(ExerciseTest, SpeedIsReadOnlyAtStart) {
  Form3->TrackBar1->SetPosition(5);
  Start();
  EXPECT_EQ(Form1->Timer1->Interval(), 5000);
  Form3->TrackBar1->SetPosition(7);
  TypeTarget();
  Tick();
  EXPECT_EQ(Form1->Timer1->Interval(), 5000);
  Finish();
  Start();
  EXPECT_EQ(Form1->Timer1->Interval(), 7000);
}

TEST_F(ExerciseTest, NewExerciseStartsGreenAfterARedOne) {
  Start();
  Type('x');
  Finish();
  EXPECT_EQ(Form1->Edit2->FontColor(), clRed);
  Start();
  EXPECT_EQ(Form1->Edit2->FontColor(), clGreen);
  TypeTarget();
  EXPECT_EQ(Form1->Edit2->FontColor(), clGreen);
}

TEST_F(ExerciseTest, ShorterLevelChosenDuringAnExerciseNeverGivesAnEmptyTarget) {
  dynamic_cast<TMenuItem&>(*Form1->FindComponent("YR23")).Click();
  Start();
  dynamic_cast<TMenuItem&>(*Form1->FindComponent("YR1")).Click();
  for (int i = 0; i < 200; ++i) {
    Tick();
    ASSERT_EQ(Target().Length(), 1) << "draw " << i;
    EXPECT_NE(FocusedKey(), nullptr);
  }
  TypeTarget();
  EXPECT_EQ(Errors(), AnsiString("0"));
}

TEST_F(ExerciseTest, StartAndFinishShortcutsActOnlyWhenEnabled) {
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(boxes.boxes().empty()) << "Finish is disabled while idle";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
  QCoreApplication::sendPostedEvents();  // the activation handed back after the box
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_FALSE(Form1->N2->Enabled());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);  // a typed control character now
  EXPECT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(Errors(), AnsiString("1"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(boxes.boxes().size(), 3u);
  EXPECT_TRUE(Form1->N2->Enabled());
}

TEST_F(ExerciseTest, LinesOfALongExerciseAreNeverCut) {
  Start();
  const AnsiString hours(std::string(40000, 'F'));  // hours of typing
  Form1->Edit1->SetText(hours + Target());
  Form1->Edit2->SetText(hours);
  TypeTarget();
  EXPECT_EQ(Typed().Length(), 40001);
  EXPECT_EQ(Targets().Length(), 40002);
  EXPECT_EQ(Form1->Edit2->FontColor(), clGreen);
}
