// VELMO_KEYLOG: the keys each keyboard read took, written at the end of the run in the syntax of
// VELMO_KEYS with the VELMO_CLOCK that replays them, so that the two settings read from the file
// run the same program again to the same pictures on any host at any speed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings.h"

namespace velmo {

class KeyLog {
 public:
  KeyLog(std::string path, const ClockSetting& clock);

  // A key the keyboard buffer took at read `readNumber`, step `waitStep` of its wait (0 outside).
  void Note(long readNumber, long waitStep, const std::string& key);
  // Leaves out the keys noted at read `readNumber`, step `waitStep`: they were dropped unseen.
  void Forget(long readNumber, long waitStep);
  // The run was ended from outside at its step `step` (see Machine::EndIfRequested).
  void NoteStop(std::int64_t step);
  // The file's text: one shell assignment a line, each value in single quotes.
  [[nodiscard]] std::string Text() const;
  // Writes the file under a temporary name and renames it; a SettingError naming VELMO_KEYLOG
  // with the system's reason when it cannot.
  void Write() const;

 private:
  std::string path_;
  ClockSetting clock_;
  std::vector<ScriptedKey> keys_;  // in the order the buffer took them
  std::optional<std::int64_t> stopAtStep_;
};

}  // namespace velmo
