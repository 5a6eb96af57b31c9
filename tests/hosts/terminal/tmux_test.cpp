// The graphics modes in a real terminal: velmo3 and velmo2 run inside a private tmux server; the
// pane's cells and colours (capture-pane -e) show the title bar, the work area and a moving
// banner, a resize redraws the picture to the new size, and after the end the terminal is given
// back. Skipped without tmux.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "hosts/terminal/painters/colours.h"
#include "display/palette.h"
#include "terminal_screen_model.h"
#include "reference_values.h"
#include "test_support.h"
#include "wait_until.h"
#include "window_test_support.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::vt::TerminalColour;

class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::live::CommandExists("tmux")) GTEST_SKIP() << "tmux is not installed";
    folder_ = testing::MakeTempDirectory(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::ofstream(folder_ + "/tmux.conf") << "";
    std::filesystem::copy_file(std::string(VELMO_BIN_DIR) + "/../share/velmo.qbf", folder_ + "/velmo.qbf",
                               std::filesystem::copy_options::overwrite_existing);
  }
  void TearDown() override {
    if (!socket_.empty()) Tmux("kill-server");
  }

  testing::live::CommandResult Tmux(const std::string& arguments) {
    return testing::live::RunOnDisplay("", "tmux -S " + socket_ + " -f " + folder_ + "/tmux.conf " + arguments);
  }
  // Runs the program from a shell that stays, so that the terminal it gives back can be seen.
  void Start(const std::string& program, const std::string& colourTerm, const std::string& settings = "") {
    // A server of its own each time: one just killed may still hold its socket. The socket is in
    // the test's own folder, gone with it.
    socket_ = testing::ProcessTempPath("tmux-" + std::to_string(++servers_));
    const std::string command = "cd " + folder_ + " && env " + (colourTerm.empty() ? "-u COLORTERM" : "COLORTERM=" + colourTerm) +
                                " VELMO_HOST=terminal TERM=tmux-256color " + settings + " " + testing::live::Binary(program) +
                                "; echo ended-with-$?; exec sleep 60";
    ASSERT_TRUE(Tmux("new-session -d -s main -x 160 -y 60 '" + command + "'").succeeded);
  }
  std::string Format(const std::string& format) {
    std::string out = Tmux("display-message -p -t main '" + format + "'").output;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // The program's exit status as the shell reports it, once the program ended.
  std::string WaitForEnd() {
    std::string status = "(still running)";
    testing::WaitUntil(
        [&] {
          const std::string text = Tmux("capture-pane -p -t main").output;
          const std::size_t at = text.find("ended-with-");
          if (at != std::string::npos) status = text.substr(at + 11, text.find_first_of(" \n", at) - at - 11);
          return at != std::string::npos;
        },
        testing::kPatience, 50ms);
    return status;
  }
  // The pane's cells as capture-pane shows them (with `options`), once `shown` holds of them or
  // the deadline passed: the last capture either way.
  template <typename Shown>
  std::string CaptureShowing(const std::string& options, Shown shown) {
    std::string text;
    testing::WaitUntil(
        [&] {
          text = Tmux("capture-pane " + options + " -p -t main").output;
          return shown(text);
        },
        testing::kPatience, 100ms);
    return text;
  }
  // The pane as a model terminal: capture-pane -e gives each row's characters with the colours
  // as they change along the rows (-N: with the blanks at their ends).
  testing::vt::TerminalScreenModel Capture(int rows, int columns) {
    const std::string text = Tmux("capture-pane -e -N -p -t main").output;
    testing::vt::TerminalScreenModel screen(rows, columns);
    std::size_t start = 0;
    for (int row = 0; row < rows && start < text.size(); ++row) {
      const std::size_t end = text.find('\n', start);
      screen.Apply("\x1b[" + std::to_string(row + 1) + ";1H");
      screen.Apply(std::string_view(text).substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return screen;
  }

  std::string folder_;
  std::string socket_;
  int servers_ = 0;
};

TerminalColour Shown(int index, bool trueColour) {
  const auto entry = static_cast<std::size_t>(index);
  return trueColour ? testing::vt::Direct(testing::kVgaDefaultPalette[entry])
                    : testing::vt::Indexed(testing::kXterm256OfPalette[entry]);
}

// velmo3 fills 160x60 cells: 120 half-cell rows for its 480 lines, four lines each.
TEST_F(TmuxTest, Velmo3ShowsItsTitleBarAndWorkAreaInItsColoursAndGivesTheTerminalBackAfterQ) {
  for (const bool trueColour : {true, false}) {
    Start("velmo3", trueColour ? "truecolor" : "");
    const int blue = 1;
    const int black = 0;
    const auto blueTitleCellsOf = [&](const testing::vt::TerminalScreenModel& shown) {
      int count = 0;
      for (int column = 0; column < 160; ++column) {
        count += shown.HalfColour(2, column, true) == Shown(blue, trueColour) ? 1 : 0;
      }
      return count;
    };
    // The screen is built in steps (white, frame, title bar, work area): wait for the last.
    const auto built = [&](const testing::vt::TerminalScreenModel& shown) {
      return blueTitleCellsOf(shown) > 0 && shown.HalfColour(50, 140, true) == Shown(black, trueColour);
    };
    testing::vt::TerminalScreenModel screen = Capture(60, 160);
    testing::WaitUntil(
        [&] {
          screen = Capture(60, 160);
          return built(screen);
        },
        testing::kPatience, 100ms);
    const int blueTitleCells = blueTitleCellsOf(screen);
    EXPECT_GT(blueTitleCells, 100) << "the title bar, lines 8 to 11; true colour " << trueColour;
    EXPECT_EQ(screen.HalfColour(50, 140, true), Shown(black, trueColour)) << "the work area";
    EXPECT_EQ(screen.HalfColour(50, 140, false), Shown(black, trueColour)) << "the work area";

    Tmux("send-keys -t main q");
    EXPECT_EQ(WaitForEnd(), "0");
    EXPECT_EQ(Format("#{alternate_on}"), "0") << "the normal screen is back";
    EXPECT_EQ(Format("#{cursor_flag}"), "1") << "the cursor shows";
    Tmux("kill-server");
  }
}

TEST_F(TmuxTest, Velmo2MovesItsBannerAndARedrawFitsTheResizedTerminal) {
  Start("velmo2", "truecolor");
  const auto halfBlocks = [](const std::string& text) { return text.find("\xE2\x96") != std::string::npos; };
  const std::string first = CaptureShowing("-e", halfBlocks);
  ASSERT_TRUE(halfBlocks(first)) << "drawn in half blocks";
  const std::string second = CaptureShowing("-e", [&](const std::string& text) { return halfBlocks(text) && text != first; });
  EXPECT_NE(first, second) << "the banner moves";

  // 100x40 cells take a 99x37 picture: 74 half-cell rows for 350 lines.
  ASSERT_TRUE(Tmux("resize-window -t main -x 100 -y 40").succeeded);
  const auto paintedCells = [](const testing::vt::TerminalScreenModel& screen) {
    int painted = 0;
    for (int row = 0; row < 40; ++row) {
      for (int column = 0; column < 100; ++column) painted += screen.HalfColour(row, column, true).direct ? 1 : 0;
    }
    return painted;
  };
  int painted = 0;
  testing::WaitUntil(
      [&] {
        painted = paintedCells(Capture(40, 100));  // until then the larger picture's cells
        return painted >= 37 * 99 * 9 / 10 && painted <= 37 * 99;
      },
      testing::kPatience, 100ms);
  EXPECT_GE(painted, 37 * 99 * 9 / 10) << "the picture is redrawn at the new size";
  EXPECT_LE(painted, 37 * 99);

  Tmux("send-keys -t main Up");
  EXPECT_EQ(WaitForEnd(), "0");
  EXPECT_EQ(Format("#{alternate_on}"), "0");
  EXPECT_EQ(Format("#{cursor_flag}"), "1");
}

// tmux keeps an application program command (kitty's question) as the pane's title in every
// client's status line: the program asks tmux nothing of the kind. Sixel asked for by name, which
// this tmux does not show, ends with status 2 and says why.
TEST_F(TmuxTest, AsksNothingTmuxWouldKeepAndRefusesPicturesItCannotShow) {
  Start("velmo2", "truecolor");
  ASSERT_TRUE(Tmux("new-session -d -s other 'exec sleep 60'").succeeded);
  const std::string untouched = Tmux("display-message -p -t other '#{pane_title}'").output;
  const std::string shown =
      CaptureShowing("", [](const std::string& text) { return text.find("\xE2\x96") != std::string::npos; });
  ASSERT_NE(shown.find("\xE2\x96"), std::string::npos) << "drawn in half blocks";
  Tmux("send-keys -t main x");
  EXPECT_EQ(WaitForEnd(), "0");
  EXPECT_EQ(Tmux("display-message -p -t main '#{pane_title}'").output, untouched);
  Tmux("kill-server");

  Start("velmo2", "truecolor", "VELMO_TERMINAL_GRAPHICS=sixel");
  EXPECT_EQ(WaitForEnd(), "2");
  const std::string said = Tmux("capture-pane -J -p -t main").output;
  EXPECT_NE(said.find("VELMO_TERMINAL_GRAPHICS: sixel: the terminal (tmux) answered"), std::string::npos) << said;
  EXPECT_EQ(Format("#{alternate_on}"), "0");
}

}  // namespace
}  // namespace velmo
