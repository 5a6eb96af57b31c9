// The host settings: what each accepts, and a bad value ending the program with status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <tuple>

#include "errors.h"
#include "machine/key_queue.h"
#include "settings.h"
#include "test_support.h"

namespace velmo {
namespace {

TEST(KeyScriptTest, ParsesCharactersNamesAndRepeatedReads) {
  // Comma and colon need names because the characters themselves separate items and fields. F1 and
  // ctrl-C are given in capitals, and the tests below use f1 and ctrl-A, so both cases of a letter
  // must stay accepted.
  const auto script = ParseKeyScript("3:a,3:space,7:F1,7:ctrl-C,9:enter,9:esc,10:comma,10:colon,11:del,12:backspace").keys;
  // Entries stay in the order written, also where several share a read. The del key is an extended
  // key with scan code 83, while backspace is the plain character \b.
  const std::vector<std::pair<long, std::string>> expected{
      {3, "a"},  {3, " "},    {7, ExtendedKey(59)}, {7, "\x03"}, {9, "\r"}, {9, "\x1b"},
      {10, ","}, {10, ":"}, {11, ExtendedKey(83)}, {12, "\b"}};
  // Fatal, since the loop indexes both lists by the length of one.
  ASSERT_EQ(script.size(), expected.size());
  for (std::size_t i = 0; i < script.size(); ++i) {
    EXPECT_EQ(script[i].readNumber, expected[i].first) << i;
    EXPECT_EQ(script[i].key, expected[i].second) << i;
  }
}

TEST(KeyScriptTest, NamesOfKeysWithoutACharacterGiveTheirScanCodes) {
  // The function keys have consecutive codes, so the two ends pin the range: f1 is 59 and f10 is
  // 59 + 9 = 68. The name f11 is refused in the table of bad settings below.
  const std::vector<std::pair<const char*, int>> names{{"up", 72},   {"down", 80}, {"left", 75}, {"right", 77},
                                                       {"home", 71}, {"end", 79},  {"pgup", 73}, {"pgdn", 81},
                                                       {"ins", 82},  {"del", 83},  {"f1", 59},   {"f10", 68}};
  for (const auto& [name, scanCode] : names) EXPECT_EQ(KeyFromName(name), ExtendedKey(scanCode)) << name;
  // A control key is its letter's place in the alphabet: A gives 1, Z gives 26, which is 0x1a.
  EXPECT_EQ(KeyFromName("ctrl-A"), "\x01");
  EXPECT_EQ(KeyFromName("ctrl-Z"), "\x1a");
}

struct BadSetting {
  const char* name;
  const char* variable;
  const char* value;
};

void PrintTo(const BadSetting& testCase, std::ostream* out) { *out << testCase.name; }

class BadSettings : public ::testing::TestWithParam<BadSetting> {};

TEST_P(BadSettings, AreRejectedNamingTheSetting) {
  const BadSetting& bad = GetParam();
  // Every other setting reads as unset, so the environment of the test process has no part in the
  // result and a refusal can come from this one value alone.
  const EnvironmentLookup environment = [&](const std::string& name) -> std::optional<std::string> {
    if (name == bad.variable) return std::string(bad.value);
    return std::nullopt;
  };
  try {
    ReadSettings(environment);
    // FAIL records the failure and returns from the test, so a value wrongly taken is reported
    // under its own text. An exception of another type is not caught here and fails the test too.
    FAIL() << "accepted " << bad.value;
  } catch (const SettingError& error) {
    // Searching backwards from position 0 can match at the very start and nowhere else, so this
    // asks whether the message begins with the variable's name and a colon.
    EXPECT_EQ(std::string(error.what()).rfind(std::string(bad.variable) + ": ", 0), 0U) << error.what();
  }
}

// Splitting at commas comes before a key is looked at, so "1:," leaves an item without a key and
// "1:a,,2:b" has an empty item in the middle. HugeRead has twenty digits, more than a 64-bit
// number can hold, and must be refused rather than wrap into a valid read. The clock cases step
// just past a field's range: hour 24 and minute 60.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSettings,
    ::testing::Values(BadSetting{"UnknownHost", "VELMO_HOST", "screen"},
                      BadSetting{"KeyWithoutRead", "VELMO_KEYS", "a"},
                      BadSetting{"ReadZero", "VELMO_KEYS", "0:a"},
                      BadSetting{"NegativeRead", "VELMO_KEYS", "-1:a"},
                      BadSetting{"HugeRead", "VELMO_KEYS", "99999999999999999999:a"},
                      BadSetting{"UnknownKeyName", "VELMO_KEYS", "1:f11"},
                      BadSetting{"BareComma", "VELMO_KEYS", "1:,"},
                      BadSetting{"EmptyItem", "VELMO_KEYS", "1:a,,2:b"},
                      BadSetting{"SnapWithOtherEnding", "VELMO_SNAP", "1:shot.bmp"},
                      BadSetting{"SnapWithoutWhen", "VELMO_SNAP", "shot.png"},
                      BadSetting{"SnapBadWhen", "VELMO_SNAP", "start:shot.png"},
                      BadSetting{"SnapOnlyEnding", "VELMO_SNAP", "1:.png"},
                      BadSetting{"ClockWithoutHundredths", "VELMO_CLOCK", "12:00:00"},
                      BadSetting{"ClockHour24", "VELMO_CLOCK", "24:00:00.00"},
                      BadSetting{"ClockMinute60", "VELMO_CLOCK", "12:60:00.00"},
                      BadSetting{"ClockLetters", "VELMO_CLOCK", "ab:cd:ef.gh"}),
    testing::CaseName());

// Sound: a value out of range is named as the limit it breaks; any spelling of a value in range
// is taken.
struct LimitCase {
  const char* name;
  const char* variable;
  const char* value;
  const char* problem;  // in the message; empty: accepted
};
void PrintTo(const LimitCase& testCase, std::ostream* out) { *out << testCase.name; }

class SettingLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(SettingLimits, NameTheLimitBrokenOrAcceptAnySpelling) {
  const LimitCase& limit = GetParam();
  const EnvironmentLookup environment = [&](const std::string& name) -> std::optional<std::string> {
    if (name == limit.variable) return std::string(limit.value);
    return std::nullopt;
  };
  try {
    ReadSettings(environment);
    // Reached when nothing was thrown, which is right just for a case with an empty problem; for
    // the others the comparison fails.
    EXPECT_STREQ(limit.problem, "") << "accepted";
  } catch (const SettingError& error) {
    // Needed before the search below: an empty text is found in any message, so the refusal of a
    // value that should be accepted would otherwise pass.
    EXPECT_NE(std::string(limit.problem), "") << error.what();
    EXPECT_NE(std::string(error.what()).find(limit.problem), std::string::npos) << error.what();
  }
}

// The limits themselves are accepted, and neither leading nor trailing zeros count against a
// value. 1000.0000000001 is still over 1000, so digits must not be rounded away before the
// comparison. Each window side is held to its own range, with no rule on their ratio: 3840x480
// passes. Text of the right form with a number too large to store, such as the twenty-digit width,
// names the limits; "not a size" is kept for text of the wrong form. A setting that is present but
// empty is refused, unlike one that is unset.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingLimits,
    ::testing::Values(LimitCase{"SpeedWithTrailingZeros", "VELMO_SPEED", "1.0000000", ""},
                      LimitCase{"SpeedWithLeadingZeros", "VELMO_SPEED", "00001", ""},
                      LimitCase{"FastestWithZeros", "VELMO_SPEED", "0001000.0000000000", ""},
                      LimitCase{"SlowestWithZeros", "VELMO_SPEED", "000.1000000000", ""},
                      LimitCase{"SpeedOfManyDigits", "VELMO_SPEED", "2.123456789", ""},
                      LimitCase{"SpeedJustOverTheFastest", "VELMO_SPEED", "1000.0000000001", "over 1000"},
                      LimitCase{"SpeedFarOverTheFastest", "VELMO_SPEED", "0099999", "over 1000"},
                      LimitCase{"SpeedJustUnderTheSlowest", "VELMO_SPEED", "0.0999999999", "under 0.1"},
                      LimitCase{"SpeedZero", "VELMO_SPEED", "0000", "under 0.1"},
                      LimitCase{"ReadWithLeadingZeros", "VELMO_KEYS", "00001:x", ""},
                      LimitCase{"ReadPastTheLast", "VELMO_KEYS", "99999999999999999999999:x", "over 9223372036854775807"},
                      LimitCase{"ReadZero", "VELMO_KEYS", "0:x", "from 1"},
                      LimitCase{"SnapshotReadWithLeadingZeros", "VELMO_SNAP", "007:a.png", ""},
                      LimitCase{"SnapshotReadPastTheLast", "VELMO_SNAP", "99999999999999999999999:a.png",
                                "over 9223372036854775807"},
                      LimitCase{"WindowSmallest", "VELMO_WINDOW_SIZE", "640x480", ""},
                      LimitCase{"WindowLargest", "VELMO_WINDOW_SIZE", "3840x2880", ""},
                      LimitCase{"WindowWithLeadingZeros", "VELMO_WINDOW_SIZE", "0001280x00960", ""},
                      LimitCase{"WindowWide", "VELMO_WINDOW_SIZE", "3840x480", ""},
                      LimitCase{"WindowJustTooNarrow", "VELMO_WINDOW_SIZE", "639x480", "within 640x480 and 3840x2880"},
                      LimitCase{"WindowJustTooLow", "VELMO_WINDOW_SIZE", "640x479", "within 640x480 and 3840x2880"},
                      LimitCase{"WindowJustTooWide", "VELMO_WINDOW_SIZE", "3841x2880", "within 640x480 and 3840x2880"},
                      LimitCase{"WindowJustTooTall", "VELMO_WINDOW_SIZE", "3840x2881", "within 640x480 and 3840x2880"},
                      LimitCase{"WindowHuge", "VELMO_WINDOW_SIZE", "99999999999999999999x480", "within 640x480 and 3840x2880"},
                      LimitCase{"WindowZero", "VELMO_WINDOW_SIZE", "0x0", "within 640x480 and 3840x2880"},
                      LimitCase{"WindowUpperCaseX", "VELMO_WINDOW_SIZE", "1280X960", "not a size"},
                      LimitCase{"WindowOneSide", "VELMO_WINDOW_SIZE", "1280", "not a size"},
                      LimitCase{"WindowNoHeight", "VELMO_WINDOW_SIZE", "1280x", "not a size"},
                      LimitCase{"WindowTwoTimes", "VELMO_WINDOW_SIZE", "1280x960x2", "not a size"},
                      LimitCase{"WindowSigned", "VELMO_WINDOW_SIZE", "+1280x960", "not a size"},
                      LimitCase{"WindowSpaces", "VELMO_WINDOW_SIZE", "1280 x 960", "not a size"},
                      LimitCase{"WindowEmpty", "VELMO_WINDOW_SIZE", "", "not a size"},
                      LimitCase{"FullScreenOn", "VELMO_FULLSCREEN", "1", ""},
                      LimitCase{"FullScreenOff", "VELMO_FULLSCREEN", "0", ""},
                      LimitCase{"FullScreenWord", "VELMO_FULLSCREEN", "yes", "not 1 (full screen) or 0"},
                      LimitCase{"FullScreenEmpty", "VELMO_FULLSCREEN", "", "not 1 (full screen) or 0"},
                      LimitCase{"FullScreenTwo", "VELMO_FULLSCREEN", "2", "not 1 (full screen) or 0"}),
    testing::CaseName());

