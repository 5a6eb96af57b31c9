// Fuzz target for the host settings: every parser on the raw input, and ReadSettings on an
// environment cut from it. A bad value must be a SettingError; an accepted one must hold up.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cpu_time_limit.h"
#include "errors.h"
#include "settings.h"

namespace {

constexpr long kHundredthsPerDay = 24L * 60 * 60 * 100;

void Check(bool holds) {
  if (!holds) std::abort();
}

// Runs one parser; a SettingError is the normal outcome for most inputs.
template <typename Parse>
void TryParse(Parse parse) {
  try {
    parse();
  } catch (const velmo::SettingError&) {
  }
}

void CheckKeyScript(const std::vector<velmo::ScriptedKey>& script) {
  for (const velmo::ScriptedKey& key : script) {
    Check(key.readNumber >= 1 && key.waitStep >= 0 && !key.key.empty() && key.key.size() <= 2);
    // Every key has a name that stands for it again, as the key log writes it.
    Check(velmo::KeyFromName(velmo::NameOfKey(key.key)) == key.key);
  }
}

void CheckClock(const velmo::ClockSetting& clock) {
  Check(clock.startHundredths >= 0 && clock.startHundredths < kHundredthsPerDay);
  Check(velmo::ParseClockSetting(velmo::ClockSettingText(clock)).startHundredths == clock.startHundredths);
}

void CheckSnapshotPlan(const std::vector<velmo::SnapshotRequest>& plan) {
  for (const velmo::SnapshotRequest& request : plan) {
    Check(request.atEnd ? request.readNumber == 0 : request.readNumber >= 1);
    Check(request.path.size() > 4);
  }
}

void CheckSpeed(const velmo::Speed& speed) { Check(!speed.paced || (speed.factor >= 0.0999 && speed.factor <= 1000)); }

// The settings, in the order of the input's lines; missing lines are unset variables.
velmo::EnvironmentLookup LinesAsEnvironment(const std::string& input) {
  static const char* const kNames[] = {"VELMO_HOST",  "VELMO_KEYS",  "VELMO_SNAP",
                                       "VELMO_CLOCK", "VELMO_SPEED", "VELMO_TERMINAL_GRAPHICS",
                                       "VELMO_KEYLOG"};
  std::vector<std::pair<std::string, std::string>> values;
  std::size_t begin = 0;
  for (const char* name : kNames) {
    if (begin > input.size()) break;
    const std::size_t end = std::min(input.find('\n', begin), input.size());
    values.emplace_back(name, input.substr(begin, end - begin));
    begin = end + 1;
  }
  return [values](const std::string& name) -> std::optional<std::string> {
    for (const auto& [variable, value] : values) {
      if (variable == name) return value;
    }
    return std::nullopt;
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const velmo_fuzz::CpuTimeLimit limit;
  const std::string input(reinterpret_cast<const char*>(data), size);
  TryParse([&] { velmo::ParseHostKind(input); });
  TryParse([&] { velmo::ParseTerminalGraphics(input); });
  TryParse([&] {
    const velmo::KeyScript script = velmo::ParseKeyScript(input);
    CheckKeyScript(script.keys);
    Check(!script.stopAtStep || *script.stopAtStep >= 1);
  });
  TryParse([&] { CheckSnapshotPlan(velmo::ParseSnapshotPlan(input)); });
  TryParse([&] {
    const long hundredths = velmo::ParseClock(input);
    Check(hundredths >= 0 && hundredths < kHundredthsPerDay);
  });
  TryParse([&] { CheckClock(velmo::ParseClockSetting(input)); });
  TryParse([&] { velmo::ParseKeyLogPath(input); });
  TryParse([&] { CheckSpeed(velmo::ParseSpeed(input)); });
  TryParse([&] { velmo::KeyFromName(input); });
  TryParse([&] {
    const velmo::Settings settings = velmo::ReadSettings(LinesAsEnvironment(input));
    CheckKeyScript(settings.keys);
    CheckSnapshotPlan(settings.snapshots);
    if (settings.speed) CheckSpeed(*settings.speed);
    Check(!(settings.fixedClockHundredths && settings.advancingClockHundredths));
  });
  return 0;
}
