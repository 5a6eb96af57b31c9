// A recording's size against a bound from outside: ImageMagick's optimisation of the same file
// (`convert run.gif -layers Optimize out.gif`, ImageMagick 6.9.11-60, measured on 2027-01-01 with
// bench/gif_recording_bench.cpp), for each program's run with the keys and clock below, each in an
// empty folder (velmo3 without a font file beside it).
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "test_support.h"

namespace velmo {
namespace {

struct SizeCase {
  std::string name;
  std::string keys;
  std::uintmax_t optimisedBytes = 0;  // ImageMagick's, measured
  double most = 1;                    // the recording at most this times it
};

void PrintTo(const SizeCase& testCase, std::ostream* out) { *out << testCase.name; }

class RecordingSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RecordingSizeTest, IsAtMostTheOptimisedFile) {
  const SizeCase& c = GetParam();
  const std::string folder = testing::MakeTempDirectory("recording-size-" + c.name);
  const testing::ProgramRun run = testing::RunHeadless(
      c.name, {{"VELMO_KEYS", c.keys}, {"VELMO_CLOCK", "12:00:00.00"}, {"VELMO_SPEED", "max"}, {"VELMO_RECORD", "run.gif"}},
      folder);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const std::uintmax_t bytes = std::filesystem::file_size(folder + "/run.gif");
  EXPECT_LE(static_cast<double>(bytes), c.most * static_cast<double>(c.optimisedBytes))
      << c.name << ": " << bytes << " bytes against ImageMagick's " << c.optimisedBytes;
}

// velmo2's bound is 3% over ImageMagick's: its optimisation rewrites the palette to the 4 colours
// velmo2 shows, so its banner frames take 2 bits a pixel where a recording, keeping the VGA's 16
// colours in their order, needs 4 for the white (colour 15); some 7 bytes a frame.
INSTANTIATE_TEST_SUITE_P(Programs, RecordingSizeTest,
                         ::testing::Values(SizeCase{"velmo1", "157:x", 100'464, 1}, SizeCase{"velmo2", "200:x", 55'485, 1.03},
                                           SizeCase{"velmo3", "729:q", 78'787, 1}),
                         testing::CaseName{});

}  // namespace
}  // namespace velmo
