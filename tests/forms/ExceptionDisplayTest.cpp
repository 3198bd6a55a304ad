// An exception that leaves an event handler is shown in one modal box and the
// message loop goes on.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <stdexcept>

#include "TestForm.h"
#include "support/ModalWatcher.h"

namespace {

class ExceptionDisplay : public StandardFormTest {
 protected:
  void SetUp() override {
    title = Application->Title();
    Application->SetTitle("Тренажер"_cp);
    StandardFormTest::SetUp();
  }
  void TearDown() override {
    StandardFormTest::TearDown();
    Application->SetTitle(title);
  }

  // Waits until the window is active again with the focus on `widget`.
  static bool Restored(QWidget* window, QWidget* widget) {
    return QTest::qWaitFor([&] {
      return QApplication::activeWindow() == window && QApplication::focusWidget() == widget;
    });
  }

  AnsiString title;
  ModalWatcher watcher;
};

struct Failure {
  const char* what;
  std::function<void()> raise;
  QString message;
};

const Failure kFailures[] = {
    {"library exception", [] { throw EConvertError("\"x\" не является целым числом"_cp); },
     QString::fromUtf8("\"x\" не является целым числом")},
    {"std::runtime_error", [] { throw std::runtime_error("disk full"); }, "disk full"},
    {"a thrown int", [] { throw 42; }, ""},
};

// One kind of event: binds a handler to it, then makes it happen once.
struct Event {
  const char* what;
  std::function<void(TestForm&, std::function<void()>)> bind;
  std::function<void(TestForm&)> fire;
};

void TypeKey(TestForm& form) { QTest::keyClick(form.Window()->windowHandle(), Qt::Key_F); }

const Event kEvents[] = {
    {"key press",
     [](TestForm& form, std::function<void()> body) {
       form.Get<TButton>("KeyA").OnKeyPress = [body](TObject*, char&) { body(); };
       form.Get<TButton>("KeyA").SetFocus();
     },
     TypeKey},
    {"button click",
     [](TestForm& form, std::function<void()> body) {
       form.Get<TButton>("Push").OnClick = [body](TObject*) { body(); };
     },
     [](TestForm& form) { static_cast<QPushButton*>(form.Get<TButton>("Push").Widget())->click(); }},
    {"menu shortcut",
     [](TestForm& form, std::function<void()> body) {
       form.Get<TMenuItem>("Start").OnClick = [body](TObject*) { body(); };
     },
     [](TestForm& form) { QTest::keyClick(form.Window()->windowHandle(), Qt::Key_S, Qt::ControlModifier); }},
    {"menu click",
     [](TestForm& form, std::function<void()> body) {
       form.Get<TMenuItem>("Russian").OnClick = [body](TObject*) { body(); };
     },
     [](TestForm& form) { form.Get<TMenuItem>("Russian").Click(); }},
    {"timer tick",
     [](TestForm& form, std::function<void()> body) {
       TTimer& clock = form.Get<TTimer>("Clock");
       clock.SetEnabled(false);
       clock.SetInterval(1);
       // One tick per firing: the handler stops the timer it runs on.
       clock.OnTimer = [body, &clock](TObject*) {
         clock.SetEnabled(false);
         body();
       };
     },
     [](TestForm& form) { form.Get<TTimer>("Clock").SetEnabled(true); }},
    {"edit change by the program",
     [](TestForm& form, std::function<void()> body) {
       form.Get<TEdit>("Input").OnChange = [body](TObject*) { body(); };
     },
     [](TestForm& form) {
       TEdit& input = form.Get<TEdit>("Input");
       input.SetText(input.Text() + "x");
     }},
    {"edit change by the user",
     [](TestForm& form, std::function<void()> body) {
       form.Get<TEdit>("Input").OnChange = [body](TObject*) { body(); };
       form.Get<TEdit>("Input").SetFocus();
     },
     TypeKey},
};

TEST_F(ExceptionDisplay, AnExceptionLeavingAHandlerIsShownOnceAndTheLoopGoesOn) {
  for (const Event& event : kEvents) {
    for (const Failure& failure : kFailures) {
      SCOPED_TRACE(std::string(event.what) + ", " + failure.what);
      Application->DestroyForms();
      form = TestForm::Create(StandardLayout());
      ASSERT_TRUE(Activate(*form));
      int runs = 0;
      event.bind(*form, [&] {
        if (++runs == 1) failure.raise();
      });
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr);
      const std::size_t before = watcher.boxes().size();

      event.fire(*form);
      ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 1 && watcher.boxes().size() > before; }));
      QTest::qWait(10);  // room for a second box, if one were coming
      ASSERT_EQ(watcher.boxes().size(), before + 1);
      const ShownBox& box = watcher.boxes().back();
      EXPECT_EQ(box.caption, QString::fromUtf8("Тренажер"));
      EXPECT_EQ(box.text, failure.message);
      EXPECT_EQ(box.icon, QMessageBox::Critical);

      // The program goes on: the same event reaches its handler again.
      ASSERT_TRUE(Restored(form->Window(), focus));
      event.fire(*form);
      EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 2; })) << "runs: " << runs;
      EXPECT_EQ(watcher.boxes().size(), before + 1);
    }
  }
}

