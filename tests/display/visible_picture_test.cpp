// The one visible picture: what the monitor shows of the visible page (cursor, blinking, pages,
// printed text), which rows each viewer is told changed, and the blink phases of the machine clock.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/modes.h"
#include "display/page_image.h"
#include "display/visible_picture.h"
#include "hosts/headless/host.h"
#include "screen.h"
#include "test_support.h"

namespace velmo {
namespace {

// These tests draw on a Display, have VisiblePicture::Update compose the visible page for a given
// blink phase, and then check the dots and the rows that a PictureViewer reports. Update comes
// before the look that should see a change, and each look uses up what it reports, so tests first
// look once to drop the initial full report. Text is shown in cells nine dots wide, while graphics
// modes keep the page's own size. The last test takes the phase from a Machine's clock, where the
// others pass it in.
constexpr BlinkPhase kAllOn{true, true};

// Uses the picture's own width as the row length, so it serves both the 720-dot text picture and
// the 640-dot graphics one.
std::uint8_t PixelOf(const VisiblePicture& picture, int x, int y) {
  return picture.Image().pixels[static_cast<std::size_t>(y * picture.Image().width + x)];
}

TEST(BlinkPhaseTest, CursorTogglesEveryEightFramesAndCharactersEverySixteen) {
  struct Case {
    int frame;
    BlinkPhase phase;
  };
  // The first flag is for characters, the second for the cursor. The cursor is on while frame / 8
  // is even, characters while frame / 16 is even: frame 24 gives 3 and 1, both off, and frame 32
  // gives 4 and 2, both on again.
  for (const Case& c : {Case{0, {true, true}}, Case{7, {true, true}}, Case{8, {true, false}}, Case{15, {true, false}},
                        Case{16, {false, true}}, Case{24, {false, false}}, Case{32, {true, true}}}) {
    EXPECT_EQ(BlinkPhaseAtFrame(c.frame), c.phase) << "frame " << c.frame;
  }
}

TEST(BlinkPhaseTest, TheRefreshIsSeventyHertzButSixtyInThe480LineMode) {
  EXPECT_EQ(RefreshRateHz(TextMode()), 70);
  EXPECT_EQ(RefreshRateHz(*FindMode(9)), 70);
  EXPECT_EQ(RefreshRateHz(*FindMode(12)), 60);
}

class TextFrameTest : public ::testing::Test {
 protected:
  TextFrameTest() {
    display.SetMode(TextMode());
    display.foreground = 7;
    display.background = 1;
    display.ClearActivePage();
    // A shown cursor would colour dots and mark rows in tests that are not about it.
    display.cursor.shown = false;
    // Uses up the first report, so each test sees only the rows it changes itself.
    Changed(kAllOn);
  }
  // Updates the picture in `phase`; the pixel rows the viewer is told changed.
  std::vector<RowSpan> Changed(BlinkPhase phase) {
    // Update must come first, as the viewer looks at the picture and not at the display. Every
    // call uses up the changes it returns.
    picture.Update(display, phase);
    return viewer.Look(picture).pixelRows;
  }
  Display display;
  VisiblePicture picture;
  PictureViewer viewer;
};

TEST_F(TextFrameTest, Is720x400As80CellsOf9x16) {
  // 80 cells of 9 dots make 720, and 25 rows of 16 scan lines make 400.
  EXPECT_EQ(picture.Image().width, 720);
  EXPECT_EQ(picture.Image().height, 400);
  EXPECT_EQ(PixelOf(picture, 0, 0), 1);      // blue background
  EXPECT_EQ(PixelOf(picture, 719, 399), 1);
}

// 'H' in light grey on blue as the monitor shows it: the 8x16 glyph and a ninth column of
// background.
constexpr const char* kLetterH[kTextCellHeight] = {
    ".........", ".........", ".#....#..", ".#....#..", ".#....#..", ".#....#..", ".######..", ".#....#..",
    ".#....#..", ".#....#..", ".#....#..", ".#....#..", ".........", ".........", ".........", "........."};

TEST_F(TextFrameTest, EveryCellIsNineDotsWide) {
  for (int column = 1; column <= 80; ++column) display.PutCharacter(5, column, 'H');
  Changed(kAllOn);
  for (int cell = 0; cell < 80; ++cell) {
    for (int y = 0; y < kTextCellHeight; ++y) {
      for (int x = 0; x < 9; ++x) {
        const std::uint8_t expected = kLetterH[y][x] == '#' ? 7 : 1;
        ASSERT_EQ(PixelOf(picture, cell * 9 + x, 4 * 16 + y), expected) << "cell " << cell << " (" << x << ", " << y << ")";
      }
    }
  }
}

// The glyph's eighth column and the ninth the monitor adds, top scan line first ('#' the
// foreground): the line-drawing characters 0xC0..0xDF repeat the eighth, every other character
// shows the background there.
struct NinthDotCase {
  std::string name;
  std::uint8_t character = 0;
  // Both strings are indexed by scan line, so each needs kTextCellHeight characters.
  const char* eighth;
  const char* ninth;
};

// Lets GoogleTest print the case by name; it must stay in NinthDotCase's namespace to be found.
void PrintTo(const NinthDotCase& testCase, std::ostream* out) { *out << testCase.name; }

class NinthDotTest : public ::testing::TestWithParam<NinthDotCase> {};

TEST_P(NinthDotTest, RepeatsTheEighthOnlyForLineDrawingCharacters) {
  const NinthDotCase& c = GetParam();
  Display display;
  display.foreground = 15;
  display.background = 1;
  display.ClearActivePage();
  display.cursor.shown = false;
  display.PutCharacter(3, 7, c.character);
  display.PutCharacter(3, 8, 'H');  // the cell to the right starts with its blank first column
  VisiblePicture picture;
  picture.Update(display, kAllOn);
  // Column 7 has six cells before it, so the cell starts at dot 54; its eighth and ninth dots are
  // 61 and 62, and the next cell starts at 63.
  const int left = 6 * 9;
  for (int y = 0; y < kTextCellHeight; ++y) {
    const int row = 2 * 16 + y;
    EXPECT_EQ(PixelOf(picture, left + 7, row), c.eighth[y] == '#' ? 15 : 1) << "eighth dot, scan line " << y;
    EXPECT_EQ(PixelOf(picture, left + 8, row), c.ninth[y] == '#' ? 15 : 1) << "ninth dot, scan line " << y;
    // The ninth dot must not spill over. The neighbour's own first column is blank, so a lit dot
    // here could not come from its glyph.
    EXPECT_EQ(PixelOf(picture, left + 9, row), 1) << "the next cell's first dot, scan line " << y;
  }
}

// 0xBF and 0xE0 lie just outside the repeating range, 0xC0 and 0xDF are its ends. The shades 0xB1
// and 0xB2 have a lit eighth column and still a blank ninth, so the character code decides and not
// the dots.
INSTANTIATE_TEST_SUITE_P(
    Characters, NinthDotTest,
    ::testing::Values(
        NinthDotCase{"LetterH", 'H', "................", "................"},
        NinthDotCase{"LightShadeBelowTheRange", 0xB1, ".#.#.#.#.#.#.#.#", "................"},
        NinthDotCase{"DarkShadeBelowTheRange", 0xB2, ".#.#.#.#.#.#.#.#", "................"},
        NinthDotCase{"CornerBF", 0xBF, "................", "................"},
        NinthDotCase{"CornerC0", 0xC0, ".......#........", ".......#........"},
        NinthDotCase{"HorizontalLineC4", 0xC4, ".......#........", ".......#........"},
        NinthDotCase{"FullBlockDB", 0xDB, "################", "################"},
        NinthDotCase{"RightHalfDE", 0xDE, "################", "################"},
        NinthDotCase{"UpperHalfDF", 0xDF, "########........", "########........"},
        NinthDotCase{"AlphaE0AboveTheRange", 0xE0, "................", "................"}),
    testing::CaseName{});

TEST_F(TextFrameTest, ALineOfHorizontalLinesJoinsAcrossTheCells) {
  for (int column = 1; column <= 80; ++column) display.PutCharacter(10, column, 0xC4);
  Changed(kAllOn);
  for (int x = 0; x < 720; ++x) ASSERT_EQ(PixelOf(picture, x, 9 * 16 + 7), 7) << "dot " << x;
}

TEST_F(TextFrameTest, ABlinkingLineCharacterVanishesWithItsNinthDot) {
  // Adding 16 to a foreground colour makes the character blink; the colour itself is 15.
  display.foreground = 16 + 15;
  display.PutCharacter(1, 1, 0xDB);
  Changed(BlinkPhase{false, true});
  // A vanished character leaves its background colour 1, in the ninth dot as well.
  for (int x = 0; x < 9; ++x) EXPECT_EQ(PixelOf(picture, x, 8), 1) << "dot " << x;
  Changed(kAllOn);
  for (int x = 0; x < 9; ++x) EXPECT_EQ(PixelOf(picture, x, 8), 15) << "dot " << x;
}

// The page's content, as snapshots draw it, keeps the font's own 8-dot cells.
TEST_F(TextFrameTest, TheRenderedPageKeepsEightDotCells) {
  display.foreground = 15;
  display.PutCharacter(1, 2, 0xDB);
  const IndexedImage page = RenderVisiblePage(display);
  ASSERT_EQ(page.width, 640);
  ASSERT_EQ(page.height, 400);
  for (int x = 0; x < 24; ++x) {
    EXPECT_EQ(page.pixels[static_cast<std::size_t>(8 * 640 + x)], x >= 8 && x < 16 ? 15 : 1) << "dot " << x;
  }
}

TEST_F(TextFrameTest, ReportsOnlyTheRowsOfChangedCells) {
  display.PutCharacter(13, 5, 'A');
  picture.Update(display, kAllOn);
  const PictureChanges changes = viewer.Look(picture);
  // Spans count from 0 and leave out their end: text row 13 is cell row 12, so pixel rows 12 * 16
  // = 192 up to 208.
  EXPECT_EQ(changes.pixelRows, (std::vector<RowSpan>{{192, 208}}));
  EXPECT_EQ(changes.cellRows, (std::vector<RowSpan>{{12, 13}}));
  EXPECT_FALSE(changes.everything);
  // An update without any drawing must not count as a change, or a host would redraw an idle
  // screen.
  picture.Update(display, kAllOn);
  EXPECT_FALSE(viewer.Changed(picture));
  EXPECT_FALSE(viewer.Look(picture).Any());
}

TEST_F(TextFrameTest, DrawsTheCursorAsAnUnderlineInTheCharactersColourWhileShownAndOn) {
  display.PutCharacter(3, 10, ' ');
  display.cursor = Cursor{3, 10, true};
  const int left = 9 * 9;
  const int top = 2 * 16;
  EXPECT_EQ(Changed(kAllOn), (std::vector<RowSpan>{{32, 48}}));
  // CursorPlace counts from 0, while the display's cursor counts from 1.
  EXPECT_EQ(picture.CursorPlace(), (DrawnCursor{2, 9}));
  for (int line = 0; line < 16; ++line) {
    const std::uint8_t expected = (line == 13 || line == 14) ? 7 : 1;
    for (int dot = 0; dot < 9; ++dot) {
      EXPECT_EQ(PixelOf(picture, left + dot, top + line), expected) << "dot " << dot << ", scan line " << line;
    }
  }
  EXPECT_EQ(PixelOf(picture, left - 1, top + 13), 1);  // the cells beside have none
  EXPECT_EQ(PixelOf(picture, left + 9, top + 13), 1);

  EXPECT_EQ(Changed(BlinkPhase{true, false}), (std::vector<RowSpan>{{32, 48}}));  // blinks off
  EXPECT_EQ(PixelOf(picture, left, top + 13), 1);
  EXPECT_EQ(picture.CursorPlace(), (DrawnCursor{2, 9}));  // still there, only not drawn

  display.cursor = Cursor{5, 1, true};  // moves while off: the old row stays as it is
  // The cursor is drawn at neither place in the off phase, so the move alone changes no row. The
  // new row is reported once the cursor is on.
  EXPECT_TRUE(Changed(BlinkPhase{true, false}).empty());
  EXPECT_EQ(Changed(kAllOn), (std::vector<RowSpan>{{64, 80}}));
  EXPECT_EQ(PixelOf(picture, 0, 64 + 13), 7);
}

TEST_F(TextFrameTest, BlinkingCharactersVanishInTheOffPhaseAndOthersStay) {
  display.foreground = 16 + 15;  // blinking bright white
  display.PutCharacter(1, 1, 0xDB);  // full block
  display.foreground = 15;
  display.PutCharacter(2, 1, 0xDB);
  // Both blocks look the same in this phase; only the blink in the first one's colour tells them
  // apart.
  Changed(kAllOn);
  EXPECT_EQ(PixelOf(picture, 3, 8), 15);

  EXPECT_EQ(Changed(BlinkPhase{false, true}), (std::vector<RowSpan>{{0, 16}}));  // only the blinking row
  EXPECT_EQ(PixelOf(picture, 3, 8), 1);
  // The same scan line one text row lower keeps its colour.
  EXPECT_EQ(PixelOf(picture, 3, 16 + 8), 15);
}

TEST(GraphicsFrameTest, CopiesOnlyChangedPixelRowsAndAllRowsOnAPageSwitch) {
  Display display;
  display.SetMode(*FindMode(9));
  VisiblePicture picture;
  PictureViewer viewer;
  picture.Update(display, kAllOn);
  PictureChanges changes = viewer.Look(picture);
  // A viewer that has not looked before is told that everything changed.
  EXPECT_TRUE(changes.everything);
  EXPECT_EQ(changes.pixelRows, (std::vector<RowSpan>{{0, 350}}));
  EXPECT_EQ(picture.Image().width, 640);
  EXPECT_EQ(picture.Image().height, 350);

  display.FillRect(10, 20, 30, 22, 4);
  display.PlotPixel(5, 100, 2);
  picture.Update(display, kAllOn);
  changes = viewer.Look(picture);
  // FillRect includes row 22, but a span leaves out its end, so rows 20 to 22 are reported as {20,
  // 23}.
  EXPECT_EQ(changes.pixelRows, (std::vector<RowSpan>{{20, 23}, {100, 101}}));
  // Drawing pixels touches no text cell.
  EXPECT_TRUE(changes.cellRows.empty());
  EXPECT_EQ(PixelOf(picture, 10, 21), 4);
  EXPECT_EQ(PixelOf(picture, 5, 100), 2);

  display.SelectPages(1, 1);  // the other page shows: everything may differ
  picture.Update(display, kAllOn);
  EXPECT_EQ(viewer.Look(picture).pixelRows, (std::vector<RowSpan>{{0, 350}}));
  // Page 1 is black where page 0 has its rectangle, so the picture now comes from the other page.
  EXPECT_EQ(PixelOf(picture, 10, 21), 0);
}

TEST(GraphicsFrameTest, ANewModeResizesThePicture) {
  Display display;
  display.SetMode(*FindMode(9));
  VisiblePicture picture;
  PictureViewer viewer;
  picture.Update(display, kAllOn);
  // Drops the report for the first mode, so that `everything` below can only come from the second.
  viewer.Look(picture);
  display.SetMode(*FindMode(12));
  picture.Update(display, kAllOn);
  EXPECT_EQ(picture.Image().height, 480);
  const PictureChanges changes = viewer.Look(picture);
  EXPECT_TRUE(changes.everything);
  EXPECT_EQ(changes.pixelRows, (std::vector<RowSpan>{{0, 480}}));
}

// Characters printed in a graphics mode are known as cells, so a host can show them as text.
TEST(GraphicsFrameTest, KnowsTheCellsTextWasPrintedIntoWithTheirColour) {
  Display display;
  display.SetMode(*FindMode(12));
  display.foreground = 14;
  display.PutCharacter(2, 3, 'Q');
  VisiblePicture picture;
  PictureViewer viewer;
  picture.Update(display, kAllOn);
  viewer.Look(picture);
  // Row 2, column 3 is index 80 + 2. The cell holds the foreground 14 alone, while cells never
  // printed into hold a space with colour 0.
  EXPECT_EQ(picture.Cells()[80 + 2], (TextCell{'Q', 14}));
  EXPECT_EQ(picture.Cells()[0], (TextCell{' ', 0}));

  display.PutCharacter(5, 1, 'x');
  picture.Update(display, kAllOn);
  EXPECT_EQ(viewer.Look(picture).cellRows, (std::vector<RowSpan>{{4, 5}}));
}

// Each viewer learns every change once, whenever it looks.
TEST(GraphicsFrameTest, ViewersLookingAtDifferentTimesEachSeeAllChanges) {
  Display display;
  display.SetMode(*FindMode(12));
  VisiblePicture picture;
  PictureViewer often;
  PictureViewer seldom;
  picture.Update(display, kAllOn);
  often.Look(picture);
  seldom.Look(picture);
  display.FillRect(0, 10, 9, 10, 3);
  picture.Update(display, kAllOn);
  EXPECT_EQ(often.Look(picture).pixelRows, (std::vector<RowSpan>{{10, 11}}));
  display.FillRect(0, 40, 9, 41, 3);
  picture.Update(display, kAllOn);
  EXPECT_EQ(often.Look(picture).pixelRows, (std::vector<RowSpan>{{40, 42}}));
  // The picture has been updated twice since this viewer last looked, so it gets both changes as
  // separate spans, although the other viewer has already been told of them.
  EXPECT_EQ(seldom.Look(picture).pixelRows, (std::vector<RowSpan>{{10, 11}, {40, 42}}));
}

// The phase comes from the machine clock: 8 frames of the 70 Hz text mode are 8/70 s of emulated
// time, however fast the run goes.
class PhaseWatcher : public PictureObserver {
 public:
  // The machine takes ownership of the watcher, so the phases go into a vector that the test
  // itself keeps and can read afterwards.
  explicit PhaseWatcher(std::vector<BlinkPhase>& phases) : phases_(phases) {}
  void Shown(const VisiblePicture& picture, Timestamp) override { phases_.push_back(picture.Phase()); }
  void Finish(const VisiblePicture&, Timestamp) override {}

