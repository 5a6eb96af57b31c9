// The PC keyboard's reference table (pc_keyboard.txt beside this file), read for the keyboard
// tests of every host: each key, and the key the PC gives for it alone and with Shift, Ctrl, Alt.
#pragma once

#include <array>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace velmo::testing {

enum class PcModifier { kAlone, kShift, kCtrl, kAlt };
inline constexpr std::array<PcModifier, 4> kPcModifiers{PcModifier::kAlone, PcModifier::kShift, PcModifier::kCtrl,
                                                         PcModifier::kAlt};
inline const char* NameOf(PcModifier modifier) {
  static constexpr const char* kNames[] = {"alone", "Shift", "Ctrl", "Alt"};
  return kNames[static_cast<int>(modifier)];
}

struct PcKeyboardRow {
  std::string key;                  // a character, or the key's name (F1, ArrowUp, Space, ...)
  std::array<std::string, 4> codes;  // as written: "N", "0,N", "-" or "."
};

// The key as PollKey gives it; nullopt where the table does not check the combination.
inline std::optional<std::string> ExpectedKey(const PcKeyboardRow& row, PcModifier modifier) {
  const std::string& code = row.codes[static_cast<int>(modifier)];
  if (code == ".") return std::nullopt;
  if (code == "-") return std::string();
  if (code.rfind("0,", 0) == 0) return std::string{'\0', static_cast<char>(std::stoi(code.substr(2)))};
  return std::string(1, static_cast<char>(std::stoi(code)));
}

// A character typing key's row names the character itself (one UTF-8 character).
inline bool TypesCharacter(const PcKeyboardRow& row) {
  const auto lead = static_cast<unsigned char>(row.key[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  return row.key.size() == length;
}

inline std::vector<PcKeyboardRow> ReadPcKeyboard() {
  std::ifstream file(std::string(VELMO_SOURCE_DIR) + "/tests/support/pc_keyboard.txt");
  std::vector<PcKeyboardRow> rows;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    PcKeyboardRow row;
    fields >> row.key >> row.codes[0] >> row.codes[1] >> row.codes[2] >> row.codes[3];
    rows.push_back(row);
  }
  return rows;
}

}  // namespace velmo::testing
