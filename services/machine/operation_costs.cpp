// What the screen operations cost on the reference PC, with the reasoning behind each figure.
#include "machine/operation_costs.h"

namespace velmo {
namespace {

constexpr EmulatedDuration Us(double microseconds) {
  return EmulatedDuration(static_cast<EmulatedDuration::rep>(microseconds * 1000.0 + 0.5));
}

}  // namespace

// The reference PC: a 386DX at 33 MHz with a 387 coprocessor and a 16-bit ISA VGA card with
// 256 KiB, under DOS, the programs compiled against the period's run-time library, whose every
// screen statement is a call into that library and, below it, into the VGA BIOS or straight onto
// the adapter's registers and memory.
//
// Hardware facts the figures rest on:
// - The ISA bus runs at 8 MHz (a bus cycle of 125 ns). A 16-bit VGA card adds wait states, so one
//   access to display memory takes about 0.6 µs to write and 0.8 to 1.0 µs to read, and an OUT to
//   one of the adapter's index/data registers about 1 µs.
// - In the 16-colour graphics modes the memory is planar: one byte address holds 8 pixels in each
//   of 4 planes, and with all planes enabled one word write sets 16 pixels. A clear therefore
//   costs about 0.8 µs per 16 pixels. Copying one page onto another goes byte by byte through the
//   latches (a read loads all four planes, a write stores them): about 1.6 µs per 8 pixels.
// - A single pixel is a read-modify-write through the latches with a fresh bit mask: an OUT, a
//   read and a write, a few microseconds with its address arithmetic.
// - A call into the run-time library costs tens of microseconds before it does any work: its
//   arguments are converted and range-checked, the statement's state (graphics cursor, colours,
//   clipping window) is updated, and the adapter's registers are set up again.
// The programs' own arithmetic between the calls (string building, the sine, counters) is not
// charged: the services cannot see it. The one piece of program work that is charged is the
// empty counted loop of velmo1, because its whole purpose is to take time.
//
// What the table gives at speed 1 (the services' calibration, pinned by the cost tests and
// measured by bench/run):
// - velmo1, one marquee step: 2 keyboard reads (120 µs), LocateCursor (40), 1000 empty
//   iterations (23,000), PrintText of 78 characters in text mode (80 + 78 × 19 = 1,562):
//   24.7 ms, about 40 steps a second.
// - velmo2, one frame: two page selections (300 µs), ClearScreen of 640x350 (100 + 224,000 ×
//   0.05 = 11,300), 1296 one-pixel FillBox (1296 × 32.05 = 41,537), CopyPage (100 + 224,000 ×
//   0.2 = 44,900), a keyboard read (60): 98 ms, about 10 frames a second (fewer pixels in the
//   frames where the banner is partly or wholly off the screen).
// - velmo3, a downward pass: three LocateCursor (120 µs), TimeOfDay (150), the time and two
//   numbers printed in 640x480 (3 × 80 + 2 × 300 + 16..18 characters × 58 = 1,770..1,890), two
//   circles of radius 10, 64 points each (2 × (300 + 64 × 25) = 3,800), a keyboard read (60):
//   about 6.0 ms. An upward pass: a 9x31 FillBox (30 + 31 × 2 + 279 × 0.05 = 106), one circle
//   (1,900), a keyboard read (60): about 2.1 ms. A whole cycle of 728 drawing passes takes 2.94 s,
//   about 250 passes a second, the upward ones cheaper because they print nothing and draw one
//   circle instead of two.
constexpr OperationCosts kOperationCosts = [] {
  OperationCosts costs;
  // The library's key poll: a BIOS keyboard status call and, for a key, its string result.
  costs.keyboardRead = Us(60);
  // A BIOS mode set reloads some 60 adapter registers, clears all of display memory and, for the
  // text mode, loads the character font into plane 2.
  costs.modeSet = Us(30000);
  // A BIOS page call: the CRT controller's start address, plus the library's bookkeeping.
  costs.pageSelect = Us(150);
  // A call that only sets the library's state (colours, cursor; a cursor move is a BIOS call).
  costs.stateCall = Us(40);
  // The DOS time call converts the BIOS tick count; the library then builds the eight characters.
  costs.timeOfDay = Us(150);
  // The print statement's set-up: the output device, the string, the cursor.
  costs.printCall = Us(80);
  // A single to decimal digits with the coprocessor: scaling by powers of ten, digit by digit.
  costs.numberFormat = Us(300);
  // Per character the library checks for control codes, advances the cursor and tests the wrap.
  costs.printCharacter = Us(18);
  // A text cell is one word (character and attribute) written to display memory.
  costs.textCellWrite = Us(1);
  // A glyph row in a graphics mode: the font byte, the bit mask set, a latch read and a write.
  costs.glyphRowWrite = Us(2.5);
  costs.clearCall = Us(100);
  // Text mode: one word per cell. Graphics: 16 pixels per word write with all planes enabled.
  costs.clearCell = Us(1);
  costs.clearPixel = Us(0.05);
  costs.copyCall = Us(100);
  // Text mode: a word read and a word write per cell. Graphics: a latched byte read and write
  // (1.6 µs) per 8 pixels.
  costs.copyCell = Us(1.6);
  costs.copyPixel = Us(0.2);
  // The drawing statements' common work: argument conversion, corner order, clipping, and the
  // set/reset, enable and bit mask registers loaded with a handful of OUTs.
  costs.drawCall = Us(30);
  // A filled span per row: the edge masks and the row address; then 16 pixels per word write.
  costs.fillRow = Us(2);
  costs.fillPixel = Us(0.05);
  // A line pixel: one Bresenham step and a read-modify-write with a new bit mask.
  costs.linePixel = Us(1.5);
  // The circle statement works in floating point: centre, radius and the aspect ratio set up,
  // then per outline point a scaled offset, a clip test and a read-modify-write.
  costs.circleCall = Us(300);
  costs.circlePoint = Us(25);
  // A pixel's colour is gathered from the four planes: a read map select and a read per plane.
  costs.pixelRead = Us(8);
  // An open searches the directory on disk; a record read is a DOS seek and a two-byte read,
  // served from the DOS buffers.
  costs.fileOpen = Us(20000);
  costs.fileRecordRead = Us(400);
  // One pass of an empty counted loop on a single-precision counter: the step added, the bound
  // compared and the counter stored through the library's floating-point calls. No hardware fact
  // fixes it; it is set so that velmo1's marquee steps about 40 times a second, as it did there.
  costs.emptyLoopIteration = Us(23);
  return costs;
}();

EmulatedDuration CharactersCost(const ModeInfo& mode, std::size_t characters) {
  const EmulatedDuration store =
      mode.IsGraphics() ? mode.cellHeight * kOperationCosts.glyphRowWrite : kOperationCosts.textCellWrite;
  return static_cast<long>(characters) * (kOperationCosts.printCharacter + store);
}

EmulatedDuration PageClearCost(const ModeInfo& mode) {
  if (mode.IsGraphics()) {
    return kOperationCosts.clearCall + static_cast<long>(mode.width) * mode.height * kOperationCosts.clearPixel;
  }
  return kOperationCosts.clearCall + static_cast<long>(mode.textColumns) * mode.textRows * kOperationCosts.clearCell;
}

EmulatedDuration PageCopyCost(const ModeInfo& mode) {
  if (mode.IsGraphics()) {
    return kOperationCosts.copyCall + static_cast<long>(mode.width) * mode.height * kOperationCosts.copyPixel;
  }
  return kOperationCosts.copyCall + static_cast<long>(mode.textColumns) * mode.textRows * kOperationCosts.copyCell;
}

}  // namespace velmo
