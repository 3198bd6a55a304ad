#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "TestForm.h"
#include "support/ActiveWindow.h"

namespace {

using Forms = FormsTest;

// A window without a menu and with components given by the test.
TFormLayout Bare(std::span<const TComponentDecl> components, TBorderStyle border = TBorderStyle::Single,
                 std::span<const TMenuDecl> menu = {}) {
  return {.Form = {.Caption = "Окно", .ClientWidth = 200, .ClientHeight = 100, .Left = 10, .Top = 20,
                   .Border = border},
          .Components = components,
          .Menu = menu};
}

TEST_F(Forms, FindComponentByName) {
  TestForm* form = TestForm::Create(StandardLayout());
  TComponent* key = form->FindComponent("KeyA");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->Name(), AnsiString("KeyA"));
  EXPECT_NE(dynamic_cast<TButton*>(key), nullptr);
  EXPECT_EQ(form->FindComponent("keya"), key);  // names ignore case
  EXPECT_NE(dynamic_cast<TTimer*>(form->FindComponent("Clock")), nullptr);
  EXPECT_NE(dynamic_cast<TMenuItem*>(form->FindComponent("Detect")), nullptr);
  EXPECT_EQ(form->FindComponent("Menu"), form->Menu());
  EXPECT_EQ(form->FindComponent("Key"), nullptr);
  EXPECT_EQ(form->FindComponent("KeyAB"), nullptr);
  EXPECT_EQ(form->FindComponent(""), nullptr);
  EXPECT_EQ(dynamic_cast<TControl*>(form->FindComponent("Inner"))->Widget()->parentWidget(),
            form->Get<TPanel>("Box").Widget());
}

TEST_F(Forms, GetOfTheWrongKindOrAMissingNameRaises) {
  TestForm* form = TestForm::Create(StandardLayout());
  EXPECT_NO_THROW(form->Get<TButton>("KeyA"));
  EXPECT_NO_THROW(form->Get<TControl>("Pace"));
  EXPECT_THROW(form->Get<TEdit>("KeyA"), EComponentError);
  EXPECT_THROW(form->Get<TControl>("Clock"), EComponentError);
  EXPECT_THROW(form->Get<TButton>("Nothing"), EComponentError);
}

