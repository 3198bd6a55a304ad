#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "TestForm.h"
#include "forms/qt/ControlColors.h"
#include "forms/qt/QtText.h"
#include "forms/qt/Tip.h"

namespace {

using Controls = StandardFormTest;

TEST_F(Controls, EditOnChangeRunsOnEveryChangeByTheUserAndTheProgram) {
  TEdit& input = Find<TEdit>("Input");
  int changes = 0;
  input.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &input);
    ++changes;
  };
  input.SetText("ab");
  EXPECT_EQ(changes, 1);
  input.SetSelStart(2);
  input.SetSelText("c");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(input.Text(), AnsiString("abc"));

  input.SetFocus();
  Type(Qt::Key_D, "d");
  Type(static_cast<Qt::Key>(0x0416), QString::fromUtf8("ж"));
  Press(Qt::Key_Backspace);
  EXPECT_EQ(changes, 5);
  EXPECT_EQ(input.Text(), AnsiString("abcd"));

  // The read-only line changes only by the program, and says so too.
  TEdit& line = Find<TEdit>("Line");
  int lineChanges = 0;
  line.OnChange = [&](TObject*) { ++lineChanges; };
  line.SetText("D K");
  line.SetSelStart(0);
  line.SetSelLength(1);
  line.SetSelText("");
  EXPECT_EQ(lineChanges, 2);
}

TEST_F(Controls, EditSelection) {
  TEdit& input = Find<TEdit>("Input");
  input.SetText("Hello");
  input.SetSelStart(1);
  EXPECT_EQ(input.SelStart(), 1);
  EXPECT_EQ(input.SelLength(), 0);
  EXPECT_EQ(input.SelText(), AnsiString());

  input.SetSelLength(3);
  EXPECT_EQ(input.SelStart(), 1);
  EXPECT_EQ(input.SelLength(), 3);
  EXPECT_EQ(input.SelText(), AnsiString("ell"));

  input.SetSelLength(100);  // cut at the end of the text
  EXPECT_EQ(input.SelStart(), 1);
  EXPECT_EQ(input.SelLength(), 4);
  EXPECT_EQ(input.SelText(), AnsiString("ello"));

  input.SetSelText("ipp");  // replaces the selection; the caret after it
  EXPECT_EQ(input.Text(), AnsiString("Hipp"));
  EXPECT_EQ(input.SelStart(), 4);
  EXPECT_EQ(input.SelLength(), 0);

  input.SetSelStart(0);  // no selection: inserts at the caret
  input.SetSelText(">");
  EXPECT_EQ(input.Text(), AnsiString(">Hipp"));
  EXPECT_EQ(input.SelStart(), 1);

  input.SetSelStart(2);
  input.SetSelLength(2);
  input.SetSelStart(3);  // drops the selection
  EXPECT_EQ(input.SelStart(), 3);
  EXPECT_EQ(input.SelLength(), 0);

  input.SetSelStart(99);
  EXPECT_EQ(input.SelStart(), 5);
  input.SetSelLength(2);
  EXPECT_EQ(input.SelLength(), 0);
  input.SetSelStart(-3);
  EXPECT_EQ(input.SelStart(), 0);
  input.SetSelLength(-2);
  EXPECT_EQ(input.SelLength(), 0);
}

TEST_F(Controls, RemovingTheLastCharacterOfAnEdit) {
  // As a typing line takes back a character: select from Length-1 with length
  // Length, replace with nothing. Also on the read-only line.
  for (const char* name : {"Input", "Line"}) {
    SCOPED_TRACE(name);
    TEdit& edit = Find<TEdit>(name);
    edit.SetText("абв"_cp);
    int changes = 0;
    edit.OnChange = [&](TObject*) { ++changes; };
    edit.SetSelStart(edit.Text().Length() - 1);
    edit.SetSelLength(edit.Text().Length());
    EXPECT_EQ(edit.SelText(), "в"_cp);
    edit.SetSelText("");
    EXPECT_EQ(edit.Text(), "аб"_cp);
    EXPECT_EQ(changes, 1);

    edit.SetText("x");
    edit.SetSelStart(edit.Text().Length() - 1);
    edit.SetSelLength(edit.Text().Length());
    edit.SetSelText("");
    EXPECT_TRUE(edit.Text().IsEmpty());
  }
}

