// The exercise when the sound output fails or stalls. ALSA reads its
// configuration once per process, so each case runs in a process of its own
// (see CMakeLists.txt): ALSA_CONFIG_PATH names a default PCM that cannot
// open, or a file plugin on a FIFO that nobody reads; QUORAVEX_TEST_SOUND_FIFO
// names that FIFO, and QUORAVEX_TEST_SOUND_READER=1 holds it open without
// reading, so that the writes block instead of the open.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "support/Slowdown.h"
#include "trainer/ExerciseFixture.h"

namespace {

// The error tone lasts 20 ms; the key hands it over and never waits for it.
const double kToneMs = 20.0 * TestSlowdown();
constexpr int kWrongKeys = 8;

class SoundFault : public ExerciseTest {
 protected:
  // A wrong key press and how long its handling held the trainer, in ms.
  static double TimedWrongKey() {
    QWidget* focus = QApplication::focusWidget();
    EXPECT_NE(focus, nullptr);
    if (focus == nullptr) return 0;
    const auto began = std::chrono::steady_clock::now();
    // No level 1 target is "X".
    QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_X, QStringLiteral("x"), Qt::NoModifier);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
  }

  static void Report(const char* what, const std::vector<double>& elapsed) {
    std::printf("[  timing  ] %s:", what);
    for (const double ms : elapsed) std::printf(" %.2f", ms);
    std::printf(" ms\n");
  }

  // After the wrong keys the exercise goes on: right keys count as right,
  // targets keep coming to their keys, and Finish reports the errors.
  void ExpectTheExerciseGoesOn(int errors) {
    EXPECT_EQ(Errors(), IntToStr(errors));
    EXPECT_EQ(Typed(), AnsiString(std::string(static_cast<std::size_t>(errors), 'X')));
    for (int i = 0; i < 10; ++i) {
      ASSERT_EQ(FocusedKey(), Form1->KeyOf(Target())) << i;
      TypeTarget();
    }
    EXPECT_EQ(Errors(), IntToStr(errors));
    EXPECT_EQ(Typed().Length(), errors + 10);
    Finish();
    ASSERT_GE(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].text, QString::fromUtf8("Вы сделали %1 ошибок").arg(errors));
    for (const ShownBox& box : boxes.boxes()) EXPECT_NE(box.icon, QMessageBox::Critical) << box.text.toStdString();
  }
};

using SoundMissing = SoundFault;

TEST_F(SoundMissing, WrongKeysReturnAtOnceAndTheExerciseGoesOn) {
  Start();
  std::vector<double> elapsed;
  for (int i = 0; i < kWrongKeys; ++i) elapsed.push_back(TimedWrongKey());
  Report("wrong keys without a sound device", elapsed);
  // Less than the tone itself: no key waited for one.
  for (const double ms : elapsed) EXPECT_LT(ms, kToneMs);
  ExpectTheExerciseGoesOn(kWrongKeys);
}

using SoundStalled = SoundFault;

TEST_F(SoundStalled, WrongKeysNeverWaitForTheDevice) {
  const QByteArray fifo = qgetenv("QUORAVEX_TEST_SOUND_FIFO");
  ASSERT_FALSE(fifo.isEmpty());
  unlink(fifo.constData());
  ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
  int reader = -1;
  if (qgetenv("QUORAVEX_TEST_SOUND_READER") == "1") {
    reader = open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Room for two tones (1920 bytes each), not for three.
    ASSERT_GT(fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  }

  Start();
  std::vector<double> elapsed;
  for (int i = 0; i < kWrongKeys; ++i) elapsed.push_back(TimedWrongKey());
  Report(reader >= 0 ? "wrong keys, FIFO held open and never read" : "wrong keys, FIFO never opened", elapsed);
  for (const double ms : elapsed) EXPECT_LT(ms, kToneMs);

  if (reader >= 0) {
    // The tones go on in the background until the pipe is full.
    int queued = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (queued == 0 && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ASSERT_EQ(ioctl(reader, FIONREAD, &queued), 0);
    }
    EXPECT_GT(queued, 0) << "no tone reached the pipe: nothing stalled";
    // The reader stays open to the end: closing it would fail the blocked write instead.
  }
  ExpectTheExerciseGoesOn(kWrongKeys);
}

}  // namespace
