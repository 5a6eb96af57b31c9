// Parsers of VELMO_HOST, VELMO_KEYS, VELMO_SNAP, VELMO_CLOCK, VELMO_TERMINAL_GRAPHICS, VELMO_SPEED,
// VELMO_RECORD, VELMO_KEYLOG, VELMO_WINDOW_SIZE and VELMO_FULLSCREEN.
#include "settings.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>

#include "errors.h"
#include "machine/key_queue.h"
#include "quoting.h"

namespace velmo {
namespace {

// Turns the text of the environment variables into one Settings value. ReadSettings asks the
// lookup for each name and hands a value that is set to its parser, while an unset one leaves the
// default in Settings. A bad value throws SettingError from the parser, so the caller gets
// complete settings or none. The parsers share small helpers for splitting lists, reading digits
// and choosing among names. One table of key names serves both NameOfKey and KeyFromName, which
// keeps the written and the read names in step.
constexpr const char* kHostSetting = "VELMO_HOST";
constexpr const char* kKeysSetting = "VELMO_KEYS";
constexpr const char* kSnapSetting = "VELMO_SNAP";
constexpr const char* kClockSetting = "VELMO_CLOCK";
constexpr const char* kTerminalGraphicsSetting = "VELMO_TERMINAL_GRAPHICS";
constexpr const char* kSpeedSetting = "VELMO_SPEED";
constexpr const char* kRecordSetting = "VELMO_RECORD";
constexpr const char* kKeyLogSetting = "VELMO_KEYLOG";
constexpr std::string_view kStopItem = "stop@";
constexpr std::string_view kCharPrefix = "char-";
constexpr std::string_view kScanPrefix = "scan-";
constexpr const char* kWindowSizeSetting = "VELMO_WINDOW_SIZE";
constexpr const char* kFullScreenSetting = "VELMO_FULLSCREEN";

// Keeps empty items, so that a stray comma reaches the parsers and is refused there instead of
// being dropped: "a,,b" gives three items, the middle one empty.
std::vector<std::string> SplitItems(const std::string& value) {
  std::vector<std::string> items;
  std::size_t start = 0;
  // The test includes the end of the text: after the comma of "a," start equals the size, and one
  // more, empty item is added.
  while (start <= value.size()) {
    const std::size_t comma = value.find(',', start);
    const std::size_t end = comma == std::string::npos ? value.size() : comma;
    items.push_back(value.substr(start, end - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

// True for an empty text too, so a caller that needs at least one digit checks for emptiness
// itself. The cast matters because isdigit is undefined for negative char values.
bool AllDigits(std::string_view text) {
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The text must be longer than the suffix: ".gif" alone does not end with ".gif" here, which
// refuses a path that is nothing but its extension.
bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A read number as written: digits with any leading zeros, from 1 to the most a run counts.
struct ReadNumber {
  // Too large is kept apart from not a number so that callers can name the limit in their message.
  // Zero counts as not a number.
  enum class Problem { kNone, kNotANumber, kTooLarge };
  long value = 0;
  Problem problem = Problem::kNone;
};

ReadNumber ParseReadNumber(std::string_view digits) {
  // The digits are checked first because from_chars would also take a leading minus sign.
  if (digits.empty() || !AllDigits(digits)) return {0, ReadNumber::Problem::kNotANumber};
  long number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error == std::errc::result_out_of_range) return {0, ReadNumber::Problem::kTooLarge};
  // "007" is read as 7, while "0" fails here because reads are counted from 1.
  if (error != std::errc{} || end != digits.data() + digits.size() || number < 1) {
    return {0, ReadNumber::Problem::kNotANumber};
  }
  return {number, ReadNumber::Problem::kNone};
}

// Shared by the key script and the snapshot plan. The limit is that of long, so it differs between
// platforms where long has 32 and 64 bits.
std::string TooLargeReadNumber(const std::string& item) {
  return "item " + Quoted(item) + " has a read number over " + std::to_string(std::numeric_limits<long>::max()) +
         ", the last a run can count";
}

// "007" becomes "7" and "000" becomes "0". An empty text would also become "0", so callers refuse
// that before they call.
std::string WithoutLeadingZeros(const std::string& digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

// Meant for the digits after a point, where trailing zeros carry no value: "250" becomes "25", and
// nothing but zeros becomes the empty text.
std::string WithoutTrailingZeros(const std::string& digits) {
  const std::size_t last = digits.find_last_not_of('0');
  return last == std::string::npos ? "" : digits.substr(0, last + 1);
}

std::string Lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

struct NamedKey {
  const char* name;
  std::string key;
};

// Builds the table on the first call and hands out the same one afterwards. The comma and the
// colon need names because the script uses those characters as separators. The names are in lower
// case, as KeyFromName lowers its input before it compares.
const std::vector<NamedKey>& NamedKeys() {
  static const std::vector<NamedKey> keys = [] {
    using namespace scan_code;
    std::vector<NamedKey> table{
        {"space", " "},
        {"comma", ","},
        {"colon", ":"},
        {"enter", "\r"},
        {"esc", "\x1b"},
        {"tab", "\t"},
        {"backspace", "\b"},
        {"up", ExtendedKey(kUp)},
        {"down", ExtendedKey(kDown)},
        {"left", ExtendedKey(kLeft)},
        {"right", ExtendedKey(kRight)},
        {"home", ExtendedKey(kHome)},
        {"end", ExtendedKey(kEnd)},
        {"pgup", ExtendedKey(kPageUp)},
        {"pgdn", ExtendedKey(kPageDown)},
        {"ins", ExtendedKey(kInsert)},
        {"del", ExtendedKey(kDelete)},
    };
    static const std::array<const char*, 10> functionNames{"f1", "f2", "f3", "f4", "f5",
                                                           "f6", "f7", "f8", "f9", "f10"};
    // Counts on the scan codes of F1 to F10 being consecutive: i = 0 gives "f1" with kF1, and i =
    // 9 gives "f10" with kF1 + 9.
    for (int i = 0; i < 10; ++i) table.push_back({functionNames[static_cast<std::size_t>(i)], ExtendedKey(kF1 + i)});
    return table;
  }();
  return keys;
}

template <typename Kind>
struct Choice {
  const char* name;
  Kind kind;
};

// The choice named `value`; otherwise a SettingError listing the names ("a, b, c or d").
template <typename Kind, std::size_t N>
Kind Choose(const std::string& value, const std::array<Choice<Kind>, N>& choices, const char* setting,
            const char* what) {
  // Collects the names passed over during the search, so the list is complete exactly when no
  // choice matched and the error needs it. The comparison is exact, capitals included.
  std::string names;
  for (std::size_t i = 0; i < N; ++i) {
    if (value == choices[i].name) return choices[i].kind;
    // The separator goes before each name: none before the first, " or " before the last and ", "
    // before the others, as in "auto, headless, terminal or window".
    names += (i == 0 ? "" : (i + 1 == N ? " or " : ", ")) + std::string(choices[i].name);
  }
  throw SettingError(setting, "unknown " + std::string(what) + " " + Quoted(value) + " (" + names + ")");
}

// The code N of "char-N" or "scan-N": one to three digits, at most 255.
std::optional<int> CodeAfter(std::string_view prefix, const std::string& lowerName) {
  // The length bounds leave one to three characters after the prefix, so the sum below stays at
  // 999 or less and cannot overflow. Leading zeros are accepted within that length: "char-007"
  // gives 7.
  if (lowerName.size() <= prefix.size() || lowerName.size() > prefix.size() + 3 ||
      lowerName.compare(0, prefix.size(), prefix) != 0) {
    return std::nullopt;
  }
  const std::string_view digits = std::string_view(lowerName).substr(prefix.size());
  if (!AllDigits(digits)) return std::nullopt;
  int code = 0;
  for (const char c : digits) code = code * 10 + (c - '0');
  if (code > 255) return std::nullopt;
  return code;
}

}  // namespace

// The table is searched first, so a key that also has a control name gets its plain one: character
// 13 is "enter" and not "ctrl-m", and character 8 is "backspace".
std::string NameOfKey(const std::string& key) {
  for (const NamedKey& named : NamedKeys()) {
    if (key == named.key) return named.name;
  }
  // The cast keeps scan codes over 127 positive: 0 followed by 133 is written as "scan-133".
  if (key.size() == 2 && key[0] == '\0') return std::string(kScanPrefix) + std::to_string(static_cast<unsigned char>(key[1]));
  // A queue's key is one character or the two above; anything else has no name, and is written
  // as the key no PC key gives.
  if (key.size() != 1) return std::string(kScanPrefix) + "0";
  const auto c = static_cast<unsigned char>(key[0]);
  if (c > ' ' && c < 0x7F) return key;  // ',' and ':' are named above
  // Control characters 1 to 26 map onto the letters in order, so 1 is "ctrl-a" and 26 is "ctrl-z".
  // Those with a name in the table never get here.
  if (c >= 1 && c <= 26) return std::string("ctrl-") + static_cast<char>('a' + c - 1);
  return std::string(kCharPrefix) + std::to_string(c);
}

// A single character stands for itself with its case kept, so "A" and "a" are different keys.
// Longer names are compared in lower case, so "Esc" and "ESC" both work.
std::optional<std::string> KeyFromName(const std::string& name) {
  if (name.size() == 1) {
    const auto c = static_cast<unsigned char>(name[0]);
    // The two separators are refused as bare characters and have to be spelled "comma" and
    // "colon".
    if (c >= ' ' && c < 0x7F && c != ',' && c != ':') return name;
    return std::nullopt;
  }
  const std::string lower = Lowercase(name);
  // The length test comes first, so that lower[5] exists. "ctrl-A" is lowered to "ctrl-a" and
  // gives the character 1.
  if (lower.size() == 6 && lower.rfind("ctrl-", 0) == 0 && lower[5] >= 'a' && lower[5] <= 'z') {
    return std::string(1, static_cast<char>(lower[5] - 'a' + 1));
  }
  for (const NamedKey& named : NamedKeys()) {
    if (lower == named.name) return named.key;
  }
  // Any key a host can give, for the key log: a character by its code (not 0, which only
  // begins a two-character key), or a key without a character by its scan code.
  if (const std::optional<int> code = CodeAfter(kCharPrefix, lower); code && *code != 0) {
    return std::string(1, static_cast<char>(*code));
  }
  // Unlike a character code, scan code 0 is accepted, so the "scan-0" that NameOfKey writes for a
  // key without a name can be read back.
  if (const std::optional<int> code = CodeAfter(kScanPrefix, lower)) return ExtendedKey(*code);
  return std::nullopt;
}

HostKind ParseHostKind(const std::string& value) {
  static constexpr std::array<Choice<HostKind>, 4> kHosts{{
      {"auto", HostKind::kAuto},
      {"headless", HostKind::kHeadless},
      {"terminal", HostKind::kTerminal},
      {"window", HostKind::kWindow},
  }};
  return Choose(value, kHosts, kHostSetting, "host");
}

TerminalGraphics ParseTerminalGraphics(const std::string& value) {
  static constexpr std::array<Choice<TerminalGraphics>, 5> kWays{{
      {"auto", TerminalGraphics::kAuto},
      {"blocks", TerminalGraphics::kBlocks},
      {"sextants", TerminalGraphics::kSextants},
      {"sixel", TerminalGraphics::kSixel},
      {"kitty", TerminalGraphics::kKitty},
  }};
  return Choose(value, kWays, kTerminalGraphicsSetting, "way");
}

namespace {

// Expects an item that ParseKeyScript has already found to begin with the stop prefix, so cutting
// the prefix off is in range. An empty, zero, signed or overflowing step ends in the same error,
// which states the whole range.
std::int64_t ParseStopStep(const std::string& item) {
  const std::string_view digits = std::string_view(item).substr(kStopItem.size());
  std::int64_t step = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), step);
  if (digits.empty() || !AllDigits(digits) || error != std::errc{} || end != digits.data() + digits.size() || step < 1) {
    throw SettingError(kKeysSetting, "item " + Quoted(item) + " needs a step from 1 to " +
                                         std::to_string(std::numeric_limits<std::int64_t>::max()));
  }
  return step;
}

// The place of a key, "N" (read N) or "N+W" (read N, after W steps of the error ending's wait).
ScriptedKey ParseKeyPlace(const std::string& item, std::string_view place) {
  const std::size_t plus = place.find('+');
  // Without a '+' the position is npos and substr takes the whole place, so one line serves both
  // forms.
  const ReadNumber readNumber = ParseReadNumber(place.substr(0, plus));
  if (readNumber.problem == ReadNumber::Problem::kTooLarge) throw SettingError(kKeysSetting, TooLargeReadNumber(item));
  if (readNumber.problem != ReadNumber::Problem::kNone) {
    throw SettingError(kKeysSetting, "item " + Quoted(item) + " needs a read number from 1");
  }
  // The key itself stays empty here; ParseKeyScript fills it in once it has read the name after
  // the colon.
  ScriptedKey key{readNumber.value, {}, 0};
  if (plus == std::string_view::npos) return key;
  // "3+20" gives read 3 and wait step 20. A wait step of 0 is refused, since 0 is what a key
  // without a '+' carries.
  const ReadNumber waitStep = ParseReadNumber(place.substr(plus + 1));
  if (waitStep.problem != ReadNumber::Problem::kNone) {
    throw SettingError(kKeysSetting, "item " + Quoted(item) + " needs a wait step from 1 after its '+'");
  }
  key.waitStep = waitStep.value;
  return key;
}

}  // namespace

// Keys are kept in the order they are written, without sorting or merging. "1:x,3+20:esc,stop@500"
// gives two keys, for read 1 and for read 3 after 20 wait steps, and a stop at step 500. An empty
// value gives an empty script and no error.
KeyScript ParseKeyScript(const std::string& value) {
  KeyScript script;
  if (value.empty()) return script;
  for (const std::string& item : SplitItems(value)) {
    // Tested before the search for a colon, because a stop item has none and would be refused as
    // not being N:KEY.
    if (item.compare(0, kStopItem.size(), kStopItem) == 0) {
      if (script.stopAtStep) throw SettingError(kKeysSetting, "item " + Quoted(item) + " is a second stop");
      script.stopAtStep = ParseStopStep(item);
      continue;
    }
    const std::size_t colon = item.find(':');
    if (colon == std::string::npos) {
      throw SettingError(kKeysSetting, "item " + Quoted(item) + " is not N:KEY");
    }
    ScriptedKey scripted = ParseKeyPlace(item, std::string_view(item).substr(0, colon));
    const std::string name = item.substr(colon + 1);
    // The name is everything after the first colon, so "3::" asks for the key ":" and is refused;
    // "3:colon" is the way to write it.
    std::optional<std::string> key = KeyFromName(name);
    if (!key) throw SettingError(kKeysSetting, "unknown key " + Quoted(name) + " in item " + Quoted(item));
    scripted.key = std::move(*key);
    script.keys.push_back(std::move(scripted));
  }
  return script;
}

std::vector<SnapshotRequest> ParseSnapshotPlan(const std::string& value) {
  std::vector<SnapshotRequest> plan;
  if (value.empty()) return plan;
  for (const std::string& item : SplitItems(value)) {
    // Only the first colon separates, so a path may contain colons of its own. It cannot contain a
    // comma, because the list has already been split there.
    const std::size_t colon = item.find(':');
    if (colon == std::string::npos) {
      throw SettingError(kSnapSetting, "item " + Quoted(item) + " is not WHEN:PATH");
    }
    SnapshotRequest request;
    const std::string when = item.substr(0, colon);
    const ReadNumber readNumber = ParseReadNumber(when);
    // Tested ahead of the number's result because "end" also comes back from ParseReadNumber as
    // not a number.
    if (when == "end") {
      request.atEnd = true;
    } else if (readNumber.problem == ReadNumber::Problem::kNone) {
      request.readNumber = readNumber.value;
    } else if (readNumber.problem == ReadNumber::Problem::kTooLarge) {
      throw SettingError(kSnapSetting, TooLargeReadNumber(item));
    } else {
      throw SettingError(kSnapSetting, "item " + Quoted(item) + " needs a read number from 1 or 'end'");
    }
    request.path = item.substr(colon + 1);
    // The extension alone picks the format, and its case counts: "5:shot.PNG" is refused.
    if (EndsWith(request.path, ".png")) {
      request.format = SnapshotFormat::kPng;
    } else if (EndsWith(request.path, ".txt")) {
      request.format = SnapshotFormat::kText;
    } else {
      throw SettingError(kSnapSetting, "path " + Quoted(request.path) + " must end in .png or .txt");
    }
    plan.push_back(std::move(request));
  }
  return plan;
}

namespace {

// HH:MM:SS.hh in hundredths since midnight, or nullopt.
std::optional<long> ParseTimeOfDay(std::string_view value) {
  // The fixed length of 11 makes each index used below valid, and the separators are checked here
  // so that the loop only has to look at digits.
  if (value.size() != 11 || value[2] != ':' || value[5] != ':' || value[8] != '.') return std::nullopt;
  long hundredths = 0;
  // Each pair is the position of a two-digit field and the greatest value it may hold: hours,
  // minutes, seconds, hundredths.
  static constexpr std::array<std::pair<std::size_t, long>, 4> kFields{{{0, 23}, {3, 59}, {6, 59}, {9, 99}}};
  static constexpr std::array<long, 4> kScales{60, 60, 100, 1};
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    const auto [at, limit] = kFields[i];
    const char high = value[at];
    const char low = value[at + 1];
    if (!std::isdigit(static_cast<unsigned char>(high)) || !std::isdigit(static_cast<unsigned char>(low))) return std::nullopt;
    const long number = (high - '0') * 10 + (low - '0');
    if (number > limit) return std::nullopt;
    // Each scale converts the sum so far into the unit of the next field. For 01:02:03.04 the sum
    // goes 60, 3720, 372300 and ends at 372304.
    hundredths = (hundredths + number) * kScales[i];
  }
  return hundredths;
}

}  // namespace

long ParseClock(const std::string& value) {
  if (const std::optional<long> hundredths = ParseTimeOfDay(value)) return *hundredths;
  throw SettingError(kClockSetting, Quoted(value) + " is not a time of day HH:MM:SS.hh");
}

ClockSetting ParseClockSetting(const std::string& value) {
  // The emptiness test has to come first, since back() on an empty string is undefined. A value of
  // just "+" leaves an empty time, which is refused below.
  const bool advancing = !value.empty() && value.back() == '+';
  const std::string_view time = std::string_view(value).substr(0, value.size() - (advancing ? 1 : 0));
  if (const std::optional<long> hundredths = ParseTimeOfDay(time)) return {*hundredths, advancing};
  throw SettingError(kClockSetting, Quoted(value) +
                                        " is not a time of day HH:MM:SS.hh (fixed) or HH:MM:SS.hh+ "
                                        "(advancing with the machine clock)");
}

// Takes the hundredths apart again, the reverse of ParseTimeOfDay: 372304 gives 1, 2, 3 and 4,
// written "01:02:03.04". The hour wraps at 24, so a start past midnight still gives text that can
// be read back.
std::string ClockSettingText(const ClockSetting& clock) {
  const long h = clock.startHundredths;
  char text[64];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld.%02ld%s", h / 360000 % 24, h / 6000 % 60, h / 100 % 60, h % 100,
                clock.advancing ? "+" : "");
  return text;
}

Speed ParseSpeed(const std::string& value) {
  if (value == "max") return Speed::Unpaced();
  // Digits, then optionally a point and more digits, with any leading and trailing zeros. The
  // range is checked on the digits themselves, exactly; the factor is worked out by hand, since
  // the browser's library has no floating-point from_chars.
  const std::size_t point = value.find('.');
  const std::string wholeDigits = value.substr(0, point);
  const std::string fractionDigits = point == std::string::npos ? "" : value.substr(point + 1);
  // Digits are required on both sides of a point, so ".5" and "1." are refused, as are signs and
  // exponents.
  if (wholeDigits.empty() || !AllDigits(wholeDigits) ||
      (point != std::string::npos && (fractionDigits.empty() || !AllDigits(fractionDigits)))) {
    throw SettingError(kSpeedSetting, Quoted(value) + " is not 'max' or a factor from 0.1 to 1000");
  }
  // With the meaningless zeros gone, the length of the whole part shows its size: "0001000.00"
  // becomes "1000" with an empty fraction and is accepted.
  const std::string whole = WithoutLeadingZeros(wholeDigits);
  const std::string fraction = WithoutTrailingZeros(fractionDigits);
  // Up to three whole digits are always under 1000. With four, only 1000 exactly may pass, so
  // "1000.5" and "1001" are refused.
  if (whole.size() > 4 || (whole.size() == 4 && (whole != "1000" || !fraction.empty()))) {
    throw SettingError(kSpeedSetting, Quoted(value) + " is over 1000, the fastest factor");
  }
  // With a whole part of 0 the tenths digit decides: "0.1" passes, while "0.09" has a 0 there and
  // is refused.
  if (whole == "0" && (fraction.empty() || fraction[0] == '0')) {
    throw SettingError(kSpeedSetting, Quoted(value) + " is under 0.1, the slowest factor");
  }
  double factor = 0;
  for (const char c : whole) factor = factor * 10 + (c - '0');
  double scale = 1;
  // The scale shrinks tenfold before each digit is added: "2.25" starts from 2, adds 2 times 0.1
  // and then 5 times 0.01.
  for (const char c : fraction) factor += (c - '0') * (scale /= 10);
  return Speed::Times(factor);
}

// A variable set to the empty string comes back as an empty value, not as nullopt, so its parser
// still sees it. The text is copied because a later change to the environment may overwrite what
// getenv points to.
EnvironmentLookup ProcessEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

// Lowered only for the comparison: "Run.GIF" is accepted and returned with its capitals.
std::string ParseRecordPath(const std::string& value) {
  if (!EndsWith(Lowercase(value), ".gif")) throw SettingError(kRecordSetting, Quoted(value) + " is not a path ending in .gif");
  return value;
}

std::string ParseKeyLogPath(const std::string& value) {
  if (value.empty()) throw SettingError(kKeyLogSetting, "needs the path of the file to write the keys to");
  return value;
}

WindowSizeSetting ParseWindowSize(const std::string& value) {
  // Only a small 'x' separates the sides. Without one the height is empty, and with a second one
  // it contains a letter; both fail the digit test below.
  const std::size_t by = value.find('x');
  const std::string width = value.substr(0, by);
  const std::string height = by == std::string::npos ? "" : value.substr(by + 1);
  // Any spelling of a side in range is taken; more than four digits past the zeros is far out
  // of it, and read as such rather than converted (no overflow).
  const auto side = [](const std::string& digits) {
    // -1 marks a side that is not a number. Digits alone never produce it, since a minus sign is
    // refused here.
    if (digits.empty() || !AllDigits(digits)) return -1;
    const std::string number = WithoutLeadingZeros(digits);
    // 99999 lies above the largest width and height, so an overlong number fails the range check.
    // The length limit also keeps stoi from throwing.
    return number.size() > 4 ? 99999 : std::stoi(number);
  };
  const WindowSizeSetting size{side(width), side(height)};
  // Comes before the range check, so that an unreadable side is reported as such and not as too
  // small.
  if (size.width < 0 || size.height < 0) {
    throw SettingError(kWindowSizeSetting, "'" + value + "' is not a size such as 1280x960");
  }
  if (size.width < kSmallestWindowSize.width || size.height < kSmallestWindowSize.height ||
      size.width > kLargestWindowSize.width || size.height > kLargestWindowSize.height) {
    throw SettingError(kWindowSizeSetting, "'" + value + "' is not within 640x480 and 3840x2880");
  }
  return size;
}

bool ParseFullScreen(const std::string& value) {
  if (value == "1") return true;
  if (value == "0") return false;
  throw SettingError(kFullScreenSetting, "'" + value + "' is not 1 (full screen) or 0");
}

// The settings are read in a fixed order, so when several are bad the first of them in this order
// is the one reported.
Settings ReadSettings(const EnvironmentLookup& environment) {
  Settings settings;
  if (const auto host = environment(kHostSetting)) settings.host = ParseHostKind(*host);
  if (const auto keys = environment(kKeysSetting)) {
    KeyScript script = ParseKeyScript(*keys);
    settings.keys = std::move(script.keys);
    settings.stopAtStep = script.stopAtStep;
  }
  if (const auto snap = environment(kSnapSetting)) settings.snapshots = ParseSnapshotPlan(*snap);
  if (const auto clock = environment(kClockSetting)) {
    // The start time goes into one of two optional fields, depending on the trailing '+', so at
    // most one of them is set here.
    const ClockSetting setting = ParseClockSetting(*clock);
    (setting.advancing ? settings.advancingClockHundredths : settings.fixedClockHundredths) = setting.startHundredths;
  }
  if (const auto graphics = environment(kTerminalGraphicsSetting)) {
    settings.terminalGraphics = ParseTerminalGraphics(*graphics);
  }
  if (const auto speed = environment(kSpeedSetting)) settings.speed = ParseSpeed(*speed);
  if (const auto record = environment(kRecordSetting)) settings.recordPath = ParseRecordPath(*record);
  if (const auto keyLog = environment(kKeyLogSetting)) settings.keyLogPath = ParseKeyLogPath(*keyLog);
  if (const auto size = environment(kWindowSizeSetting)) settings.windowSize = ParseWindowSize(*size);
  if (const auto full = environment(kFullScreenSetting)) settings.fullScreen = ParseFullScreen(*full);
  return settings;
}

}  // namespace velmo