TEST(WindowSettingsTest, GiveTheSizeAndFullScreenAsWritten) {
  const auto environment = [](const std::string& name) -> std::optional<std::string> {
    // The leading zero must not turn the number octal: 01024 is 1024.
    if (name == "VELMO_WINDOW_SIZE") return "01024x768";
    if (name == "VELMO_FULLSCREEN") return "1";
    return std::nullopt;
  };
  const Settings settings = ReadSettings(environment);
  EXPECT_EQ(settings.windowSize, (WindowSizeSetting{1024, 768}));
  EXPECT_TRUE(settings.fullScreen);
  // With nothing set, the window size stays empty rather than holding a default, so a caller can
  // tell the two apart.
  const Settings unset = ReadSettings([](const std::string&) { return std::optional<std::string>(); });
  EXPECT_EQ(unset.windowSize, std::nullopt);
  EXPECT_FALSE(unset.fullScreen);
}

TEST(SnapshotPlanTest, ParsesReadNumbersEndAndFormats) {
  const auto plan = ParseSnapshotPlan("3:a.png,end:dir/b.txt,15:c:d.txt");
  // Fatal, because the lines below index three entries.
  ASSERT_EQ(plan.size(), 3U);
  EXPECT_EQ(plan[0].readNumber, 3);
  // The format comes from the path's ending: .png here, .txt for the second entry.
  EXPECT_EQ(plan[0].format, SnapshotFormat::kPng);
  EXPECT_TRUE(plan[1].atEnd);
  EXPECT_EQ(plan[1].path, "dir/b.txt");
  EXPECT_EQ(plan[1].format, SnapshotFormat::kText);
  EXPECT_EQ(plan[2].path, "c:d.txt");  // only the first colon separates
}

