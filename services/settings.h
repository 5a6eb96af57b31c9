// The host settings, read from the environment before the display is touched. A bad value is a
// SettingError naming the setting.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "machine/clock.h"

namespace velmo {

enum class HostKind { kAuto, kHeadless, kTerminal, kWindow };
enum class SnapshotFormat { kPng, kText };
// How the terminal host draws the graphics modes: auto asks the terminal what it can show.
enum class TerminalGraphics { kAuto, kBlocks, kSextants, kSixel, kKitty };

// One key of the headless keyboard script: it becomes waiting just before read `readNumber`.
struct ScriptedKey {
  long readNumber = 0;
  std::string key;
};

struct SnapshotRequest {
  long readNumber = 0;  // taken just before this keyboard read; 0 with atEnd
  bool atEnd = false;   // taken when EndProgram begins
  std::string path;
  SnapshotFormat format = SnapshotFormat::kPng;
};

struct Settings {
  HostKind host = HostKind::kAuto;
  std::vector<ScriptedKey> keys;
  std::vector<SnapshotRequest> snapshots;
  std::optional<long> fixedClockHundredths;  // VELMO_CLOCK
  TerminalGraphics terminalGraphics = TerminalGraphics::kAuto;  // VELMO_TERMINAL_GRAPHICS
  std::optional<Speed> speed;                // VELMO_SPEED; unset: the host's default
  std::optional<std::string> recordPath;     // VELMO_RECORD
};

// Returns the value of an environment variable, or nullopt when unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;
EnvironmentLookup ProcessEnvironment();

Settings ReadSettings(const EnvironmentLookup& environment);

// The parsers of the single settings, each throwing SettingError for a bad value.
HostKind ParseHostKind(const std::string& value);
std::vector<ScriptedKey> ParseKeyScript(const std::string& value);
std::vector<SnapshotRequest> ParseSnapshotPlan(const std::string& value);
long ParseClock(const std::string& value);
TerminalGraphics ParseTerminalGraphics(const std::string& value);
// "max" (unpaced) or a decimal factor from 0.1 to 1000 ("1" is the reference PC).
Speed ParseSpeed(const std::string& value);
// The path of a GIF recording: not empty, ending in ".gif".
std::string ParseRecordPath(const std::string& value);
// The key that a key name of the script stands for ("esc", "f1", "ctrl-A", "x", ...).
std::optional<std::string> KeyFromName(const std::string& name);

}  // namespace velmo
