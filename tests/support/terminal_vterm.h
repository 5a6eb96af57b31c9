// A real terminal emulator for the tests: libvterm takes the bytes a terminal host writes, and
// the tests read back what a user would see (characters, colours, bold and blink, the alternate
// screen, the cursor, the title) and what the terminal answers to questions.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "display/palette.h"
#include "display/utf8.h"

namespace velmo::testing {

// A colour as the terminal holds it: an index of its palette (16 ANSI colours, then the 256-colour
// set), 24-bit, or the default.
struct ShownColour {
  bool isDefault = true;
  bool indexed = false;
  int index = -1;
  Rgb rgb{};
  friend bool operator==(const ShownColour&, const ShownColour&) = default;
};

inline ShownColour IndexedColour(int index) { return ShownColour{false, true, index, {}}; }
inline ShownColour DirectColour(const Rgb& rgb) { return ShownColour{false, false, -1, rgb}; }

struct ShownCell {
  char32_t character = U' ';  // U' ' for an empty cell
  ShownColour foreground;
  ShownColour background;
  bool bold = false;
  bool blink = false;
};

class VirtualTerminal {
 public:
  VirtualTerminal(int rows, int columns) : rows_(rows), columns_(columns), terminal_(::vterm_new(rows, columns)) {
    if (terminal_ == nullptr) throw std::runtime_error("vterm_new");
    ::vterm_set_utf8(terminal_, 1);
    screen_ = ::vterm_obtain_screen(terminal_);
    callbacks_.settermprop = &VirtualTerminal::OnProperty;
    ::vterm_screen_set_callbacks(screen_, &callbacks_, this);
    ::vterm_screen_enable_altscreen(screen_, 1);
    ::vterm_screen_reset(screen_, 1);
  }
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;
  ~VirtualTerminal() { ::vterm_free(terminal_); }

  void Feed(std::string_view bytes) {
    ::vterm_input_write(terminal_, bytes.data(), bytes.size());
    ::vterm_screen_flush_damage(screen_);
  }
  // What the terminal said back (answers to questions) since the last call.
  std::string TakeReplies() {
    std::string replies;
    char buffer[256];
    for (std::size_t got = 0; (got = ::vterm_output_read(terminal_, buffer, sizeof buffer)) > 0;) replies.append(buffer, got);
    return replies;
  }

  [[nodiscard]] ShownCell Cell(int row, int column) const {
    VTermScreenCell cell{};
    ::vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    ShownCell shown;
    shown.character = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    shown.foreground = Colour(cell.fg, true);
    shown.background = Colour(cell.bg, false);
    shown.bold = cell.attrs.bold != 0;
    shown.blink = cell.attrs.blink != 0;
    return shown;
  }
  // The characters of a row, as UTF-8.
  [[nodiscard]] std::string RowText(int row) const {
    std::string text;
    for (int column = 0; column < columns_; ++column) AppendUtf8(text, Cell(row, column).character);
    return text;
  }
  [[nodiscard]] std::string ScreenText() const {
    std::string text;
    for (int row = 0; row < rows_; ++row) text += RowText(row) + "\n";
    return text;
  }

  [[nodiscard]] bool AlternateScreen() const { return alternateScreen_; }
  [[nodiscard]] bool AlternateScreenUsed() const { return alternateScreenUsed_; }
  [[nodiscard]] bool CursorVisible() const { return cursorVisible_; }
  [[nodiscard]] const std::string& Title() const { return title_; }
  [[nodiscard]] int Rows() const { return rows_; }
  [[nodiscard]] int Columns() const { return columns_; }

 private:
  static ShownColour Colour(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return ShownColour{};
    if (VTERM_COLOR_IS_INDEXED(&colour)) return IndexedColour(colour.indexed.idx);
    return DirectColour(Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue});
  }
  static int OnProperty(VTermProp property, VTermValue* value, void* user) {
    auto* self = static_cast<VirtualTerminal*>(user);
    switch (property) {
      case VTERM_PROP_ALTSCREEN:
        self->alternateScreen_ = value->boolean != 0;
        self->alternateScreenUsed_ = self->alternateScreenUsed_ || self->alternateScreen_;
        break;
      case VTERM_PROP_CURSORVISIBLE: self->cursorVisible_ = value->boolean != 0; break;
      case VTERM_PROP_TITLE: self->title_ = value->string != nullptr ? value->string : ""; break;
      default: break;
    }
    return 1;
  }

  int rows_;
  int columns_;
  VTerm* terminal_;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool alternateScreen_ = false;
  bool alternateScreenUsed_ = false;
  bool cursorVisible_ = true;
  std::string title_;
};

}  // namespace velmo::testing
