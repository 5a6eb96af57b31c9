// counter: a small program on the screen services. A framed box on a text screen counts the
// keyboard reads; q ends it, and any other key switches to a ball bouncing in a 640x480 box.
#include <velmo/velmo.h>

#include <string>

namespace {

using velmo::Int16;

void DrawTextBox() {
  velmo::SetScreenMode(0);
  velmo::SetTextColors(15, 1);
  velmo::ClearScreen();
  velmo::LocateCursor(10, 30, 0);
  velmo::PrintText("+--------------------+");
  velmo::LocateCursor(11, 30, 0);
  velmo::PrintText("|                    |");
  velmo::LocateCursor(12, 30, 0);
  velmo::PrintText("+--------------------+");
  velmo::LocateCursor(14, 27, 0);
  velmo::PrintText("q ends, any other key: a ball", false);
}

// Counts reads until a key comes; returns it.
std::string CountUntilAKey() {
  for (long count = 1;; ++count) {
    velmo::LocateCursor(11, 32, 0);
    velmo::PrintText("Reads: " + std::to_string(count), false);
    if (std::string key = velmo::PollKey(); !key.empty()) return key;
  }
}

// A ball of radius 10 bouncing inside a frame until q.
void BounceUntilQ() {
  velmo::SetScreenMode(12);
  velmo::DrawBox(0, 0, 639, 479, 15);
  Int16 x = 320;
  Int16 y = 240;
  Int16 stepX = 4;
  Int16 stepY = 3;
  for (;;) {
    velmo::DrawCircle(x, y, 10, 0);
    if (x + stepX < 12 || x + stepX > 627) stepX = static_cast<Int16>(-stepX);
    if (y + stepY < 12 || y + stepY > 467) stepY = static_cast<Int16>(-stepY);
    x = static_cast<Int16>(x + stepX);
    y = static_cast<Int16>(y + stepY);
    velmo::DrawCircle(x, y, 10, 14);
    const std::string key = velmo::PollKey();
    if (key == "q" || key == "Q") return;
  }
}

void MainRoutine() {
  DrawTextBox();
  const std::string key = CountUntilAKey();
  if (key != "q" && key != "Q") BounceUntilQ();
  velmo::EndProgram();
}

}  // namespace

int main(int argc, char** argv) {
  velmo::RunProgram(argc, argv, "counter", "a counter in a box, then a bouncing ball", "q", MainRoutine);
}
