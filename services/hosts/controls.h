// The host's own controls, the same on every interactive host: which keys they are, what each
// does to the run, and the status line and help they answer with. A host translates its keys to
// the PC's, asks here before giving one to the program, and draws the overlay over its output
// (never into the display model or the recording).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/run_controls.h"

namespace velmo {

enum class HostControl { kNone, kPause, kSlower, kFaster, kStartSpeed, kStatus, kHelp };

// The control a PC key stands for on every host: Ctrl+F1 help, Ctrl+F2 status, Ctrl+F8 pause,
// Ctrl+F9 slower, Ctrl+F10 faster, Ctrl+F11 the start speed (the key as the PC gives it, 0 and
// its scan code); kNone for any other key, which goes to the program.
HostControl ControlOfPcKey(std::string_view key);

// "1x", "0.25x", "max".
std::string SpeedText(const Speed& speed);

// What the host says of itself in the status line and the help.
struct HostDescription {
  std::string host;      // "window", "terminal", "page"
  std::string graphics;  // how it draws: "surface", "half blocks", "canvas", ...
  std::string colours;   // "24-bit colour", "256 colours", ...
  bool pauseKey = false;  // the keyboard has the PC's Pause key
  // The host's own keys beyond the shared ones, as shown in the help: {keys, what they do}.
  std::vector<std::pair<std::string, std::string>> ownKeys;
};

// What lies over the picture: a status line at the top, the help box in the middle (each empty
// when not shown). ASCII only, so that every host can draw it with the display's own font.
struct HostOverlay {
  std::string status;
  std::vector<std::string> help;
  [[nodiscard]] bool Empty() const { return status.empty() && help.empty(); }
  friend bool operator==(const HostOverlay&, const HostOverlay&) = default;
};

class HostControls {
 public:
  using Clock = std::chrono::steady_clock;
  // How long the status line stays after the control that showed it.
  static constexpr Clock::duration kStatusShown = std::chrono::seconds(2);

  // The run's controls (Host::UseControls); until then the keys do nothing but are still kept.
  void Use(RunControls& run) { run_ = &run; }
  [[nodiscard]] RunControls* Run() const { return run_; }

  // A key the host read, as the PC gives it: true when it is one of the controls, which is then
  // done (and answered on the status line); false for a key the program gets.
  bool TakeKey(std::string_view pcKey, Clock::time_point now);
  void Act(HostControl control, Clock::time_point now);
  // A line answering what the host did itself (where a screenshot went), on the status line.
  void Say(std::string line, Clock::time_point now);

  // What to draw over the picture at `now` (the status line stays while paused).
  [[nodiscard]] HostOverlay OverlayAt(Clock::time_point now, const HostDescription& description) const;
  // The overlay at `now` when it differs from the one last taken (nullopt when the same), for a
  // host to redraw only when the overlay changed.
  std::optional<HostOverlay> TakeChangedOverlay(Clock::time_point now, const HostDescription& description);

 private:
  RunControls* run_ = nullptr;
  std::optional<Clock::time_point> statusUntil_;
  std::string said_;
  bool helpShown_ = false;
  HostOverlay taken_;
};

// The status line alone: what the host is and draws with, the speed, paused, recording.
std::string StatusLine(const HostDescription& description, const RunControls& run);
// The help box's lines: every control's keys on this host, the speeds, and what is left.
std::vector<std::string> HelpLines(const HostDescription& description, const RunControls& run);

}  // namespace velmo
