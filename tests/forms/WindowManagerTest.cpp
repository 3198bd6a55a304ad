// On a real X server (run by on_private_x.py): whether a window manager runs
// is known without asking the server each time, and follows a real one,
// openbox, that starts and ends while the program runs.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "forms/Forms.h"
#include "forms/qt/WindowSystem.h"

namespace {

constexpr int kWaitMs = 20000;

xcb_connection_t* Connection() {
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Sends a no-operation on Qt's connection; returns the number of the request after it.
unsigned NextRequest() { return xcb_no_operation(Connection()).sequence + 1; }

// openbox on the test's display, with a home of its own; stopped by its PID.
class Openbox {
 public:
  explicit Openbox(const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
  }
  ~Openbox() { Stop(); }
  Openbox(const Openbox&) = delete;
  Openbox& operator=(const Openbox&) = delete;

  bool Started() { return process_.waitForStarted(kWaitMs); }

  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(kWaitMs);
  }

 private:
  QProcess process_;
};

TEST(WindowManager, OneThatStartsOrEndsWhileTheProgramRunsIsSeen) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());

  EXPECT_FALSE(forms::WindowManagerRuns()) << "none on a bare X server";
  {
    Openbox first(home.path());
    ASSERT_TRUE(first.Started());
    EXPECT_TRUE(QTest::qWaitFor([] { return forms::WindowManagerRuns(); }, kWaitMs)) << "one started later";

    // Asked again and again, as at every window shown and every box, the
    // answer costs the X server nothing.
    const unsigned before = NextRequest();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(forms::WindowManagerRuns());
    EXPECT_EQ(NextRequest(), before + 1) << "no request to the X server but the count's own";

    // Killed, it leaves its name on the root window behind.
    first.Stop();
    EXPECT_TRUE(QTest::qWaitFor([] { return !forms::WindowManagerRuns(); }, kWaitMs)) << "one that has ended";
  }
  Openbox second(home.path());
  ASSERT_TRUE(second.Started());
  EXPECT_TRUE(QTest::qWaitFor([] { return forms::WindowManagerRuns(); }, kWaitMs)) << "the next one";
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "xcb");
  Application->Initialize();
  return RUN_ALL_TESTS();
}
