// Help, About and Exit.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "ExerciseFixture.h"
#include "Unit4.h"
#include "support/ActiveWindow.h"

using Commands = ExerciseTest;

TEST_F(Commands, AboutShowsOneWindowThatEnterHides) {
  Form1->N6->Click();
  Form1->N6->Click();
  EXPECT_TRUE(AboutBox->Visible());
  int shown = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QString::fromUtf8("О программе")) ++shown;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(AboutBox->ProductName->Caption(), AnsiString("Quoravex "));
  EXPECT_EQ(AboutBox->Version->Caption(), AnsiString("Version 1.0"));
  EXPECT_EQ(AboutBox->Comments->Caption(), "Полезная программа для разработки пальцев на клавиатуре"_cp);

  ASSERT_TRUE(WaitUntilActive(AboutBox->Window()));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_FALSE(AboutBox->Visible());
  Form1->N6->Click();
  AboutBox->OKButton->Click();
  EXPECT_FALSE(AboutBox->Visible());
}

// Run alone in its process (ctest's trainer_exit_tests), before any other
// test has started a thread: the child is forked, not executed afresh, which
// an emulator such as qemu-user could not run.
TEST(Exit, EndsAtOnceWithStatusZeroDuringAnExercise) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        StartProject();
        Form1->Show();
        ModalWatcher watcher;
        Form1->N2->Click();
        Form1->N7->Click();
        std::_Exit(3);  // not reached when Exit works
      },
      ::testing::ExitedWithCode(0), "");
}

class Help : public Commands {
 protected:
  void SetUp() override {
    Commands::SetUp();
    ASSERT_TRUE(bin.isValid());
    // A stand-in opener that records its arguments, first on PATH.
    record = bin.filePath("opened");
    QFile opener(bin.filePath("xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + ".tmp' && mv '" + record + ".tmp' '" + record +
                  "'\n")
                     .toUtf8());
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
    home = QDir::currentPath();
  }
  void TearDown() override {
    qputenv("PATH", path);
    QDir::setCurrent(home);
    Commands::TearDown();
  }
  // The opener's arguments, once it has run (waits at most 3 s).
  QStringList Opened() {
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(record) && waited.elapsed() < 3000) QTest::qWait(10);
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  }

  QTemporaryDir bin;
  QTemporaryDir work;
  QString record;
  QByteArray path;
  QString home;
};

TEST_F(Help, OpensHelpTxtOfTheCurrentDirectoryByItsAbsolutePath) {
  const QString hostile = work.filePath(QString::fromUtf8("a b;'\"$(touch pwned) `id` справка"));
  ASSERT_TRUE(QDir().mkpath(hostile));
  QFile help(hostile + "/Help.txt");
  ASSERT_TRUE(help.open(QIODevice::WriteOnly));
  help.close();
  ASSERT_TRUE(QDir::setCurrent(hostile));
  Form1->N5->Click();
  EXPECT_EQ(Opened(), QStringList{hostile + "/Help.txt"});
  EXPECT_FALSE(QFile::exists(hostile + "/pwned"));
  EXPECT_FALSE(QFile::exists(work.filePath("pwned")));
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Help, WithoutHelpTxtNothingHappensAndTheProgramGoesOn) {
  ASSERT_TRUE(QDir::setCurrent(work.path()));
  Form1->N5->Click();
  QTest::qWait(200);  // time for an opener that must not come
  EXPECT_FALSE(QFile::exists(record));
  EXPECT_TRUE(boxes.boxes().empty());
  Start();
  EXPECT_FALSE(Form1->N2->Enabled()) << "the trainer goes on";
}
