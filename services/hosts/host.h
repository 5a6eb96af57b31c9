// The one interface between the screen services and whatever shows the display: a host shows the
// visible picture, hands over waiting keys and says what time it is. It never changes the model.
#pragma once

#include <chrono>
#include <string>

namespace velmo {

class KeyQueue;
class RunControls;
class VisiblePicture;

class Host {
 public:
  using Clock = std::chrono::steady_clock;

  Host() = default;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  virtual ~Host() = default;

  // Takes over the display device; `programName` titles the window. Called once, first.
  virtual void Open(const std::string& programName) = 0;
  // Shows `picture` if it changed since last shown. How a host tells is its own: the window
  // keeps a PictureViewer of changed rows, the terminal compares the picture's version and its
  // painters compare with what they last sent.
  // Called at every refresh of the emulated monitor (70 or 60 a second of the machine clock:
  // paced, that many times the speed a second of real time; flat out, as often as the machine
  // gets there, thousands of times a second) and once at the end; the host limits its own rate
  // (cheaply: it is told far more often than it can show when flat out) and must not block on
  // the display. The picture stays valid until Close.
  virtual void Show(const VisiblePicture& picture) = 0;
  // Whether the host wants the display as it stands at keyboard read `readNumber`, off the
  // refreshes (the page's hold before a read, compared with a snapshot of that read): then Show
  // follows at once. Asked after CollectKeys at every read.
  [[nodiscard]] virtual bool WantsPictureAtRead(long /*readNumber*/) const { return false; }
  // Moves the keys that have arrived into `queue`, oldest first, without waiting. `readNumber`
  // counts the keyboard reads of the run from 1; calling again with the same number adds only
  // keys that arrived since.
  virtual void CollectKeys(KeyQueue& queue, long readNumber) = 0;
  // Waits a little (tens of milliseconds) for a key to arrive: the pace of the error ending's
  // wait when the machine runs flat out (paced, the machine's own pace is the wait). Returns
  // false when no key can ever arrive, so an awaited key goes on at once.
  virtual bool WaitForKey() = 0;
  // Whether keys can come from the host at all (false headless: an awaited key that is not
  // there at its read never comes).
  [[nodiscard]] virtual bool HasKeyboard() const { return true; }
  // Whether the host shows pictures to a user at all. One that does not (headless) runs flat out
  // by default, and the services spare it the picture.
  [[nodiscard]] virtual bool ShowsPictures() const { return true; }
  // Whether the host reads the text mode's pixels (the monitor's 720x400 picture). One that draws
  // the text mode from the picture's cells and cursor does not, and they are not rendered for it
  // unless a recording wants them.
  [[nodiscard]] virtual bool ReadsTextPixels() const { return true; }
  // True once the user asked the host to close (a window's close button).
  [[nodiscard]] virtual bool CloseRequested() const { return false; }
  // The run's pause and speed, which the host's own control keys change (and its status line
  // shows); called once, right after Open. A host without controls ignores it.
  virtual void UseControls(RunControls&) {}
  // Gives the display device back exactly as found. Safe to call more than once.
  virtual void Close() = 0;

  // Local time of day in hundredths of a second since midnight.
  [[nodiscard]] virtual long TimeOfDayHundredths() const;
  [[nodiscard]] virtual Clock::time_point Now() const { return Clock::now(); }
  virtual void SleepUntil(Clock::time_point wakeUp);
};

}  // namespace velmo
