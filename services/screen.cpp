// Screen modes, text output, keyboard and clock operations on the current machine.
#include "screen.h"

#include <cmath>
#include <cstdio>

#include "machine/machine.h"
#include "machine/operation_costs.h"
#include "argument_checks.h"
#include "operation_entry.h"
#include "text_output.h"

namespace velmo {

// Carries out the screen, text, keyboard and clock operations on the machine that BeginOperation
// returns. The setters and printers charge the machine clock and work on the machine's Display,
// which holds the page selection, colours and cursor between calls, so an operation builds on what
// earlier ones left there. Arguments go through Require before they are stored. The two Format
// functions touch no machine: they turn a value into text, which PrintNumber and TimeOfDay use.
void SetScreenMode(Int16 mode, Int16 activePage, Int16 visiblePage) {
  Machine& machine = BeginOperation();
  const ModeInfo* info = FindMode(mode);
  // Has to come first: the page checks below read info->pageCount.
  Require(info != nullptr);
  Require(activePage >= 0 && activePage < info->pageCount);
  Require(visiblePage >= 0 && visiblePage < info->pageCount);
  Display& display = machine.display;
  if (display.Mode().number != mode) {
    machine.clock.Charge(kOperationCosts.modeSet);
    display.SetMode(*info);
  } else if (display.ActivePage() == activePage && display.VisiblePage() == visiblePage) {
    machine.clock.Charge(kOperationCosts.stateCall);
    return;
  } else {
    machine.clock.Charge(kOperationCosts.pageSelect);
  }
  // Reached after a full mode change as well as after a mere page switch, so the pages are
  // selected in the mode that is now current.
  display.SelectPages(activePage, visiblePage);
}

void SetTextColors(Int16 foreground, Int16 background) {
  Machine& machine = BeginOperation();
  machine.clock.Charge(kOperationCosts.stateCall);
  Display& display = machine.display;
  if (display.Mode().IsGraphics()) {
    // Both colours are checked before either is stored, and the ranges keep the narrowing casts
    // below exact.
    Require(foreground >= 0 && foreground <= 15 && background >= 0 && background <= 15);
  } else {
    Require(foreground >= 0 && foreground <= 31 && background >= 0 && background <= 7);
  }
  display.foreground = static_cast<std::uint8_t>(foreground);
  display.background = static_cast<std::uint8_t>(background);
}

void ClearScreen() {
  Machine& machine = BeginOperation();
  Display& display = machine.display;
  machine.clock.Charge(PageClearCost(display.Mode()));
  display.ClearActivePage();
  // Rows and columns count from 1. Whether the cursor is shown is left as it was.
  display.cursor.row = 1;
  display.cursor.column = 1;
}

namespace {

// The limits come from the current mode, so a row accepted in one mode can be refused in another.
// Neither coordinate is stored until both have passed.
void MoveCursor(Display& display, Int16 row, Int16 column) {
  Require(row >= 1 && row <= display.Mode().textRows);
  Require(column >= 1 && column <= display.Mode().textColumns);
  display.cursor.row = row;
  display.cursor.column = column;
}

}  // namespace

void LocateCursor(Int16 row, Int16 column) {
  Machine& machine = BeginOperation();
  machine.clock.Charge(kOperationCosts.stateCall);
  MoveCursor(machine.display, row, column);
}

void LocateCursor(Int16 row, Int16 column, Int16 cursorShown) {
  Machine& machine = BeginOperation();
  machine.clock.Charge(kOperationCosts.stateCall);
  Display& display = machine.display;
  // The flag is checked before the move, so a bad flag is refused while the cursor is still in its
  // old place.
  Require(cursorShown == 0 || cursorShown == 1);
  MoveCursor(display, row, column);
  display.cursor.shown = cursorShown == 1;
}

void PrintText(std::string_view text, bool lineBreak) {
  Machine& machine = BeginOperation();
  machine.clock.Charge(kOperationCosts.printCall + CharactersCost(machine.display.Mode(), text.size()));
  WriteText(machine.display, text, lineBreak);
}

void PrintNumber(Single value, bool lineBreak) {
  Machine& machine = BeginOperation();
  // Formatted before the charge because the cost depends on the length, blanks included: 5 becomes
  // " 5 ", charged as three characters.
  const std::string text = FormatNumber(value);
  machine.clock.Charge(kOperationCosts.printCall + kOperationCosts.numberFormat +
                       CharactersCost(machine.display.Mode(), text.size()));
  WriteText(machine.display, text, lineBreak);
}

std::string PollKey() { return BeginOperation().ReadKey(); }

std::string TimeOfDay() {
  Machine& machine = BeginOperation();
  machine.clock.Charge(kOperationCosts.timeOfDay);
  return FormatTimeOfDay(machine.TimeOfDayHundredths());
}

void EndProgram() { BeginOperation().End(0); }

std::string FormatNumber(Single value) {
  const double number = static_cast<double>(value);
  // Negative zero has its sign bit set but is shown with a blank, like plain zero.
  const char* sign = std::signbit(number) && number != 0.0 ? "-" : " ";
  const double magnitude = std::fabs(number);
  char digits[32];
  // Whole values below ten million print all their digits. From 1e7 on the other branch takes
  // over, so 10000000 becomes "1E+07".
  if (magnitude < 1e7 && magnitude == std::floor(magnitude)) {
    std::snprintf(digits, sizeof digits, "%.0f", magnitude);
  } else {
    // Seven significant digits, as a single holds them; no leading zero before the point.
    std::snprintf(digits, sizeof digits, "%.7G", magnitude);
  }
  // "0.25" is shown as ".25", while a plain "0" keeps its digit because no point follows it.
  const char* shown = (digits[0] == '0' && digits[1] == '.') ? digits + 1 : digits;
  return std::string(sign) + shown + " ";
}

std::string FormatTimeOfDay(long hundredths) {
  // The remainder wraps a time that rounds up to midnight: 23:59:59.50 is 8639950 hundredths,
  // which gives 86400 seconds and so "00:00:00".
  const long seconds = ((hundredths + 50) / 100) % (24L * 60 * 60);
  char text[16];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
  return text;
}

}  // namespace velmo
