// The emulated PC a program runs on: the display model, the keyboard buffer, the open files and
// the host that shows them. The screen operations act on the machine bound as current.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/visible_picture.h"
#include "files/table.h"
#include "hosts/host.h"
#include "machine/key_queue.h"
#include "machine/clock.h"
#include "machine/picture_observer.h"
#include "settings.h"

namespace velmo {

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

  [[nodiscard]] Host& HostDevice() { return *host_; }
  // What the monitor shows, as of the last keyboard read or wait.
  [[nodiscard]] const VisiblePicture& Picture() const { return picture_; }
  // Adds a watcher of every picture shown (the recorder), kept until the machine goes.
  void Observe(std::unique_ptr<PictureObserver> observer);
  [[nodiscard]] const std::string& ProgramName() const { return programName_; }
  [[nodiscard]] long KeyboardReads() const { return keyboardReads_; }
  [[nodiscard]] long TimeOfDayHundredths() const;

  // Counts one screen operation; the count is the "address" an error ending reports.
  void CountOperation() { ++operationCount_; }
  [[nodiscard]] std::uint32_t OperationCount() const { return operationCount_; }

  // One keyboard read without waiting: the oldest key, or "".
  std::string ReadKey();
  // The error ending: the message on a new line, then "Hit any key to return to system", the
  // typed-ahead keys dropped and one key awaited; then the end with status 1.
  [[noreturn]] void ErrorEnding(const std::string& errorText);
  // Closes the files, sets the display back to the start-up mode, gives the host back and
  // unwinds to the program's entry with `status`.
  [[noreturn]] void End(int status);

 private:
  void BeginKeyboardRead();
  // Brings the picture up to the display at the machine clock's blink phase and shows it to the
  // host and the observers (when anyone looks).
  void ShowPicture();
  [[nodiscard]] PictureObserver::Timestamp ShownAt() const;
  void FinishObservers();
  // Sleeps while the emulated time is ahead of real time × speed.
  void Pace();
  void TakeSnapshots(bool atEnd);
  std::string AwaitKey();
  void RestoreStartupDisplay();

  std::string programName_;
  std::unique_ptr<Host> host_;
  VisiblePicture picture_;
  std::vector<std::unique_ptr<PictureObserver>> observers_;
  Host::Clock::time_point startedAt_{};
  std::vector<SnapshotRequest> snapshots_;
  std::optional<long> fixedClockHundredths_;
  std::string pendingMessage_;  // the error ending's line, for standard error after the restore
  long keyboardReads_ = 0;
  std::uint32_t operationCount_ = 0;
  bool closed_ = false;
};

namespace detail {
// Bound by MachineBinding; read inline, since every operation reads it (a pixel costs a few
// nanoseconds, and a call would be a good share of that).
extern Machine* currentMachine;
}  // namespace detail

// The machine that the screen operations act on.
inline Machine& CurrentMachine() { return *detail::currentMachine; }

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
