// Outside input quoted in messages: what a terminal would act on is written out, the rest kept;
// and a program given escape sequences in its settings and paths says so without sending one
// to the terminal.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "quoting.h"
#include "reliability_child.h"
#include "test_support.h"

namespace velmo {
namespace {

struct QuoteCase {
  const char* name;
  // A std::string rather than a C string, so that a case can hold a zero byte: Nul is built with
  // its length, 3, since the bare literal would end after the a.
  std::string text;
  std::string quoted;
};

void PrintTo(const QuoteCase& testCase, std::ostream* out) { *out << testCase.name; }

class Quoting : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(Quoting, WritesOutWhatATerminalWouldActOn) { EXPECT_EQ(Quoted(GetParam().text), GetParam().quoted); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Quoting,
    ::testing::Values(QuoteCase{"Plain", "run.gif", "'run.gif'"}, QuoteCase{"Empty", "", "''"},
                      QuoteCase{"Letters", "caf\xC3\xA9 \xE2\x96\x80 \xF0\x9F\x98\x80", "'caf\xC3\xA9 \xE2\x96\x80 \xF0\x9F\x98\x80'"},
                      QuoteCase{"TitleAndClear", "\x1b]0;PWNED\a\x1b[2J", "'\\x1b]0;PWNED\\x07\\x1b[2J'"},
                      QuoteCase{"NewlineTabDelete", "a\nb\tc\x7f", "'a\\x0ab\\x09c\\x7f'"},
                      QuoteCase{"Nul", std::string("a\0b", 3), "'a\\x00b'"},
                      QuoteCase{"QuoteAndBackslash", "it's a\\b", "'it\\'s a\\\\b'"},
                      QuoteCase{"C1Control", "\xC2\x9B" "2J", "'\\xc2\\x9b2J'"},
                      QuoteCase{"NoBreakSpaceKept", "\xC2\xA0", "'\xC2\xA0'"},
                      QuoteCase{"LoneByte", "\xFF", "'\\xff'"},
                      QuoteCase{"EightBitCsi", "\x9B" "2J", "'\\x9b2J'"},
                      QuoteCase{"Overlong", "\xC0\xAF", "'\\xc0\\xaf'"},
                      QuoteCase{"OverlongOfThree", "\xE0\x80\xAF", "'\\xe0\\x80\\xaf'"},
                      QuoteCase{"OverlongPastTheControls", "\xE0\x82\xA0", "'\\xe0\\x82\\xa0'"},
                      QuoteCase{"Surrogate", "\xED\xA0\x80", "'\\xed\\xa0\\x80'"},
                      QuoteCase{"PastUnicode", "\xF4\x90\x80\x80", "'\\xf4\\x90\\x80\\x80'"},
                      QuoteCase{"CutShort", "\xE2\x96", "'\\xe2\\x96'"},
                      QuoteCase{"CutShortBeforeAscii", "\xE2\x96q", "'\\xe2\\x96q'"},
                      QuoteCase{"RightToLeftOverride", "a\xE2\x80\xAE" "b", "'a\\u202eb'"},
                      QuoteCase{"Isolate", "\xE2\x81\xA6", "'\\u2066'"}),
    testing::CaseName());

struct HostileCase {
  const char* name;
  const char* setting;
  const char* value;
  const char* says;  // a part of the line, as quoted
};

void PrintTo(const HostileCase& testCase, std::ostream* out) { *out << testCase.name; }

class HostileSetting : public ::testing::TestWithParam<HostileCase> {};

// The refusal is one line, with no escape or other control character in it.
TEST_P(HostileSetting, IsRefusedInALineThatSendsTheTerminalNothing) {
  const HostileCase& c = GetParam();
  const std::string folder = testing::MakeTempDirectory(std::string("hostile-") + c.name);
  // A valid script, so that the setting under test is the one refused; in the Keys case the next
  // line replaces it.
  std::map<std::string, std::string> environment{{"VELMO_KEYS", "5:q"}};
  environment[c.setting] = c.value;
  const testing::ChildRun run = testing::RunChild({"velmo1", folder, environment});
  EXPECT_TRUE(run.Exited(2)) << run.Describe();
  const std::string& line = run.standardError;
  // Fatal, because size() - 1 below would wrap around for an empty line.
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
  for (const char character : line.substr(0, line.size() - 1)) {
    // Where char is signed, 0x9B would be negative and count as below 0x20; unsigned it is 155.
    // Bytes from 0x80 up pass here, so the search for the quoted text below is what expects \x9b
    // written out.
    const auto byte = static_cast<unsigned char>(character);
    EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "a control byte " << static_cast<int>(byte) << " in: " << line;
  }
  EXPECT_NE(line.find(c.says), std::string::npos) << line;
}

// The expected part quotes just the piece refused: the key without its read number, the path
// without its "end:". The recording's name is well formed and fails because its folder is not in
// the new directory.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileSetting,
    ::testing::Values(HostileCase{"Host", "VELMO_HOST", "\x1b]0;PWNED\a\x1b[2J", "'\\x1b]0;PWNED\\x07\\x1b[2J'"},
                      HostileCase{"Speed", "VELMO_SPEED", "\x9b" "2J", "'\\x9b2J'"},
                      HostileCase{"Keys", "VELMO_KEYS", "5:\x1b[31m", "'\\x1b[31m'"},
                      HostileCase{"SnapshotPath", "VELMO_SNAP", "end:\x1b[2J", "'\\x1b[2J'"},
                      HostileCase{"RecordingFolder", "VELMO_RECORD", "no-such-\x1b[2J/r.gif", "'no-such-\\x1b[2J/r.gif'"}),
    testing::CaseName());

}  // namespace
}  // namespace velmo
