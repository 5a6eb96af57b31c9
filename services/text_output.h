// Text written at the cursor of the active page, advancing it: shared by PrintText, PrintNumber
// and the error ending.
#pragma once

#include <string_view>

namespace velmo {

class Display;

// Writes `text` from the cursor on. A character written in column 80 moves the cursor to column 1
// of the next row; a new row below the last scrolls the active page up by one text row. With
// `lineBreak` the cursor then goes to column 1 of the next row.
void WriteText(Display& display, std::string_view text, bool lineBreak);
void NewLine(Display& display);

}  // namespace velmo
