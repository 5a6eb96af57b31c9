// Every program the build lists runs headless to its own end on the key that ends them all, with
// its end snapshot written and nothing on standard error: a program added to the list is built,
// placed beside the others and run.
#include <gtest/gtest.h>

#include <string>

#include "program_list.h"
#include "test_support.h"

namespace velmo {
namespace {

TEST(EveryProgram, RunsHeadlessToItsEndOnQ) {
  ASSERT_FALSE(kProgramNames.empty());
  for (const char* program : kProgramNames) {
    SCOPED_TRACE(program);
    const std::string folder = testing::MakeTempDirectory(std::string("every-") + program);
    const testing::ProgramRun run = testing::RunHeadless(program, {{"VELMO_KEYS", "1:q"}, {"VELMO_SNAP", "end:end.txt"}}, folder);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardError, "");
    EXPECT_FALSE(testing::ReadFile(folder + "/end.txt").empty());
  }
}

}  // namespace
}  // namespace velmo