TEST(ClockSettingTest, GivesHundredthsSinceMidnight) {
  EXPECT_EQ(ParseClock("00:00:00.00"), 0);
  // The last hundredth of a day: 23 * 360000 + 59 * 6000 + 59 * 100 + 99 = 8639999, one below the
  // 8640000 in a day.
  EXPECT_EQ(ParseClock("23:59:59.99"), 8639999);
  // 1 * 360000 + 2 * 6000 + 3 * 100 + 4 = 372304; four different fields show up two that are
  // swapped.
  EXPECT_EQ(ParseClock("01:02:03.04"), 372304);
}

// Both forms of VELMO_CLOCK through ReadSettings, and what is refused: "" for accepted.
struct ClockCase {
  const char* name;
  const char* value;
  // An accepted case fills exactly one of these two, depending on the plus at the end; a case with
  // both empty is one that must be refused.
  std::optional<long> fixed;
  std::optional<long> advancing;
};

class ClockForms : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockForms, AreReadOrRefused) {
  const ClockCase& c = GetParam();
  // The lookup below captures this string by reference, so it has to outlive the calls to
  // ReadSettings.
  const std::string value = c.value;
  const EnvironmentLookup environment = [&value](const std::string& name) -> std::optional<std::string> {
    if (name == "VELMO_CLOCK") return value;
    return std::nullopt;
  };
  // Midnight does not count as missing: an optional holding 0 is still true, so
  // AdvancingFromMidnight goes on to the accepting half.
  if (!c.fixed && !c.advancing) {
    try {
      ReadSettings(environment);
      ADD_FAILURE() << "accepted";
    } catch (const SettingError& error) {
      // The whole message is compared, so a plus in the value must still be there when it is
      // quoted, not cut off by the parsing.
      EXPECT_EQ(std::string(error.what()), "VELMO_CLOCK: '" + value +
                                               "' is not a time of day HH:MM:SS.hh (fixed) or HH:MM:SS.hh+ "
                                               "(advancing with the machine clock)");
    }
    return;
  }
  const Settings settings = ReadSettings(environment);
  // Both are compared in every accepted case, so one form must also leave the other form's field
  // empty.
  EXPECT_EQ(settings.fixedClockHundredths, c.fixed);
  EXPECT_EQ(settings.advancingClockHundredths, c.advancing);
}