TEST_F(Controls, SetSelTextWorksOnAReadOnlyEdit) {
  TEdit& line = Find<TEdit>("Line");
  ASSERT_TRUE(line.ReadOnly());
  line.SetSelStart(1);
  line.SetSelLength(1);
  line.SetSelText("-");
  EXPECT_EQ(line.Text(), AnsiString("F-J"));
  EXPECT_TRUE(line.ReadOnly());
  EXPECT_EQ(line.SelStart(), 2);
  // The user still cannot type into it.
  line.SetFocus();
  Type(Qt::Key_Q, "q");
  EXPECT_EQ(line.Text(), AnsiString("F-J"));
}

TEST_F(Controls, FontColourIsTheColourTheTextIsDrawnIn) {
  struct Case {
    const char* name;
    QPalette::ColorRole role;
  } const cases[] = {
      {"Count", QPalette::WindowText},
      {"KeyA", QPalette::ButtonText},
      {"Line", QPalette::Text},
      {"Input", QPalette::Text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TControl& control = Find<TControl>(c.name);
    control.SetFontColor(0x563412);  // 0x00BBGGRR
    EXPECT_EQ(control.FontColor(), TColor{0x563412});
    EXPECT_EQ(control.Widget()->palette().color(c.role), QColor(0x12, 0x34, 0x56));
    control.SetFontColor(clRed);
    EXPECT_EQ(control.FontColor(), clRed);
    EXPECT_EQ(control.Widget()->palette().color(c.role), QColor(Qt::red));
  }
  // A control without a font of its own draws in the system colour.
  EXPECT_EQ(Find<TControl>("Push").FontColor(),
            forms::FromQColor(QApplication::palette().color(QPalette::ButtonText)));
}

TEST_F(Controls, LayoutFontColoursReachTheControls) {
  struct Case {
    const char* name;
    QPalette::ColorRole role;
  } const cases[] = {
      {"Count", QPalette::WindowText},
      {"KeyA", QPalette::ButtonText},
      {"Line", QPalette::Text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Find<TControl>(c.name).FontColor(), clGreen);
    EXPECT_EQ(Find<TControl>(c.name).Widget()->palette().color(c.role), QColor(0, 0x80, 0));
  }
}

TEST(ControlColors, ContrastIsWcags) {
  EXPECT_NEAR(forms::ContrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
  EXPECT_NEAR(forms::ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(forms::ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
  EXPECT_NEAR(forms::ContrastRatio(QColor(0, 128, 0), Qt::white), 5.14, 0.01);
  EXPECT_NEAR(forms::ContrastRatio(QColor(0, 128, 0), QColor(0x32, 0x32, 0x32)), 2.50, 0.01);
  EXPECT_NEAR(forms::ContrastRatio(QColor(255, 0, 0), QColor(0x32, 0x32, 0x32)), 3.21, 0.01);
}

TEST(ControlColors, DarkFacesAreThoseWhereWhiteStandsOutMore) {
  for (const QRgb dark : {0x000000u, 0x202326u, 0x323232u, 0x404040u, 0x737373u})
    EXPECT_TRUE(forms::IsDarkFace(QColor(dark))) << std::hex << dark;
  for (const QRgb light : {0x777777u, 0xc0c0c0u, 0xefefefu, 0xffffffu})
    EXPECT_FALSE(forms::IsDarkFace(QColor(light))) << std::hex << light;
}

TEST(ControlColors, LightenedKeepsTheHueAndGoesNoFurtherThanTheContrastNeeds) {
  for (const QColor face : {QColor(0x32, 0x32, 0x32), QColor(0x40, 0x40, 0x40), QColor(0x20, 0x23, 0x26)}) {
    for (const QColor given : {QColor(0, 128, 0), QColor(255, 0, 0), QColor(0, 0, 0), QColor(0, 0, 255)}) {
      SCOPED_TRACE(given.name().toStdString() + " on " + face.name().toStdString());
      const QColor shown = forms::Lightened(given, face);
      // Where a stroke covers 90% of a pixel, the text still reaches 4.5:1.
      const auto over = [](int text, int behind) { return static_cast<int>(std::lround(0.9 * text + 0.1 * behind)); };
      const QColor core(over(shown.red(), face.red()), over(shown.green(), face.green()),
                        over(shown.blue(), face.blue()));
      EXPECT_GE(forms::ContrastRatio(core, face), forms::kTextContrast);
      EXPECT_LT(forms::ContrastRatio(core, face), forms::kTextContrast + 0.3) << "lightened no further";
      EXPECT_EQ(shown.hslHue(), given.hslHue());
      EXPECT_GT(shown.lightness(), given.lightness());
    }
  }
  // A colour that stands out already stays as it is.
  EXPECT_EQ(forms::Lightened(QColor(0xff, 0xff, 0x80), QColor(0x32, 0x32, 0x32)), QColor(0xff, 0xff, 0x80));
}

// A text colour given to a control shows exactly as given on a light
// palette, lightened on a dark one, and follows the palette when it changes
// while the window shows; the control reports it as given throughout.
TEST_F(Controls, FontColoursStayReadableOnADarkPalette) {
  const QPalette light = QApplication::palette();
  QPalette dark(QColor(0x40, 0x40, 0x40), QColor(0x32, 0x32, 0x32));
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    dark.setColor(role, Qt::white);
  const struct {
    const char* name;
    QPalette::ColorRole text, face;
  } cases[] = {
      {"Count", QPalette::WindowText, QPalette::Window},
      {"KeyA", QPalette::ButtonText, QPalette::Button},
      {"Line", QPalette::Text, QPalette::Base},
  };
  for (const QPalette& palette : {dark, light, dark}) {
    QApplication::setPalette(palette);
    QCoreApplication::processEvents();
    const bool isDark = forms::IsDarkFace(palette.color(QPalette::Window));
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (isDark ? " on the dark palette" : " on the light palette"));
      TControl& control = Find<TControl>(c.name);
      const QPalette& shown = control.Widget()->palette();
      EXPECT_EQ(control.FontColor(), clGreen);
      if (!isDark) {
        EXPECT_EQ(shown.color(c.text), QColor(0, 128, 0));
        continue;
      }
      EXPECT_GE(forms::ContrastRatio(shown.color(c.text), shown.color(c.face)), forms::kTextContrast);
      EXPECT_EQ(shown.color(c.text).hslHue(), 120);
    }
    // The line's face, given as the button face, follows the palette too.
    EXPECT_EQ(Find<TControl>("Line").Widget()->palette().color(QPalette::Base), palette.color(QPalette::Button));
  }
  // Given while the palette is dark, a colour shows lightened at once.
  QApplication::setPalette(dark);
  QCoreApplication::processEvents();
  TControl& count = Find<TControl>("Count");
  count.SetFontColor(clRed);
  EXPECT_EQ(count.FontColor(), clRed);
  const QColor red = count.Widget()->palette().color(QPalette::WindowText);
  EXPECT_EQ(red.hslHue(), 0);
  EXPECT_GE(forms::ContrastRatio(red, QColor(0x32, 0x32, 0x32)), forms::kTextContrast);
  QApplication::setPalette(light);
  QCoreApplication::processEvents();
  EXPECT_EQ(count.Widget()->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(Controls, TrackBarPositionStaysWithinItsRange) {
  TTrackBar& pace = Find<TTrackBar>("Pace");
  EXPECT_EQ(pace.Min(), 1);
  EXPECT_EQ(pace.Max(), 9);
  EXPECT_EQ(pace.Position(), 5);
  EXPECT_EQ(pace.Frequency(), 1);
  std::vector<int> seen;
  pace.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &pace);
    seen.push_back(pace.Position());
  };
  pace.SetPosition(7);
  pace.SetPosition(7);  // no change, no event
  pace.SetPosition(100);
  pace.SetPosition(-4);
  pace.SetPosition(1);
  EXPECT_EQ(seen, (std::vector<int>{7, 9, 1}));
  EXPECT_EQ(pace.Position(), 1);

  // By the user: one step per arrow key.
  QTest::keyClick(pace.Widget(), Qt::Key_Right);
  QTest::keyClick(pace.Widget(), Qt::Key_Right);
  QTest::keyClick(pace.Widget(), Qt::Key_Left);
  EXPECT_EQ(seen, (std::vector<int>{7, 9, 1, 2, 3, 2}));
  EXPECT_EQ(pace.Position(), 2);
}

TEST_F(Controls, TimerFromTheLayoutRunsEverySecondUntilDisabled) {
  TTimer& clock = Find<TTimer>("Clock");
  EXPECT_EQ(clock.Interval(), 1000);
  EXPECT_TRUE(clock.Enabled());
  ASSERT_NE(clock.Handle(), nullptr);
  EXPECT_TRUE(clock.Handle()->isActive());
  EXPECT_EQ(clock.Handle()->interval(), 1000);

  clock.SetEnabled(false);
  EXPECT_FALSE(clock.Enabled());
  EXPECT_FALSE(clock.Handle()->isActive());

  static constexpr TComponentDecl off[] = {
      {.Kind = TKind::Timer, .Name = "Pause", .Enabled = false, .Interval = 250}};
  TestForm* other = TestForm::Create({.Form = {.Caption = "", .ClientWidth = 10, .ClientHeight = 10},
                                      .Components = off});
  TTimer& pause = other->Get<TTimer>("Pause");
  EXPECT_FALSE(pause.Enabled());
  EXPECT_EQ(pause.Interval(), 250);
  EXPECT_FALSE(pause.Handle()->isActive());
}

TEST_F(Controls, ATimerMadeInCodeRunsAsItsEnabledSays) {
  TTimer timer("Loose");
  EXPECT_EQ(timer.Interval(), 1000);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_TRUE(timer.Handle()->isActive());
  EXPECT_EQ(timer.Handle()->interval(), 1000);
}

TEST_F(Controls, EnablingATimerAgainStartsAFullInterval) {
  TTimer& clock = Find<TTimer>("Clock");
  clock.SetInterval(60000);
  ASSERT_TRUE(clock.Handle()->isActive());
  QTest::qWait(30);
  const int left = clock.Handle()->remainingTime();
  EXPECT_LT(left, 60000 - 20);
  clock.SetEnabled(false);
  EXPECT_FALSE(clock.Handle()->isActive());
  clock.SetEnabled(true);
  EXPECT_TRUE(clock.Handle()->isActive());
  EXPECT_GT(clock.Handle()->remainingTime(), left);

  // A new interval restarts a running timer with it.
  clock.SetInterval(500);
  EXPECT_TRUE(clock.Handle()->isActive());
  EXPECT_EQ(clock.Handle()->interval(), 500);
  EXPECT_GT(clock.Handle()->remainingTime(), 400);
  // An interval of 0 stops it.
  clock.SetInterval(0);
  EXPECT_FALSE(clock.Handle()->isActive());
}

TEST_F(Controls, TicksReachOnTimer) {
  TTimer& clock = Find<TTimer>("Clock");
  clock.SetEnabled(false);
  int ticks = 0;
  clock.OnTimer = [&](TObject* sender) {
    EXPECT_EQ(sender, &clock);
    ++ticks;
  };
  clock.Tick();
  clock.Tick();
  EXPECT_EQ(ticks, 2);

  // From the message loop.
  clock.SetInterval(1);
  QTest::qWait(20);
  EXPECT_EQ(ticks, 2) << "a disabled timer ticked";
  clock.SetEnabled(true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 4; }));
  clock.SetEnabled(false);
}

