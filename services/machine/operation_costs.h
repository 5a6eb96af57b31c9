// The one table of what each screen operation costs on the reference PC: a cost per call plus
// costs per unit of work. operation_costs.cpp names the machine and gives the reasoning.
#pragma once

#include <cstddef>

#include "machine/clock.h"
#include "display/modes.h"

namespace velmo {

struct OperationCosts {
  // Keyboard, modes, state and the clock.
  EmulatedDuration keyboardRead{0};  // one keyboard poll
  EmulatedDuration modeSet{0};       // a new screen mode, display memory cleared
  EmulatedDuration pageSelect{0};    // the same mode with another active or visible page
  EmulatedDuration stateCall{0};     // text colours, cursor position, a mode call changing nothing
  EmulatedDuration timeOfDay{0};
  // Text output.
  EmulatedDuration printCall{0};       // one PrintText or PrintNumber
  EmulatedDuration numberFormat{0};    // a single turned into its decimal text
  EmulatedDuration printCharacter{0};  // per character printed, any mode
  EmulatedDuration textCellWrite{0};   // per character cell stored in a text mode
  EmulatedDuration glyphRowWrite{0};   // per pixel row of a character cell in a graphics mode
  // Page-wide work.
  EmulatedDuration clearCall{0};
  EmulatedDuration clearCell{0};   // per text cell cleared
  EmulatedDuration clearPixel{0};  // per pixel cleared
  EmulatedDuration copyCall{0};
  EmulatedDuration copyCell{0};   // per text cell copied
  EmulatedDuration copyPixel{0};  // per pixel copied
  // Drawing.
  EmulatedDuration drawCall{0};     // one line, box, fill or pixel read
  EmulatedDuration fillRow{0};      // per row of a filled span on the screen
  EmulatedDuration fillPixel{0};    // per pixel filled
  EmulatedDuration linePixel{0};    // per pixel of a line stepped on the screen
  EmulatedDuration circleCall{0};   // set-up of one circle
  EmulatedDuration circlePoint{0};  // per outline point computed, on the screen or not
  EmulatedDuration pixelRead{0};
  // Files and the programs' own delay loops.
  EmulatedDuration fileOpen{0};
  EmulatedDuration fileRecordRead{0};  // one record read by number
  EmulatedDuration emptyLoopIteration{0};
};

extern const OperationCosts kOperationCosts;

// Printing `characters` characters in `mode` (the call itself not included).
EmulatedDuration CharactersCost(const ModeInfo& mode, std::size_t characters);
// Clearing one page, or copying one page onto another, of `mode` (call included).
EmulatedDuration PageClearCost(const ModeInfo& mode);
EmulatedDuration PageCopyCost(const ModeInfo& mode);

}  // namespace velmo
