// Each program run headless under valgrind's memcheck, to its end and through its error
// endings: no memory error and nothing definitely lost. Skipped without valgrind, and in a
// sanitizer build (the two do not run together).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "font_test_records.h"
#include "reliability_child.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELMO_TESTS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMO_TESTS_SANITIZED 1
#endif
#endif

namespace velmo {
namespace {

// Any memcheck error or definite leak turns the exit status into this.
constexpr int kValgrindError = 99;

bool HaveValgrind() { return std::system("command -v valgrind >/dev/null 2>&1") == 0; }

// A font with a few glyphs, so that velmo3 draws its title.
void WriteSmallFont(const std::string& folder) {
  testing::TestFont font;
  font.spaceAdvance = 6;
  font.glyphGap = 1;
  for (const char code : std::string("PresQtond")) font.glyphs[code] = {0x8001, 0x7FFE, 0xFFFF};
  testing::WriteRecords(folder + "/velmo.qbf", font.Records());
}

enum class FontSetUp { kNone, kSmall, kIndexZero };

struct MemcheckCase {
  const char* name;
  const char* program;
  std::map<std::string, std::string> environment;
  FontSetUp font;
  int status;
};

void PrintTo(const MemcheckCase& testCase, std::ostream* out) { *out << testCase.name; }

class UnderMemcheck : public ::testing::TestWithParam<MemcheckCase> {};

TEST_P(UnderMemcheck, RunsCleanToItsEnding) {
#ifdef VELMO_TESTS_SANITIZED
  GTEST_SKIP() << "built with AddressSanitizer";
#endif
  if (!HaveValgrind()) GTEST_SKIP() << "valgrind is not installed";
  const MemcheckCase& memcheck = GetParam();
  const std::string folder = testing::MakeTempDirectory(std::string("memcheck-") + memcheck.name);
  if (memcheck.font == FontSetUp::kSmall) WriteSmallFont(folder);
  if (memcheck.font == FontSetUp::kIndexZero) testing::WriteFontFailingAtP(folder + "/velmo.qbf");
  testing::ChildOptions options{memcheck.program, folder, memcheck.environment};
  // Its work bounded by its own CPU time (about 4 s on an idle machine), not by the wall, which a
  // busy machine stretches many times over.
  options.cpuSecondsLimit = 120;
  options.runUnder = {"valgrind", "--quiet", "--error-exitcode=" + std::to_string(kValgrindError),
                      "--leak-check=full", "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite"};
  const testing::ChildRun run = testing::RunChild(options);
  EXPECT_TRUE(run.Exited(memcheck.status)) << run.Describe();
  EXPECT_EQ(run.standardError.find("=="), std::string::npos) << run.standardError;  // valgrind's own lines
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnderMemcheck,
    ::testing::Values(
        MemcheckCase{"Velmo1ToItsEnd", "velmo1", {{"VELMO_KEYS", "40:q"}, {"VELMO_SNAP", "20:a.png,end:b.txt"}}, FontSetUp::kNone, 0},
        MemcheckCase{"Velmo2ToItsEnd", "velmo2", {{"VELMO_KEYS", "12:q"}, {"VELMO_SNAP", "6:a.png"}}, FontSetUp::kNone, 0},
        MemcheckCase{"Velmo3ToItsEnd", "velmo3", {{"VELMO_KEYS", "30:q"}, {"VELMO_SNAP", "10:a.png,end:b.png"}}, FontSetUp::kSmall, 0},
        MemcheckCase{"Velmo3MissingFont", "velmo3", {{"VELMO_KEYS", "5:Q"}}, FontSetUp::kNone, 0},
        MemcheckCase{"Velmo3BadRecordNumber", "velmo3", {{"VELMO_KEYS", "1:x"}}, FontSetUp::kIndexZero, 1},
        MemcheckCase{"Velmo2SnapshotIntoNoFolder", "velmo2", {{"VELMO_KEYS", "9:q"}, {"VELMO_SNAP", "3:missing/a.png"}}, FontSetUp::kNone, 2},
        MemcheckCase{"Velmo1BadSetting", "velmo1", {{"VELMO_CLOCK", "25:00:00.00"}}, FontSetUp::kNone, 2}),
    testing::CaseName());

}  // namespace
}  // namespace velmo
