// The host settings, read from the environment before the display is touched. A bad value is a
// SettingError naming the setting.
#pragma once

#include <cstdint>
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

// One key of the keyboard script: it becomes waiting just before read `readNumber`, or, with
// `waitStep`, after that many steps of the error ending's wait at that read.
struct ScriptedKey {
  long readNumber = 0;
  std::string key;
  long waitStep = 0;
};

// VELMO_KEYS: the keys, and the step at which the run is to be ended as from outside (a key log
// of a run ended by a signal, a lost device or a closed window says where).
struct KeyScript {
  std::vector<ScriptedKey> keys;
  std::optional<std::int64_t> stopAtStep;
};

// VELMO_CLOCK: the time of day in hundredths since midnight, fixed or advancing with the
// machine clock from there.
struct ClockSetting {
  long startHundredths = 0;
  bool advancing = false;
};

struct SnapshotRequest {
  long readNumber = 0;  // taken just before this keyboard read; 0 with atEnd
  bool atEnd = false;   // taken when EndProgram begins
  std::string path;
  SnapshotFormat format = SnapshotFormat::kPng;
};

// VELMO_WINDOW_SIZE: the window's first inside size, in pixels.
struct WindowSizeSetting {
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowSizeSetting&, const WindowSizeSetting&) = default;
};
inline constexpr WindowSizeSetting kSmallestWindowSize{640, 480};
inline constexpr WindowSizeSetting kLargestWindowSize{3840, 2880};

struct Settings {
  HostKind host = HostKind::kAuto;
  std::vector<ScriptedKey> keys;
  std::optional<std::int64_t> stopAtStep;  // VELMO_KEYS' stop@STEP
  std::vector<SnapshotRequest> snapshots;
  std::optional<long> fixedClockHundredths;      // VELMO_CLOCK=HH:MM:SS.hh
  std::optional<long> advancingClockHundredths;  // VELMO_CLOCK=HH:MM:SS.hh+
  TerminalGraphics terminalGraphics = TerminalGraphics::kAuto;  // VELMO_TERMINAL_GRAPHICS
  std::optional<Speed> speed;                // VELMO_SPEED; unset: the host's default
  std::optional<std::string> recordPath;     // VELMO_RECORD
  std::optional<std::string> keyLogPath;     // VELMO_KEYLOG
  std::optional<WindowSizeSetting> windowSize;  // VELMO_WINDOW_SIZE; unset: fitted to the screen
  bool fullScreen = false;                   // VELMO_FULLSCREEN
};

// Returns the value of an environment variable, or nullopt when unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;
EnvironmentLookup ProcessEnvironment();

Settings ReadSettings(const EnvironmentLookup& environment);

// The parsers of the single settings, each throwing SettingError for a bad value.
HostKind ParseHostKind(const std::string& value);
KeyScript ParseKeyScript(const std::string& value);
std::vector<SnapshotRequest> ParseSnapshotPlan(const std::string& value);
// The fixed form only, HH:MM:SS.hh.
long ParseClock(const std::string& value);
// Either form: HH:MM:SS.hh, or HH:MM:SS.hh+ for a time that advances with the machine clock.
ClockSetting ParseClockSetting(const std::string& value);
// The setting's text, as ParseClockSetting reads it.
std::string ClockSettingText(const ClockSetting& clock);
TerminalGraphics ParseTerminalGraphics(const std::string& value);
// "max" (unpaced) or a decimal factor from 0.1 to 1000 ("1" is the reference PC).
Speed ParseSpeed(const std::string& value);
// The path of a GIF recording: not empty, ending in ".gif".
std::string ParseRecordPath(const std::string& value);
// The path of a key log: not empty.
std::string ParseKeyLogPath(const std::string& value);
// "WxH", each side a whole number from 640x480 to 3840x2880 (any shape: the picture is 4:3 in it).
WindowSizeSetting ParseWindowSize(const std::string& value);
// "1" (start in full screen) or "0".
bool ParseFullScreen(const std::string& value);
// The key that a key name of the script stands for ("esc", "f1", "ctrl-A", "x", "char-200",
// "scan-133", ...).
std::optional<std::string> KeyFromName(const std::string& name);
// A name of the script for any key (one character, or 0 and a scan code), which KeyFromName
// gives back.
std::string NameOfKey(const std::string& key);

}  // namespace velmo
