// Tests of when the page's host hands a frame: at most 60 a second, whatever the times pictures
// are offered at.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

#include "frame_cadence.h"
#include "test_support.h"

namespace velmo {
namespace {

using std::chrono::microseconds;
using Clock = FrameCadence::Clock;

struct CadenceCase {
  const char* name;
  microseconds offerEvery;
  int framesInTenSeconds;  // of offers through ten seconds after a first one, each handed when due
};

void PrintTo(const CadenceCase& testCase, std::ostream* out) { *out << testCase.name; }

class FrameCadenceTest : public ::testing::TestWithParam<CadenceCase> {};

TEST_P(FrameCadenceTest, HandsAtMostSixtyFramesASecond) {
  const CadenceCase& testCase = GetParam();
  FrameCadence cadence;
  const Clock::time_point start = Clock::now();
  const Clock::time_point counted = start + std::chrono::seconds(1);
  int frames = 0;
  for (Clock::time_point now = start; now < counted + std::chrono::seconds(10); now += testCase.offerEvery) {
    if (!cadence.Due(now)) continue;
    cadence.Handed(now);
    if (now >= counted) ++frames;
  }
  // One either way for where the ten seconds cut the offers.
  EXPECT_NEAR(frames, testCase.framesInTenSeconds, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Offers, FrameCadenceTest,
    ::testing::Values(
        // A refresh of the 70 Hz modes: 6 of each 7 make a frame, not every other one.
        CadenceCase{"AtEachRefreshOf70Hz", microseconds(14'286), 600},
        CadenceCase{"AtEachRefreshOf60Hz", microseconds(16'667), 600},
        // Keyboard reads a few milliseconds apart.
        CadenceCase{"Every4Ms", microseconds(4'000), 600},
        CadenceCase{"EveryMillisecond", microseconds(1'000), 600},
        // Fewer offers than frames: each one is handed.
        CadenceCase{"Every20Ms", microseconds(20'000), 500},
        CadenceCase{"Every100Ms", microseconds(100'000), 100}),
    testing::CaseName());

// After a second without offers, the frame after the next comes no sooner than a quarter of an
// interval later: an idle spell earns no burst.
TEST(FrameCadence, AnIdleSpellEarnsNoBurst) {
  FrameCadence cadence;
  const Clock::time_point start = Clock::now();
  cadence.Handed(start);
  const Clock::time_point later = start + std::chrono::seconds(1);
  ASSERT_TRUE(cadence.Due(later));
  cadence.Handed(later);
  EXPECT_FALSE(cadence.Due(later + microseconds(4'000)));
  EXPECT_TRUE(cadence.Due(later + microseconds(4'200)));
}

}  // namespace
}  // namespace velmo
