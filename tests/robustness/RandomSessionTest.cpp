// Long random sessions of every input the trainer takes, checked after every
// event against a model of what the trainer must show. The seed is printed;
// QUORAVEX_ROBUSTNESS_SEED replays a run and QUORAVEX_ROBUSTNESS_EVENTS sets
// its length. The program's own draws (std::rand) are seeded from it too, and
// the real timers are muted so that only the run's ticks arrive: a replay
// takes the same path. In the long-line run exercises are rarely finished,
// the lines grow to thousands of letters and the user moves about in them;
// after every event both lines, the typed line's colour and, at Finish, the
// report equal a plain model of whole strings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "Project1.h"
#include "SessionChecks.h"
#include "SessionEvents.h"
#include "SessionModel.h"
#include "Unit1.h"
#include "Unit2.h"
#include "support/ModalWatcher.h"

namespace {

using namespace session;

constexpr std::uint64_t kDefaultSeed = 0x51A7E5EEDull;
constexpr long kDefaultEvents = 100000;
constexpr long kDefaultLongLineEvents = 40000;

std::uint64_t FromEnvironment(const char* name, std::uint64_t fallback, bool& ok) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const std::uint64_t value = std::strtoull(text, &end, 0);
  ok = *end == '\0';
  return value;
}

// One random session: the events drawn, the model they keep, and the checks
// after each.
class Session {
 public:
  Session(std::uint64_t seed, bool longLines)
      : events_(seed, longLines, model_, controls_), checks_(model_, controls_, watcher_, shownErrors_) {
    watcher_.onShown = [this](const ShownBox& box) {
      if (box.icon == QMessageBox::Critical) shownErrors_.push_back(box.text.toStdString());
    };
  }

  // Runs one event and checks the trainer after it; the broken rule, or "".
  std::string Step() {
    Expectation expect;
    const AnsiString typedBefore = Form1->Edit2->Text();
    const AnsiString targetBefore = Form1->Label4->Caption();
    const std::size_t boxesBefore = watcher_.boxes().size();
    std::string what;
    events_.Next(expect, what);
    recent_.push_back(what);
    if (recent_.size() > 16) recent_.pop_front();
    // What the event loop does next, but for timers, which the session drives
    // itself: the activation handed back after a box, for one.
    QCoreApplication::sendPostedEvents();
    model_.FollowLines(expect);
    std::string broken = checks_.State(expect, typedBefore, targetBefore);
    if (broken.empty()) broken = checks_.Lines(expect, boxesBefore);
    return broken;
  }

  std::size_t longestLine() const { return model_.longest; }

  std::string Recent() const {
    std::string text;
    for (const std::string& what : recent_) text += "  " + what + "\n";
    return text;
  }

  Counts counts() const {
    Counts c = model_.counts;
    c.boxes = static_cast<long>(watcher_.boxes().size());
    return c;
  }

 private:
  TrainerControls controls_;
  SessionModel model_;
  ModalWatcher watcher_;
  std::vector<std::string> shownErrors_;
  SessionEvents events_;
  SessionChecks checks_;
  std::deque<std::string> recent_;
};

// The offscreen platform says so for every window shown and raised.
QtMessageHandler previousHandler = nullptr;
void QuietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (!message.startsWith(QLatin1String("This plugin does not support"))) previousHandler(type, context, message);
}

class RandomSession : public ::testing::Test {
 protected:
  void SetUp() override {
    previousHandler = qInstallMessageHandler(QuietOffscreen);
    ASSERT_TRUE(emptyBin.isValid() && work.isValid());
    // Help finds a Help.txt to open, and no opener to open it with.
    QFile help(work.filePath("Help.txt"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    path = qgetenv("PATH");
    home = QDir::currentPath();
    qputenv("PATH", emptyBin.path().toLocal8Bit());
    ASSERT_TRUE(QDir::setCurrent(work.path()));

    StartProject();
    Form1->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Window()));
    // Ticks come from the run alone.
    Form1->Timer1->Handle()->blockSignals(true);
    Form2->Timer1->Handle()->blockSignals(true);
  }

  void TearDown() override {
    Application->DestroyForms();
    qputenv("PATH", path);
    QDir::setCurrent(home);
    qInstallMessageHandler(previousHandler);
  }

  QTemporaryDir emptyBin;
  QTemporaryDir work;
  QByteArray path;
  QString home;
};

struct SessionRun {
  long events = 0;
  Counts counts;
  std::size_t longestLine = 0;
};

// Runs a session of `defaultEvents` events (or QUORAVEX_ROBUSTNESS_EVENTS);
// what it did, or nothing after a failure.
std::optional<SessionRun> RunSession(bool longLines, long defaultEvents) {
  bool seedOk = true;
  bool eventsOk = true;
  const std::uint64_t seed = FromEnvironment("QUORAVEX_ROBUSTNESS_SEED", kDefaultSeed, seedOk);
  const auto events = static_cast<long>(FromEnvironment("QUORAVEX_ROBUSTNESS_EVENTS", static_cast<std::uint64_t>(defaultEvents), eventsOk));
  EXPECT_TRUE(seedOk) << "QUORAVEX_ROBUSTNESS_SEED is not a number";
  EXPECT_TRUE(eventsOk && events > 0) << "QUORAVEX_ROBUSTNESS_EVENTS is not a positive number";
  if (!seedOk || !eventsOk || events <= 0) return std::nullopt;
  std::printf("[   seed   ] QUORAVEX_ROBUSTNESS_SEED=%llu, %ld events\n", static_cast<unsigned long long>(seed),
              events);
  std::fflush(stdout);
  std::srand(static_cast<unsigned>(seed));

  Session session(seed, longLines);
  const auto began = std::chrono::steady_clock::now();
  for (long i = 0; i < events; ++i) {
    const std::string broken = session.Step();
    if (!broken.empty()) {
      ADD_FAILURE() << "seed " << seed << ", event " << i << ": " << broken << "\nlast events, the failing one last:\n"
             << session.Recent() << "replay: QUORAVEX_ROBUSTNESS_SEED=" << seed
             << " QUORAVEX_ROBUSTNESS_EVENTS=" << i + 1;
      return std::nullopt;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const Counts c = session.counts();
  std::printf(
      "[  session ] %ld events in %.1f s: %ld exercises, %ld judged keys (%ld wrong), %ld ticks, %ld boxes;\n"
      "[  session ] key presses to the main window %ld, auto-detection %ld, regulator %ld, About %ld\n",
      events, seconds, c.exercises, c.judged, c.wrong, c.ticks, c.boxes, c.keysTo[0], c.keysTo[1], c.keysTo[2],
      c.keysTo[3]);
  return SessionRun{events, c, session.longestLine()};
}

TEST_F(RandomSession, EveryEventKeepsTheTrainerConsistent) {
  const std::optional<SessionRun> run = RunSession(false, kDefaultEvents);
  if (!run) return;
  // A run that never typed into an exercise would have checked little.
  EXPECT_GT(run->counts.judged, run->events / 10);
  EXPECT_GT(run->counts.exercises, run->events / 5000);
}

TEST_F(RandomSession, LongLinesStayExact) {
  const std::optional<SessionRun> run = RunSession(true, kDefaultLongLineEvents);
  if (!run) return;
  std::printf("[  session ] the longest line held %zu characters\n", run->longestLine);
  // Lines far longer than any part a widget holds, and more than one report.
  EXPECT_GT(run->longestLine, 2000u);
  EXPECT_GE(run->counts.exercises, 2);
}

}  // namespace
