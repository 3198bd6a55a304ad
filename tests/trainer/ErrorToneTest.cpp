// The error tone as the sound output receives it: ALSA's default device is,
// for this test program, a file (see CMakeLists.txt), so every tone the
// exercise plays lands there as 16-bit mono samples at 48 kHz.
#include <QFile>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

#include "ExerciseFixture.h"

namespace {

constexpr int kRate = 48000;

std::vector<std::int16_t> PlayedSamples() {
  QFile file(QString::fromLocal8Bit(qgetenv("QUORAVEX_TEST_TONE_FILE")));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size() / 2));
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(2 * i)]) |
                                           static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(2 * i + 1)]) << 8);
  return samples;
}

// The tone plays in the background, after the key press has returned: the
// samples once at least `count` have come, or after two seconds.
std::vector<std::int16_t> SamplesOnceThere(std::size_t count) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::vector<std::int16_t> samples = PlayedSamples();
  while (samples.size() < count && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    samples = PlayedSamples();
  }
  return samples;
}

constexpr std::size_t kToneSamples = kRate * 20 / 1000;

// Pitch from the spacing of the zero crossings, ignoring the quiet edges.
double Pitch(const std::vector<std::int16_t>& samples) {
  std::vector<std::size_t> crossings;
  int sign = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) < 200) continue;
    const int now = samples[i] > 0 ? 1 : -1;
    if (sign != 0 && now != sign) crossings.push_back(i);
    sign = now;
  }
  if (crossings.size() < 2) return 0;
  const double halfPeriod =
      static_cast<double>(crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
  return kRate / (2 * halfPeriod);
}

}  // namespace

using ErrorTone = ExerciseTest;

TEST_F(ErrorTone, WrongKeyPlaysOneShortLowToneAndRightKeysNone) {
  ASSERT_FALSE(qgetenv("QUORAVEX_TEST_TONE_FILE").isEmpty());
  QFile::remove(QString::fromLocal8Bit(qgetenv("QUORAVEX_TEST_TONE_FILE")));
  Start();
  for (int i = 0; i < 5; ++i) TypeTarget();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // time enough for a tone to come out
  EXPECT_TRUE(PlayedSamples().empty()) << "right keys are silent";

  Type('x');
  const auto samples = SamplesOnceThere(kToneSamples);
  EXPECT_NEAR(static_cast<double>(samples.size()), kRate * 0.020, kRate * 0.002) << "20 ms";
  EXPECT_NEAR(Pitch(samples), 144.0, 144.0 * 0.05);

  TypeTarget();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(PlayedSamples().size(), samples.size()) << "a right key after it adds nothing";
  Type('x');
  EXPECT_NEAR(static_cast<double>(SamplesOnceThere(2 * kToneSamples).size()), 2 * kRate * 0.020, kRate * 0.002)
      << "one tone per error";
}
