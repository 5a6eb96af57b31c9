// Targets tried at start: the answers are the errno values the final rename would give.
#include "files/target_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace velmo {
namespace {

struct TargetCase {
  const char* name;
  std::string relative;  // under a fresh folder
  int expected;
};

class TargetTried : public ::testing::TestWithParam<TargetCase> {};

// Names of 255 bytes (the longest an ordinary Linux file system takes) are fine, one more is
// too long; a folder is no target; each try leaves the folder as it was.
TEST_P(TargetTried, GivesTheErrorTheWritingWould) {
  const TargetCase& c = GetParam();
  const std::string folder = testing::MakeTempDirectory("target_check");
  ASSERT_EQ(::mkdir((folder + "/taken").c_str(), 0755), 0);
  EXPECT_EQ(TryTarget(folder + "/" + c.relative), c.expected) << c.relative.size() << " bytes";
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1U) << "only the folder made here is left";
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, TargetTried,
    ::testing::Values(TargetCase{"ShortName", "shot.png", 0},
                      TargetCase{"LongestName", std::string(255, 'n'), 0},
                      TargetCase{"NameOneTooLong", std::string(256, 'n'), ENAMETOOLONG},
                      TargetCase{"AFolder", "taken", EISDIR},
                      TargetCase{"AFolderWithSlash", "taken/", EISDIR},
                      TargetCase{"InAFolder", "taken/shot.png", 0},
                      TargetCase{"MissingFolder", "missing/shot.png", ENOENT}),
    testing::CaseName());

}  // namespace
}  // namespace velmo