TEST_F(Controls, AnAutoSizeLabelFollowsItsCaption) {
  TLabel& title = Find<TLabel>("Title");
  EXPECT_EQ(title.Caption(), "Ошибки"_cp);
  // Sized to its text at build, whatever width the layout gave.
  EXPECT_EQ(title.Widget()->size(), title.Widget()->sizeHint());
  const int before = title.Width();
  EXPECT_GT(before, 10);

  title.SetCaption("Ошибки и ещё ошибки"_cp);
  EXPECT_EQ(title.Caption(), "Ошибки и ещё ошибки"_cp);
  EXPECT_GT(title.Width(), before);
  title.SetCaption("О"_cp);
  EXPECT_LT(title.Width(), before);
  EXPECT_EQ(title.Left(), 8);
}

TEST_F(Controls, AFixedRightAlignedLabelKeepsItsWidth) {
  TLabel& count = Find<TLabel>("Count");
  auto* label = static_cast<QLabel*>(count.Widget());
  EXPECT_TRUE(label->alignment() & Qt::AlignRight);
  EXPECT_EQ(count.Width(), 45);
  count.SetCaption("123456789012");
  EXPECT_EQ(count.Caption(), AnsiString("123456789012"));
  EXPECT_EQ(count.Width(), 45);
  EXPECT_EQ(count.Left(), 100);
  count.SetCaption("7");
  EXPECT_EQ(count.Width(), 45);
}

