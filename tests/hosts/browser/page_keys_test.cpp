// The page's key table (web/page/pc_keys.js) is the one PC table's: it is made from
// services/hosts/pc_keys.* here, and this test fails when the file is not what the table makes
// now. VELMO_WRITE_PAGE_KEYS=1 writes it anew instead. (What the page's keys give is checked
// against the PC keyboard's reference in tests/web/.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "hosts/pc_keys.h"

namespace velmo {
namespace {

// Builds the text of a JavaScript module from the PC key functions and compares it, byte for byte,
// with the copy in the source tree. PageKeyTable writes three objects in a fixed order; Columns
// asks for one key under each entry of this array, and SlotText turns each answer into a number or
// null. The order here is therefore the column order the module's header promises: alone, Shift,
// Ctrl, Alt. Ctrl is the third flag of KeyModifiers and Alt the second, so the last two entries
// look swapped but are not.
constexpr KeyModifiers kColumns[] = {{}, {true, false, false}, {false, false, true}, {false, true, false}};

// The bridge's value of a key: a character's code, 256 plus the scan code of a two-character
// key, null for none.
std::string SlotText(const std::string& key) {
  if (key.empty()) return "null";
  // Only the second byte counts: a key whose second byte is 72 gives 256 + 72 = 328, clear of the
  // one-byte codes 0 to 255. The cast keeps bytes from 0x80 up from turning negative where char is
  // signed.
  if (key.size() == 2) return std::to_string(256 + static_cast<unsigned char>(key[1]));
  return std::to_string(static_cast<unsigned char>(key[0]));
}

template <typename KeyOf>
std::string Columns(KeyOf keyOf) {
  std::string out = "[";
  for (const KeyModifiers& modifiers : kColumns) {
    // Past the opening bracket means a slot is already there, since SlotText never returns an
    // empty string.
    if (out.size() > 1) out += ", ";
    out += SlotText(keyOf(modifiers));
  }
  return out + "]";
}

// Makes a single-quoted JavaScript literal; the quote and the backslash would otherwise end or
// alter it.
std::string Quoted(char character) {
  if (character == '\'' || character == '\\') return std::string("'\\") + character + "'";
  return std::string("'") + character + "'";
}

std::string PageKeyTable() {
  std::ostringstream out;
  // This header is part of the compared text, so rewording it also means writing the module anew.
  out << "// The PC keyboard's codes for the page's keys, made from the one PC table\n"
         "// (services/hosts/pc_keys.cpp) by tests/hosts/browser/page_keys_test.cpp, which fails when\n"
         "// this file is not what the table makes; VELMO_WRITE_PAGE_KEYS=1 writes it anew. Not edited\n"
         "// by hand. A code is what the bridge carries: a character's code, or 256 plus the scan code\n"
         "// of a two-character key; null where the PC gives no key. Columns: alone, Shift, Ctrl, Alt.\n\n";
  out << "// The keys without a character, and those whose character is a control code, by their\n"
         "// KeyboardEvent key (Clear: the keypad's 5 without NumLock).\n";
  out << "export const NAMED_KEYS = {\n";
  for (int number = 1; number <= 12; ++number) {
    out << "  F" << number << ": " << Columns([&](KeyModifiers m) { return PcKey(FunctionKey(number), m); }) << ",\n";
  }
  const std::pair<const char*, NamedKey> named[] = {
      {"ArrowUp", NamedKey::kUp},     {"ArrowDown", NamedKey::kDown},     {"ArrowLeft", NamedKey::kLeft},
      {"ArrowRight", NamedKey::kRight}, {"Home", NamedKey::kHome},        {"End", NamedKey::kEnd},
      {"PageUp", NamedKey::kPageUp},  {"PageDown", NamedKey::kPageDown},  {"Insert", NamedKey::kInsert},
      {"Delete", NamedKey::kDelete},  {"Clear", NamedKey::kBegin}};
  for (const auto& [name, key] : named) {
    out << "  " << name << ": " << Columns([&](KeyModifiers m) { return PcKey(key, m); }) << ",\n";
  }
  const std::pair<const char*, char> controls[] = {{"Tab", '\t'}, {"Enter", '\r'}, {"Escape", '\x1b'}, {"Backspace", '\b'}};
  for (const auto& [name, character] : controls) {
    out << "  " << name << ": " << Columns([&](KeyModifiers m) { return PcCharacterKey(character, m); }) << ",\n";
  }
  out << "};\n\n// The keys that type a printable ASCII character, by that character.\nexport const TYPED_KEYS = {\n";
  for (char character = ' '; character < 0x7F; ++character) {
    out << "  " << Quoted(character) << ": " << Columns([&](KeyModifiers m) { return PcCharacterKey(character, m); })
        << ",\n";
  }
  out << "};\n\n// Characters outside ASCII: code page 437's byte by the Unicode code point.\nexport const CP437 = {\n";
  // Code points without a key are left out here, not written as null.
  for (char32_t point = 0x80; point < 0x10000; ++point) {
    const std::string key = PcCharacterKey(point);
    if (!key.empty()) out << "  " << static_cast<unsigned long>(point) << ": " << SlotText(key) << ",\n";
  }
  out << "};\n";
  return out.str();
}

TEST(PageKeysTest, AreTheOnePcTables) {
  const std::string path = std::string(VELMO_SOURCE_DIR) + "/web/page/pc_keys.js";
  const std::string made = PageKeyTable();
  if (const char* write = std::getenv("VELMO_WRITE_PAGE_KEYS"); write != nullptr && std::string(write) == "1") {
    // The temporary stream closes at the end of this statement, so the read below sees the whole
    // text.
    std::ofstream(path) << made;
  }
  // A file that cannot be opened leaves the text empty, and the comparison fails.
  std::ifstream file(path);
  std::stringstream shipped;
  shipped << file.rdbuf();
  EXPECT_EQ(shipped.str(), made) << path << " is not what the PC table makes: run this test with VELMO_WRITE_PAGE_KEYS=1";
}

}  // namespace
}  // namespace velmo
