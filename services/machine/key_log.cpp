// The key log's items and its file.
#include "machine/key_log.h"

#include <utility>

#include "errors.h"
#include "files/replacement.h"

namespace velmo {
namespace {

constexpr const char* kKeyLogSetting = "VELMO_KEYLOG";

// A value a POSIX shell reads back as it is: in single quotes, each quote closed, escaped, reopened.
std::string ShellQuoted(const std::string& value) {
  std::string quoted = "'";
  for (const char c : value) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

KeyLog::KeyLog(std::string path, const ClockSetting& clock) : path_(std::move(path)), clock_(clock) {}

void KeyLog::Note(long readNumber, long waitStep, const std::string& key) { keys_.push_back({readNumber, key, waitStep}); }

void KeyLog::Forget(long readNumber, long waitStep) {
  while (!keys_.empty() && keys_.back().readNumber == readNumber && keys_.back().waitStep == waitStep) keys_.pop_back();
}

void KeyLog::NoteStop(std::int64_t step) { stopAtStep_ = step; }

std::string KeyLog::Text() const {
  std::string items;
  for (const ScriptedKey& key : keys_) {
    if (!items.empty()) items += ',';
    items += std::to_string(key.readNumber);
    if (key.waitStep != 0) items += '+' + std::to_string(key.waitStep);
    items += ':' + NameOfKey(key.key);
  }
  if (stopAtStep_) items += (items.empty() ? "" : ",") + std::string("stop@") + std::to_string(*stopAtStep_);
  return "VELMO_CLOCK=" + ShellQuoted(ClockSettingText(clock_)) + "\nVELMO_KEYS=" + ShellQuoted(items) + "\n";
}

void KeyLog::Write() const {
  const std::string text = Text();
  try {
    ReplacementFile file(path_);
    file.Write(text.data(), text.size());
    file.Commit();
  } catch (const FileWriteError& error) {
    throw SettingError(kKeyLogSetting, "cannot write '" + path_ + "': " + error.what());
  }
}

}  // namespace velmo