TEST_F(Controls, RichEditHoldsLines) {
  TRichEdit& notes = Find<TRichEdit>("Notes");
  EXPECT_EQ(notes.Text(), "строка 1\nстрока 2"_cp);
  notes.SetText("один\nдва\n\nтри"_cp);
  EXPECT_EQ(notes.Text(), "один\nдва\n\nтри"_cp);
}

TEST_F(Controls, VisibleAndEnabled) {
  TButton& push = Find<TButton>("Push");
  int clicks = 0;
  push.OnClick = [&](TObject*) { ++clicks; };
  push.Click();
  EXPECT_EQ(clicks, 1);
  push.SetEnabled(false);
  EXPECT_FALSE(push.Enabled());
  push.Click();
  EXPECT_EQ(clicks, 1);
  push.SetEnabled(true);

  push.SetVisible(false);
  EXPECT_FALSE(push.Visible());
  push.SetVisible(true);
  EXPECT_TRUE(push.Visible());
  EXPECT_TRUE(push.Widget()->isVisible());

  push.SetFocus();
  EXPECT_TRUE(push.Focused());
  EXPECT_FALSE(Find<TButton>("KeyA").Focused());
  push.SetCaption("Снова"_cp);
  EXPECT_EQ(push.Caption(), "Снова"_cp);
}

