// Cursor movement of text output, with wrapping at column 80 and scrolling below the last row.
#include "text_output.h"

#include "display/display.h"

namespace velmo {

void NewLine(Display& display) {
  display.cursor.column = 1;
  if (display.cursor.row < display.Mode().textRows) {
    ++display.cursor.row;
  } else {
    display.ScrollActivePageUp();
  }
}

void WriteText(Display& display, std::string_view text, bool lineBreak) {
  for (const char c : text) {
    display.PutCharacter(display.cursor.row, display.cursor.column, static_cast<std::uint8_t>(c));
    if (display.cursor.column < display.Mode().textColumns) {
      ++display.cursor.column;
    } else {
      NewLine(display);
    }
  }
  if (lineBreak) NewLine(display);
}

}  // namespace velmo
