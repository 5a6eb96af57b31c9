// A PNG snapshot keeps its format and pixels and is compressed as well as zlib's best level
// would: the same rows deflated at level 9, in the same chunks, is the reference.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstddef>
#include <string>
#include <vector>

#include "test_support.h"

namespace velmo {
namespace {

// The bytes around the pixels of an 8-bit indexed PNG of 16 colours: the signature (8), IHDR
// (12 + 13), PLTE (12 + 48), one IDAT's frame (12) and IEND (12).
constexpr std::size_t kChunkBytes = 8 + 25 + 60 + 12 + 12;

// The smallest such file zlib makes of `image`: each row behind its filter byte 0, at level 9.
std::size_t BestLevelSize(const IndexedImage& image) {
  std::vector<Bytef> raw;
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);
    const auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
    raw.insert(raw.end(), row, row + image.width);
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<Bytef> packed(size);
  EXPECT_EQ(compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
  return size + kChunkBytes;
}

struct SnapshotCase {
  const char* name;
  const char* program;
  const char* keys;
  const char* snapshot;
};

class PngSize : public ::testing::TestWithParam<SnapshotCase> {};

TEST_P(PngSize, IsAtMostTwoPercentOverZlibsBestLevel) {
  const SnapshotCase& c = GetParam();
  const std::string directory = testing::MakeTempDirectory(std::string("png-size-") + c.name);
  const auto run = testing::RunHeadless(c.program, {{"VELMO_KEYS", c.keys}, {"VELMO_SNAP", c.snapshot}}, directory);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const std::string path = directory + "/shot.png";
  const IndexedImage image = testing::ReadIndexedPng(path);  // the format checked there
  const std::size_t written = testing::ReadFile(path).size();
  const std::size_t best = BestLevelSize(image);
  EXPECT_LE(static_cast<double>(written), 1.02 * static_cast<double>(best))
      << c.program << "'s snapshot is " << written << " bytes, zlib's best level makes " << best;
}

INSTANTIATE_TEST_SUITE_P(Cases, PngSize,
                         ::testing::Values(SnapshotCase{"Velmo1Text", "velmo1", "20:x", "10:shot.png"},
                                           SnapshotCase{"Velmo1End", "velmo1", "5:x", "end:shot.png"},
                                           SnapshotCase{"Velmo2Banner", "velmo2", "30:x", "25:shot.png"},
                                           SnapshotCase{"Velmo3Circles", "velmo3", "40:q", "35:shot.png"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace velmo
