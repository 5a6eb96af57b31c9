// A bound on the CPU time one fuzz input may take. libFuzzer's own -timeout counts wall time,
// which a busy machine or one of two cores stretches past any bound that still means "slow":
// this counts only the fuzzing thread's own CPU time, so the bound is the same on any machine.
// An input over it aborts, which libFuzzer reports and keeps as an artifact like any crash.
#pragma once

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace velmo_fuzz {

// The CPU time an input may take; libFuzzer's wall -timeout stays only as a guard for a hang
// that spends no CPU.
constexpr std::chrono::milliseconds kInputCpu{1000};

class CpuTimeLimit {
 public:
  // Arms the timer for this input (made once, on the first input).
  explicit CpuTimeLimit(std::chrono::milliseconds cpu = kInputCpu) {
    static const timer_t timer = MakeTimer();
    timer_ = timer;
    itimerspec limit{};
    limit.it_value.tv_sec = static_cast<time_t>(cpu.count() / 1000);
    limit.it_value.tv_nsec = static_cast<long>(cpu.count() % 1000) * 1'000'000;
    timer_settime(timer_, 0, &limit, nullptr);
  }
  ~CpuTimeLimit() {
    const itimerspec disarmed{};
    timer_settime(timer_, 0, &disarmed, nullptr);
  }
  CpuTimeLimit(const CpuTimeLimit&) = delete;
  CpuTimeLimit& operator=(const CpuTimeLimit&) = delete;

 private:
  static void OverLimit(int) {
    static const char kMessage[] = "fuzz: the input took more than its CPU time (see cpu_time_limit.h)\n";
    (void)!::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    std::abort();
  }
  static timer_t MakeTimer() {
    const int signalNumber = SIGRTMIN + 1;
    struct sigaction action {};
    action.sa_handler = OverLimit;
    sigaction(signalNumber, &action, nullptr);
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = signalNumber;
    timer_t timer{};
    if (timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &timer) != 0) std::abort();
    return timer;
  }

  timer_t timer_{};
};

}  // namespace velmo_fuzz