// What a screen reader reads of a window: its role, and the names and
// descriptions the layout gives, following the texts they are taken from.
TEST_F(Controls, TheLayoutNamesAndDescribesControlsForScreenReaders) {
  static constexpr TComponentDecl parts[] = {
      {.Kind = TKind::TrackBar, .Name = "Pace", .Width = 100, .Height = 20, .TabOrder = 0, .Min = 1, .Max = 9,
       .Position = 1, .LabelledBy = "PaceLabel", .DescribedBy = "PaceValue"},
      {.Kind = TKind::Label, .Name = "PaceLabel", .Top = 30, .Caption = "Темп:", .AutoSize = true},
      {.Kind = TKind::Label, .Name = "PaceValue", .Top = 50, .Caption = "1 секунд", .AutoSize = true},
      {.Kind = TKind::Edit, .Name = "Word", .Top = 70, .Width = 80, .Height = 20, .TabOrder = 1,
       .AccessibleName = "Слово", .DescribedBy = "Notes"},
      {.Kind = TKind::RichEdit, .Name = "Notes", .Top = 100, .Width = 80, .Height = 40,
       .Caption = "Введите\nслово.", .ReadOnly = true},
      {.Kind = TKind::Image, .Name = "Picture", .Top = 150, .Width = 20, .Height = 20, .AccessibleName = "Значок"},
  };
  auto text = [](const TControl& control, QAccessible::Text kind) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control.Widget());
    return accessible ? accessible->text(kind) : QStringLiteral("(none)");
  };
  TestForm* frame = TestForm::Create({.Form = {.Caption = "Окно", .ClientWidth = 200, .ClientHeight = 200},
                                      .Components = parts});
  TTrackBar& pace = frame->Get<TTrackBar>("Pace");
  EXPECT_EQ(text(pace, QAccessible::Name), QStringLiteral("Темп:"));
  EXPECT_EQ(text(pace, QAccessible::Description), QStringLiteral("1 секунд"));
  frame->Get<TLabel>("PaceValue").SetCaption("2 секунд"_cp);
  EXPECT_EQ(text(pace, QAccessible::Description), QStringLiteral("2 секунд")) << "follows the label";
  EXPECT_EQ(text(frame->Get<TEdit>("Word"), QAccessible::Name), QStringLiteral("Слово"));
  EXPECT_EQ(text(frame->Get<TEdit>("Word"), QAccessible::Description), QStringLiteral("Введите слово."));
  frame->Get<TRichEdit>("Notes").SetText("Введите слово из пяти букв."_cp);
  EXPECT_EQ(text(frame->Get<TEdit>("Word"), QAccessible::Description), QStringLiteral("Введите слово из пяти букв."))
      << "follows the text box";
  EXPECT_EQ(text(frame->Get<TImage>("Picture"), QAccessible::Name), QStringLiteral("Значок"));

  TestForm* dialog = TestForm::Create({.Form = {.Caption = "Диалог", .ClientWidth = 10, .ClientHeight = 10,
                                                .Border = TBorderStyle::Dialog}, .Components = {}});
  for (auto [built, role] : {std::pair{frame, QAccessible::Window}, std::pair{dialog, QAccessible::Dialog}}) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(built->Window());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), role) << built->Caption().Bytes();
    // Named by its caption, also while it is hidden after being shown.
    const QString caption = built->Window()->windowTitle();
    EXPECT_EQ(window->text(QAccessible::Name), caption);
    built->Show();
    EXPECT_EQ(window->text(QAccessible::Name), caption) << "shown";
    built->Hide();
    EXPECT_EQ(window->text(QAccessible::Name), caption) << "hidden again";
  }
}

