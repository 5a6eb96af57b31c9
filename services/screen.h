// Screen modes, text output, keyboard and clock: the operations every program calls. A bad
// argument ends the program through the error ending ("Illegal function call").
#pragma once

#include <string>
#include <string_view>

#include "basic_types.h"

namespace velmo {

// Mode 0 (80x25 text, pages 0..7), 9 (640x350, pages 0 and 1) or 12 (640x480, page 0). A new mode
// clears the display, puts the cursor at 1, 1 and sets the mode's colours; the same mode with
// other pages only switches pages; with the same pages it does nothing.
void SetScreenMode(Int16 mode, Int16 activePage = 0, Int16 visiblePage = 0);
// Text mode: foreground 0..15 (16..31 blinking), background 0..7. Graphics modes: foreground 0..15.
void SetTextColors(Int16 foreground, Int16 background);
// Clears the active page (text: blanks in the current colours; graphics: colour 0); cursor to 1, 1.
void ClearScreen();
// Rows 1 to the mode's last, columns 1 to 80; cursorShown 1 shows the cursor, 0 hides it.
void LocateCursor(Int16 row, Int16 column);
void LocateCursor(Int16 row, Int16 column, Int16 cursorShown);
// Writes at the cursor, advancing it; with lineBreak the cursor then goes to the next row.
void PrintText(std::string_view text, bool lineBreak = true);
// A blank or "-", the digits, one blank: whole values of up to seven digits have no point.
void PrintNumber(Single value, bool lineBreak = true);
// Never waits: "" when no key waits, else the oldest key (one character, or 0 and a scan code).
std::string PollKey();
// "HH:MM:SS", the seconds rounded from the hundredths.
std::string TimeOfDay();
// Closes the files, sets back the start-up display and ends the program with exit code 0.
[[noreturn]] void EndProgram();

// The text of PrintNumber for `value`, and of TimeOfDay for a time in hundredths since midnight.
std::string FormatNumber(Single value);
std::string FormatTimeOfDay(long hundredths);

}  // namespace velmo