 private:
  std::vector<BlinkPhase>& phases_;
};

// Shown at every refresh of the machine clock, reads or not: 40 refreshes, one a charge of a
// refresh period, with the cursor toggling at refreshes 8, 16, 24, 32 and the blinking
// characters at 16 and 32.
TEST(MachinePictureTest, BlinksByTheMachineClock) {
  Machine machine("velmo-test", std::make_unique<HeadlessHost>(), Settings{});
  MachineBinding binding(machine);
  std::vector<BlinkPhase> phases;
  machine.Observe(std::make_unique<PhaseWatcher>(phases));
  const auto period = std::chrono::nanoseconds(1'000'000'000 / 70 + 1);
  for (int refresh = 1; refresh <= 40; ++refresh) machine.clock.Charge(period);
  ASSERT_EQ(phases.size(), 40U);
  const char* const cursorOn = "1111111000000001111111100000000111111110";      // refreshes 1..40
  const char* const charactersOn = "1111111111111110000000000000000111111111";  // refreshes 1..40
  for (std::size_t i = 0; i < phases.size(); ++i) {
    EXPECT_EQ(phases[i].cursorOn, cursorOn[i] == '1') << "refresh " << i + 1;
    EXPECT_EQ(phases[i].charactersOn, charactersOn[i] == '1') << "refresh " << i + 1;
  }
}

// A host that shows pictures but draws the text mode from the cells, as the terminal does.
class CellsHost : public HeadlessHost {
 public:
  explicit CellsHost(bool readsTextPixels) : reads_(readsTextPixels) {}
  [[nodiscard]] bool ShowsPictures() const override { return true; }
  [[nodiscard]] bool ReadsTextPixels() const override { return reads_; }

 private:
  bool reads_;
};

// The text mode's 720x400 pixels are rendered for a host or a recording that reads them, and
// only then; the cells and the version follow either way.
TEST(MachinePictureTest, RendersTextPixelsOnlyWhereTheyAreRead) {
  struct Case {
    const char* name;
    bool hostReadsPixels;
    bool recorded;
    bool rendered;
  };
  for (const Case& c : {Case{"CellsHost", false, false, false}, Case{"PixelsHost", true, false, true},
                        Case{"CellsHostRecorded", false, true, true}}) {
    SCOPED_TRACE(c.name);
    Settings settings;
    settings.speed = Speed::Unpaced();
    Machine machine("velmo-test", std::make_unique<CellsHost>(c.hostReadsPixels), settings);
    MachineBinding binding(machine);
    std::vector<BlinkPhase> phases;
    if (c.recorded) machine.Observe(std::make_unique<PhaseWatcher>(phases));
    const std::uint64_t before = machine.Picture().Version();
    SetTextColors(14, 1);
    ClearScreen();
    PrintText("A");
    machine.clock.Charge(std::chrono::nanoseconds(1'000'000'000 / 70 + 1));  // past the next refresh
    const VisiblePicture& picture = machine.Picture();
    EXPECT_EQ(picture.Cells()[0].character, 'A');
    EXPECT_GT(picture.Version(), before);
    // The last dot of the first cell's top row is the blue background (1) once drawn; the start-up
    // screen is black.
    EXPECT_EQ(PixelOf(picture, 8, 0), c.rendered ? 1 : 0);
  }
}

// An update that wants the pixels after some that did not draws every row, not only the changed.
TEST_F(TextFrameTest, PixelsLeftBehindAreDrawnWholeWhenWantedAgain) {
  display.background = 4;
  display.ClearActivePage();
  picture.Update(display, kAllOn, false);
  EXPECT_EQ(PixelOf(picture, 0, 399), 1) << "left as it was";
  picture.Update(display, kAllOn, true);
  for (const int y : {0, 200, 399}) EXPECT_EQ(PixelOf(picture, 719, y), 4) << "row " << y;
}

}  // namespace
}  // namespace velmo
