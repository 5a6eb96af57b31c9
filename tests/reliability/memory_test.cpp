// Running out of memory, as the most trusted embedded libraries test it: every allocation a run
// makes failed in turn, and address-space limits in a band below each run's need, found at run
// time. Sound: every such run ends cleanly: the "Out of memory" error ending (status 1) once the
// display is up, one line and status 2 before it, never a signal, no temporary file left.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "reliability_child.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;
using testing::ChildOptions;
using testing::ChildRun;
using testing::FolderListing;
using testing::RunChild;

constexpr const char* kFont = "velmo.qbf";

struct MemoryCase {
  const char* name;
  const char* program;
  std::map<std::string, std::string> environment;
  std::set<std::string> outputs;  // what a complete run leaves in its folder
};
void PrintTo(const MemoryCase& testCase, std::ostream* out) { *out << testCase.name; }

const MemoryCase kCases[] = {
    {"Velmo1", "velmo1", {{"VELMO_KEYS", "5:q"}}, {}},
    {"Velmo2", "velmo2", {{"VELMO_KEYS", "5:q"}}, {}},
    {"Velmo3", "velmo3", {{"VELMO_KEYS", "5:q"}}, {kFont}},
    {"Velmo3RecordingWithSnapshots",
     "velmo3",
     {{"VELMO_KEYS", "30:q"}, {"VELMO_RECORD", "r.gif"}, {"VELMO_SNAP", "3:a.png,4:b.txt,end:c.png"}},
     {kFont, "r.gif", "a.png", "b.txt", "c.png"}},
};

// A folder emptied and given the shipped font, for one run.
void ResetFolder(const std::string& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  fs::copy_file(std::string(VELMO_BIN_DIR) + "/../share/velmo.qbf", folder + "/" + kFont);
}

// The CPU time one run may take: a complete run takes a fraction of a second. A run that goes
// on (a retry loop after a failed allocation) ends by SIGXCPU, which is no clean ending; a busy
// machine only stretches the wall time, which the test's timeout allows for generously.
constexpr rlim_t kRunCpuSeconds = 10;

ChildRun RunCase(const MemoryCase& testCase, const std::string& folder, const std::map<std::string, std::string>& extra,
                 std::optional<rlim_t> addressSpace = std::nullopt) {
  ResetFolder(folder);
  ChildOptions options{testCase.program, folder, testCase.environment};
  options.environment.insert(extra.begin(), extra.end());
  options.addressSpaceLimit = addressSpace;
  options.cpuSecondsLimit = kRunCpuSeconds;
  return RunChild(options);
}

bool CompleteRun(const MemoryCase& testCase, const ChildRun& run, const std::string& folder) {
  std::set<std::string> expected = testCase.outputs;
  expected.insert(kFont);
  return run.Exited(0) && run.standardError.empty() && FolderListing(folder) == expected;
}

// Each line after the first: a snapshot asked for at a read the shortened run never reached.
bool OnlyUnreachedSnapshotsAfterTheFirstLine(const std::string& program, const std::string& errors) {
  std::size_t at = errors.find('\n');
  while (at != std::string::npos && at + 1 < errors.size()) {
    const std::size_t end = errors.find('\n', at + 1);
    const std::string line = errors.substr(at + 1, end - at - 1);
    if (line.rfind(program + ": VELMO_SNAP: read ", 0) != 0 || line.find(" never came; the run ended ") == std::string::npos) {
      return false;
    }
    at = end;
  }
  return true;
}