TEST_F(Controls, ATipShowsUnderItsControlForAWhileAndTakesNothingFromTheWindow) {
  TEdit& line = Find<TEdit>("Line");
  TButton& key = Find<TButton>("KeyA");
  key.SetFocus();
  ASSERT_EQ(QApplication::focusWidget(), key.Widget());
  EXPECT_TRUE(line.ShownTip().IsEmpty());

  line.ShowTip("Включите русскую раскладку"_cp);
  forms::Tip* tip = forms::Tip::Find(line.Widget());
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(line.ShownTip(), "Включите русскую раскладку"_cp);
  EXPECT_TRUE(tip->isVisible());
  EXPECT_TRUE(tip->isWindow()) << "it may hang below the window's edge";
  EXPECT_EQ(tip->geometry().topLeft(), line.Widget()->mapToGlobal(QPoint(0, line.Height() + 2)));
  EXPECT_TRUE(tip->testAttribute(Qt::WA_TransparentForMouseEvents));
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), key.Widget()) << "the focus stays on the key";
  EXPECT_EQ(QApplication::activeWindow(), form->Window()) << "the window stays active";
  // Typing goes on where it did.
  char typed = 0;
  key.OnKeyPress = [&typed](TObject*, char& k) { typed = k; };
  Type(Qt::Key_F, "f");
  EXPECT_EQ(typed, 'f');

  // Its time: a few seconds, counted from the first show; the same text again
  // neither restarts nor repeats it.
  ASSERT_TRUE(tip->Timer().isActive());
  EXPECT_GE(tip->Timer().interval(), 3000);
  EXPECT_LE(tip->Timer().interval(), 10000);
  const int remaining = tip->Timer().remainingTime();
  QTest::qWait(20);
  line.ShowTip("Включите русскую раскладку"_cp);
  EXPECT_LT(tip->Timer().remainingTime(), remaining);
  tip->TimeUp();
  EXPECT_TRUE(line.ShownTip().IsEmpty());
  EXPECT_FALSE(tip->isVisible());
  EXPECT_FALSE(tip->Timer().isActive());

  // Again, and taken away before its time; one tip per control.
  line.ShowTip("Другой текст"_cp);
  EXPECT_EQ(line.ShownTip(), "Другой текст"_cp);
  EXPECT_EQ(forms::Tip::Find(line.Widget()), tip);
  line.HideTip();
  EXPECT_TRUE(line.ShownTip().IsEmpty());
  EXPECT_FALSE(tip->Timer().isActive());
  EXPECT_EQ(QApplication::focusWidget(), key.Widget());
}

}  // namespace
