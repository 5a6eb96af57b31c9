// The emulated PC a program runs on: the display model, the keyboard buffer, the open files and
// the host that shows them. The screen operations act on the machine bound as current.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/visible_picture.h"
#include "files/table.h"
#include "hosts/host.h"
#include "machine/clock.h"
#include "machine/end_request.h"
#include "machine/key_log.h"
#include "machine/key_queue.h"
#include "machine/key_script.h"
#include "machine/picture_observer.h"
#include "machine/run_controls.h"
#include "settings.h"

namespace velmo {

// The exit status of a run whose output could not be written, as for a bad setting.
inline constexpr int kOutputFailureStatus = 2;

class Machine {
 public:
  Machine(std::string programName, std::unique_ptr<Host> host, const Settings& settings);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  ~Machine();

  Display display;
  KeyQueue keys;
  FileTable files;
  // The emulated time; every operation charges its cost here, keyboard reads pace it.
  MachineClock clock;
  // Pause and speed as the host's controls ask them; the pace honours them, nothing else does.
  RunControls controls;

  [[nodiscard]] Host& HostDevice() { return *host_; }
  // What the monitor shows: the visible page as of the last refresh of the machine clock.
  [[nodiscard]] const VisiblePicture& Picture() const { return picture_; }
  // Adds a watcher of every picture shown (the recorder), kept until the machine goes.
  void Observe(std::unique_ptr<PictureObserver> observer);
  [[nodiscard]] const std::string& ProgramName() const { return programName_; }
  [[nodiscard]] long KeyboardReads() const { return keyboardReads_; }
  // The refreshes the error ending has waited through for its key since its read (0 before).
  [[nodiscard]] long WaitSteps() const { return waitSteps_; }
  [[nodiscard]] long TimeOfDayHundredths() const;

  // Counts one screen operation; the count is the "address" an error ending reports.
  void CountOperation() { ++operationCount_; }
  // Ends the run at once when a signal or the host asked for it (see end_request.h): looked at
  // by every operation, keyboard read, refresh and wait, so that a program busy drawing ends
  // too. Each look is a step of the run, counted alike on every host and at every speed, so a
  // key log can say at which step a run was ended and its replay ends there too.
  void EndIfRequested() {
    ++steps_;
    if (EndRequested() || steps_ == stopAtStep_) [[unlikely]] EndOnRequest();
  }
  [[nodiscard]] std::uint32_t OperationCount() const { return operationCount_; }

  // One keyboard read without waiting: the oldest key, or "".
  std::string ReadKey();
  // The error ending: the message on a new line, then "Hit any key to return to system", the
  // typed-ahead keys dropped and one key awaited; then the end with status 1.
  [[noreturn]] void ErrorEnding(const std::string& errorText);
  // Takes the end snapshots, closes the files, completes the recording, sets the display back
  // to the start-up mode, gives the host back, says every failure on standard error and unwinds
  // to the program's entry. The status is that of the first failure of the run (an error ending
  // 1, an output that could not be written 2, a request from outside its own), else `status`.
  [[noreturn]] void End(int status);
  // An output that cannot be written, or a host that refused to go on, during the run: `line`
  // (the SettingError's text) is said at the end, and the run ends with status 2.
  [[noreturn]] void EndForFailure(const std::string& line);
  // The host's device is gone and no host call may follow (a display server whose library ends
  // the process when this returns): the outputs are completed and said, and the process exits
  // with the run's status (kLostDeviceStatus unless an earlier failure gave one).
  [[noreturn]] void EndWithoutHost();