TEST_F(Forms, ABadLayoutRaisesAtBuild) {
  static constexpr TComponentDecl twins[] = {
      {.Kind = TKind::Button, .Name = "Twin"},
      {.Kind = TKind::Edit, .Name = "Twin"},
  };
  static constexpr TComponentDecl twinsByCase[] = {
      {.Kind = TKind::Label, .Name = "Twin"},
      {.Kind = TKind::Timer, .Name = "TWIN"},
  };
  static constexpr TComponentDecl orphan[] = {
      {.Kind = TKind::Label, .Name = "Lost", .Parent = "Nowhere"},
  };
  static constexpr TComponentDecl parentNotAPanel[] = {
      {.Kind = TKind::Label, .Name = "Host"},
      {.Kind = TKind::Label, .Name = "Guest", .Parent = "Host"},
  };
  static constexpr TComponentDecl parentLater[] = {
      {.Kind = TKind::Label, .Name = "Guest", .Parent = "Box"},
      {.Kind = TKind::Panel, .Name = "Box"},
  };
  static constexpr TComponentDecl noCodePage[] = {
      {.Kind = TKind::Button, .Name = "Smile", .Caption = "😀"},
  };
  static constexpr TComponentDecl one[] = {{.Kind = TKind::Button, .Name = "Open"}};
  static constexpr TMenuDecl itemNamedAsButton[] = {{.Name = "Open", .Parent = nullptr, .Caption = "&Открыть"}};
  static constexpr TMenuDecl orphanItem[] = {{.Name = "Save", .Parent = "File", .Caption = "Сохранить"}};

  struct Case {
    const char* what;
    TFormLayout layout;
  } const cases[] = {
      {"duplicate name", Bare(twins)},
      {"duplicate name in another case", Bare(twinsByCase)},
      {"missing panel", Bare(orphan)},
      {"parent that is no panel", Bare(parentNotAPanel)},
      {"parent created after the child", Bare(parentLater)},
      {"text without a Windows-1251 form", Bare(noCodePage)},
      {"menu item named as a component", Bare(one, TBorderStyle::Single, itemNamedAsButton)},
      {"menu item under a missing item", Bare({}, TBorderStyle::Single, orphanItem)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestForm stale;  // never built; only its address matters
    TestForm* form = &stale;
    EXPECT_THROW(TestForm::Create(c.layout, form), EComponentError);
    EXPECT_EQ(form, nullptr) << "the reference still points at a window that failed to build";
    EXPECT_EQ(Application->MainForm(), nullptr);
  }
  // A good window after them is the main window.
  TestForm* good = TestForm::Create(StandardLayout());
  EXPECT_EQ(Application->MainForm(), good);
}

TEST_F(Forms, TheFirstFormCreatedIsTheMainForm) {
  TestForm* first = TestForm::Create(StandardLayout());
  TestForm* second = TestForm::Create(StandardLayout());
  EXPECT_EQ(Application->MainForm(), first);
  EXPECT_NE(Application->MainForm(), second);
  Application->DestroyForms();
  EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(Forms, OnCreateRunsOnceTheWindowIsBuilt) {
  struct Probe : TestForm {
    int created = 0;
    bool builtFirst = false;
    void Loaded() override {
      OnCreate = [this](TObject* sender) {
        ++created;
        builtFirst = sender == this && FindComponent("KeyA") != nullptr;
      };
    }
  };
  Probe* probe = TestForm::Create<Probe>(StandardLayout());
  EXPECT_EQ(probe->created, 1);
  EXPECT_TRUE(probe->builtFirst);
}

TEST_F(Forms, CaptionAndTheClientAreaBelowTheMenuBar) {
  TestForm* form = TestForm::Create(StandardLayout());
  EXPECT_EQ(form->Caption(), "Тестовое окно"_cp);
  ASSERT_TRUE(Activate(*form));
  EXPECT_EQ(form->ClientWidth(), 400);
  EXPECT_EQ(form->ClientHeight(), 200);
  auto* bar = form->Window()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_GT(bar->height(), 0);
  EXPECT_EQ(bar->geometry().top(), 0);
  EXPECT_EQ(bar->width(), 400);
  EXPECT_EQ(form->Client()->geometry(), QRect(0, bar->height(), 400, 200));
  EXPECT_EQ(form->Window()->size(), QSize(400, 200 + bar->height()));
  // Controls are placed in client coordinates.
  EXPECT_EQ(form->Get<TButton>("KeyA").Left(), 8);
  EXPECT_EQ(form->Get<TButton>("KeyA").Top(), 30);
  EXPECT_EQ(form->Get<TButton>("KeyA").Widget()->mapTo(form->Window(), QPoint(0, 0)),
            QPoint(8, 30 + bar->height()));

  static constexpr TComponentDecl none[] = {{.Kind = TKind::Label, .Name = "Only"}};
  TestForm* bare = TestForm::Create(Bare(none));
  EXPECT_EQ(bare->Window()->findChild<QMenuBar*>(), nullptr);
  EXPECT_EQ(bare->Menu(), nullptr);
  EXPECT_EQ(bare->Client()->geometry(), QRect(0, 0, 200, 100));
  EXPECT_EQ(bare->Window()->size(), QSize(200, 100));
}

TEST_F(Forms, EveryBorderKindHasAFixedSize) {
  struct Case {
    TBorderStyle border;
    Qt::WindowType type;
    bool minimise;
  } const cases[] = {
      {TBorderStyle::Single, Qt::Window, true},
      {TBorderStyle::ToolWindow, Qt::Tool, false},
      {TBorderStyle::Dialog, Qt::Dialog, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.border));
    TestForm* form = TestForm::Create(Bare({}, c.border));
    EXPECT_EQ(form->BorderStyle(), c.border);
    QWidget* window = form->Window();
    EXPECT_EQ(window->minimumSize(), QSize(200, 100));
    EXPECT_EQ(window->maximumSize(), QSize(200, 100));
    EXPECT_EQ(window->windowType(), c.type);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(static_cast<bool>(window->windowFlags() & Qt::WindowMinimizeButtonHint), c.minimise);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    window->resize(300, 300);
    EXPECT_EQ(window->size(), QSize(200, 100));
  }
}

TEST_F(Forms, PositionIsTheDesignedOneOrTheScreenCentre) {
  TestForm* designed = TestForm::Create(Bare({}));
  EXPECT_EQ(designed->Left(), 10);
  EXPECT_EQ(designed->Top(), 20);
  static const TFormLayout centred{
      .Form = {.Caption = "", .ClientWidth = 200, .ClientHeight = 100, .Position = TFormPosition::ScreenCenter},
      .Components = {}};
  TestForm* form = TestForm::Create(centred);
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  EXPECT_LE(std::abs(form->Window()->geometry().center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(form->Window()->geometry().center().y() - screen.center().y()), 1);
}

TEST_F(Forms, ShowShowsOrBringsToTheFrontAndHideHides) {
  TestForm* first = TestForm::Create(StandardLayout());
  TestForm* second = TestForm::Create(StandardLayout());
  EXPECT_FALSE(first->Visible());
  EXPECT_FALSE(second->Visible());

  first->Show();
  EXPECT_TRUE(first->Visible());
  EXPECT_TRUE(WaitUntilActive(first->Window()));
  second->Show();
  EXPECT_TRUE(WaitUntilActive(second->Window()));
  first->Show();  // shown already: to the front
  EXPECT_TRUE(WaitUntilActive(first->Window()));
  EXPECT_TRUE(second->Visible());

  second->Hide();
  EXPECT_FALSE(second->Visible());
  EXPECT_TRUE(first->Visible());
  first->Hide();
  EXPECT_FALSE(first->Visible());
}

// The one tie between a secondary window and the main window is the window
// system's: shown, it is transient for the main window, and for no other. It
// is no child of it, and each window shows and hides on its own.
TEST_F(Forms, ASecondaryWindowIsShownTransientForTheMainWindowAndNothingMore) {
  static const TFormLayout tool = Bare({}, TBorderStyle::ToolWindow);
  static const TFormLayout dialog = Bare({}, TBorderStyle::Dialog);
  TestForm* main = TestForm::Create(StandardLayout());
  TestForm* secondary[] = {TestForm::Create(tool), TestForm::Create(dialog), TestForm::Create(StandardLayout())};
  ASSERT_TRUE(Activate(*main));
  for (TestForm* form : secondary) {
    ASSERT_TRUE(Activate(*form));
    EXPECT_EQ(WindowOf(*form)->transientParent(), WindowOf(*main));
    EXPECT_EQ(form->Window()->parentWidget(), nullptr);
  }
  EXPECT_EQ(WindowOf(*main)->transientParent(), nullptr);

  main->Hide();
  for (TestForm* form : secondary) EXPECT_TRUE(form->Visible());
  ASSERT_TRUE(Activate(*main));
  for (TestForm* form : secondary) {
    form->Hide();
    EXPECT_TRUE(main->Visible());
    ASSERT_TRUE(Activate(*form));  // shown again, still the main window's
    EXPECT_EQ(WindowOf(*form)->transientParent(), WindowOf(*main));
  }
}

TEST_F(Forms, TheDesktopEntryIsQtsDesktopFileName) {
  Application->SetDesktopEntry("org.example.Program");
  EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("org.example.Program"));
}

TEST_F(Forms, ClosingASecondaryWindowOnlyHidesIt) {
  TestForm* main = TestForm::Create(StandardLayout());
  TestForm* second = TestForm::Create(StandardLayout());
  int ticks = 0;
  second->Get<TButton>("Push").OnClick = [&ticks](TObject*) { ++ticks; };
  ASSERT_TRUE(Activate(*main));
  ASSERT_TRUE(Activate(*second));

  // Inside a running loop, so that a wrongly ended loop would show.
  bool loopWentOn = false;
  QTimer::singleShot(0, [&] { second->Window()->close(); });
  QTimer::singleShot(20, [&] {
    loopWentOn = true;
    QApplication::exit(7);
  });
  EXPECT_EQ(QApplication::exec(), 7);
  EXPECT_TRUE(loopWentOn);
  EXPECT_FALSE(second->Visible());
  EXPECT_TRUE(main->Visible());

  // Still there, and shown again as it was.
  second->Get<TButton>("Push").Click();
  EXPECT_EQ(ticks, 1);
  ASSERT_TRUE(Activate(*second));
  EXPECT_TRUE(second->Visible());
}

TEST_F(Forms, HidingTheActiveSecondaryWindowActivatesTheMainOne) {
  TestForm* main = TestForm::Create(StandardLayout());
  TestForm* second = TestForm::Create(StandardLayout());
  ASSERT_TRUE(Activate(*main));
  main->Get<TButton>("KeyB").SetFocus();
  ASSERT_TRUE(Activate(*second));
  second->Window()->close();
  EXPECT_EQ(QApplication::activeWindow(), main->Window()) << "typing goes on in the main window";
  EXPECT_TRUE(main->Get<TButton>("KeyB").Focused());
  ASSERT_TRUE(Activate(*second));
  second->Hide();
  EXPECT_EQ(QApplication::activeWindow(), main->Window());
}

// A dialog closes on Escape as every desktop dialog does, whichever of its
// controls has the focus; the other windows keep open, as their close box alone closes them.
TEST_F(Forms, EscapeClosesADialogAndNoOtherWindow) {
  static constexpr TComponentDecl controls[] = {
      {.Kind = TKind::Button, .Name = "OK", .Width = 75, .Height = 25, .Caption = "OK", .TabOrder = 0,
       .Default = true},
      {.Kind = TKind::Edit, .Name = "Field", .Top = 40, .Width = 100, .Height = 21, .TabOrder = 1},
  };
  TestForm* main = TestForm::Create(StandardLayout());
  ASSERT_TRUE(Activate(*main));
  const struct {
    TBorderStyle border;
    bool closes;
  } cases[] = {{TBorderStyle::Dialog, true}, {TBorderStyle::ToolWindow, false}, {TBorderStyle::Single, false}};
  std::vector<TFormLayout> layouts;  // a form keeps its layout for its lifetime
  layouts.reserve(std::size(cases) * 2);
  for (const auto& c : cases) {
    for (const char* focus : {"OK", "Field"}) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(c.border) << " " << focus);
      TestForm* second = TestForm::Create(layouts.emplace_back(Bare(controls, c.border)));
      ASSERT_TRUE(Activate(*second));
      second->Get<TControl>(focus).SetFocus();
      QTest::keyClick(WindowOf(*second), Qt::Key_Escape);
      EXPECT_EQ(second->Visible(), !c.closes);
      EXPECT_TRUE(main->Visible());
      second->Hide();
    }
  }
  // The main window itself is no dialog: Escape leaves it as it is.
  ASSERT_TRUE(Activate(*main));
  QTest::keyClick(WindowOf(*main), Qt::Key_Escape);
  EXPECT_TRUE(main->Visible());
}

TEST_F(Forms, ClosingTheMainWindowEndsTheLoopWithExitCodeZero) {
  TestForm* main = TestForm::Create(StandardLayout());
  TestForm* second = TestForm::Create(StandardLayout());
  ASSERT_TRUE(Activate(*main));
  ASSERT_TRUE(Activate(*second));  // another window shown, and the active one

  bool closed = false;
  QTimer::singleShot(0, [&] {
    closed = true;
    main->Window()->close();
  });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QApplication::exit(99); });
  watchdog.start(5000);
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(watchdog.isActive()) << "the loop ran on until the watchdog";
  EXPECT_FALSE(main->Visible());
}

TEST_F(Forms, RunShowsTheMainWindowAndReturnsWhenItCloses) {
  TestForm* main = TestForm::Create(StandardLayout());
  TestForm::Create(StandardLayout());
  bool shownInLoop = false;
  QTimer::singleShot(0, [&] {
    shownInLoop = main->Visible();
    main->Window()->close();
  });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QApplication::exit(99); });
  watchdog.start(5000);
  Application->Run();
  EXPECT_TRUE(shownInLoop);
  EXPECT_TRUE(watchdog.isActive()) << "Run ended only by the watchdog";
}

}  // namespace
