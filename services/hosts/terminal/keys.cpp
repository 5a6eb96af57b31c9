// Escape sequences of xterm-like terminals (CSI and SS3 forms, with or without modifiers).
#include "hosts/terminal/keys.h"

#include <cctype>

#include "machine/key_queue.h"

namespace velmo {
namespace {

constexpr char kEsc = '\x1b';

using namespace scan_code;

int ScanCodeOfFinal(char final) {
  switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF1 + 1;
    case 'R': return kF1 + 2;
    case 'S': return kF1 + 3;
    default: return 0;
  }
}

// "ESC [ n ~" forms: Home, Ins, Del, End, PgUp, PgDn and F1..F10.
int ScanCodeOfTilde(int number) {
  switch (number) {
    case 1: case 7: return kHome;
    case 2: return kInsert;
    case 3: return kDelete;
    case 4: case 8: return kEnd;
    case 5: return kPageUp;
    case 6: return kPageDown;
    case 11: case 12: case 13: case 14: case 15: return kF1 + (number - 11);
    case 17: case 18: case 19: case 20: case 21: return kF1 + 5 + (number - 17);
    default: return 0;
  }
}

}  // namespace

void TerminalKeyDecoder::Feed(std::string_view bytes) {
  pending_.append(bytes);
  Decode(false);
}

void TerminalKeyDecoder::FlushPending() { Decode(true); }

std::vector<std::string> TerminalKeyDecoder::TakeKeys() {
  std::vector<std::string> keys;
  keys.swap(keys_);
  return keys;
}

std::size_t TerminalKeyDecoder::MatchEscape(std::string& key) const {
  if (pending_.size() < 2) return 0;
  const char introducer = pending_[1];
  if (introducer != '[' && introducer != 'O') {
    key = std::string(1, kEsc);  // Esc followed by an ordinary key: two keys
    return 1;
  }
  // Parameters and intermediates run until a final byte in 0x40..0x7E.
  std::size_t end = 2;
  while (end < pending_.size() && !(pending_[end] >= 0x40 && pending_[end] <= 0x7E)) ++end;
  if (end >= pending_.size()) return 0;
  const char final = pending_[end];
  int scanCode = 0;
  if (final == '~') {
    int number = 0;
    for (std::size_t i = 2; i < end && std::isdigit(static_cast<unsigned char>(pending_[i])); ++i) {
      number = number * 10 + (pending_[i] - '0');
    }
    scanCode = ScanCodeOfTilde(number);
  } else {
    scanCode = ScanCodeOfFinal(final);
  }
  key = scanCode != 0 ? ExtendedKey(scanCode) : std::string();  // unknown sequences are dropped
  return end + 1;
}

void TerminalKeyDecoder::Decode(bool flush) {
  std::size_t used = 0;
  while (!pending_.empty()) {
    const char c = pending_[0];
    if (c != kEsc) {
      const char key = c == '\n' ? '\r' : (c == '\x7f' ? '\b' : c);
      keys_.emplace_back(1, key);
      used = 1;
    } else {
      std::string key;
      used = MatchEscape(key);
      if (used == 0) {
        if (!flush) return;
        key = std::string(1, kEsc);  // nothing followed: a lone Esc
        used = 1;
      }
      if (!key.empty()) keys_.push_back(key);
    }
    pending_.erase(0, used);
  }
}

}  // namespace velmo
