// velmo3, the window demo: a raised 640x480 window with "Press Q to end" in the bitmap font of
// velmo.qbf on its blue title bar, and two circles in cycling colours moving over the black work
// area, with the time of day and two counters, until q or Q.
#include "velmo3.h"

#include <string>

#include "font.h"
#include "frames.h"
#include "graphics.h"
#include "screen.h"

namespace {

using velmo::Int16;
using velmo::Single;

constexpr Int16 kFontFile = 1;
constexpr Single kRadius = 10;
constexpr Single kHorizontalCircleY = 260;
constexpr Single kVerticalCircleX = 320;
constexpr Single kTopY = 95;     // posY where the downward phase begins
constexpr Single kBottomY = 460; // posY where it turns upward
constexpr Single kStartX = 66;

enum class Phase { kDownward = 0, kUpward = 1 };

void BuildScreen() {
  velmo::SetScreenMode(12);
  velmo3::OpenFontFile("velmo.qbf", kFontFile);
  velmo::FillBox(0, 0, 640, 480, 15);
  velmo3::DrawWindow(1, 1, 638, 478);
  velmo3::DrawPanel(5, 24, 635, 475);
  velmo::FillBox(7, 26, 633, 473, 0);
  velmo3::DrawFontText("Press Q to end", 25, 3, 15, kFontFile);
}

void ShowClockAndCounters(const Single& posY, const Single& posX) {
  velmo::LocateCursor(6, 9);
  velmo::PrintText(velmo::TimeOfDay());
  velmo::LocateCursor(7, 9);
  velmo::PrintNumber(posY);
  velmo::LocateCursor(8, 9);
  velmo::PrintNumber(posX);
}

// The colours run 1 to 15 and round again.
Single NextColour(const Single& circleColour) { return circleColour + 1 == 16 ? 1 : circleColour + 1; }

void DrawCircleAt(const Single& centreX, const Single& centreY, const Single& circleColour) {
  velmo::DrawCircle(centreX, centreY, kRadius, velmo::ToInt16(circleColour));
}

// One keyboard read, without waiting; q or Q ends the program at once.
void KeyCheck() {
  const std::string key = velmo::PollKey();
  if (key == "q" || key == "Q") velmo::EndProgram();
}

// A pass that switches phase draws nothing more and reads no key.
}  // namespace

void velmo3::MainRoutine() {
  BuildScreen();
  Single posY = kTopY;
  Single posX = kStartX;
  Single circleColour = 1;
  Phase phase = Phase::kDownward;
  for (;;) {
    if (phase == Phase::kDownward) {
      ShowClockAndCounters(posY, posX);
      posY += 1;
      posX += 1;
      circleColour = NextColour(circleColour);
      if (posY == kBottomY) {
        posX = kStartX;
        phase = Phase::kUpward;
        continue;
      }
      DrawCircleAt(posX, kHorizontalCircleY, circleColour);
      DrawCircleAt(kVerticalCircleX, posY, circleColour);
    } else {
      posY -= 1;
      circleColour = NextColour(circleColour);
      if (posY == kTopY) {
        phase = Phase::kDownward;
        continue;
      }
      velmo::FillBox(442, 245, 450, 275, 0);
      DrawCircleAt(kVerticalCircleX, posY, circleColour);
    }
    KeyCheck();
  }
}
