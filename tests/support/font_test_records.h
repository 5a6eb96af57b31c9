// Font files for the tests, written record by record so every case shows its bytes: a header,
// an index by code and glyph words, in the layout the renderer reads.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace velmo::testing {

// Writes each value as a 16-bit little-endian record (taken modulo 65536), then `tailBytes`.
inline void WriteRecords(const std::string& path, const std::vector<int>& records,
                         const std::vector<std::uint8_t>& tailBytes = {}) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  for (const int record : records) {
    const auto value = static_cast<std::uint16_t>(record);
    file.put(static_cast<char>(value & 0xFF));
    file.put(static_cast<char>(value >> 8));
  }
  for (const std::uint8_t byte : tailBytes) file.put(static_cast<char>(byte));
}

// A font of the codes 33 to `highestCode`: the glyphs given are stored in code order right
// after the index, every other code has an empty range.
struct TestFont {
  int columnWords = 1;
  int spaceAdvance = 0;
  int glyphGap = 0;
  int highestCode = 126;
  std::map<int, std::vector<int>> glyphs = {};  // the words of each glyph, column by column

  static int IndexRecord(int code) { return code - 29; }
  [[nodiscard]] int FirstDataRecord() const { return IndexRecord(highestCode + 1) + 1; }
  // Where the data of `code` begin (the value of its index record).
  [[nodiscard]] int DataStart(int code) const {
    int start = FirstDataRecord();
    for (const auto& [glyphCode, words] : glyphs) {
      if (glyphCode < code) start += static_cast<int>(words.size());
    }
    return start;
  }
  [[nodiscard]] std::vector<int> Records() const {
    std::vector<int> records = {columnWords, spaceAdvance, glyphGap};
    for (int code = 33; code <= highestCode + 1; ++code) records.push_back(DataStart(code));
    for (const auto& [code, words] : glyphs) records.insert(records.end(), words.begin(), words.end());
    return records;
  }
};

// Sets record `number` (from 1) of `records`.
inline void SetRecord(std::vector<int>& records, int number, int value) {
  records.at(static_cast<std::size_t>(number - 1)) = value;
}

// `records` with record `number` set to `value`.
inline std::vector<int> WithRecord(std::vector<int> records, int number, int value) {
  SetRecord(records, number, value);
  return records;
}

// A font whose "P", velmo3's first glyph, starts at record 0 and is not empty: drawing the
// title ends the program with "Bad record number".
inline void WriteFontFailingAtP(const std::string& path) {
  std::vector<int> records(200, 0);
  SetRecord(records, 1, 1);
  SetRecord(records, TestFont::IndexRecord('P' + 1), 5);
  WriteRecords(path, records);
}

}  // namespace velmo::testing