// The one clean ending that is not a complete run: the error ending's line, or one line before
// the display is up (then, for a run cut short, a line for each snapshot it never reached); in
// either case only files of a complete run are there.
void ExpectCleanEnding(const MemoryCase& testCase, const ChildRun& run, const std::string& folder,
                       const std::string& what) {
  if (CompleteRun(testCase, run, folder)) return;
  std::set<std::string> allowed = testCase.outputs;
  allowed.insert(kFont);
  for (const std::string& name : FolderListing(folder)) EXPECT_EQ(allowed.count(name), 1U) << what << ": left " << name;
  if (run.Exited(1)) {
    EXPECT_EQ(run.standardError.rfind("Out of memory in module ", 0), 0U) << what << ": " << run.Describe();
  } else {
    EXPECT_TRUE(run.Exited(2)) << what << ": " << run.Describe();
    EXPECT_EQ(run.standardError.rfind(std::string(testCase.program) + ": Out of memory", 0), 0U)
        << what << ": " << run.Describe();
  }
  EXPECT_GE(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1) << what << ": " << run.Describe();
  EXPECT_TRUE(OnlyUnreachedSnapshotsAfterTheFirstLine(testCase.program, run.standardError)) << what << ": " << run.Describe();
}

class OutOfMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(OutOfMemory, EveryAllocationFailedInTurnEndsCleanly) {
#ifndef VELMO_FAILING_ALLOCATOR
  GTEST_SKIP() << "the sanitizers bring an allocator of their own";
#else
  const MemoryCase& testCase = GetParam();
  const std::string folder = testing::MakeTempDirectory(std::string("memory-each-") + testCase.name);
  const std::string countPath = folder + ".count";
  const ChildRun counted = RunCase(testCase, folder, {{"LD_PRELOAD", VELMO_FAILING_ALLOCATOR}, {"VELMO_COUNT_ALLOCATIONS", countPath}});
  ASSERT_TRUE(CompleteRun(testCase, counted, folder)) << counted.Describe();
  const long allocations = std::stol(testing::ReadFile(countPath));
  fs::remove(countPath);
  ASSERT_GT(allocations, 10);
  int completed = 0;
  for (long k = 1; k <= allocations; ++k) {
    const ChildRun run = RunCase(testCase, folder, {{"LD_PRELOAD", VELMO_FAILING_ALLOCATOR}, {"VELMO_FAIL_ALLOCATION", std::to_string(k)}});
    completed += CompleteRun(testCase, run, folder) ? 1 : 0;
    ExpectCleanEnding(testCase, run, folder, "allocation " + std::to_string(k) + " failed");
  }
  std::cout << testCase.name << ": " << allocations << " allocations, each failed in turn: " << completed
            << " runs still complete, the others ended cleanly\n";
  RecordProperty("allocations", static_cast<int>(allocations));
#endif
}

// The need is the smallest address-space limit under which the run completes; the band below it
// reaches past the memory the services hold back for the endings, down to where the limit
// stops the run before it starts its routine.
TEST_P(OutOfMemory, AddressSpaceLimitsBelowTheNeedEndCleanly) {
#ifdef VELMO_SANITIZED
  GTEST_SKIP() << "the sanitizers map terabytes of shadow memory: no address-space limit fits";
#endif
  constexpr rlim_t kStep = 32 << 10;
  constexpr rlim_t kBand = 3 << 20;
  const MemoryCase& testCase = GetParam();
  const std::string folder = testing::MakeTempDirectory(std::string("memory-limit-") + testCase.name);
  rlim_t fails = 1 << 20;
  rlim_t completes = rlim_t{1} << 31;
  ASSERT_TRUE(CompleteRun(testCase, RunCase(testCase, folder, {}, completes), folder));
  while (completes - fails > 16 << 10) {
    const rlim_t middle = fails + (completes - fails) / 2;
    (CompleteRun(testCase, RunCase(testCase, folder, {}, middle), folder) ? completes : fails) = middle;
  }
  std::cout << testCase.name << ": needs " << completes / 1024 << " KiB of address space\n";
  for (rlim_t limit = completes - kBand; limit <= completes; limit += kStep) {
    ExpectCleanEnding(testCase, RunCase(testCase, folder, {}, limit), folder,
                      "under " + std::to_string(limit / 1024) + " KiB");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OutOfMemory, ::testing::ValuesIn(kCases), testing::CaseName());

}  // namespace
}  // namespace velmo