TEST_F(ExceptionDisplay, TypingGoesOnAtTheSameKeyAfterTheBox) {
  TButton& keyB = Find<TButton>("KeyB");
  std::vector<char> typed;
  keyB.OnKeyPress = [&typed](TObject*, char& key) {
    typed.push_back(key);
    if (key == 'x') throw Exception("ошибка"_cp);
  };
  keyB.SetFocus();
  Type(Qt::Key_X, "x");
  ASSERT_EQ(watcher.boxes().size(), 1u);
  ASSERT_TRUE(Restored(form->Window(), keyB.Widget()));
  Type(Qt::Key_Y, "y");
  EXPECT_EQ(typed, (std::vector<char>{'x', 'y'}));
}

TEST_F(ExceptionDisplay, MessageBoxShowsItsIconAndOneOkThenGivesBackTheFocus) {
  struct Case {
    int flags;
    QMessageBox::Icon icon;
  } const cases[] = {
      {MB_OK | MB_ICONINFORMATION, QMessageBox::Information},
      {MB_ICONSTOP, QMessageBox::Critical},
      {MB_OK, QMessageBox::NoIcon},
  };
  QWidget* keyC = Find<TButton>("KeyC").Widget();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    keyC->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), keyC);
    int buttons = -1;
    QWidget* over = nullptr;
    int textLabels = 0, focusableTexts = 0;
    watcher.onShown = [&](const ShownBox&) {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      buttons = static_cast<int>(box->buttons().size());
      over = box->parentWidget();
      // The text is a label a screen reader reads with the box: one that
      // takes no focus (Orca 51 skips a label that could hold the focus).
      for (const QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() != QString::fromUtf8("Скорость: 12 знаков")) continue;
        ++textLabels;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(label));
        if (label->focusPolicy() != Qt::NoFocus || (accessible && accessible->state().focusable)) ++focusableTexts;
      }
    };
    const std::size_t before = watcher.boxes().size();
    EXPECT_EQ(Application->MessageBox("Скорость: 12 знаков"_cp, "Результат"_cp, c.flags), IDOK);
    ASSERT_EQ(watcher.boxes().size(), before + 1);
    const ShownBox& box = watcher.boxes().back();
    EXPECT_EQ(box.caption, QString::fromUtf8("Результат"));
    EXPECT_EQ(box.text, QString::fromUtf8("Скорость: 12 знаков"));
    EXPECT_EQ(box.icon, c.icon);
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(textLabels, 1);
    EXPECT_EQ(focusableTexts, 0) << "the text takes no focus";
    EXPECT_EQ(over, form->Window());
    EXPECT_TRUE(Restored(form->Window(), keyC));
  }
  watcher.onShown = nullptr;
}

TEST_F(ExceptionDisplay, TheBoxReturnsToTheWindowThatWasActive) {
  TestForm* second = TestForm::Create(StandardLayout());
  ASSERT_TRUE(Activate(*second));
  QWidget* edit = second->Get<TEdit>("Input").Widget();
  edit->setFocus();
  second->Get<TMenuItem>("Start").OnClick = [](TObject*) { throw Exception("нет"_cp); };
  QTest::keyClick(second->Window()->windowHandle(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(watcher.boxes().size(), 1u);
  EXPECT_TRUE(Restored(second->Window(), edit));
  EXPECT_TRUE(form->Visible());
}

}  // namespace