// One plus is taken, at the very end and with no space before it. SignedField has the same eleven
// characters and separators as a valid time, so length and punctuation cannot refuse it: each
// field has to be checked for digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClockForms,
    ::testing::Values(ClockCase{"Fixed", "01:02:03.04", 372304, std::nullopt},
                      ClockCase{"Advancing", "01:02:03.04+", std::nullopt, 372304},
                      ClockCase{"AdvancingFromMidnight", "00:00:00.00+", std::nullopt, 0},
                      ClockCase{"AdvancingFromTheLastHundredth", "23:59:59.99+", std::nullopt, 8639999},
                      ClockCase{"PlusAlone", "+", std::nullopt, std::nullopt},
                      ClockCase{"Empty", "", std::nullopt, std::nullopt},
                      ClockCase{"TwoPluses", "01:02:03.04++", std::nullopt, std::nullopt},
                      ClockCase{"PlusInFront", "+01:02:03.04", std::nullopt, std::nullopt},
                      ClockCase{"SpaceBeforePlus", "01:02:03.04 +", std::nullopt, std::nullopt},
                      ClockCase{"MinusInstead", "01:02:03.04-", std::nullopt, std::nullopt},
                      ClockCase{"HourPastTheDay", "24:00:00.00+", std::nullopt, std::nullopt},
                      ClockCase{"MinutePastTheHour", "12:60:00.00+", std::nullopt, std::nullopt},
                      ClockCase{"NoHundredths", "12:00:00+", std::nullopt, std::nullopt},
                      ClockCase{"SignedField", "12:00:+1.00", std::nullopt, std::nullopt}),
    testing::CaseName());

