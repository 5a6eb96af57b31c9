// Keyboard reads, snapshots, the error ending and the end of a program.
#include "machine/machine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "errors.h"
#include "machine/operation_costs.h"
#include "machine/refresh_schedule.h"
#include "snapshot/snapshot.h"
#include "text_output.h"

namespace velmo {
namespace {

constexpr std::string_view kHitAnyKey = "Hit any key to return to system";
constexpr const char* kSnapshotSetting = "VELMO_SNAP";
constexpr long kHundredthsPerDay = 24L * 60 * 60 * 100;
// How far a keyboard read lets the emulated time run ahead of real time before it sleeps: more
// than the time between two pictures of the programs that read between them (velmo1's steps,
// 25 ms), short enough for a key to be taken at once to the eye.
constexpr EmulatedDuration kReadSlack = std::chrono::milliseconds(50);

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
      controls(clock.PaceSpeed()),
      programName_(std::move(programName)),
      host_(std::move(host)),
      snapshots_(settings.snapshots),
      fixedClockHundredths_(settings.fixedClockHundredths),
      advancingClockHundredths_(settings.advancingClockHundredths),
      script_(settings.keys),
      stopAtStep_(settings.stopAtStep.value_or(0)),
      snapshotsTaken_(settings.snapshots.size(), false) {
  host_->Open(programName_);
  host_->UseControls(controls);
  clock.Start(host_->Now());
  clock.SetAlarm(&Machine::RefreshAlarm, this);
  ArmNextRefresh();
  if (settings.keyLogPath) StartKeyLog(*settings.keyLogPath);
}

// A logged run's time of day must be one its replay can give again: without a clock setting it
// starts at the real time and advances with the machine clock, and the log says where it started.
void Machine::StartKeyLog(const std::string& path) {
  if (!fixedClockHundredths_ && !advancingClockHundredths_) advancingClockHundredths_ = host_->TimeOfDayHundredths();
  const ClockSetting clockSetting = fixedClockHundredths_ ? ClockSetting{*fixedClockHundredths_, false}
                                                          : ClockSetting{*advancingClockHundredths_, true};
  keyLog_.emplace(path, clockSetting);
}

void Machine::Observe(std::unique_ptr<PictureObserver> observer) {
  observers_.push_back(std::move(observer));
  controls.SetRecording(true);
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
  if (advancingClockHundredths_) {
    const auto sinceStart = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::centi>>(clock.Elapsed());
    return static_cast<long>((*advancingClockHundredths_ + sinceStart.count() % kHundredthsPerDay) % kHundredthsPerDay);
  }
  return host_->TimeOfDayHundredths();
}

// Each snapshot is written whatever became of the others; a failure mid-run ends the run once
// all due at this read are tried.
void Machine::TakeSnapshots(bool atEnd) {
  bool failed = false;
  for (std::size_t i = 0; i < snapshots_.size(); ++i) {
    const SnapshotRequest& request = snapshots_[i];
    const bool due = atEnd ? request.atEnd : (!request.atEnd && request.readNumber == keyboardReads_);
    if (!due) continue;
    snapshotsTaken_[i] = true;
    try {
      WriteSnapshot(request, display);
    } catch (const SettingError& error) {
      NoteOutputFailure(error.what());
      failed = true;
    }
  }
  if (failed && !atEnd) End(kOutputFailureStatus);
}

void Machine::Pace() {
  if (controls.Changes() != controlsSeen_) [[unlikely]] HonourControls();
  if (!clock.PaceSpeed().paced) return;  // flat out: not even a look at the host's clock
  if (const auto wakeUp = clock.WakeUpTime(host_->Now())) host_->SleepUntil(*wakeUp);
}

// Where pictures are shown, a run wakes once a shown frame: the refresh that changed the picture
// sleeps up to its time, and the reads between such refreshes (many a frame for some programs)
// go on without a sleep while the emulated time is less than kReadSlack ahead. A run that reads
// with nothing new to show sleeps once it is that far ahead, up to the next refresh, so that a
// picture that comes at that refresh or the one after needs no wake-up of its own (a program
// that draws its frame after one read of the keyboard wakes once a frame); a key then waits
// that long at most.
// Without pictures shown (headless), every read catches up.
void Machine::PaceRead() {
  if (!host_->ShowsPictures()) {
    Pace();
    return;
  }
  if (controlsSeen_ != controls.Changes()) [[unlikely]] HonourControls();
  if (!clock.PaceSpeed().paced) return;
  const EmulatedDuration nextRefresh = std::min(clock.AlarmTime(), clock.Elapsed() + kReadSlack);
  if (const auto wakeUp = clock.WakeUpTimeAhead(host_->Now(), kReadSlack, nextRefresh)) {
    host_->SleepUntil(*wakeUp);
    readCaughtUpTo_ = nextRefresh;
  }
}

// A read's sleep caught real time up to the refresh before `at`, or to `at` itself: that
// wake-up serves this refresh's picture too (at most a refresh early), once.
bool Machine::ReadCaughtUpFor(EmulatedDuration at) {
  if (!readCaughtUpTo_) return false;
  const EmulatedDuration caughtUp = *readCaughtUpTo_;
  readCaughtUpTo_.reset();
  const EmulatedDuration refreshPeriod{(1'000'000'000 + RefreshRateHz(display.Mode()) - 1) / RefreshRateHz(display.Mode())};
  return at - caughtUp <= refreshPeriod;
}

void Machine::HonourControls() {
  while (controls.Changes() != controlsSeen_) {
    controlsSeen_ = controls.Changes();
    if (controls.Paused()) WaitWhilePaused();
    // A pause took no emulated time: real time is counted afresh from its end.
    if (!(controls.CurrentSpeed() == clock.PaceSpeed()) || controlsSeen_ != controls.Changes()) {
      clock.SetSpeed(controls.CurrentSpeed(), host_->Now());
    }
  }
}

// A pause takes no step of the run, so a replay, which has none, is ended where this run was. The
// keys typed meanwhile reach the program at the next collect and are logged there; but in the
// error ending's wait, a key typed once a step's keys are in ends the wait at that step.
void Machine::WaitWhilePaused() {
  const std::int64_t stepsBefore = steps_;
  while (controls.Paused()) {
    ShowHostNow();
    const bool keyCanCome = host_->WaitForKey();
    steps_ = stepsBefore;
    EndIfRequested();
    if (!keyCanCome) break;  // nothing could ever resume it
    const std::size_t waiting = keys.Size();
    host_->CollectKeys(keys, keyboardReads_);
    if (!inWait_) {
      NoteKeys(waiting, keyboardReads_ + 1, 0);
    } else {
      NoteKeys(waiting, keyboardReads_, waitStepCollected_ ? waitSteps_ : waitSteps_ + 1);
    }
    steps_ = stepsBefore;
    EndIfRequested();
    EndIfCloseRequested();
  }
  steps_ = stepsBefore;
}

// A request that comes while the read waits for real time ends the run before the read counts.
// The picture is not shown here: the monitor shows it at its refreshes, wherever the program is.
void Machine::BeginKeyboardRead() {
  clock.Charge(kOperationCosts.keyboardRead);
  PaceRead();
  EndIfRequested();
  ++keyboardReads_;
  TakeSnapshots(false);
  CollectWaitingKeys();
  EndIfRequested();
  EndIfCloseRequested();
  if (host_->WantsPictureAtRead(keyboardReads_)) ShowHostNow();
}

// Off the refreshes, for the host alone: the recording keeps to the machine's timeline.
void Machine::ShowHostNow() {
  UpdatePicture(clock.Elapsed());
  host_->Show(picture_);
}

void Machine::RefreshAlarm(void* machine, EmulatedDuration at) { static_cast<Machine*>(machine)->Refresh(at); }

// A charge may cross several refreshes (a mode set, a page cleared); the picture cannot change
// between them, so it is shown once, at the first. Paced, real time is caught up where the picture
// changed, so each new picture is shown at its time, and a long drawing is seen at its period
// speed; the keyboard reads between (PaceRead) leave the wake-ups to these refreshes, and where
// one did sleep, the next picture within a refresh of it needs no wake-up of its own.
// The look for an end is taken whoever looks, so a run's steps are the same on every host.
void Machine::Refresh(EmulatedDuration at) {
  ArmNextRefresh();
  if (ending_) return;
  if (!AnyoneLooks()) {
    EndIfRequested();
    return;
  }
  if (UpdatePicture(at) && host_->ShowsPictures() && !ReadCaughtUpFor(at)) Pace();
  EndIfRequested();
  PresentPicture(at);
}

// The next refresh at the rate of the mode in force: a new mode's refreshes follow its own rate
// from the next boundary on.
void Machine::ArmNextRefresh() { clock.ArmAlarm(NextRefreshAfter(clock.Elapsed(), RefreshRateHz(display.Mode()))); }

// The blink phase follows the machine clock, so a paced run, a flat-out recording and the browser
// blink alike.
bool Machine::UpdatePicture(EmulatedDuration at) {
  picture_.Update(display, BlinkPhaseAtFrame(RefreshAt(at, RefreshRateHz(display.Mode()))),
                  host_->ReadsTextPixels() || !observers_.empty());
  const bool changed = picture_.Version() != shownVersion_;
  shownVersion_ = picture_.Version();
  return changed;
}

void Machine::PresentPicture(EmulatedDuration at) {
  host_->Show(picture_);
  bool failed = false;
  for (auto observer = observers_.begin(); observer != observers_.end();) {
    try {
      (*observer)->Shown(picture_, at);
      ++observer;
    } catch (const SettingError& error) {  // it dropped what it had; the others go on
      observer = observers_.erase(observer);
      controls.SetRecording(!observers_.empty());
      NoteOutputFailure(error.what());
      failed = true;
    }
  }
  if (failed && !ending_) End(kOutputFailureStatus);
}

// What the program left on the screen is on it when the run ends, refresh or not (the error
// ending's message in a run whose key was already there): a last look. But a mode set just
// before the end leaves the monitor finding the new timing, showing nothing new.
void Machine::FinishObservers() {
  if (observers_.empty()) return;
  const EmulatedDuration at = clock.Elapsed();
  const bool lastLook = display.Used() && display.Mode().number == picture_.Mode().number;
  if (lastLook) UpdatePicture(at);
  for (const auto& observer : observers_) {
    try {
      if (lastLook) observer->Shown(picture_, at);
      observer->Finish(picture_, at);
    } catch (const SettingError& error) {
      NoteOutputFailure(error.what());
    }
  }
}

std::string Machine::ReadKey() {
  BeginKeyboardRead();
  return keys.Take();
}

// The wait is one keyboard read followed by whole refreshes of emulated time, never real time:
// a key is placed on the machine clock by the read and the count of refreshes waited before it
// came, so the same keys give the same run at any speed.
std::string Machine::AwaitKey() {
  // The message takes its time on the screen before the typed-ahead keys are dropped.
  Pace();
  host_->CollectKeys(keys, keyboardReads_);
  keys.Clear();
  if (keyLog_) keyLog_->Forget(keyboardReads_ + 1, 0);  // typed in a pause just before: dropped
  waitSteps_ = 0;
  BeginKeyboardRead();
  inWait_ = true;
  while (keys.Empty() && KeysCanArrive()) {
    waitStepCollected_ = false;
    WaitOneRefresh();
    ++waitSteps_;
    CollectWaitingKeys();
    waitStepCollected_ = true;
    if (controls.Changes() != controlsSeen_) HonourControls();
    EndIfRequested();
    EndIfCloseRequested();
  }
  return keys.Take();
}

// The emulated PC keeps running while it waits, and so do its cursor and blinking.
void Machine::WaitOneRefresh() {
  clock.Charge(clock.AlarmTime() - clock.Elapsed());
  Pace();
  EndIfRequested();
}

// Flat out, the host's own wait (tens of milliseconds, less when a key comes) sets the pace of
// the refreshes; a host without a keyboard (headless) has nothing more to give.
// A key the script places further into the wait is sure to come: no host wait for it.
bool Machine::KeysCanArrive() {
  if (script_.HasPendingAt(keyboardReads_)) return true;
  if (!host_->HasKeyboard()) return false;
  return clock.PaceSpeed().paced || host_->WaitForKey();
}

void Machine::CollectWaitingKeys() {
  const std::size_t waiting = keys.Size();
  script_.Collect(keys, keyboardReads_, waitSteps_);
  host_->CollectKeys(keys, keyboardReads_);
  NoteKeys(waiting, keyboardReads_, waitSteps_);
}

void Machine::NoteKeys(std::size_t from, long readNumber, long waitStep) {
  if (!keyLog_) return;
  for (std::size_t i = from; i < keys.Size(); ++i) keyLog_->Note(readNumber, waitStep, keys.At(i));
}

void Machine::EndIfCloseRequested() {
  if (!host_->CloseRequested()) return;
  if (keyLog_) keyLog_->NoteStop(steps_);
  End(0);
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
  // The error came first, whatever ends the wait: its status and its message stay.
  NoteStatus(1);
  pendingMessage_ = line;
  AwaitKey();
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

void Machine::NoteStatus(int status) {
  if (failed_ || status == 0) return;
  status_ = status;
  failed_ = true;
}

void Machine::NoteOutputFailure(const std::string& line) {
  NoteStatus(kOutputFailureStatus);
  failures_.push_back(line);
}

// Said, not skipped: a snapshot asked for at a read the run never reached is a failure too.
void Machine::NoteUnreachedSnapshots() {
  for (std::size_t i = 0; i < snapshots_.size(); ++i) {
    const SnapshotRequest& request = snapshots_[i];
    if (request.atEnd || snapshotsTaken_[i]) continue;
    snapshotsTaken_[i] = true;  // said once, even if the ending starts again
    const std::string ended =
        keyboardReads_ == 0 ? "the run ended before its first read" : "the run ended at read " + std::to_string(keyboardReads_);
    NoteOutputFailure(std::string(kSnapshotSetting) + ": read " + std::to_string(request.readNumber) + " never came; " + ended);
  }
}

void Machine::FinishOutputs() {
  if (outputsFinished_) return;
  TakeSnapshots(true);
  NoteUnreachedSnapshots();
  files.CloseAll();
  FinishObservers();
  observers_.clear();
  FinishKeyLog();
  outputsFinished_ = true;
}

void Machine::FinishKeyLog() {
  if (!keyLog_) return;
  try {
    keyLog_->Write();
  } catch (const SettingError& error) {
    NoteOutputFailure(error.what());
  }
  keyLog_.reset();
}

void Machine::ReportEnding() const {
  if (!pendingMessage_.empty()) std::fprintf(stderr, "%s\n", pendingMessage_.c_str());
  for (const std::string& failure : failures_) std::fprintf(stderr, "%s: %s\n", programName_.c_str(), failure.c_str());
}

// The recording ends with the last picture the program showed; the screen given back is shown
// once more, for a host that keeps showing it after the end (the page in a browser). An
// exception other than the exit (a lack of memory) lets the ending that follows it run anew.
void Machine::End(int status) {
  NoteStatus(status);
  ending_ = true;
  try {
    FinishOutputs();
    RestoreStartupDisplay();
    if (host_->ShowsPictures()) ShowHostNow();
    host_->Close();
  } catch (...) {
    ending_ = false;
    throw;
  }
  closed_ = true;
  ReportEnding();
  throw ProgramExit{status_};
}

void Machine::EndForFailure(const std::string& line) {
  NoteOutputFailure(line);
  End(kOutputFailureStatus);
}

// A scripted stop ends the replay where the logged run was ended, as EndProgram does.
void Machine::EndOnRequest() {
  if (ending_) return;
  if (keyLog_) keyLog_->NoteStop(steps_);  // where its replay is to stop too
  if (!EndRequested()) End(0);
  const int signalNumber = RequestedSignal();
  End(signalNumber != 0 ? 128 + signalNumber : kLostDeviceStatus);
}

// The device went inside a host call, after the last step looked at: the replay stops at the next.
void Machine::EndWithoutHost() {
  if (keyLog_ && !ending_) keyLog_->NoteStop(steps_ + 1);
  NoteStatus(RequestedSignal() != 0 ? 128 + RequestedSignal() : kLostDeviceStatus);
  ending_ = true;
  try {
    FinishOutputs();
  } catch (...) {
    // Out of memory with the display gone: what was written stays, nothing more can be done.
  }
  ReportEnding();
  std::fflush(nullptr);
  // The signal that asked for the end ends the process, as at the end of any other run.
  if (RequestedSignal() != 0 && status_ == 128 + RequestedSignal()) TakeRequestedSignalNow();
  std::_Exit(status_);
}

Machine* detail::currentMachine = nullptr;

// Once: the X library's handler for a lost connection and the watcher of a stuck display may
// both come here; the second waits for the first to end the process.
void EndRunWithoutHost() {
  static std::atomic<bool> ending{false};
  if (ending.exchange(true)) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  if (detail::currentMachine != nullptr) detail::currentMachine->EndWithoutHost();
  if (RequestedSignal() != 0) TakeRequestedSignalNow();
  std::_Exit(kLostDeviceStatus);
}

MachineBinding::MachineBinding(Machine& machine) : previous_(detail::currentMachine) {
  detail::currentMachine = &machine;
}

MachineBinding::~MachineBinding() { detail::currentMachine = previous_; }

}  // namespace velmo
