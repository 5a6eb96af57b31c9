// The fuzz targets' bound on one input: the fuzzing thread's own CPU time, not the wall clock's.
// An input that spins past it ends the process by SIGABRT with the bound's message (which
// libFuzzer keeps as a crash); an input that waits without working never meets it, and what one
// input spent does not count against the next. Tried with a bound of 200 ms, which costs a busy
// machine less than the targets' second.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "cpu_time_limit.h"
#include "test_support.h"
#include "wait_until.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;

enum class Input { kSpins, kWaits, kTwoShortOnes };

constexpr std::chrono::milliseconds kBound{200};

// Spins on the CPU for `cpu` of this thread's own time.
void Spin(std::chrono::milliseconds cpu) {
  timespec start{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
  for (;;) {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    const long spentMs = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1'000'000;
    if (spentMs >= cpu.count()) return;
  }
}

struct Ending {
  int waitStatus = 0;
  double cpuSeconds = 0;
  std::string errors;
};

// Runs one input (or two) under the bound in a child; how the child ended and the CPU it used.
Ending RunInput(Input input, const std::string& folder) {
  const std::string errorPath = folder + "/errors";
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int errors = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(errors, 2);
    if (input == Input::kSpins) {
      const velmo_fuzz::CpuTimeLimit limit(kBound);
      Spin(2000ms);
    } else if (input == Input::kWaits) {
      const velmo_fuzz::CpuTimeLimit limit(kBound);
      std::this_thread::sleep_for(1000ms);  // wall time without CPU time: what a busy machine adds
    } else {
      for (int i = 0; i < 2; ++i) {
        const velmo_fuzz::CpuTimeLimit limit(kBound);
        Spin(150ms);
      }
    }
    Spin(300ms);  // libFuzzer's own work between the inputs, which no bound counts
    std::_Exit(0);
  }
  Ending ending;
  rusage usage{};
  testing::WaitUntil([&] { return ::wait4(child, &ending.waitStatus, WNOHANG, &usage) == child; });
  ending.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  ending.errors = testing::ReadFile(errorPath);
  return ending;
}

TEST(FuzzCpuLimit, AnInputThatSpinsPastItsCpuTimeAborts) {
  const Ending ending = RunInput(Input::kSpins, testing::MakeTempDirectory("fuzz-cpu-spins"));
  ASSERT_TRUE(WIFSIGNALED(ending.waitStatus) && WTERMSIG(ending.waitStatus) == SIGABRT)
      << "awaited SIGABRT, the wait status was " << ending.waitStatus;
  EXPECT_GE(ending.cpuSeconds, 0.19) << "aborted before its 0.2 s of CPU";
  EXPECT_LT(ending.cpuSeconds, 1.5) << "went on well past its 0.2 s of CPU";
  EXPECT_NE(ending.errors.find("the input took more than its CPU time"), std::string::npos) << ending.errors;
}

TEST(FuzzCpuLimit, WaitingAndShortInputsInTurnNeverMeetIt) {
  for (const Input input : {Input::kWaits, Input::kTwoShortOnes}) {
    const Ending ending = RunInput(input, testing::MakeTempDirectory("fuzz-cpu-within"));
    EXPECT_TRUE(WIFEXITED(ending.waitStatus) && WEXITSTATUS(ending.waitStatus) == 0)
        << (input == Input::kWaits ? "1 s of waiting" : "two inputs of 0.15 s of CPU each") << ": wait status "
        << ending.waitStatus << ", " << ending.errors;
  }
}

}  // namespace
}  // namespace velmo