// The inverse of the parsing above: 372304 gives back 01:02:03.04, with zeros filled in to two
// digits, and the flag decides whether the plus is added.
TEST(ClockSettingTest, TextIsTheSettingReadBack) {
  EXPECT_EQ(ClockSettingText({372304, true}), "01:02:03.04+");
  EXPECT_EQ(ClockSettingText({8639999, false}), "23:59:59.99");
  EXPECT_EQ(ClockSettingText({0, true}), "00:00:00.00+");
}

TEST(KeyScriptTest, PlacesKeysInAWaitAndReadsAStop) {
  const KeyScript script = ParseKeyScript("4:x,4+12:enter,5+1:char-200,stop@98765432109,6:scan-133");
  // Without a plus the wait step is 0, which cannot be written out, as 3+0 is refused below. The
  // stop item sets a field of its own and leaves no entry among the keys, so five items give four.
  // char-200 is the single byte 0xC8; scan-133 is a zero byte followed by 0x85, and the braces
  // keep that zero where a literal would end.
  const std::vector<std::tuple<long, long, std::string>> expected{
      {4, 0, "x"}, {4, 12, "\r"}, {5, 1, "\xC8"}, {6, 0, std::string{'\0', '\x85'}}};
  ASSERT_EQ(script.keys.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(script.keys[i].readNumber, std::get<0>(expected[i])) << i;
    EXPECT_EQ(script.keys[i].waitStep, std::get<1>(expected[i])) << i;
    EXPECT_EQ(script.keys[i].key, std::get<2>(expected[i])) << i;
  }
  // This step is beyond 32 bits (over 4294967295), so a narrower type on the way would change it.
  EXPECT_EQ(script.stopAtStep, 98765432109);
  EXPECT_EQ(ParseKeyScript("3:x").stopAtStep, std::nullopt);
}

struct RefusedScript {
  const char* name;
  const char* value;
  const char* problem;
};

class RefusedScripts : public ::testing::TestWithParam<RefusedScript> {};

TEST_P(RefusedScripts, SayWhatIsWrong) {
  try {
    ParseKeyScript(GetParam().value);
    ADD_FAILURE() << "accepted";
  } catch (const SettingError& error) {
    EXPECT_EQ(std::string(error.what()), std::string("VELMO_KEYS: ") + GetParam().problem);
  }
}

// The order of the checks decides which message appears. The read number is judged before the wait
// step, so "+2:x" is told of its read. The first plus splits, so "3+1+1" has the wait step "1+1",
// which is no number. An item starting with stop@ is a stop even when a colon follows.
// 9223372036854775808 is one past the largest step. Codes after char- run from 1 to 255 in at most
// three digits, so char-0065 is refused although reads may have leading zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedScripts,
    ::testing::Values(
        RefusedScript{"WaitStepZero", "3+0:x", "item '3+0:x' needs a wait step from 1 after its '+'"},
        RefusedScript{"WaitStepMissing", "3+:x", "item '3+:x' needs a wait step from 1 after its '+'"},
        RefusedScript{"WaitStepSigned", "3+-1:x", "item '3+-1:x' needs a wait step from 1 after its '+'"},
        RefusedScript{"WaitStepWithoutRead", "+2:x", "item '+2:x' needs a read number from 1"},
        RefusedScript{"TwoPluses", "3+1+1:x", "item '3+1+1:x' needs a wait step from 1 after its '+'"},
        RefusedScript{"StopWithoutStep", "stop@", "item 'stop@' needs a step from 1 to 9223372036854775807"},
        RefusedScript{"StopZero", "stop@0", "item 'stop@0' needs a step from 1 to 9223372036854775807"},
        RefusedScript{"StopPastTheLast", "stop@9223372036854775808",
                      "item 'stop@9223372036854775808' needs a step from 1 to 9223372036854775807"},
        RefusedScript{"StopWithAKey", "stop@5:x", "item 'stop@5:x' needs a step from 1 to 9223372036854775807"},
        RefusedScript{"TwoStops", "stop@5,stop@6", "item 'stop@6' is a second stop"},
        RefusedScript{"CharZero", "1:char-0", "unknown key 'char-0' in item '1:char-0'"},
        RefusedScript{"CharPastAByte", "1:char-256", "unknown key 'char-256' in item '1:char-256'"},
        RefusedScript{"CharOfFourDigits", "1:char-0065", "unknown key 'char-0065' in item '1:char-0065'"},
        RefusedScript{"CharWithoutCode", "1:char-", "unknown key 'char-' in item '1:char-'"},
        RefusedScript{"ScanPastAByte", "1:scan-300", "unknown key 'scan-300' in item '1:scan-300'"},
        RefusedScript{"ScanInHex", "1:scan-0x4", "unknown key 'scan-0x4' in item '1:scan-0x4'"}),
    testing::CaseName());