 private:
  void BeginKeyboardRead();
  static void RefreshAlarm(void* machine, EmulatedDuration at);
  // The monitor's refresh at `at`: the picture shown, the pace kept where it changed, the next
  // refresh armed.
  void Refresh(EmulatedDuration at);
  void ArmNextRefresh();
  [[nodiscard]] bool AnyoneLooks() const { return host_->ShowsPictures() || !observers_.empty(); }
  // Brings the picture up to the display in the blink phase of the refresh at `at`; returns
  // whether it changed since the last refresh.
  bool UpdatePicture(EmulatedDuration at);
  // Shows the picture to the host and the observers, as the refresh at `at`.
  void PresentPicture(EmulatedDuration at);
  // The picture as the display stands at the end, the last the observers see; then their end.
  void FinishObservers();
  // Sleeps while the emulated time is ahead of real time × speed, and while paused.
  void Pace();
  // At a keyboard read: sleeps only once the emulated time is well ahead, and then up to the
  // next refresh; paused, waits as Pace does.
  void PaceRead();
  // Whether a read's sleep just before serves the refresh at `at` (then forgotten).
  bool ReadCaughtUpFor(EmulatedDuration at);
  // A control was used: the clock takes the speed asked for, and a pause is waited out.
  [[gnu::cold, gnu::noinline]] void HonourControls();
  // Shows the picture and reads the keyboard (keys go to the buffer as typed ahead), the
  // machine clock still, until resumed or the run ends.
  void WaitWhilePaused();
  // One step of the error ending's wait: the machine runs to its next refresh (paced, in real
  // time; flat out, after the host's own wait for a key).
  void WaitOneRefresh();
  // The display as it stands, shown to the host only (a host that holds at a read).
  void ShowHostNow();
  // Whether a key may still come for the error ending's wait.
  [[nodiscard]] bool KeysCanArrive();
  // The scripted keys due at this read and wait step, then the host's keys that arrived, into
  // the keyboard buffer; the key log notes what the buffer took.
  void CollectWaitingKeys();
  // Logs the keys the buffer took from place `from` on, as taken at that read and wait step.
  void NoteKeys(std::size_t from, long readNumber, long waitStep);
  // The window was closed: the run ends as EndProgram does, at a step the key log notes.
  void EndIfCloseRequested();
  void TakeSnapshots(bool atEnd);
  std::string AwaitKey();
  void RestoreStartupDisplay();
  // Returns only while End is under way.
  [[gnu::cold, gnu::noinline]] void EndOnRequest();
  // The first failure gives the run its status; every failure is said.
  void NoteStatus(int status);
  void NoteOutputFailure(const std::string& line);
  // The end snapshots, the unreached ones named, files closed, the recording completed; each
  // failure noted, none keeping the others from being written. Once.
  void FinishOutputs();
  void NoteUnreachedSnapshots();
  void StartKeyLog(const std::string& path);
  // Writes the key log, noting a failure like the other outputs'. Once.
  void FinishKeyLog();
  // The error ending's message, then each failure, on standard error.
  void ReportEnding() const;

  std::string programName_;
  std::unique_ptr<Host> host_;
  VisiblePicture picture_;
  std::vector<std::unique_ptr<PictureObserver>> observers_;
  std::uint64_t shownVersion_ = 0;  // the picture's version at the last refresh
  std::optional<EmulatedDuration> readCaughtUpTo_;  // where the last read's sleep caught real time up to
  std::vector<SnapshotRequest> snapshots_;
  std::optional<long> fixedClockHundredths_;
  std::optional<long> advancingClockHundredths_;  // the time of day when the machine clock was 0
  KeyScriptPlayer script_;
  std::optional<KeyLog> keyLog_;
  std::int64_t steps_ = 0;
  std::int64_t stopAtStep_ = 0;  // 0: none (steps count from 1)
  bool inWait_ = false;          // the error ending's wait has begun (its read collected)
  bool waitStepCollected_ = false;  // in the wait: its current step's keys are collected
  std::string pendingMessage_;  // the error ending's line, for standard error after the restore
  std::vector<std::string> failures_;  // the outputs' failures, in order, said after the restore
  std::vector<bool> snapshotsTaken_;   // by request
  long keyboardReads_ = 0;
  long waitSteps_ = 0;
  std::uint32_t operationCount_ = 0;
  std::uint64_t controlsSeen_ = 0;  // controls.Changes() when last honoured
  int status_ = 0;
  bool failed_ = false;           // status_ is the first failure's
  bool ending_ = false;           // End is under way: no request ends it again
  bool outputsFinished_ = false;
  bool closed_ = false;
};

namespace detail {
// Bound by MachineBinding; read inline, since every operation reads it (a pixel costs a few
// nanoseconds, and a call would be a good share of that).
extern Machine* currentMachine;
}  // namespace detail

// The machine that the screen operations act on.
inline Machine& CurrentMachine() { return *detail::currentMachine; }

// Machine::EndWithoutHost on the current machine, or at once with kLostDeviceStatus when none
// is bound. For a host whose device went away inside a library's callback.
[[noreturn]] void EndRunWithoutHost();

// Binds a machine as current for its lifetime (the program's entry, or a test).
class MachineBinding {
 public:
  explicit MachineBinding(Machine& machine);
  MachineBinding(const MachineBinding&) = delete;
  MachineBinding& operator=(const MachineBinding&) = delete;
  ~MachineBinding();

 private:
  Machine* previous_;
};

}  // namespace velmo
