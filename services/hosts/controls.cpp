// The host controls' keys, their effect and the texts that answer them.
#include "hosts/controls.h"

#include <array>
#include <cstdio>

#include "hosts/pc_keys.h"

namespace velmo {
namespace {

// Turns PC key strings into actions on a run and builds the text that answers them. TakeKey looks
// a key up in one table and hands a match to Act, which changes the run and sets a deadline for
// the status line. OverlayAt later reads that deadline, the help flag and the run, and has
// StatusLine and HelpLines format their text afresh. The help is listed from the same table, but a
// new control that acts on the run also needs its case in Act.
struct ControlKey {
  int functionKey;  // with Ctrl
  HostControl control;
  const char* does;
};

// Ctrl with function keys: no program of ours uses them, and every host's keyboard gives them.
constexpr std::array<ControlKey, 6> kControlKeys{{
    {8, HostControl::kPause, "pause / resume"},
    {9, HostControl::kSlower, "slower"},
    {10, HostControl::kFaster, "faster"},
    {11, HostControl::kStartSpeed, "back to the start speed"},
    {2, HostControl::kStatus, "this status line"},
    {1, HostControl::kHelp, "this help (again to close)"},
}};

// Pads on the right only; a text of `width` characters or more comes back whole, never cut.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

}  // namespace

HostControl ControlOfPcKey(std::string_view key) {
  // The size test comes first, so key[0] is never read from an empty view.
  if (key.size() != 2 || key[0] != '\0') return HostControl::kNone;
  for (const ControlKey& entry : kControlKeys) {
    if (key == PcKey(FunctionKey(entry.functionKey), KeyModifiers{false, false, true})) return entry.control;
  }
  return HostControl::kNone;
}

std::string SpeedText(const Speed& speed) {
  if (!speed.paced) return "max";
  char text[32];
  std::snprintf(text, sizeof text, "%gx", speed.factor);
  return text;
}

bool HostControls::TakeKey(std::string_view pcKey, Clock::time_point now) {
  const HostControl control = ControlOfPcKey(pcKey);
  if (control == HostControl::kNone) return false;
  Act(control, now);
  return true;
}

void HostControls::Act(HostControl control, Clock::time_point now) {
  if (control == HostControl::kHelp) {
    // Help returns before the deadline is touched, so toggling it neither brings up the status
    // line nor drops a line from Say.
    helpShown_ = !helpShown_;
    return;
  }
  // An earlier Say line would otherwise be shown in front of this control's answer.
  said_.clear();
  statusUntil_ = now + kStatusShown;
  if (run_ == nullptr) return;
  switch (control) {
    case HostControl::kPause: run_->TogglePause(); break;
    case HostControl::kSlower: run_->Slower(); break;
    case HostControl::kFaster: run_->Faster(); break;
    case HostControl::kStartSpeed: run_->BackToStartSpeed(); break;
    // kStatus lands here: the deadline set above is its whole effect.
    default: break;
  }
}

void HostControls::Say(std::string line, Clock::time_point now) {
  said_ = std::move(line);
  statusUntil_ = now + kStatusShown;
}

HostOverlay HostControls::OverlayAt(Clock::time_point now, const HostDescription& description) const {
  HostOverlay overlay;
  const bool paused = run_ != nullptr && run_->Paused();
  if (run_ != nullptr && (paused || (statusUntil_ && now < *statusUntil_))) {
    overlay.status = StatusLine(description, *run_);
    // The deadline is tested again because a pause keeps the status line up, while the said line
    // still expires after kStatusShown.
    if (!said_.empty() && statusUntil_ && now < *statusUntil_) overlay.status = said_ + " | " + overlay.status;
  }
  if (helpShown_ && run_ != nullptr) overlay.help = HelpLines(description, *run_);
  return overlay;
}

std::optional<HostOverlay> HostControls::TakeChangedOverlay(Clock::time_point now, const HostDescription& description) {
  HostOverlay overlay = OverlayAt(now, description);
  // taken_ starts empty, so a first call with nothing to show gives nullopt. Expiry is noticed
  // only when a call passes a later `now`.
  if (overlay == taken_) return std::nullopt;
  taken_ = overlay;
  return overlay;
}

std::string StatusLine(const HostDescription& description, const RunControls& run) {
  std::string line = description.host;
  // With graphics "canvas" and no colours the line starts "page: canvas | speed 1x"; with neither,
  // the colon goes too.
  if (!description.graphics.empty() || !description.colours.empty()) {
    line += ": " + description.graphics;
    if (!description.graphics.empty() && !description.colours.empty()) line += ", ";
    line += description.colours;
  }
  line += " | speed " + SpeedText(run.CurrentSpeed());
  line += run.Paused() ? " | paused" : " | running";
  line += run.Recording() ? " | recording" : " | not recording";
  return line;
}

std::vector<std::string> HelpLines(const HostDescription& description, const RunControls& run) {
  constexpr std::size_t kKeyColumn = 15;
  std::vector<std::string> lines{"Keys of the " + description.host + " (not given to the program)", ""};
  for (const ControlKey& entry : kControlKeys) {
    std::string keys = "Ctrl+F" + std::to_string(entry.functionKey);
    // "Pause/Ctrl+F8" is 13 characters, so the 15-wide column still leaves two spaces.
    if (entry.control == HostControl::kPause && description.pauseKey) keys = "Pause/" + keys;
    std::string does = entry.does;
    if (entry.control == HostControl::kStartSpeed) does += " (" + SpeedText(run.StartSpeed()) + ")";
    lines.push_back(Padded(keys, kKeyColumn) + does);
  }
  for (const auto& [keys, does] : description.ownKeys) lines.push_back(Padded(keys, kKeyColumn) + does);
  std::string speeds = "Speeds:";
  for (const double step : kSpeedSteps) speeds += " " + SpeedText(Speed::Times(step));
  lines.push_back("");
  lines.push_back(speeds + " max");
  lines.push_back("Every other key goes to the program.");
  return lines;
}

}  // namespace velmo
