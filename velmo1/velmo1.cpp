// velmo1, the title marquee: an 80-column text screen in light grey on blue whose row 13 shows the
// product's title line rotating one character to the left per step, until any key.
#include "velmo1.h"

#include <cmath>
#include <string>

#include "delay_loop.h"
#include "screen.h"

namespace {

using velmo::Int16;
using velmo::Single;

constexpr char kTitle[] = " Velmo 1999 By: Torvianel Quesk.  The New Operating System for the Dos dummy. ";
static_assert(sizeof kTitle - 1 == 78, "the title line is 78 characters");

// State of MarqueeStep kept from one call to the next for the whole run.
Single marqueeStarted = 0;
std::string marqueeText;

// Rotates the marquee's own copy of the text one character to the left and prints it centred on
// `row`. The text is taken on the first call only.
void MarqueeStep(const std::string& text, const Int16& row) {
  std::string builtText;
  if (marqueeStarted != -1) {
    marqueeStarted = -1;
    marqueeText = text;
  }
  const Single lastIndex = static_cast<Single>(marqueeText.size()) - 1;
  for (Single i = 1; i <= lastIndex; i += 1) {
    builtText += marqueeText[static_cast<std::size_t>(i)];  // 1-based position i + 1
  }
  builtText += marqueeText.substr(0, 1);
  marqueeText = builtText;
  const Single column = std::floor((80 - static_cast<Single>(marqueeText.size())) / 2) + 1;
  velmo::LocateCursor(row, velmo::ToInt16(column), 0);
  for (Single pauseCounter = 1; pauseCounter <= 1000; pauseCounter += 1) {
    velmo::EmptyLoopIteration();
  }
  velmo::PrintText(marqueeText, false);
}

}  // namespace

void velmo1::MainRoutine() {
  velmo::SetScreenMode(0);
  velmo::SetTextColors(7, 1);
  velmo::ClearScreen();
  const std::string titleText = kTitle;
  for (;;) {
    if (!velmo::PollKey().empty()) break;
    if (!velmo::PollKey().empty()) break;
    MarqueeStep(titleText, 13);
  }
  velmo::SetScreenMode(12);
  velmo::EndProgram();
}
