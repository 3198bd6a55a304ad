// Beep through ALSA's own configuration. ALSA reads its configuration once per
// process, so every case runs in a forked child whose ALSA_CONFIG_PATH names a
// configuration written here; the child reports its timings through a pipe
// and its console output through a file.
#include "platform/Beep.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "support/Slowdown.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// The test configuration's plug hands the file 16-bit little-endian mono at
// this rate, whatever Beep itself asks of the device.
constexpr unsigned kRate = 48000;

// The default PCM writes what it plays to `file`, at kRate (the tests'
// shared configuration).
std::string FileDevice(const std::string& file) {
  std::ifstream in(QUORAVEX_ALSA_FILE_DEVICE);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (std::size_t at; (at = text.find("@SOUND_FILE@")) != std::string::npos;) text.replace(at, 12, file);
  return text;
}

// How long the call held the caller, in ms.
double TimedBeep(unsigned frequency, unsigned duration) {
  const auto start = Clock::now();
  Beep(frequency, duration);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The tone plays in the background: waits until `file` holds `bytes` bytes,
// or two seconds have passed.
void AwaitBytes(const std::string& file, std::size_t bytes) {
  const auto giveUp = Clock::now() + std::chrono::seconds(2);
  while (ReadFile(file).size() < bytes && Clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// The prepared device is open once its file plugin has made the file (at
// hw_params): waits for that, or five seconds.
void AwaitFile(const std::string& file) {
  const auto giveUp = Clock::now() + std::chrono::seconds(5);
  while (!std::filesystem::exists(file) && Clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Handing a tone over takes well under the tone's own 20 ms: the caller
// never waits for it. The first call also starts the worker thread, which
// takes a few ms on a loaded machine under the sanitizers.
const double kHandOverMs = 15.0 * TestSlowdown();

struct ChildReport {
  bool clean = false;          // exited with 0, before its alarm
  std::vector<double> values;  // what the body returned
  std::string console;         // all it wrote to stdout and stderr
};

// Runs `body` in a forked child whose ALSA_CONFIG_PATH names a file holding
// `text`, or no file at all for nullopt. The body must not use gtest: it
// returns numbers for the parent to judge.
ChildReport RunInChild(const TempDir& dir, const std::optional<std::string>& text,
                       const std::function<std::vector<double>()>& body) {
  const std::string config = dir / "asound.conf";
  const std::string console = dir / "console.txt";
  if (text) WriteFile(config, *text);
  int channel[2];
  if (pipe(channel) != 0) return {};
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(channel[0]);
    alarm(10);  // a Beep that never returns fails its case instead of hanging the run
    const int out = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    const std::vector<double> values = body();
    int status = 0;
#if defined(__SANITIZE_ADDRESS__)
    status = __lsan_do_recoverable_leak_check();
#endif
    const std::size_t bytes = values.size() * sizeof(double);
    if (write(channel[1], values.data(), bytes) != static_cast<ssize_t>(bytes)) status = 1;
    std::fflush(nullptr);
    _exit(status);
  }
  close(channel[1]);
  ChildReport report;
  if (pid < 0) {
    close(channel[0]);
    return report;
  }
  std::vector<char> received;
  char buffer[4096];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) received.insert(received.end(), buffer, buffer + n);
    else if (errno != EINTR) break;
  }
  close(channel[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  report.clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  report.values.resize(received.size() / sizeof(double));
  std::memcpy(report.values.data(), received.data(), report.values.size() * sizeof(double));
  report.console = ReadFile(console);
  return report;
}

std::vector<std::int16_t> Samples(const std::string& file) {
  const std::string bytes = ReadFile(file);
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto low = static_cast<std::uint8_t>(bytes[2 * i]);
    const auto high = static_cast<std::uint8_t>(bytes[2 * i + 1]);
    samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
  }
  return samples;
}

struct Shape {
  double frequency = 0;
  int peak = 0;
};

// The pitch from the mean spacing of zero crossings. Samples near zero are
// ignored (a dead band) so that the faded edges add no false crossings.
Shape Measure(const std::vector<std::int16_t>& samples) {
  constexpr int kDeadBand = 200;
  Shape shape;
  std::vector<std::size_t> crossings;
  int sign = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const int value = samples[i];
    shape.peak = std::max(shape.peak, std::abs(value));
    if (std::abs(value) < kDeadBand) continue;
    const int now = value > 0 ? 1 : -1;
    if (sign != 0 && now != sign) crossings.push_back(i);
    sign = now;
  }
  if (crossings.size() >= 2) {
    const auto span = static_cast<double>(crossings.back() - crossings.front());
    shape.frequency = kRate * static_cast<double>(crossings.size() - 1) / (2.0 * span);
  }
  return shape;
}

TEST(Beep, WritesOneToneOfTheAskedPitchAndLength) {
  struct Case {
    unsigned frequency;
    unsigned duration;
  };
  // The trainer's error tone, and others so that neither number can be fixed.
  for (const Case c : {Case{144, 20}, Case{440, 50}, Case{1000, 10}, Case{3000, 120}}) {
    SCOPED_TRACE(std::to_string(c.frequency) + " Hz, " + std::to_string(c.duration) + " ms");
    TempDir dir;
    const std::string out = dir / "out.raw";
    const ChildReport child = RunInChild(dir, FileDevice(out), [&] {
      // On an open device: a slow machine (or an emulator) may take longer
      // to open one than a tone may wait, and the tone is then dropped.
      PrepareBeep();
      AwaitFile(out);
      const double elapsed = TimedBeep(c.frequency, c.duration);
      AwaitBytes(out, 2 * kRate * c.duration / 1000);
      ReleaseBeep();
      return std::vector<double>{elapsed};
    });
    ASSERT_TRUE(child.clean) << child.console;
    EXPECT_EQ(child.console, "");
    ASSERT_EQ(child.values.size(), 1u);
    EXPECT_LT(child.values[0], kHandOverMs);

    const std::vector<std::int16_t> samples = Samples(out);
    const double expected = kRate * c.duration / 1000.0;
    EXPECT_NEAR(static_cast<double>(samples.size()), expected, kRate / 1000.0);
    const Shape shape = Measure(samples);
    EXPECT_NEAR(shape.frequency, c.frequency, c.frequency * 0.02);
    EXPECT_GT(shape.peak, 3000) << "too faint to hear";
  }
}

TEST(Beep, TonesInTurnAreEachWholeOnAPreparedDevice) {
  constexpr int kTones = 5;
  constexpr std::size_t kToneBytes = 2 * kRate * 20 / 1000;
  TempDir dir;
  const std::string out = dir / "out.raw";
  const ChildReport child = RunInChild(dir, FileDevice(out), [&] {
    PrepareBeep();
    AwaitFile(out);
    std::vector<double> elapsed;
    for (std::size_t i = 1; i <= kTones; ++i) {
      elapsed.push_back(TimedBeep(144, 20));
      AwaitBytes(out, i * kToneBytes);
    }
    ReleaseBeep();
    return elapsed;
  });
  ASSERT_TRUE(child.clean) << child.console;
  EXPECT_EQ(child.console, "");
  ASSERT_EQ(child.values.size(), std::size_t{kTones});

  // Every tone whole, and no silence or repeat from re-preparing the device.
  EXPECT_EQ(Samples(out).size(), std::size_t{kTones} * kRate * 20 / 1000);
  for (const double elapsed : child.values) EXPECT_LT(elapsed, kHandOverMs);
}

TEST(Beep, ABurstPlaysNoMoreThanTheToneInHandAndTheLatest) {
  TempDir dir;
  const std::string out = dir / "out.raw";
  const ChildReport child = RunInChild(dir, FileDevice(out), [&] {
    PrepareBeep();
    AwaitFile(out);
    // Each tone replaces the one still waiting: at most the first and the last sound.
    std::vector<double> elapsed;
    for (const unsigned frequency : {1000u, 1500u, 2000u, 2500u, 3000u, 440u})
      elapsed.push_back(TimedBeep(frequency, 20));
    AwaitBytes(out, 2 * kRate * 20 / 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // room for the latest, or a tone too many
    return elapsed;
  });
  ASSERT_TRUE(child.clean) << child.console;
  const std::vector<std::int16_t> samples = Samples(out);
  const std::size_t tone = kRate * 20 / 1000;
  ASSERT_TRUE(samples.size() == tone || samples.size() == 2 * tone) << samples.size() << " samples";
  // The last one asked for is among them.
  const std::vector<std::int16_t> last(samples.end() - static_cast<std::ptrdiff_t>(tone), samples.end());
  EXPECT_NEAR(Measure(last).frequency, 440, 440 * 0.02);
  for (const double elapsed : child.values) EXPECT_LT(elapsed, kHandOverMs);
}

TEST(Beep, WritesNothingWithoutATone) {
  TempDir dir;
  const std::string out = dir / "out.raw";
  const ChildReport child = RunInChild(dir, FileDevice(out), [] {
    // Neither a silent frequency nor an empty duration is a tone.
    std::vector<double> elapsed{TimedBeep(0, 20), TimedBeep(144, 0)};
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // time enough for a tone to come out
    return elapsed;
  });
  ASSERT_TRUE(child.clean) << child.console;
  EXPECT_EQ(child.console, "");
  EXPECT_TRUE(Samples(out).empty());
  for (const double elapsed : child.values) EXPECT_LT(elapsed, 5.0 * TestSlowdown());
}

TEST(Beep, ReturnsAtOnceAndSilentlyWithoutADevice) {
  struct Case {
    const char* name;
    std::optional<std::string> config;
  };
  const Case cases[] = {
      {"a sound card that does not exist", "pcm.!default { type hw card 99 }\n"},
      {"a default that names an unknown PCM", "pcm.!default { type plug slave.pcm \"nosuch\" }\n"},
      {"a plugin ALSA does not have", "pcm.!default { type nosuchplugin }\n"},
      {"no default PCM at all", ""},
      {"no configuration file", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const ChildReport child =
        RunInChild(dir, c.config, [] { return std::vector<double>{TimedBeep(144, 20), TimedBeep(144, 20)}; });
    ASSERT_TRUE(child.clean) << child.console;
    EXPECT_EQ(child.console, "") << "ALSA's messages must not reach the console";
    ASSERT_EQ(child.values.size(), 2u);
    std::printf("[  timing  ] %s: %.3f ms, then %.3f ms\n", c.name, child.values[0], child.values[1]);
    for (const double elapsed : child.values) EXPECT_LT(elapsed, kHandOverMs);
  }
}

// The threads of this process.
double Threads() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) count += entry.exists() ? 1 : 0;
  return count;
}

// A file plugin on a FIFO stalls ALSA for real: with no reader its hw_params
// blocks in open(); with a reader that never reads, a write blocks once the
// pipe is full. Either way the worker is stuck inside ALSA.
TEST(Beep, AStalledDeviceNeverHoldsTheCaller) {
  constexpr int kPipeBytes = 4096;
  struct Case {
    const char* name;
    unsigned duration;
    bool reader;
  };
  // 100 ms of tone is 9600 bytes, more than the pipe takes.
  for (const Case c : {Case{"nobody opens the pipe", 20, false}, Case{"nobody reads the pipe", 100, true}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const ChildReport child = RunInChild(dir, FileDevice(fifo), [&] {
      int reader = -1;
      if (c.reader) {
        reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        fcntl(reader, F_SETPIPE_SZ, kPipeBytes);
      }
      std::vector<double> values{TimedBeep(144, c.duration), TimedBeep(144, c.duration)};
      int queued = 0;
      const auto giveUp = Clock::now() + std::chrono::seconds(2);
      while (reader >= 0 && queued == 0 && Clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ioctl(reader, FIONREAD, &queued);
      }
      values.push_back(queued);
      return values;
    });
    ASSERT_TRUE(child.clean) << child.console;
    EXPECT_EQ(child.console, "");
    ASSERT_EQ(child.values.size(), 3u);
    std::printf("[  timing  ] %s, %u ms tone: %.3f ms, then %.3f ms\n", c.name, c.duration, child.values[0],
                child.values[1]);
    EXPECT_LT(child.values[0], kHandOverMs);
    EXPECT_LT(child.values[1], kHandOverMs);
    if (c.reader) {
      EXPECT_GT(child.values[2], 0) << "the tone never reached the pipe: nothing stalled";
    }
  }
}

// Each tone that finds the worker stuck past its deadline leaves it behind and
// starts a fresh one, which sticks as well; only a few are left behind.
TEST(Beep, OnlyAFewStuckWorkersAreLeftBehind) {
  constexpr int kTones = 6;
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const ChildReport child = RunInChild(dir, FileDevice(fifo), [&] {
    std::vector<double> values;
    // Counted beside the threads the process had already: an emulator has its own.
    const double before = Threads();
    for (int i = 0; i < kTones; ++i) {
      values.push_back(TimedBeep(144, 20));
      // Past the stuck worker's deadline: its open (300 ms), the tone and 250 ms.
      std::this_thread::sleep_for(std::chrono::milliseconds(650));
    }
    values.push_back(Threads() - before);
    return values;
  });
  ASSERT_TRUE(child.clean) << child.console;
  ASSERT_EQ(child.values.size(), std::size_t{kTones} + 1);
  for (int i = 0; i < kTones; ++i) EXPECT_LT(child.values[static_cast<std::size_t>(i)], kHandOverMs) << i;
  // Workers left behind, at most three, and the current one; one worker a tone would be six.
  EXPECT_GE(child.values.back(), 2) << "no worker was left behind: nothing stalled";
  EXPECT_LE(child.values.back(), 3);
}

TEST(Beep, PlaysAgainOnceAStalledDeviceComesBack) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const ChildReport child = RunInChild(dir, FileDevice(fifo), [&] {
    const double stalled = TimedBeep(144, 20);
    // Now someone reads the pipe, whenever the device opens it.
    static std::atomic<long> received{0};
    std::thread([path = fifo] {
      char buffer[4096];
      for (;;) {
        const int fd = open(path.c_str(), O_RDONLY);
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) received += n;
        close(fd);
      }
    }).detach();
    const auto giveUp = Clock::now() + std::chrono::seconds(3);
    while (received < 2 * kRate * 20 / 1000 && Clock::now() < giveUp) {
      Beep(144, 20);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::vector<double>{stalled, static_cast<double>(received.load())};
  });
  ASSERT_TRUE(child.clean) << child.console;
  EXPECT_EQ(child.console, "");
  ASSERT_EQ(child.values.size(), 2u);
  EXPECT_LT(child.values[0], kHandOverMs);
  EXPECT_GE(child.values[1], 2 * kRate * 20 / 1000) << "no whole tone after the device came back";
}

}  // namespace