// The names the key log writes, as a user reads them, and every key a host can give named so
// that the name stands for that key again.
TEST(KeyNamesTest, EveryKeyHasANameThatGivesItBack) {
  // Some bytes have two possible names, and the log must pick the familiar one: \r is also
  // control-M, yet is written enter. Control letters come out in lower case though capitals are
  // read too. The last key uses '\x86' because a plain 134 in braces would be a narrowing error
  // where char is signed.
  const std::vector<std::pair<std::string, const char*>> names{
      {"x", "x"},           {" ", "space"},      {",", "comma"},        {":", "colon"},
      {"\r", "enter"},      {"\x1b", "esc"},     {"\t", "tab"},         {"\b", "backspace"},
      {"\x01", "ctrl-a"},   {"\x1a", "ctrl-z"},  {"\x1c", "char-28"},   {"\x7f", "char-127"},
      {"\xff", "char-255"}, {"'", "'"},          {std::string{'\0', 72}, "up"},
      {std::string{'\0', 68}, "f10"},            {std::string{'\0', 0}, "scan-0"},
      {std::string{'\0', '\x86'}, "scan-134"}};
  for (const auto& [key, name] : names) EXPECT_EQ(NameOfKey(key), name);
  // Starts at 1 because a lone zero byte has no name that is read back: char-0 is refused above.
  for (int code = 1; code < 256; ++code) {
    const std::string key(1, static_cast<char>(code));
    EXPECT_EQ(KeyFromName(NameOfKey(key)), key) << code;
  }
  // Starts at 0, unlike the characters: scan-0 is a valid name, since the zero byte in front
  // already marks the key as extended.
  for (int scan = 0; scan < 256; ++scan) {
    const std::string key = ExtendedKey(scan);
    EXPECT_EQ(KeyFromName(NameOfKey(key)), key) << scan;
  }
}

TEST(SettingErrorTest, EndsTheProgramBeforeTheDisplayWithStatusTwo) {
  const std::string dir = testing::MakeTempDirectory("bad-setting");
  const auto run = testing::RunHeadless("velmo1", {{"VELMO_KEYS", "1:nokey"}, {"VELMO_SNAP", "end:end.txt"}}, dir);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.standardError, "velmo1: VELMO_KEYS: unknown key 'nokey' in item '1:nokey'\n");
  // The run asks for a snapshot at its end, so an empty result here shows that the refusal came
  // before there was an ending to write.
  EXPECT_TRUE(testing::ReadFile(dir + "/end.txt").empty());
}

TEST(SettingErrorTest, ASnapshotThatCannotBeWrittenEndsWithStatusTwo) {
  const std::string dir = testing::MakeTempDirectory("bad-snapshot");
  const auto run = testing::RunHeadless("velmo1", {{"VELMO_KEYS", "5:x"}, {"VELMO_SNAP", "3:missing/dir/a.png"}}, dir);
  EXPECT_EQ(run.exitStatus, 2);
  // Searched for rather than compared whole, which leaves the system's reason after the path open.
  EXPECT_NE(run.standardError.find("VELMO_SNAP: cannot write 'missing/dir/a.png'"), std::string::npos);
}

TEST(SettingErrorTest, AFailedSnapshotLeavesNoPartialFile) {
  const std::string dir = testing::MakeTempDirectory("blocked-snapshot");
  std::filesystem::create_directory(dir + "/shot.png");  // the final rename cannot replace it
  const auto run = testing::RunHeadless("velmo1", {{"VELMO_KEYS", "5:x"}, {"VELMO_SNAP", "3:shot.png"}}, dir);
  EXPECT_EQ(run.exitStatus, 2);
  // The target's own name is taken by the folder made above, so what a failed write could leave
  // behind is looked for under the temporary name beside it.
  EXPECT_FALSE(std::filesystem::exists(dir + "/shot.png.partial"));
}

}  // namespace
}  // namespace velmo
