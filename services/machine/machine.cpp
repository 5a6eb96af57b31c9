// Keyboard reads, snapshots, the error ending and the end of a program.
#include "machine/machine.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "errors.h"
#include "machine/operation_costs.h"
#include "snapshot/snapshot.h"
#include "text_output.h"

namespace velmo {
namespace {

constexpr std::string_view kHitAnyKey = "Hit any key to return to system";

std::string PaddedProgramName(const std::string& name) {
  std::string padded = name;
  if (padded.size() < 8) padded.resize(8, ' ');
  return padded;
}

// The place of a failure: the count of screen operations so far, as segment:offset.
std::string Place(std::uint32_t operationCount) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", (operationCount >> 16) & 0xFFFFU, operationCount & 0xFFFFU);
  return text;
}

}  // namespace

Machine::Machine(std::string programName, std::unique_ptr<Host> host, const Settings& settings)
    : clock(settings.speed.value_or(Speed::Unpaced())),
      programName_(std::move(programName)),
      host_(std::move(host)),
      snapshots_(settings.snapshots),
      fixedClockHundredths_(settings.fixedClockHundredths) {
  host_->Open(programName_);
  startedAt_ = host_->Now();
  clock.Start(startedAt_);
}

void Machine::Observe(std::unique_ptr<PictureObserver> observer) { observers_.push_back(std::move(observer)); }

Machine::~Machine() {
  if (closed_) return;
  try {
    host_->Close();
  } catch (...) {
    // Already unwinding from another ending: giving the display back is all that matters now.
  }
}

long Machine::TimeOfDayHundredths() const {
  if (fixedClockHundredths_) return *fixedClockHundredths_;
  return host_->TimeOfDayHundredths();
}

void Machine::TakeSnapshots(bool atEnd) {
  for (const SnapshotRequest& request : snapshots_) {
    const bool due = atEnd ? request.atEnd : (!request.atEnd && request.readNumber == keyboardReads_);
    if (due) WriteSnapshot(request, display);
  }
}

void Machine::Pace() {
  if (!clock.PaceSpeed().paced) return;  // flat out: not even a look at the host's clock
  if (const auto wakeUp = clock.WakeUpTime(host_->Now())) host_->SleepUntil(*wakeUp);
}

void Machine::BeginKeyboardRead() {
  ++keyboardReads_;
  clock.Charge(kOperationCosts.keyboardRead);
  Pace();
  TakeSnapshots(false);
  host_->CollectKeys(keys, keyboardReads_);
  if (host_->CloseRequested()) End(0);
  ShowPicture();
}

// The blink phase follows the machine clock, so a paced run, a flat-out recording and the browser
// blink alike.
void Machine::ShowPicture() {
  if (!host_->ShowsPictures() && observers_.empty()) return;
  const std::int64_t frame = clock.Elapsed().count() * RefreshRateHz(display.Mode()) / 1'000'000'000;
  picture_.Update(display, BlinkPhaseAtFrame(frame));
  host_->Show(picture_);
  if (observers_.empty()) return;
  const PictureObserver::Timestamp at = ShownAt();
  for (const auto& observer : observers_) observer->Shown(picture_, at);
}

PictureObserver::Timestamp Machine::ShownAt() const {
  if (!clock.PaceSpeed().paced) return clock.Elapsed();
  return std::chrono::duration_cast<PictureObserver::Timestamp>(host_->Now() - startedAt_);
}

void Machine::FinishObservers() {
  const PictureObserver::Timestamp at = ShownAt();
  for (const auto& observer : observers_) observer->Finish(picture_, at);
}

std::string Machine::ReadKey() {
  BeginKeyboardRead();
  return keys.Take();
}

std::string Machine::AwaitKey() {
  // The message takes its time on the screen before the typed-ahead keys are dropped.
  Pace();
  host_->CollectKeys(keys, keyboardReads_);
  keys.Clear();
  BeginKeyboardRead();
  while (keys.Empty()) {
    const Host::Clock::time_point waitStart = host_->Now();
    if (!host_->WaitForKey()) break;
    // The emulated PC keeps running while it waits, and so do its cursor and blinking.
    clock.ChargeRealWait(host_->Now() - waitStart);
    host_->CollectKeys(keys, keyboardReads_);
    if (host_->CloseRequested()) End(0);
    ShowPicture();
  }
  return keys.Take();
}

void Machine::ErrorEnding(const std::string& errorText) {
  const std::string line = errorText + " in module " + PaddedProgramName(programName_) +
                           " at address " + Place(operationCount_);
  // The message goes where the user looks: onto the visible page, even if another was active.
  if (display.ActivePage() != display.VisiblePage()) display.SelectPages(display.VisiblePage(), display.VisiblePage());
  if (display.cursor.column != 1) NewLine(display);
  WriteText(display, line, true);
  WriteText(display, "", true);
  WriteText(display, kHitAnyKey, false);
  clock.Charge(3 * kOperationCosts.printCall + CharactersCost(display.Mode(), line.size() + kHitAnyKey.size()));
  AwaitKey();
  pendingMessage_ = line;
  End(1);
}

void Machine::RestoreStartupDisplay() {
  if (!display.Used()) return;
  if (display.Mode().number != TextMode().number) {
    display.SetMode(TextMode());
  } else if (display.ActivePage() != 0 || display.VisiblePage() != 0) {
    display.SelectPages(0, 0);
  }
}

// The recording ends with the last picture the program showed; the screen given back is shown
// once more, for a host that keeps showing it after the end (the page in a browser).
void Machine::End(int status) {
  TakeSnapshots(true);
  files.CloseAll();
  std::optional<SettingError> recordingFailure;
  try {
    FinishObservers();
  } catch (const SettingError& error) {
    recordingFailure = error;
  }
  observers_.clear();
  RestoreStartupDisplay();
  ShowPicture();
  host_->Close();
  closed_ = true;
  if (!pendingMessage_.empty()) std::fprintf(stderr, "%s\n", pendingMessage_.c_str());
  if (recordingFailure) throw *recordingFailure;
  throw ProgramExit{status};
}

Machine* detail::currentMachine = nullptr;

MachineBinding::MachineBinding(Machine& machine) : previous_(detail::currentMachine) {
  detail::currentMachine = &machine;
}

MachineBinding::~MachineBinding() { detail::currentMachine = previous_; }

}  // namespace velmo
