// A small model of a colour terminal for the painter tests: it applies the cursor moves, colour
// changes, clears and characters a painter writes, so a test checks what the screen would show.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/palette.h"

namespace velmo::testing::vt {

// A colour as the terminal got it: 24-bit, or an index of the 256-colour set; -1 the default.
struct TerminalColour {
  // A default-constructed colour has index -1 and direct false. The direct flag keeps a 24-bit
  // black from comparing equal to the default colour.
  int index = -1;
  Rgb rgb;
  bool direct = false;
  friend bool operator==(const TerminalColour&, const TerminalColour&) = default;
};

struct TerminalCell {
  char32_t character = U' ';
  TerminalColour foreground;
  TerminalColour background;
};

// The cursor and the current colours last from one Apply to the next, and a cell takes the colours
// in force when it is written. Rows and columns count from 0 here, from 1 in the control
// sequences.
class TerminalScreenModel {
 public:
  TerminalScreenModel(int rows, int columns)
      : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

  // Each call must hold whole sequences and whole UTF-8 characters, as no partial input is carried
  // over to the next call.
  void Apply(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      if (bytes[at] == '\x1b' && at + 1 < bytes.size() && bytes[at + 1] == '[') {
        at = ApplyControl(bytes, at + 2);
      } else if (bytes[at] == '\r') {
        column_ = 0;
        ++at;
      } else {
        Put(NextCharacter(bytes, at));
      }
    }
  }

  [[nodiscard]] const TerminalCell& Cell(int row, int column) const {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }
  // The colour a half-block cell shows in its upper or lower half.
  [[nodiscard]] TerminalColour HalfColour(int row, int column, bool upper) const {
    const TerminalCell& cell = Cell(row, column);
    switch (cell.character) {
      case U'\u2580': return upper ? cell.foreground : cell.background;
      case U'\u2584': return upper ? cell.background : cell.foreground;
      case U'\u2588': return cell.foreground;
      default: return cell.background;
    }
  }
  [[nodiscard]] bool SynchronizedUpdateOpen() const { return synchronized_; }

 private:
  static char32_t NextCharacter(std::string_view bytes, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(bytes[at++]);
    if (lead < 0x80) return lead;
    // The number of continuation bytes, which also sets how many bits of the lead byte count. For
    // E2 96 80 it is 2: the lead gives 2, then 0x96, then 0x2580, the upper half block.
    const int length = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    char32_t value = lead & (0x3F >> length);
    for (int i = 0; i < length && at < bytes.size(); ++i) value = (value << 6) | (static_cast<unsigned char>(bytes[at++]) & 0x3F);
    return value;
  }

  // Takes `at` just past "ESC [" and returns the position after the final byte, where Apply goes
  // on.
  std::size_t ApplyControl(std::string_view bytes, std::size_t at) {
    const bool privateMode = at < bytes.size() && bytes[at] == '?';
    if (privateMode) ++at;
    // Starting with one 0 means numbers[0] exists even without parameters, and an omitted one
    // reads as 0: "5;" gives 5 and 0.
    std::vector<int> numbers{0};
    while (at < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[at])) || bytes[at] == ';')) {
      if (bytes[at] == ';') {
        numbers.push_back(0);
      } else {
        numbers.back() = numbers.back() * 10 + (bytes[at] - '0');
      }
      ++at;
    }
    const char final = at < bytes.size() ? bytes[at++] : '\0';
    if (privateMode) {
      if (numbers[0] == 2026) synchronized_ = final == 'h';
      return at;
    }
    switch (final) {
      case 'H':
        // A missing or zero parameter means 1, so "3;5H" goes to row 2, column 4, and a bare "H"
        // to the top left.
        row_ = std::max(numbers[0], 1) - 1;
        column_ = numbers.size() > 1 ? std::max(numbers[1], 1) - 1 : 0;
        break;
      case 'A': row_ = std::max(row_ - std::max(numbers[0], 1), 0); break;
      case 'B': row_ = std::min(row_ + std::max(numbers[0], 1), rows_ - 1); break;
      case 'C': column_ += std::max(numbers[0], 1); break;
      // After a character in the last column column_ equals columns_, so it is first brought back
      // onto the screen: with 80 columns, 80 becomes 79 and one step left gives 78.
      case 'D': column_ = std::max(std::min(column_, columns_ - 1) - std::max(numbers[0], 1), 0); break;
      case 'G': column_ = std::max(numbers[0], 1) - 1; break;
      case 'J':
        // Cleared cells take the current background, so a colour set before the clear shows; the
        // cursor stays where it is.
        for (TerminalCell& cell : cells_) cell = TerminalCell{U' ', {}, background_};
        break;
      case 'm': ApplyColours(numbers); break;
      default: break;
    }
    return at;
  }

  void ApplyColours(const std::vector<int>& numbers) {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      const int n = numbers[i];
      if (n == 0) {
        // A sequence without parameters arrives as a single 0 and so resets both colours too.
        foreground_ = background_ = TerminalColour{};
      } else if (n == 39) {
        foreground_ = TerminalColour{};
      } else if (n == 49) {
        background_ = TerminalColour{};
      } else if ((n == 38 || n == 48) && i + 1 < numbers.size()) {
        TerminalColour colour;
        if (numbers[i + 1] == 2 && i + 4 < numbers.size()) {
          colour.direct = true;
          colour.rgb = Rgb{static_cast<std::uint8_t>(numbers[i + 2]), static_cast<std::uint8_t>(numbers[i + 3]),
                           static_cast<std::uint8_t>(numbers[i + 4])};
          // Steps over the colour's own parameters; in 38;2;0;0;170 the zeros would otherwise be
          // taken as resets.
          i += 4;
        } else if (numbers[i + 1] == 5 && i + 2 < numbers.size()) {
          colour.index = numbers[i + 2];
          i += 2;
        }
        (n == 38 ? foreground_ : background_) = colour;
      }
    }
  }

  void Put(char32_t character) {
    // Nothing wraps or scrolls: a character past the right edge is dropped until the cursor is
    // moved back.
    if (row_ >= rows_ || column_ >= columns_) return;
    cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = TerminalCell{character, foreground_, background_};
    ++column_;
  }

  int rows_;
  int columns_;
  std::vector<TerminalCell> cells_;
  int row_ = 0;
  int column_ = 0;
  TerminalColour foreground_;
  TerminalColour background_;
  bool synchronized_ = false;
};

inline TerminalColour Direct(const Rgb& rgb) { return TerminalColour{-1, rgb, true}; }
inline TerminalColour Indexed(int index) { return TerminalColour{index, {}, false}; }

}  // namespace velmo::testing::vt
