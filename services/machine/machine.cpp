// Keyboard reads, snapshots, the error ending and the end of a program.
#include "machine/machine.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "errors.h"
#include "machine/operation_costs.h"
#include "snapshot/snapshot.h"
#include "text_output.h"

namespace velmo {
namespace {

Machine* currentMachine = nullptr;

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
  clock.Start(host_->Now());
}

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
  host_->Show(display);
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
    if (!host_->WaitForKey(display)) break;
    host_->CollectKeys(keys, keyboardReads_);
    if (host_->CloseRequested()) End(0);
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

void Machine::End(int status) {
  TakeSnapshots(true);
  files.CloseAll();
  RestoreStartupDisplay();
  host_->Close();
  closed_ = true;
  if (!pendingMessage_.empty()) std::fprintf(stderr, "%s\n", pendingMessage_.c_str());
  throw ProgramExit{status};
}

Machine& CurrentMachine() { return *currentMachine; }

MachineBinding::MachineBinding(Machine& machine) : previous_(currentMachine) { currentMachine = &machine; }

MachineBinding::~MachineBinding() { currentMachine = previous_; }

}  // namespace velmo
