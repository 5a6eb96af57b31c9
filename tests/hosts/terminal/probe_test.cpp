// The terminal asked what pictures it shows, with velmo2 on a pseudo-terminal whose other end
// plays the terminal: its answers pick sixel, kitty or half blocks; silence costs only a moment;
// a key typed while the question is open still reaches the program.
#include <gtest/gtest.h>

#include <ostream>

#include "test_support.h"
#include "window_test_support.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::live::ChildOptions;
using testing::live::ChildProcess;

struct ProbeCase {
  const char* name;
  std::string setting;  // VELMO_TERMINAL_GRAPHICS, "" for unset
  std::string answer;   // written back once the question is seen; "" for silence
  std::string drawnWith;
};

void PrintTo(const ProbeCase& testCase, std::ostream* out) { *out << testCase.name; }

class TerminalProbe : public ::testing::TestWithParam<ProbeCase> {};

constexpr const char* kAttributesQuery = "\x1b[c";

TEST_P(TerminalProbe, TheAnswerPicksHowTheGraphicsModeIsDrawn) {
  const ProbeCase& c = GetParam();
  std::map<std::string, std::string> environment{{"VELMO_HOST", "terminal"}, {"TERM", "xterm-256color"},
                                                 {"COLORTERM", "truecolor"}};
  if (!c.setting.empty()) environment["VELMO_TERMINAL_GRAPHICS"] = c.setting;
  ChildProcess program(testing::live::Binary("velmo2"),
                       ChildOptions{testing::MakeTempDirectory(c.name), environment, true});
  if (c.setting != "blocks") {
    ASSERT_TRUE(program.ReadUntil(kAttributesQuery, testing::kPatience)) << "the question";
    if (!c.answer.empty()) program.Type(c.answer);
  }
  EXPECT_TRUE(program.ReadUntil(c.drawnWith, testing::kPatience)) << "drawn with " << c.drawnWith;
  // Inside one synchronized update, so the terminal never shows half a frame.
  const std::string& output = program.TerminalOutput();
  const std::size_t picture = output.find(c.drawnWith);
  const std::size_t begin = output.rfind("\x1b[?2026h", picture);
  const std::size_t end = output.rfind("\x1b[?2026l", picture);
  EXPECT_NE(begin, std::string::npos);
  EXPECT_TRUE(end == std::string::npos || end < begin) << "no end of the update between its begin and the picture";
  if (c.setting == "blocks") {
    EXPECT_EQ(program.TerminalOutput().find(kAttributesQuery), std::string::npos) << "nothing asked";
  }
  program.Type("x");
  EXPECT_EQ(program.WaitFor(testing::kPatience), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalProbe,
    ::testing::Values(ProbeCase{"SilenceGivesHalfBlocks", "", "", "\xE2\x96"},
                      // 29 free rows of 17 pixels hold mode 9's 350 lines at 4:3 (480).
                      ProbeCase{"SixelWithCellSize", "auto", "\x1b[6;17;8t\x1b[?62;4c", "\x1bPq\"1;1;"},
                      ProbeCase{"Kitty", "", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", "\x1b_Ga=T,f=100"},
                      ProbeCase{"NeitherGivesHalfBlocks", "auto", "\x1b[?1;2c", "\xE2\x96"},
                      ProbeCase{"BlocksAskedAsksNothing", "blocks", "", "\xE2\x96"},
                      // 29 free rows of 17 pixels hold the 480 lines of the largest mode.
                      ProbeCase{"SixelAskedOfATerminalTellingOnlyItsCells", "sixel", "\x1b[6;17;8t", "\x1bPq\"1;1;"}),
    testing::CaseName());

// Asked for by name, sixel that cannot show the largest mode whole (a silent terminal's cells
// taken as 8x16: 800x464 pixels for 640x480) is refused before the program starts, in one line.
TEST(TerminalProbeTest, SixelAskedForThatCannotFitIsRefusedWithTheReason) {
  ChildProcess program(testing::live::Binary("velmo2"),
                       ChildOptions{testing::MakeTempDirectory("probe-no-room"),
                                    {{"VELMO_HOST", "terminal"}, {"TERM", "xterm"}, {"VELMO_TERMINAL_GRAPHICS", "sixel"}}, true});
  EXPECT_EQ(program.WaitFor(testing::kPatience), 2);
  EXPECT_NE(program.TerminalOutput().find("VELMO_TERMINAL_GRAPHICS: sixel: a 640x480 picture does not fit in the terminal's 800x464 pixels"),
            std::string::npos)
      << program.TerminalOutput();
}

TEST(TerminalProbeTest, AKeyTypedWhileTheQuestionIsOpenReachesTheProgram) {
  ChildProcess program(testing::live::Binary("velmo2"),
                       ChildOptions{testing::MakeTempDirectory("probe-key"), {{"VELMO_HOST", "terminal"}, {"TERM", "xterm"}}, true});
  ASSERT_TRUE(program.ReadUntil(kAttributesQuery, testing::kPatience));
  program.Type("x");  // no answer, only a key: velmo2 ends on it
  EXPECT_EQ(program.WaitFor(testing::kPatience), 0);
}

// Inside tmux or screen the kitty question (an application program command, which they keep as
// a title) is not asked; the device attributes, which they answer themselves, are.
TEST(TerminalProbeTest, AMultiplexerIsAskedNothingItWouldKeep) {
  for (const auto& [variable, value] : std::map<std::string, std::string>{{"TMUX", "/tmp/tmux-0/default,1,0"}, {"STY", "1.pts-0.host"}}) {
    ChildProcess program(testing::live::Binary("velmo2"),
                         ChildOptions{testing::MakeTempDirectory("probe-" + variable),
                                      {{"VELMO_HOST", "terminal"}, {"TERM", "screen-256color"}, {variable, value}}, true});
    ASSERT_TRUE(program.ReadUntil(kAttributesQuery, testing::kPatience)) << variable;
    EXPECT_EQ(program.TerminalOutput().find("\x1b_G"), std::string::npos) << variable;
    program.Type("x");
    EXPECT_EQ(program.WaitFor(testing::kPatience), 0) << variable;
  }
}

}  // namespace
}  // namespace velmo
