// VELMO_KEYS as the machine plays it, on every host alike: each scripted key becomes waiting at
// the first keyboard read (or step of the error ending's wait) at or past its place, ahead of
// the keys the host's keyboard gives at the same read.
#pragma once

#include <cstddef>
#include <vector>

#include "settings.h"

namespace velmo {

class KeyQueue;

class KeyScriptPlayer {
 public:
  explicit KeyScriptPlayer(std::vector<ScriptedKey> keys);

  // Pushes the keys due by read `readNumber` and step `waitStep` of its wait (0 outside one).
  void Collect(KeyQueue& queue, long readNumber, long waitStep);
  // Whether a scripted key is still to come at read `readNumber`: a wait at that read goes on
  // for it even without a keyboard.
  [[nodiscard]] bool HasPendingAt(long readNumber) const {
    return next_ < keys_.size() && keys_[next_].readNumber == readNumber;
  }

 private:
  std::vector<ScriptedKey> keys_;  // ordered by place, equal places in script order
  std::size_t next_ = 0;
};

}  // namespace velmo
