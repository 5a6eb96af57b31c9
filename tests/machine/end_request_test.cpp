// The ending signals' record: which signal is kept when several come, and what was caught or
// ignored before the handlers were made stays so.
#include "machine/end_request.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <vector>

#include "test_support.h"

namespace velmo {
namespace {

struct SignalOrder {
  const char* name;
  std::vector<int> sent;
  int kept;
};

class FirstEndingSignal : public ::testing::TestWithParam<SignalOrder> {};

// The run ends by the signal that asked first: a later one (a second Ctrl+C, the shell's SIGHUP
// at logout) does not change the status the first one gives.
TEST_P(FirstEndingSignal, IsTheOneKept) {
  const SignalOrder& order = GetParam();
  {
    const EndingSignals handlers;
    for (const int signalNumber : order.sent) ASSERT_EQ(::raise(signalNumber), 0);
    EXPECT_TRUE(EndRequested());
    EXPECT_EQ(RequestedSignal(), order.kept);
  }
  ClearEndRequest();
}

INSTANTIATE_TEST_SUITE_P(
    Orders, FirstEndingSignal,
    ::testing::Values(SignalOrder{"TermThenInt", {SIGTERM, SIGINT}, SIGTERM},
                      SignalOrder{"IntThenTerm", {SIGINT, SIGTERM}, SIGINT},
                      SignalOrder{"Usr1ThenHupThenAlrm", {SIGUSR1, SIGHUP, SIGALRM}, SIGUSR1},
                      SignalOrder{"IntTwice", {SIGINT, SIGINT}, SIGINT}),
    testing::CaseName());

volatile sig_atomic_t ownHandlerCalls = 0;
void OwnHandler(int) { ownHandlerCalls = ownHandlerCalls + 1; }

struct EarlierDisposition {
  const char* name;
  void (*handler)(int);
  int expectedCalls;  // of OwnHandler, for the one signal raised
};

class EarlierDispositionStays : public ::testing::TestWithParam<EarlierDisposition> {};

// A signal caught by someone else (a profiler) or ignored (nohup) when the handlers are made is
// left to them: it neither asks for the end nor loses its own handler.
TEST_P(EarlierDispositionStays, AndTheSignalAsksForNoEnd) {
  const EarlierDisposition& earlier = GetParam();
  struct sigaction own {};
  own.sa_handler = earlier.handler;
  ::sigemptyset(&own.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGUSR2, &own, &before), 0);
  ownHandlerCalls = 0;
  {
    const EndingSignals handlers;
    struct sigaction during {};
    ASSERT_EQ(::sigaction(SIGUSR2, nullptr, &during), 0);
    EXPECT_EQ(during.sa_handler, earlier.handler);
    ASSERT_EQ(::raise(SIGUSR2), 0);
    EXPECT_FALSE(EndRequested());
    EXPECT_EQ(RequestedSignal(), 0);
    EXPECT_EQ(ownHandlerCalls, earlier.expectedCalls);
  }
  ClearEndRequest();
  ::sigaction(SIGUSR2, &before, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Dispositions, EarlierDispositionStays,
                         ::testing::Values(EarlierDisposition{"CaughtElsewhere", OwnHandler, 1},
                                           EarlierDisposition{"Ignored", SIG_IGN, 0}),
    testing::CaseName());

}  // namespace
}  // namespace velmo
